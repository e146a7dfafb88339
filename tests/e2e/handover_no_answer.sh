#!/usr/bin/env bash
# A running vexel that takes no hand-over for a while (here stopped with
# SIGSTOP): vexel-open does not claim that sending failed, it says vexel did
# not answer and may still add the torrent, and exits 1. Once vexel runs on,
# it takes the torrent, once.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
start_receiving_vexel

torrent="$SANDBOX/late/late-$RUN_ID.torrent"
make_torrent "$torrent"
kill -STOP "$VEXEL_PID"
# No desktop for vexel-open: it tells on standard error, not in a box.
code=0
timeout 60 env -u DISPLAY "$BIN/vexel-open" "$torrent" 2>"$SANDBOX/open.err" || code=$?
kill -CONT "$VEXEL_PID"
[ "$code" = 1 ] || fail "vexel-open exit code $code: $(cat "$SANDBOX/open.err")"
grep -qxF "vexel-open: Notice: Vexel did not answer in time; it may still add it later: \"$torrent\"" \
    "$SANDBOX/open.err" || fail "stderr: $(cat "$SANDBOX/open.err")"

wait_engine_lists "late-$RUN_ID" 30 || fail "the torrent is missing: $(engine_torrents)"
taken=$(grep -cF "Get relation exe data($torrent)" "$(log_file)")
[ "$taken" = 1 ] || fail "the torrent was taken $taken times"
stop_vexel
echo "handover_no_answer: ok"
