#!/usr/bin/env bash
# With vexel running, vexel-open hands .torrent paths over: a Chinese path
# arrives intact, is logged, announced and reaches the engine; a file that is
# not a torrent is named by vexel-open and not sent, and announced as not
# recognised when another sender hands it over; five at once all arrive.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
start_receiving_vexel

chinese="$SANDBOX/种子 目录/电影 一 $RUN_ID.torrent"
make_torrent "$chinese"
"$BIN/vexel-open" "$chinese" || fail "vexel-open exit code $?"
wait_notification "A torrent file was received and queued." || fail "no queued notice"
grep -qF "FileRelation Info(OnCopyData): Get relation exe data($chinese)" "$(log_file)" \
    || fail "no hand-over log line"
wait_engine_lists "电影 一 $RUN_ID" 15 || fail "the engine does not list the torrent: $(engine_torrents)"

echo "not a torrent" >"$SANDBOX/notes.txt"
# vexel-open itself names it (on standard error and in a box) and sends nothing.
"$BIN/vexel-open" "$SANDBOX/notes.txt" 2>"$SANDBOX/open.err" &
open_pid=$!
pids+=($open_pid)
box=$(wait_window Notice 20) || fail "no box for a text file: $(cat "$SANDBOX/open.err")"
press_key "$box" Return
wait_exit $open_pid 5 || fail "vexel-open did not end after the box"
[ "$EXIT_CODE" = 1 ] || fail "vexel-open exit code $EXIT_CODE for a text file"
grep -qxF "vexel-open: Notice: not a .torrent or .metalink file, nor a link Vexel takes: \"$SANDBOX/notes.txt\"" \
    "$SANDBOX/open.err" || fail "stderr: $(cat "$SANDBOX/open.err")"
grep -qF "notes.txt" "$(log_file)" && fail "the text file reached vexel"
# A path record from another sender: vexel announces it as not recognised.
/usr/bin/python3 - "$XDG_RUNTIME_DIR/vexel/handover.sock" "$SANDBOX/notes.txt" <<'PY' \
    || fail "the raw path record was not accepted"
import socket, struct, sys
path = sys.argv[2].encode()
with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
    peer.connect(sys.argv[1])
    peer.sendall(struct.pack(">I", len(path)) + path)
    peer.shutdown(socket.SHUT_WR)
    sys.exit(0 if peer.recv(1) == b"\x01" else 1)
PY
wait_notification "The file that was handed over is not recognised." || fail "no refusal notice"
grep -qF "Get relation exe data($SANDBOX/notes.txt)" "$(log_file)" || fail "text file not logged"

five=()
for i in 1 2 3 4 5; do
    make_torrent "$SANDBOX/five/warm$i-$RUN_ID.torrent"
done
for i in 1 2 3 4 5; do
    "$BIN/vexel-open" "$SANDBOX/five/warm$i-$RUN_ID.torrent" &
    five+=($!)
done
for pid in "${five[@]}"; do
    wait_exit "$pid" 20 || fail "vexel-open $pid still running"
    [ "$EXIT_CODE" = 0 ] || fail "vexel-open $pid exit code $EXIT_CODE"
done
for i in 1 2 3 4 5; do
    wait_engine_lists "warm$i-$RUN_ID" 15 || fail "warm$i missing from the engine: $(engine_torrents)"
done
[ "$(engine_torrents | sort -u | wc -l)" = 6 ] || fail "engine lists: $(engine_torrents)"
kill -0 "$VEXEL_PID" || fail "vexel ended"
stop_vexel
echo "handover_running: ok"
