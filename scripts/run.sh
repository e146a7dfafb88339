#!/usr/bin/env bash
# Installs what building and running need (nothing for the tests), builds only
# vexel and vexel-open, and starts Vexel. Without a display it starts a
# virtual one first and says how to look at it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXEL_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh" run
bash "$root/scripts/build.sh" -DVEXEL_BUILD_TESTS=OFF -DVEXEL_BUILD_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    display=:77
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    cat <<NOTE
run: no display found, so Vexel runs on a virtual one (Xvfb $display).
  See it:  xwd -display $display -root -silent | convert xwd:- vexel.png
           (packages x11-apps and imagemagick),
           or serve it with x11vnc -display $display and open a VNC viewer.
  Stop it: Ctrl+C here, or DISPLAY=$display and the menu's Exit; the virtual
           display ends with it.
NOTE
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec_prefix=(dbus-run-session --)
else
    exec_prefix=()
fi
"${exec_prefix[@]}" "$build/bin/vexel"
