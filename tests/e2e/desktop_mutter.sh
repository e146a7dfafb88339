#!/usr/bin/env bash
# GNOME's compositor, Mutter, headless with its XWayland: under a Wayland
# session the program chooses the X11 platform by itself, so the floating window
# sits at its stored position and stays on top; a drag moves it, the new place
# is stored at exit, and there is no tray (the no-tray path).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
ARTIFACTS=$BIN/../artifacts
mkdir -p "$ARTIFACTS"
command -v mutter >/dev/null || { echo "mutter is not installed"; exit 77; }

# The compositor reads its settings' schemas from the system's data folders;
# the program keeps the sandbox's.
XDG_DATA_DIRS=/usr/local/share:/usr/share mutter --headless --wayland --virtual-monitor 1280x800 \
    >"$SANDBOX/mutter.log" 2>&1 &
pids+=($!)
display=
for _ in $(seq 100); do
    display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$SANDBOX/mutter.log" | head -1)
    [ -n "$display" ] && break
    sleep 0.1
done
[ -n "$display" ] || fail "mutter did not start: $(cat "$SANDBOX/mutter.log")"
export DISPLAY=$display WAYLAND_DISPLAY=wayland-0
# XWayland's clients need mutter's cookie.
for auth in "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*; do
    XAUTHORITY=$auth xdpyinfo >/dev/null 2>&1 && export XAUTHORITY=$auth && break
done
xdpyinfo >/dev/null 2>&1 || fail "XWayland does not answer on $DISPLAY: $(cat "$SANDBOX/mutter.log")"
# The user chose no platform: the program picks one itself.
unset QT_QPA_PLATFORM
start_notification_mock

settings developerMode=1 upnp=0 isstartariang=0 windowtop=200 windowleft=300
start_vexel
window=$(wait_window Vexel 15) || fail "no floating window: $(cat "$SANDBOX/vexel.out")"
for _ in $(seq 30); do
    read -r x y width height < <(window_geometry "$window")
    [ "$x $y" = "300 200" ] && break
    sleep 0.1
done
[ "$x $y" = "300 200" ] || fail "the window is at $x,$y, not at its stored 300,200"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "the window is not kept above: $(xprop -id "$window" _NET_WM_STATE)"
wait_notification "This desktop has no tray" 10 || fail "no no-tray notification: $(cat "$SANDBOX/notify.log")"
import -window "$window" "$ARTIFACTS/desktop_mutter_xwayland.png"

# A drag by the body moves it.
xdotool mousemove --sync $((x + 60)) $((y + 15)) mousedown 1
sleep 0.3
for step in 1 2 3 4 5; do
    xdotool mousemove --sync $((x + 60 + step * 20)) $((y + 15 + step * 10))
    sleep 0.1
done
xdotool mouseup 1
sleep 0.5
read -r moved_x moved_y _ _ < <(window_geometry "$window")
[ "$moved_x $moved_y" != "300 200" ] || fail "a drag did not move the window"
echo "dragged from 300,200 to $moved_x,$moved_y"
stop_vexel
grep -q "^windowleft=$moved_x$" "$(settings_file)" && grep -q "^windowtop=$moved_y$" "$(settings_file)" ||
    fail "the new place is not stored: $(cat "$(settings_file)")"
echo "desktop_mutter: ok"
