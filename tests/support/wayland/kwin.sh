# Sourced by the KWin tests after session.sh: a headless KWin with
# XWayland, and KWin scripts that read its windows (KWin's screenshots are
# reserved to its own clients).

# kwin_start ARGUMENTS...: starts kwin_wayland --virtual --xwayland
# ARGUMENTS; WL_ENV then names its socket and XWayland. Its log is
# $KWIN_LOG, where the scripts' print() lines go too. Without KWin the test
# ends as skipped (77).
kwin_start() {
  if [[ ! -x /usr/bin/kwin_wayland ]]; then
    echo "SKIP: KWin (kwin_wayland) is not installed"
    exit 77
  fi
  # The packaged binary carries a file capability that an unprivileged
  # sandbox refuses to execute; a plain copy runs.
  cp /usr/bin/kwin_wayland "$WL_TMP/kwin_wayland"
  KWIN_LOG=$WL_TMP/kwin.log
  WL_ENV=(QT_QPA_PLATFORM=offscreen)
  wl_start sh -c "exec '$WL_TMP/kwin_wayland' --virtual --xwayland $* 2> '$KWIN_LOG'"
  local kwin_pid=$WL_LAST_PID
  wl_compositor_socket KWin
  wl_wait_for "KWin's XWayland" 30 wl_xwayland_display "$kwin_pid"
  WL_ENV=(WAYLAND_DISPLAY="$WL_SOCKET" DISPLAY="$(wl_xwayland_display "$kwin_pid")")
}

# kwin_run JS: runs a KWin script; its print() lines go to KWin's log.
kwin_script_number=0
kwin_run() {
  local file=$WL_TMP/script$((++kwin_script_number)).js id
  echo "$1" > "$file"
  chmod 644 "$file"
  id=$(wl_as_user dbus-send --session --print-reply=literal --dest=org.kde.KWin /Scripting \
         org.kde.kwin.Scripting.loadScript string:"$file" | awk '{print $NF}')
  wl_as_user dbus-send --session --print-reply --dest=org.kde.KWin "/$id" org.kde.kwin.Script.run >/dev/null 2>&1 ||
    wl_as_user dbus-send --session --print-reply --dest=org.kde.KWin "/Scripting/Script$id" org.kde.kwin.Script.run >/dev/null
}

# kwin_windows: one line per window (layer surfaces included):
# "resource|caption|active|fullscreen|x|y|w|h". Waits for the script's
# last line, so the list is whole.
kwin_windows() {
  local mark="corvane-probe-$((kwin_script_number + 1))"
  kwin_run "workspace.clientList().forEach(function (c) {
    print('$mark ' + [c.resourceClass, c.caption, c.active, c.fullScreen, c.x, c.y, c.width, c.height].join('|'));
  });
  print('$mark-end');"
  wl_wait_for "KWin's list of windows" 30 grep -q "$mark-end" "$KWIN_LOG"
  sed -n "s/.*$mark //p" "$KWIN_LOG"
}
kwin_is_active() { kwin_windows | grep -q "^[^|]*|$1|true|"; }
