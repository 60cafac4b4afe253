#!/usr/bin/env bash
# Runs a command on a real X server (Xvfb) under a real window manager
# (openbox), both started here on a free display and ended by their process
# ids, so that window frames and the window manager's pings are real.
set -euo pipefail
work=$(mktemp -d)
xvfb=""
wm=""
finish() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
# -displayfd: the server picks a free display number and writes it there.
# K58_SCREEN sets the screen's size (WIDTHxHEIGHTxDEPTH).
Xvfb -displayfd 3 -screen 0 "${K58_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager is in charge once it has announced itself on the root.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
  { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
"$@"
