#!/usr/bin/env bash
# The floating window and the tray icon: the icon sits in a real tray, a right
# click on the window opens the eight-item menu, a double click starts the
# front-end, a click on the icon shows its window, Alt+Space offers the about
# box, and "exit" ends the program.
source "$(dirname "$0")/lib.sh"
ARTIFACTS=$BIN/../artifacts
mkdir -p "$ARTIFACTS"

start_xvfb 1920x1080
# A stand-in front-end on PATH; it records its process id when started.
mkdir -p "$SANDBOX/path"
cp "$BIN/fake_front_end" "$SANDBOX/path/AriaNg_Native"
export PATH=$SANDBOX/path:$PATH VEXEL_FAKE_FRONT_END_MARK=$SANDBOX/front-end.pids
settings developerMode=1 windowtop=40 windowleft=50 isstartariang=0
start_vexel
window=$(wait_window Vexel) || fail "no floating window"

for _ in $(seq 50); do tray_holds_icon && break; sleep 0.1; done
tray_holds_icon || fail "the tray icon is not embedded: $(xwininfo -root -tree)"
[ ! -e "$VEXEL_FAKE_FRONT_END_MARK" ] || fail "front-end started although isstartariang=0"

xdotool mousemove --sync 100 57 click --repeat 2 --delay 80 1
for _ in $(seq 50); do [ -s "$VEXEL_FAKE_FRONT_END_MARK" ] && break; sleep 0.1; done
[ -s "$VEXEL_FAKE_FRONT_END_MARK" ] || fail "a double click did not start the front-end"
front_end=$(cat "$VEXEL_FAKE_FRONT_END_MARK")
pids+=($front_end)

# A left click on the tray icon shows the running front-end's hidden window.
xdotool search --onlyvisible --pid "$front_end" >/dev/null 2>&1 && fail "front-end window shown too early"
xdotool mousemove --sync 1908 16 click 1
for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$front_end" >/dev/null 2>&1 && break
    sleep 0.1
done
xdotool search --onlyvisible --pid "$front_end" >/dev/null 2>&1 ||
    fail "a click on the tray icon did not show the front-end's window"
[ "$(wc -l <"$VEXEL_FAKE_FRONT_END_MARK")" = 1 ] || fail "a second front-end was started"

# Alt+Space, the system-menu key, offers the about box.
press_key "$window" alt+space
popup_menu "$window" >/dev/null || fail "Alt+Space opened no system menu"
xdotool key Down Return
about=$(wait_window "About Vexel") || fail "the system menu's entry opened no about box"
press_key "$about" Return
for _ in $(seq 50); do xdotool search --onlyvisible --name "About Vexel" >/dev/null 2>&1 || break; sleep 0.1; done

xdotool mousemove --sync 100 57 click 3
menu=$(popup_menu "$window") || fail "a right click opened no menu"
read -r menu_x menu_y menu_width menu_height < <(window_geometry "$menu")
# Eight plain text items, no separators.
[ "$menu_height" -ge $((9 * 16)) ] && [ "$menu_height" -le $((9 * 32)) ] ||
    fail "menu height $menu_height does not fit nine items"
import -window root -crop 400x300+0+0 "$ARTIFACTS/status_display_menu.png"

engines=$(children_of "$VEXEL_PID")
# The last item is "exit".
xdotool mousemove --sync $((menu_x + menu_width / 2)) $((menu_y + menu_height - 12)) click 1
wait_exit "$VEXEL_PID" 15 || fail "exit did not end the program"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
for pid in $engines; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
done

echo "status_display: ok"
