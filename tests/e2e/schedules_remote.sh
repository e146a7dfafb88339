#!/usr/bin/env bash
# The schedules reach an engine on another machine by the same code: with the
# limited speeds switched on, that engine's global limits are the limited
# pair, and with the queue closed a link sent to it goes in paused.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
# The other machine's engine: plain RPC on loopback, in this test's network.
REMOTE_PORT=6811
SECRET=remote-secret-$RUN_ID
mkdir -p "$SANDBOX/remote"
aria2c --enable-rpc --rpc-listen-port=$REMOTE_PORT --rpc-secret="$SECRET" --no-conf \
    --dir="$SANDBOX/remote" --enable-dht=false --quiet >"$SANDBOX/remote.log" 2>&1 &
pids+=($!)
remote_rpc() {
    curl -s --max-time 2 "http://127.0.0.1:$REMOTE_PORT/jsonrpc" \
        -d "{\"jsonrpc\":\"2.0\",\"id\":\"t\",\"method\":\"$1\",\"params\":[\"token:$SECRET\"${2:+,$2}]}"
}
prepare_desktop
opens=$(date -d '+2 hours' +%H:00)
closes=$(date -d '+3 hours' +%H:00)
printf '%s\n' '[Vexel]' developerMode=1 isstartariang=0 speedlimited=1 limiteddownload=300K \
    limitedupload=100K "queueschedule=weekly 1111111 $opens-$closes" >"$(settings_file)"
cat >"$VEXEL_CONFIG/engines.json" <<JSON
{"current": "nas-$RUN_ID", "engines": [{"id": "nas-$RUN_ID", "name": "NAS",
  "host": "127.0.0.1", "port": $REMOTE_PORT, "tls": false}]}
JSON
(umask 077 && printf '%s=%s\n' "nas-$RUN_ID" "$(printf '%s' "$SECRET" | base64 -w0)" \
    >"$VEXEL_CONFIG/engine-secrets")
start_vexel_with_engine

limit=
for _ in $(seq 100); do
    limit=$(remote_rpc aria2.getGlobalOption | /usr/bin/python3 -c \
        "import json, sys; print(json.load(sys.stdin)['result']['max-overall-download-limit'])" 2>/dev/null)
    [ "$limit" = 307200 ] && break
    sleep 0.1
done
[ "$limit" = 307200 ] || fail "the other machine's engine is not limited: $limit"

# A link for the current engine, the other machine's, goes in paused.
wait_socket || fail "no hand-over socket"
"$BIN/vexel-open" "http://127.0.0.1:9/held-$RUN_ID.bin" || fail "vexel-open exit code $?"
held=
for _ in $(seq 100); do
    held=$(remote_rpc aria2.tellWaiting 0,10 | grep -o '"status":"paused"' || true)
    [ -n "$held" ] && break
    sleep 0.1
done
[ -n "$held" ] || fail "the link did not go in paused: $(remote_rpc aria2.tellWaiting 0,10)"
echo "schedules_remote: ok"
