#!/usr/bin/env bash
# The downloads window in the whole program: opened from the floating window,
# Ctrl+V brings the clipboard's link into the add dialog and the engine
# fetches it; the window's size and columns are kept across a restart.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
for tool in xclip xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
start_xvfb 1920x1080
settings developerMode=1 isstartariang=0
quiet_engine

payload=window-$RUN_ID.bin
mkdir -p "$SANDBOX/served"
head -c 300000 /dev/urandom >"$SANDBOX/served/$payload"
start_slow_server "$SANDBOX/served" 10000000

# open_downloads: double-clicks the floating window; prints the downloads
# window's id.
open_downloads() {
    local window x y width height
    window=$(wait_window Vexel) || fail "no floating window"
    read -r x y width height < <(window_geometry "$window")
    xdotool mousemove --sync $((x + width / 2)) $((y + height / 2)) click --repeat 2 --delay 60 1
    wait_window "Vexel Downloads" || fail "a double click opened no downloads window"
}

start_vexel
wait_engine_answers || fail "the engine does not answer"
downloads=$(open_downloads)

# Ctrl+V: the add dialog with the clipboard's link; Ctrl+Return confirms.
printf '%s' "http://127.0.0.1:$HTTP_PORT/$payload" | xclip -quiet -selection clipboard \
    >>"$SANDBOX/xclip.log" 2>&1 &
pids+=($!)
sleep 0.3
press_key "$downloads" ctrl+v
dialog=$(wait_window "Add new download") || fail "Ctrl+V opened no add dialog"
press_key "$dialog" ctrl+Return
wait_same_bytes "$SANDBOX/served/$payload" "$(download_dir)/$payload" ||
    fail "the link from the downloads window was not fetched: $(tail -20 "$(log_file)")"

# A size of the user's own, kept in the settings when the program ends.
xdotool windowsize --sync "$downloads" 1000 520
sleep 0.5
read -r _ _ width height < <(window_geometry "$downloads")
stop_vexel
grep -q '^downloadsgeometry=' "$(settings_file)" || fail "no geometry kept: $(cat "$(settings_file)")"
grep -q '^downloadscolumns=' "$(settings_file)" || fail "no columns kept: $(cat "$(settings_file)")"

wait_engine_port_free || fail "the engine port stayed taken"
start_vexel
wait_engine_answers || fail "the engine does not answer after the restart"
downloads=$(open_downloads)
sleep 0.5
read -r _ _ width_again height_again < <(window_geometry "$downloads")
[ "$width_again $height_again" = "$width $height" ] ||
    fail "the window came back as ${width_again}x$height_again, not ${width}x$height"
stop_vexel
echo PASS
