#!/usr/bin/env bash
# The engine stopped (SIGSTOP): the menu still opens, and a torrent handed over
# meanwhile reaches the engine after SIGCONT. The engine killed (SIGKILL): the
# program keeps running with its window, starts the engine again, and a
# torrent handed over meanwhile reaches the new engine.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
settings developerMode=1 isstartariang=0 upnp=0 windowtop=40 windowleft=50
start_vexel
window=$(wait_window Vexel 20) || fail "no floating window"
log=$(log_file)
wait_started || fail "start-up did not reach the engine"
engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
[ -n "$engine" ] || fail "no engine"
pids+=("$engine")

kill -STOP "$engine"
make_torrent "$SANDBOX/stopped/stopped-$RUN_ID.torrent"
"$BIN/vexel-open" "$SANDBOX/stopped/stopped-$RUN_ID.torrent" || fail "vexel-open exit code $?"
sleep 10
xdotool mousemove --sync 100 57 click 3
menu=$(popup_menu "$window") || { kill -CONT "$engine"; fail "no menu while the engine is stopped"; }
# The menu may already be gone; Escape only tidies up.
xdotool key Escape 2>/dev/null || true
kill -CONT "$engine"
wait_engine_lists "stopped-$RUN_ID" 60 || fail "the torrent handed over meanwhile is missing: $(engine_torrents)"

kill -KILL "$engine"
make_torrent "$SANDBOX/killed/killed-$RUN_ID.torrent"
"$BIN/vexel-open" "$SANDBOX/killed/killed-$RUN_ID.torrent" || fail "vexel-open exit code $?"
# The engine is started again, and the torrent handed over meanwhile reaches it.
wait_engine_lists "killed-$RUN_ID" 20 || fail "the torrent handed over after the kill is missing: $(tail -5 "$log")"
kill -0 "$VEXEL_PID" || fail "vexel ended with the engine"
wait_window Vexel >/dev/null || fail "the floating window is gone"
kill "$VEXEL_PID"
wait_exit "$VEXEL_PID" 20 || fail "vexel did not end"
grep -q 'Vexel: exit' "$log" || fail "no exit line"
echo "fault_engine_signals: ok"
