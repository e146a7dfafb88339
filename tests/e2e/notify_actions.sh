#!/usr/bin/env bash
# Download notifications on a real notification server (dunst): a finished
# download's notification names the program and its category and offers
# "Open folder", which shows the file in the file manager (a stand-in here),
# and a default action, which opens the downloads window; a failure carries
# its own category.
# A bus of its own, which also stands in for the system bus.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
command -v dunst >/dev/null || { echo "dunst is not installed"; exit 77; }

export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
start_xvfb 1920x1080
settings developerMode=1 isstartariang=0
quiet_engine

# wait_bus_name NAME: until NAME has an owner on the session bus.
wait_bus_name() {
    for _ in $(seq 100); do
        gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
            -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true && return 0
        sleep 0.1
    done
    return 1
}

# Xvfb has no input, so the user counts as away after a second and the
# notifications stay until acted on; the context menu picks "Open folder".
cat >"$SANDBOX/dunstrc" <<'CONF'
[global]
    idle_threshold = 1
    dmenu = /bin/grep -m1 -F "Open folder"
CONF
dunst -config "$SANDBOX/dunstrc" >"$SANDBOX/dunst.log" 2>&1 &
pids+=($!)
wait_bus_name org.freedesktop.Notifications || fail "dunst did not start: $(cat "$SANDBOX/dunst.log")"
/usr/bin/python3 "$(dirname "$0")/../support/file_manager_standin.py" "$SANDBOX/file-manager.log" \
    >"$SANDBOX/file-manager.out" 2>&1 &
pids+=($!)
wait_bus_name org.freedesktop.FileManager1 || fail "the file-manager stand-in did not start"
dbus-monitor --session "type='method_call',interface='org.freedesktop.FileManager1'" \
    "type='signal',interface='org.freedesktop.Notifications'" >"$SANDBOX/monitor.log" 2>&1 &
pids+=($!)

payload=notice-$RUN_ID.bin
mkdir -p "$SANDBOX/served"
head -c 200000 /dev/urandom >"$SANDBOX/served/$payload"
start_slow_server "$SANDBOX/served" 10000000

# wait_displayed COUNT: until dunst shows COUNT notifications.
wait_displayed() {
    for _ in $(seq 150); do
        [ "$(dunstctl count displayed)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# history_field ID NAME: a member of a closed notification in dunst's history.
history_field() {
    dunstctl history | /usr/bin/python3 -c '
import json, sys
for entry in json.load(sys.stdin)["data"][0]:
    if entry["id"]["data"] == int(sys.argv[1]):
        print(entry[sys.argv[2]]["data"])
' "$1" "$2"
}

start_vexel
wait_window Vexel >/dev/null || fail "no floating window"
wait_engine_answers || fail "the engine does not answer"
rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/$payload\"]" | grep -q result || fail "addUri"
wait_displayed 1 || fail "no notification shown: $(cat "$SANDBOX/dunst.log")"
wait_same_bytes "$SANDBOX/served/$payload" "$(download_dir)/$payload" || fail "the download did not finish"

# "Open folder" through dunst's context menu.
dunstctl context
expected="file://$(download_dir)/$payload"
for _ in $(seq 50); do
    grep -qF "string \"$expected\"" "$SANDBOX/monitor.log" && break
    sleep 0.1
done
grep -A3 'member=ShowItems' "$SANDBOX/monitor.log" | grep -qF "string \"$expected\"" ||
    fail "no ShowItems($expected): $(cat "$SANDBOX/monitor.log")"
grep -qxF "ShowItems $expected | " "$SANDBOX/file-manager.log" ||
    fail "the stand-in was not asked: $(cat "$SANDBOX/file-manager.log" 2>/dev/null)"

# The default action opens the downloads window.
xdotool search --onlyvisible --name "Vexel Downloads" >/dev/null 2>&1 && fail "downloads window open too early"
dunstctl action 0
wait_window "Vexel Downloads" >/dev/null ||
    fail "the default action opened no downloads window (shown: $(dunstctl count displayed)," \
        "closed: $(dunstctl count history)): $(cat "$SANDBOX/monitor.log")"

dunstctl close-all
id=$(dunstctl history | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["data"][0][0]["id"]["data"])')
[ "$(history_field "$id" appname)" = Vexel ] || fail "appname: $(dunstctl history)"
[ "$(history_field "$id" category)" = transfer.complete ] || fail "category: $(dunstctl history)"
[ "$(history_field "$id" default_action_name)" = default ] || fail "default action: $(dunstctl history)"
case "$(history_field "$id" icon_path)" in
    */vexel.png) ;;
    *) fail "the program's icon did not reach the server: $(dunstctl history)" ;;
esac

# A failure: its own category.
rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/missing-$RUN_ID.bin\"]" | grep -q result || fail "addUri"
wait_displayed 1 || fail "no notification for the failure"
dunstctl close-all
id=$(dunstctl history | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["data"][0][0]["id"]["data"])')
[ "$(history_field "$id" category)" = transfer.error ] || fail "failure category: $(dunstctl history)"

stop_vexel
echo PASS
