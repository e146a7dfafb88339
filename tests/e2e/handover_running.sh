#!/usr/bin/env bash
# With vexel running, vexel-open hands .torrent paths over: a Chinese path
# arrives intact, is logged, announced and reaches the engine; a file that is
# not a torrent is announced as not recognised; five at once all arrive.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
start_vexel
wait_socket 20 || fail "vexel opened no hand-over socket"

chinese="$SANDBOX/种子 目录/电影 一 $RUN_ID.torrent"
make_torrent "$chinese"
"$BIN/vexel-open" "$chinese" || fail "vexel-open exit code $?"
wait_notification "A torrent file was received and queued." || fail "no queued notice"
grep -qF "FileRelation Info(OnCopyData): Get relation exe data($chinese)" "$(log_file)" \
    || fail "no hand-over log line"
wait_engine_lists "电影 一 $RUN_ID" 15 || fail "the engine does not list the torrent: $(engine_torrents)"

echo "not a torrent" >"$SANDBOX/notes.txt"
"$BIN/vexel-open" "$SANDBOX/notes.txt" || fail "vexel-open exit code $? for a text file"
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
