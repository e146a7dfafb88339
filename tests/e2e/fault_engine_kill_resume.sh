#!/usr/bin/env bash
# The engine killed (SIGKILL) in the middle of a download: the program keeps
# running; after a restart of Vexel the engine takes the download up again
# from its session file where it stopped, and it completes with the same bytes.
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
mkdir -p "$SANDBOX/served"
head -c 4000000 /dev/urandom >"$SANDBOX/served/$payload"
start_slow_server "$SANDBOX/served" 200000

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
wait_engine_answers || fail "the engine does not answer"
rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/$payload\"]" | grep -q result || fail "addUri"

session=$VEXEL_STATE/download.session
copy="$(download_dir)/$payload"
for _ in $(seq 200); do
    grep -qF "$payload" "$session" 2>/dev/null && [ -e "$copy.aria2" ] && break
    sleep 0.1
done
grep -qF "$payload" "$session" 2>/dev/null || fail "the session file does not hold the download"
sleep 3
engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
[ -n "$engine" ] || fail "no engine"
kill -KILL "$engine"
sleep 2
kill -0 "$VEXEL_PID" || fail "vexel ended with the engine"
wait_window Vexel >/dev/null || fail "the floating window is gone"
cmp -s "$SANDBOX/served/$payload" "$copy" && fail "the download finished before the engine was killed"
stop_vexel

requests_before=$(wc -l <"$SANDBOX/http.log")
start_vexel
wait_same_bytes "$SANDBOX/served/$payload" "$copy" 60 || fail "the download did not complete after the restart"
# The engine went on from where it stopped instead of fetching the whole file again.
tail -n +$((requests_before + 1)) "$SANDBOX/http.log" | grep -q "GET /$payload bytes=[1-9]" ||
    fail "no resumed request: $(cat "$SANDBOX/http.log")"
stop_vexel
echo "fault_engine_kill_resume: ok"
