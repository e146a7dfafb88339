#!/usr/bin/env bash
# An idle program does not ask its engine anything: with no downloads there is
# no request for 30 s, and a new download brings the status poll back within
# a second (the engine's start event wakes it).
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

# engine_requests: the RPC requests the engine has read so far (its log, kept
# in developer mode, holds each request's first line).
engine_requests() {
    grep -c "POST /jsonrpc" "$VEXEL_STATE/aria2log.txt" || true
}

serve_random "idle-$RUN_ID.bin" 2000000 100000
start_vexel_with_engine
# Start-up asks a few things, and one poll finds the engine idle.
sleep 4
before=$(engine_requests)
[ "$before" -gt 0 ] || fail "no request seen at all"
sleep 30
after=$(engine_requests)
[ "$after" = "$before" ] || fail "vexel sent $((after - before)) requests to the idle engine in 30 s"

rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/idle-$RUN_ID.bin\"]" | grep -q result || fail "addUri"
added=$(date +%s%N)
woke=
for _ in $(seq 100); do
    # The test's own request, then the program's poll.
    if [ "$(engine_requests)" -ge $((after + 2)) ]; then
        woke=$(date +%s%N)
        break
    fi
    sleep 0.01
done
[ -n "$woke" ] || fail "no poll after a download started"
echo "first poll $(((woke - added) / 1000000)) ms after the download was added"
[ $(((woke - added) / 1000000)) -lt 1000 ] || fail "the poll came back late"
stop_vexel
echo "engine_idle: ok"
