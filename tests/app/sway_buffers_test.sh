#!/usr/bin/env bash
# The whole program (on simulated devices) in a headless sway: the popup's
# layer surface reuses the shared-memory buffers the compositor has let go
# of, so a run of shows (each while the popup is on screen, and again after
# it hid) makes at most two pools of popup size, not one a show, and the
# first of them is made at start-up. The program's own Wayland requests are
# read from its WAYLAND_DEBUG log.
# Usage: sway_buffers_test.sh BUILD_DIR TEST_WINDOW
set -euo pipefail
build=$1
test_window=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/wayland/session.sh"
source "$here/../support/wayland/program_driver.sh"

wl_session_begin
wl_start_sway "position 0 0 scale 1 bg #336699 solid_color" "default_border none"
wl_start env QT_QPA_PLATFORM=wayland "$test_window" corvane-wl-game
wl_wait_for "the Wayland test window's focus" 30 sway_is_focused corvane-wl-game
program_start "$build" WAYLAND_DEBUG=client

# Pools of a 247x136 picture at 4 bytes a pixel (the toolkit's own windows
# are of other sizes).
popup_pools() { grep -c 'create_pool(.*, 134368)' "$WL_TMP/program.err" || true; }
hides() { program_count '^popup LTKeyHint hide'; }

# The buffers are made at start-up, so the first show fills one the
# compositor already has.
wl_wait_for "a buffer of the popup's size made at start-up" 30 test "$(popup_pools)" -ge 1
made_at_start=$(popup_pools)

for round in 1 2; do
  hidden=$(hides)
  for state in 1 2 3; do program_expect_popup "$state"; done
  wl_wait_for "the popup's hiding" 30 program_has_more '^popup LTKeyHint hide' "$hidden"
done
pools=$(($(popup_pools) - made_at_start))
((pools <= 1)) || wl_fail "six shows made $pools buffers of the popup's size besides the start-up's"
echo "sway: $made_at_start buffers made at start-up, six shows of the popup made $pools more"
