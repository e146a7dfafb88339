#!/usr/bin/env bash
# The desktop session ends: a real X session manager (xsm, told to shut the
# session down by SIGTERM) asks the program to save itself; the exit sequence
# runs once, and the window destruction that follows does not repeat it.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
start_xvfb 1920x1080
settings developerMode=1 upnp=0 isstartariang=0 windowtop=33 windowleft=44
quiet_engine

# The session manager starts the applications of the user's start-up file;
# this one only tells the test where the session manager listens.
cat >"$SANDBOX/note_session_manager.sh" <<NOTE
#!/bin/sh
echo "\$SESSION_MANAGER" >"$SANDBOX/session_manager.tmp" && mv "$SANDBOX/session_manager.tmp" "$SANDBOX/session_manager"
NOTE
chmod +x "$SANDBOX/note_session_manager.sh"
echo "$SANDBOX/note_session_manager.sh" >"$HOME/.xsmstartup"
xsm >"$SANDBOX/xsm.out" 2>&1 &
session_manager=$!
pids+=($session_manager)
for _ in $(seq 100); do [ -s "$SANDBOX/session_manager" ] && break; sleep 0.1; done
[ -s "$SANDBOX/session_manager" ] || fail "xsm did not start: $(cat "$SANDBOX/xsm.out")"
SESSION_MANAGER=$(cat "$SANDBOX/session_manager")
export SESSION_MANAGER

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
log=$(log_file)
wait_started || fail "start-up did not reach the engine"
# The program registered with the session manager when it started.
kill -TERM "$session_manager"
wait_exit "$VEXEL_PID" 20 || fail "vexel did not end with the session"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
[ "$(grep -c 'Vexel: exit' "$log")" = 1 ] || fail "the exit sequence ran $(grep -c 'Vexel: exit' "$log") times"
tail -2 "$log" | cut -c16- >"$SANDBOX/tail.txt"
printf 'rpc info(shutdownEngine):  shutdown aria2 successfully\nVexel: exit\n' | diff - "$SANDBOX/tail.txt" ||
    fail "log ending: $(tail -5 "$log")"
grep -qx 'windowtop=33' "$VEXEL_CONFIG/Vexel.ini" || fail "position not kept: $(cat "$VEXEL_CONFIG/Vexel.ini")"
echo "session_end: ok"
