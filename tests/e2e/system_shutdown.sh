#!/usr/bin/env bash
# The machine powers off: logind's PrepareForShutdown(true) ends the program
# with its whole exit sequence, as a logout does. The same signal sent by any
# other program of the bus is not taken.
# A bus of its own, which also stands in for the system bus.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
start_logind_mock
start_vexel_with_engine
log=$(log_file)
wait_started || fail "start-up did not reach the engine"
sleep 0.5

# Forged: sent by a connection that does not own logind's name.
gdbus emit --system --object-path /org/freedesktop/login1 \
    --signal org.freedesktop.login1.Manager.PrepareForShutdown true >/dev/null ||
    fail "gdbus emit"
sleep 1
grep -q "PrepareForShutdown" "$log" && fail "a signal from another program was taken"
xdotool search --onlyvisible --name '^Vexel$' >/dev/null || fail "the window went on another program's signal"

gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
    --method org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Manager \
    PrepareForShutdown b "[<true>]" >/dev/null || fail "the mock did not send the signal"
wait_exit "$VEXEL_PID" 10 || fail "vexel did not end when the machine powers off"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
grep -q "power info(PrepareForShutdown): the system is shutting down; exiting" "$log" ||
    fail "not logged: $(tail -5 "$log")"
tail -2 "$log" | cut -c16- >"$SANDBOX/tail.txt"
printf 'rpc info(shutdownEngine):  shutdown aria2 successfully\nVexel: exit\n' | diff - "$SANDBOX/tail.txt" ||
    fail "log ending: $(tail -5 "$log")"
echo "system_shutdown: ok"
