#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vexel. Without a display it
# starts a virtual one first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXEL_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    display=:77
    echo "run: no display found; starting a virtual one (Xvfb $display)"
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec_prefix=(dbus-run-session --)
else
    exec_prefix=()
fi
"${exec_prefix[@]}" "$build/bin/vexel"
