#!/usr/bin/env bash
# The hand-over socket flooded: 1000 clients at once, each with its own path
# (every tenth one 4095 bytes, the longest there is), while another client
# connects and sends nothing. Every record is answered as
# accepted, every path is taken exactly once, and the program still takes a
# hand-over from vexel-open afterwards.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
start_receiving_vexel
socket=$XDG_RUNTIME_DIR/vexel/handover.sock

# Paths that are not torrents: each is logged and announced, none goes to the engine.
/usr/bin/python3 - "$socket" "$SANDBOX/flood" >"$SANDBOX/flood.out" 2>&1 <<'PY' || fail "flood: $(tail -5 "$SANDBOX/flood.out")"
import socket, struct, sys, threading

path, prefix = sys.argv[1], sys.argv[2]
silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
silent.connect(path)
answers, lock = [], threading.Lock()

def hand_over(i):
    record = f"{prefix}/file {i}.txt".encode()
    if i % 10 == 0:
        folder = f"{prefix}/".encode()
        record = folder + b"d" * (4094 - len(record)) + record[len(folder) - 1:]
        assert len(record) == 4095
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(60)
    for _ in range(100):
        try:
            s.connect(path)
            break
        except (BlockingIOError, ConnectionRefusedError):
            threading.Event().wait(0.05)
    s.sendall(struct.pack(">I", len(record)) + record)
    s.shutdown(socket.SHUT_WR)
    answer = s.recv(1)
    s.close()
    with lock:
        answers.append(answer)

threads = [threading.Thread(target=hand_over, args=(i,)) for i in range(1000)]
for t in threads:
    t.start()
for t in threads:
    t.join()
silent.close()
accepted = answers.count(b"\x01")
print(f"accepted {accepted} of {len(answers)}")
sys.exit(0 if accepted == 1000 else 1)
PY

log=$(log_file)
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
    [ "$(grep -c "Get relation exe data($SANDBOX/flood/" "$log")" -ge 1000 ] && break
    sleep 0.5
done
taken=$(grep -o "Get relation exe data($SANDBOX/flood/\(d*/\)\?file [0-9]*.txt)" "$log" | sort)
long=$(echo "$taken" | grep -c "/flood/ddd*/file [0-9]*0.txt)")
[ "$long" = 100 ] || fail "$long of 100 paths of 4095 bytes taken whole"
[ "$(echo "$taken" | wc -l)" = 1000 ] || fail "$(echo "$taken" | wc -l) paths taken"
[ "$(echo "$taken" | uniq | wc -l)" = 1000 ] || fail "a path was taken twice"

# Still responsive: a real torrent handed over now reaches the engine.
make_torrent "$SANDBOX/after/after-$RUN_ID.torrent"
"$BIN/vexel-open" "$SANDBOX/after/after-$RUN_ID.torrent" || fail "vexel-open exit code $?"
wait_engine_lists "after-$RUN_ID" 30 || fail "the torrent after the flood is missing: $(engine_torrents)"
wait_window Vexel >/dev/null || fail "the floating window is gone"
kill -0 "$VEXEL_PID" || fail "vexel ended"
stop_vexel
echo "fault_handover_flood: ok"
