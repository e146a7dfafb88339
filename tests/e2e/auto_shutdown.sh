#!/usr/bin/env bash
# Automatic shutdown end to end: armed in the settings dialog while a download
# runs; once it has finished, the program asks logind to power off without
# asking the user, and not before.
# A bus of its own, which also stands in for the system bus.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

start_logind_mock

# click_at WINDOW X Y WIDTH HEIGHT: a left click at point X, Y of a window
# taken as WIDTH x HEIGHT parts.
click_at() {
    local x y width height
    read -r x y width height < <(window_geometry "$1")
    xdotool mousemove --sync $((x + width * $2 / $4)) $((y + height * $3 / $5)) click 1
}

payload=slow-$RUN_ID.bin
mkdir -p "$SANDBOX/served"
head -c 3000000 /dev/urandom >"$SANDBOX/served/$payload"
# About half a minute of download: time enough to arm the shutdown.
start_slow_server "$SANDBOX/served" 100000

start_vexel
window=$(wait_window Vexel) || fail "no floating window"
wait_engine_answers || fail "the engine does not answer"
rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/$payload\"]" | grep -q result || fail "addUri"

# Menu item six of nine is "config".
read -r wx wy ww wh < <(window_geometry "$window")
xdotool mousemove --sync $((wx + ww / 2)) $((wy + wh / 2)) click 3
menu=$(popup_menu "$window") || fail "a right click opened no menu"
click_at "$menu" 1 11 2 18
dialog=$(wait_window "Vexel Config" 10) || fail "the settings dialog did not open"
# The dialog opens on its General page with the list of pages focused. Six
# steps through the tab order (autostart, language, pop window, clipboard,
# sleep) reach the automatic-shutdown box; Space ticks it, Enter confirms.
xdotool windowfocus --sync "$dialog" key --delay 50 Tab Tab Tab Tab Tab Tab space Return
for _ in $(seq 50); do xdotool search --onlyvisible --name "Vexel Config" >/dev/null 2>&1 || break; sleep 0.1; done

sleep 2
grep -q PowerOff "$SANDBOX/logind.log" 2>/dev/null && fail "powered off while a download runs"
for _ in $(seq 900); do
    grep -q PowerOff "$SANDBOX/logind.log" 2>/dev/null && break
    sleep 0.1
done
grep -q 'PowerOff False' "$SANDBOX/logind.log" || fail "no PowerOff(false): $(cat "$SANDBOX/logind.log")"
cmp -s "$SANDBOX/served/$payload" "$(download_dir)/$payload" || fail "powered off before the download finished"
grep -q 'Sytem operation: downloads are finished and auto shutdown' "$(log_file)" || fail "no log line"
stop_vexel
echo "auto_shutdown: ok"
