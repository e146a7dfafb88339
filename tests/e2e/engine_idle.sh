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

# sent_to_engine: the bytes vexel has sent on its connections to the engine
# (requests; the event connection sends nothing while open).
sent_to_engine() {
    ss -tinpH state established "( dport = :$(engine_port) )" | awk -v pid="pid=$VEXEL_PID," '
        index($0, pid) { mine = 1; next }
        mine { if (match($0, /bytes_sent:[0-9]+/)) sum += substr($0, RSTART + 11, RLENGTH - 11); mine = 0 }
        END { print sum + 0 }'
}

mkdir -p "$SANDBOX/served"
head -c 2000000 /dev/urandom >"$SANDBOX/served/idle-$RUN_ID.bin"
start_slow_server "$SANDBOX/served" 100000

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
wait_engine_answers || fail "the engine does not answer"
# Start-up asks a few things, and one poll finds the engine idle.
sleep 4
before=$(sent_to_engine)
[ "$before" -gt 0 ] || fail "no request seen at all: $(ss -tinp state established)"
sleep 30
after=$(sent_to_engine)
[ "$after" = "$before" ] || fail "vexel sent $((after - before)) bytes to the idle engine in 30 s"

rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/idle-$RUN_ID.bin\"]" | grep -q result || fail "addUri"
added=$(date +%s%N)
woke=
for _ in $(seq 100); do
    if [ "$(sent_to_engine)" != "$after" ]; then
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
