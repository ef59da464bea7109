#!/usr/bin/env bash
# Report to popup on screen in a headless sway, side by side with mako: a
# private session (its own runtime folder and session bus, run as an
# unprivileged user when started as root) with one 1920x1080 output that
# renders at 1000 Hz, and corvane_popup_onscreen_sway_bench in it (see
# popup_onscreen_sway_bench.cpp for what it measures and why the refresh).
# Usage: bench/popup_onscreen_sway_bench.sh BUILD_DIR [--first N] [--hidden N] [--visible N] [--no-peer]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/support/wayland/session.sh"

wl_session_begin
wl_start_sway "position 0 0 scale 1 bg #336699 solid_color" \
  "output HEADLESS-1 mode --custom 1920x1080@1000Hz"
wl_as_user "$build/bench/corvane_popup_onscreen_sway_bench" "$@"
