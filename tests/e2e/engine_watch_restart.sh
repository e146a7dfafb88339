#!/usr/bin/env bash
# The engine killed (SIGKILL) in the middle of a download while the program
# runs: the program reaps it, says so, and starts it again within two seconds;
# the download goes on from the session with a range request and completes
# with the same bytes. A torrent handed over while the engine was down waits,
# and reaches the engine once it is back.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
# The engine writes its session and its download's progress every second
# rather than every minute, so what it did a moment ago survives the kill.
printf '%s\n' save-session-interval=1 auto-save-interval=1 >>"$VEXEL_CONFIG/aria2.conf"

payload=resume-$RUN_ID.bin
serve_random "$payload" 4000000 200000
start_vexel_with_engine
rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/$payload\"]" | grep -q result || fail "addUri"
session=$VEXEL_STATE/download.session
copy="$(download_dir)/$payload"
for _ in $(seq 200); do
    grep -qF "$payload" "$session" 2>/dev/null && [ -e "$copy.aria2" ] && break
    sleep 0.1
done
grep -qF "$payload" "$session" 2>/dev/null || fail "the session file does not hold the download"
sleep 2

engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
[ -n "$engine" ] || fail "no engine"
# Made before the kill: on a busy machine making it took longer than the
# engine takes to come back, and the torrent then found it running.
torrent=$SANDBOX/while-down-$RUN_ID.torrent
make_torrent "$torrent"
requests_before=$(wc -l <"$SANDBOX/http.log")
killed_at=$(date +%s%N)
kill -KILL "$engine"

# Handed over while no engine runs: it waits instead of being lost.
"$BIN/vexel-open" "$torrent" || fail "vexel-open exit code $?"

wait_new_engine "$engine" || fail "the engine was not started again: $(tail -5 "$(log_file)")"
answered=$(date +%s%N)
elapsed=$(((answered - killed_at) / 1000000))
echo "the engine answered again $elapsed ms after it was killed"
[ "$elapsed" -lt 2000 ] || fail "the engine took $elapsed ms to come back"
kill -0 "$engine" 2>/dev/null && fail "the killed engine $engine was not reaped"
grep -q "aria2 error(watch): the engine ended: signal KILL; starting it again" "$(log_file)" ||
    fail "no log line for the engine's end"
wait_notification "stopped unexpectedly" 5 || fail "no notification of the engine's end"

name=$(basename "$torrent" .torrent)
wait_engine_lists "$name" 10 || fail "the torrent handed over while the engine was down did not arrive"
wait_notification "A torrent file was received and queued." 5 || fail "the torrent was not announced"
# Taken while the program knew the engine away, it was said to wait. On a
# busy machine the hand-over may come before the program has seen the end, or
# after the engine is back (within about a second); it then went in as any
# link does, and no wait is told.
line_of() { grep -n "$1" "$(log_file)" | cut -d: -f1 | tail -1; }
ended=$(line_of "aria2 error(watch): the engine ended: signal KILL")
taken=$(line_of "Get relation exe data($torrent)")
back=$(line_of "aria2 info(watch): the engine (pid .*) answers on port")
[ -n "$ended" ] && [ -n "$taken" ] && [ -n "$back" ] ||
    fail "no log lines for the end, the hand-over or the return: $(tail -20 "$(log_file)")"
if [ "$ended" -lt "$taken" ] && [ "$taken" -lt "$back" ]; then
    wait_notification "waits until the download engine runs again" 5 ||
        fail "no word that the torrent waits: $(cat "$SANDBOX/notify.log")"
else
    echo "the hand-over was not taken while the engine was known to be away"
fi
kill -0 "$VEXEL_PID" || fail "vexel ended with the engine"

wait_same_bytes "$SANDBOX/served/$payload" "$copy" 60 || fail "the download did not complete after the restart"
# The engine went on from where it stopped instead of fetching the whole file again.
tail -n +$((requests_before + 1)) "$SANDBOX/http.log" | grep -q "GET /$payload bytes=[1-9]" ||
    fail "no resumed request: $(cat "$SANDBOX/http.log")"
stop_vexel
echo "engine_watch_restart: ok"
