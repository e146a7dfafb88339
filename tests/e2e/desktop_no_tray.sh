#!/usr/bin/env bash
# A desktop without a tray (stock GNOME): start-up waits on no box, the engine
# answers, a notification says where the program is, the window stays on screen
# (its hide entry disabled), a tray started later gets the icon, and then the
# window can hide; a second start shows it again and exits 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
ARTIFACTS=$BIN/../artifacts
mkdir -p "$ARTIFACTS"

# click_menu_item MENU N: clicks the Nth of the nine items of an open menu.
click_menu_item() {
    local x y width height
    read -r x y width height < <(window_geometry "$1")
    xdotool mousemove --sync $((x + width / 2)) $((y + height * (2 * $2 - 1) / 18)) click 1
}

start_xvfb 1920x1080 notray
start_notification_mock
# Stored as hidden: without a tray it shows all the same.
settings developerMode=1 upnp=0 windowtop=100 windowleft=100 isstartariang=0 isshowwidget=0
started=$(date +%s%N)
start_vexel
for _ in $(seq 100); do engine_answers && break; sleep 0.1; done
engine_answers || fail "the engine does not answer: $(cat "$SANDBOX/vexel.out" "$(log_file)")"
echo "engine answered $((($(date +%s%N) - started) / 1000000)) ms after start, without a tray"
window=$(wait_window Vexel 5) || fail "no floating window without a tray"
for id in $(xdotool search --onlyvisible --class vexel); do
    [ "$id" = "$window" ] || fail "another window is open: $(xdotool getwindowname "$id")"
done
wait_notification "This desktop has no tray" 5 || fail "no notification: $(cat "$SANDBOX/notify.log")"
grep -q "tray info(addTrayIcon): the desktop has no tray" "$(log_file)" || fail "not logged"
import -window root -crop 400x200+0+0 "$ARTIFACTS/desktop_no_tray.png"

# The hide entry is disabled: a click on it leaves the window shown.
xdotool mousemove --sync 168 117 click 3
menu=$(popup_menu "$window") || fail "a right click opened no menu"
import -window root -crop 400x400+0+0 "$ARTIFACTS/desktop_no_tray_menu.png"
click_menu_item "$menu" 7
sleep 0.5
xdotool key Escape
sleep 0.5
xdotool search --onlyvisible --class vexel | grep -qx "$window" || fail "the window hid without a tray"

# A tray that starts later gets the icon, and the window may hide then.
start_tray
for _ in $(seq 150); do tray_holds_icon && break; sleep 0.1; done
tray_holds_icon || fail "the tray started later holds no icon: $(xwininfo -root -tree)"
xdotool mousemove --sync 168 117 click 3
menu=$(popup_menu "$window") || fail "a right click opened no menu"
click_menu_item "$menu" 7
for _ in $(seq 50); do xdotool search --onlyvisible --class vexel | grep -qx "$window" || break; sleep 0.1; done
xdotool search --onlyvisible --class vexel | grep -qx "$window" && fail "the hide entry did not hide"

# Starting the program again shows the hidden window and exits 0.
"$BIN/vexel" >>"$SANDBOX/second.out" 2>&1 &
second=$!
wait_exit $second 10 || fail "the second start did not end"
[ "$EXIT_CODE" = 0 ] || fail "the second start ended with $EXIT_CODE"
wait_window Vexel 5 >/dev/null || fail "the second start did not show the window"
grep -q "the program was started again" "$(log_file)" || fail "the show request was not logged"
stop_vexel
echo "desktop_no_tray: ok"
