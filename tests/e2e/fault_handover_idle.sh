#!/usr/bin/env bash
# 200 clients connect to the hand-over socket and say nothing. A torrent handed
# over by vexel-open meanwhile is taken at once: vexel-open ends with 0 and the
# engine lists the torrent, taken once. Each idle client is answered with a
# refusal at its time limit, none is left hanging.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
start_receiving_vexel

# Holds 200 connections open until each is answered, then says how.
/usr/bin/python3 - "$XDG_RUNTIME_DIR/vexel/handover.sock" >"$SANDBOX/idle.out" 2>&1 <<'PY' &
import socket, sys

idle = []
for _ in range(200):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(sys.argv[1])
    idle.append(s)
print("connected", flush=True)
refused = 0
for s in idle:
    s.settimeout(60)
    refused += s.recv(1) == b"\x00"
print(f"refused {refused}", flush=True)
PY
idle_pid=$!
pids+=($idle_pid)
for _ in $(seq 100); do
    grep -q connected "$SANDBOX/idle.out" && break
    sleep 0.1
done
grep -q connected "$SANDBOX/idle.out" || fail "idle clients: $(cat "$SANDBOX/idle.out")"

# No desktop for vexel-open: a failure is said on standard error, not in a box.
torrent="$SANDBOX/idle/idle-$RUN_ID.torrent"
make_torrent "$torrent"
code=0
timeout 60 env -u DISPLAY "$BIN/vexel-open" "$torrent" 2>"$SANDBOX/open.err" || code=$?
[ "$code" = 0 ] || fail "vexel-open exit code $code: $(cat "$SANDBOX/open.err")"
wait_engine_lists "idle-$RUN_ID" 30 || fail "the torrent is missing: $(engine_torrents)"
taken=$(grep -cF "Get relation exe data($torrent)" "$(log_file)")
[ "$taken" = 1 ] || fail "the torrent was taken $taken times"

wait_exit $idle_pid 60 || fail "idle clients still waiting: $(cat "$SANDBOX/idle.out")"
grep -qx "refused 200" "$SANDBOX/idle.out" || fail "idle clients: $(cat "$SANDBOX/idle.out")"
kill -0 "$VEXEL_PID" || fail "vexel ended"
stop_vexel
echo "fault_handover_idle: ok"
