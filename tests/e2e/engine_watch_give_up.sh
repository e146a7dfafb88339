#!/usr/bin/env bash
# An engine that cannot run (an option value it refuses) is started again
# with a growing pause, and after five failures it is left alone, and the user
# is told why, with the engine's own last words. The program keeps running.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
echo "split=bogus" >>"$VEXEL_CONFIG/aria2.conf"

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
# 1 + 2 + 4 + 8 seconds of pauses between the five starts.
wait_notification "keeps failing" 40 || fail "no word that the engine was given up: $(cat "$(log_file)")"
started=$(grep -c "aria2 info: starting aria2c.exe succeed" "$(log_file)")
ended=$(grep -c "aria2 error(watch): the engine ended: exit code 28" "$(log_file)")
[ "$started" = 5 ] && [ "$ended" = 5 ] || fail "$started starts and $ended ends: $(cat "$(log_file)")"
# The pauses grew: the fifth start came at least 15 s after the first.
# Log lines begin with "MM-DD HH:MM:SS".
first=$(grep -m1 "starting aria2c.exe succeed" "$(log_file)" | cut -c7-14)
last=$(grep "starting aria2c.exe succeed" "$(log_file)" | tail -1 | cut -c7-14)
gap=$(($(date -d "$last" +%s) - $(date -d "$first" +%s)))
[ "$gap" -ge 14 ] || fail "the five starts came within $gap s"
grep -q "split" "$SANDBOX/notify.log" || fail "the notice lacks the engine's words: $(cat "$SANDBOX/notify.log")"
sleep 3
[ "$(grep -c "starting aria2c.exe succeed" "$(log_file)")" = 5 ] || fail "started again after giving up"
[ -z "$(children_of "$VEXEL_PID")" ] || fail "an engine is left: $(children_of "$VEXEL_PID")"
kill -0 "$VEXEL_PID" || fail "vexel ended"
stop_vexel
echo "engine_watch_give_up: ok"
