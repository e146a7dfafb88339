#!/usr/bin/env bash
# No engine is left behind or driven by mistake:
# - vexel killed (SIGKILL): its engine ends within 3 s, saving its session,
#   and the next start finds no stray and gets the downloads back;
# - an engine of ours left running from an earlier run (same configuration
#   file) holds the port: it is stopped, ours starts, and the downloads of its
#   session come back.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

# waiting_gids: the gids of the engine's waiting (paused) downloads.
waiting_gids() {
    rpc aria2.tellWaiting 0 100 '["gid"]' |
        /usr/bin/python3 -c 'import json,sys; [print(e["gid"]) for e in json.load(sys.stdin).get("result", [])]'
}

add_paused() {
    rpc aria2.addUri "[\"http://127.0.0.1:9/$1\"]" '{"pause":"true"}' |
        /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["result"])'
}

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
wait_engine_answers || fail "the engine does not answer"
first=$(add_paused "first-$RUN_ID.bin")
engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
[ -n "$engine" ] || fail "no engine"

kill -KILL "$VEXEL_PID"
gone=
for _ in $(seq 30); do
    if ! kill -0 "$engine" 2>/dev/null || [ "$(ps -o stat= -p "$engine" | cut -c1)" = Z ]; then
        gone=1
        break
    fi
    sleep 0.1
done
[ -n "$gone" ] || fail "the engine $engine outlived vexel by 3 s"
wait_engine_port_free

start_vexel
wait_engine_answers || fail "the engine does not answer after the kill"
grep -q "an engine of an earlier run" "$(log_file)" && fail "a stray was found after the kill"
for _ in $(seq 50); do waiting_gids | grep -qx "$first" && break; sleep 0.1; done
waiting_gids | grep -qx "$first" || fail "the download of the killed run is gone"
stop_vexel

# An engine of ours that outlived its program, as one started by hand or by
# an older version would: same configuration file, not a child of vexel.
setsid aria2c --conf-path="$VEXEL_CONFIG/aria2.conf" >"$SANDBOX/stray.out" 2>&1 &
stray=$!
pids+=($stray)
wait_engine_answers || fail "the stray engine does not answer: $(cat "$SANDBOX/stray.out")"
second=$(add_paused "second-$RUN_ID.bin")

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
for _ in $(seq 100); do kill -0 "$stray" 2>/dev/null || break; sleep 0.1; done
kill -0 "$stray" 2>/dev/null && fail "the stray engine was not stopped"
grep -q "an engine of an earlier run holds port 2800 (pid $stray); stopping it" "$(log_file)" ||
    fail "no log line for the stray: $(cat "$(log_file)")"
wait_engine_answers || fail "our engine does not answer"
[ "$(engine_port)" = 2800 ] || fail "the port moved to $(engine_port)"
for _ in $(seq 50); do waiting_gids | grep -qx "$second" && break; sleep 0.1; done
waiting_gids | grep -qx "$second" || fail "the stray's download did not come back"
waiting_gids | grep -qx "$first" || fail "the earlier download is gone"
stop_vexel
echo "engine_stray: ok"
