#!/usr/bin/env bash
# The whole program (on simulated devices) in a headless KWin with two
# outputs side by side: the popup goes to the primary output (KWin 5.27
# lists it first in kde_output_order_v1), not to the output the user works on,
# and follows it when the display settings make another output primary,
# also while a popup is shown. An output taken away while the program runs,
# with a popup on it, leaves the program's connection whole: the next popup
# shows on the output left.
# Usage: kwin_outputs_test.sh BUILD_DIR TEST_WINDOW KDE_OUTPUTS
set -euo pipefail
build=$1
test_window=$2
kde_outputs=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/wayland/session.sh"
source "$here/../support/wayland/program_driver.sh"
source "$here/../support/wayland/kwin.sh"

wl_session_begin
# Virtual-0 at (0,0), Virtual-1 at (1920,0); Virtual-0 is primary at first.
kwin_start --output-count 2 --width 1920 --height 1080
outputs() { wl_as_user "$kde_outputs" "$@" || wl_fail "KWin did not apply: $*"; }
both_outputs() { [[ "$(wl_as_user "$kde_outputs" list | awk '$2 == 1' | wc -l)" == 2 ]]; }
wl_wait_for "KWin's two outputs" 30 both_outputs
# The primary is not the first output listed.
outputs primary Virtual-1

# The user works on Virtual-0, where KWin would put a layer surface that
# names no output.
wl_start env QT_QPA_PLATFORM=wayland "$test_window" corvane-wl-game
wl_wait_for "the Wayland test window's focus" 30 kwin_is_active corvane-wl-game
game_on_first_output() { kwin_windows | awk -F'|' '$2 == "corvane-wl-game" && $5 < 1920' | grep -q .; }
game_on_first_output || wl_fail "the test window is not on Virtual-0: $(kwin_windows)"

program_start "$build"
program_pid=$WL_LAST_PID

# popup_at X: shows the popup again, then KWin lists its surface as the
# unfocused 247x136 one at the bottom-right of the output that starts at X
# (1920x1080, no panel). Shown again and again while waiting, the popup
# stays on screen (a surface that a popup would otherwise reuse in place is
# tested too); what KWin listed is shown if the test fails.
WL_LOGS+=("$WL_TMP/windows")
exec 4>&2  # a failure inside the wait still says why
popup_at() {
  program_notify 0 2>&4
  { echo "-- at ${SECONDS}s:"; kwin_windows; } >> "$WL_TMP/windows"
  sed -n '/^-- at/h; /^-- at/!H; ${x;p}' "$WL_TMP/windows" |
    grep -q "^corvane-simulator||false|false|$(($1 + 1672))|943|247|136\$"
}
alive() { kill -0 "$program_pid" 2>/dev/null || wl_fail "the program ended $1"; }
# expect_popup_at X INDEX WHEN
expect_popup_at() {
  program_expect_popup "$2"
  alive "$3"
  wl_wait_for "the popup at the corner of the output at x=$1 $3" 30 popup_at "$1"
}

expect_popup_at 1920 0 "on the primary output at start-up"

outputs primary Virtual-0
expect_popup_at 0 1 "after Virtual-0 was made primary"

# Made primary while the popup is on screen: its surface is made again on
# the new primary.
outputs primary Virtual-1
expect_popup_at 1920 2 "after Virtual-1 was made primary while a popup showed"

# The primary output taken away while the popup is on it: KWin closes the
# surface and makes Virtual-0 primary.
outputs disable Virtual-1
one_output() { [[ "$(wl_as_user "$kde_outputs" list | awk '$2 == 1' | wc -l)" == 1 ]]; }
wl_wait_for "Virtual-1's removal" 30 one_output
expect_popup_at 0 3 "after the primary output was taken away"

echo "kwin: the popup follows the primary output, also one changed while it shows and one taken away"
