#!/usr/bin/env bash
# With no vexel running, five vexel-open started at the same moment start one
# vexel between them, wait until it accepts, and all five torrents reach the
# engine.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

for i in 1 2 3 4 5; do
    make_torrent "$SANDBOX/five/cold$i-$RUN_ID.torrent"
done
five=()
for i in 1 2 3 4 5; do
    "$BIN/vexel-open" "$SANDBOX/five/cold$i-$RUN_ID.torrent" 2>>"$SANDBOX/open.err" &
    five+=($!)
done
for pid in "${five[@]}"; do
    wait_exit "$pid" 20 || fail "vexel-open $pid still running"
    [ "$EXIT_CODE" = 0 ] || fail "vexel-open $pid exit code $EXIT_CODE: $(cat "$SANDBOX/open.err")"
done
main=$(vexel_pid) || fail "no vexel holds the lock"
pids+=("$main" $(children_of "$main"))
[ "$(readlink "/proc/$main/exe")" = "$(readlink -f "$BIN/vexel")" ] || fail "lock held by $main"
for i in 1 2 3 4 5; do
    wait_engine_lists "cold$i-$RUN_ID" 15 || fail "cold$i missing from the engine: $(engine_torrents)"
    grep -qF "Get relation exe data($SANDBOX/five/cold$i-$RUN_ID.torrent)" "$(log_file)" \
        || fail "cold$i not logged"
done
echo "handover_start: ok"
