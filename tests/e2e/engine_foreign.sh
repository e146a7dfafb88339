#!/usr/bin/env bash
# A foreign aria2 holds the engine's port, once with a secret of its own and
# once with none (it then accepts any token): Vexel's engine takes another
# port, written to its configuration file, and the user is told; a torrent
# handed over reaches Vexel's engine, and the foreign engine gets nothing.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

# foreign_rpc METHOD [PARAMS]: a call to the foreign engine on port 2800.
foreign_rpc() {
    local params=${FOREIGN_TOKEN:+\"token:$FOREIGN_TOKEN\"}
    [ -n "${2:-}" ] && params="${params:+$params,}$2"
    curl -s --max-time 2 http://127.0.0.1:2800/jsonrpc \
        -d "{\"jsonrpc\":\"2.0\",\"id\":\"f\",\"method\":\"$1\",\"params\":[$params]}"
}

for FOREIGN_TOKEN in othersecret ""; do
    label=${FOREIGN_TOKEN:-nosecret}
    foreign=$SANDBOX/foreign-$label
    mkdir -p "$foreign"
    printf '%s\n' enable-rpc=true rpc-listen-port=2800 "dir=$foreign" enable-dht=false \
        enable-dht6=false bt-enable-lpd=false ${FOREIGN_TOKEN:+rpc-secret=$FOREIGN_TOKEN} \
        >"$foreign/aria2.conf"
    aria2c --conf-path="$foreign/aria2.conf" >"$foreign/out" 2>&1 &
    foreign_pid=$!
    pids+=($foreign_pid)
    for _ in $(seq 100); do foreign_rpc aria2.getVersion | grep -q result && break; sleep 0.1; done
    foreign_rpc aria2.getVersion | grep -q result || fail "the foreign engine does not answer"

    : >"$SANDBOX/notify.log"
    start_vexel
    wait_window Vexel 20 >/dev/null || fail "no floating window"
    for _ in $(seq 100); do [ "$(engine_port)" != 2800 ] && break; sleep 0.1; done
    port=$(engine_port)
    [ "$port" != 2800 ] || fail "$label: the engine's port was not moved"
    wait_engine_answers || fail "$label: our engine does not answer on $port"
    grep -q "port 2800 is held by another program; the engine uses port $port" "$(log_file)" ||
        fail "$label: no log line for the move"
    wait_notification "Another program uses the engine's port. Vexel's engine now uses port $port." 5 ||
        fail "$label: the user was not told: $(cat "$SANDBOX/notify.log")"

    torrent=$SANDBOX/foreign-$label-$RUN_ID.torrent
    make_torrent "$torrent"
    "$BIN/vexel-open" "$torrent" || fail "vexel-open exit code $?"
    wait_engine_lists "$(basename "$torrent" .torrent)" 10 || fail "$label: the torrent did not reach our engine"
    for method in aria2.tellActive; do
        [ "$(foreign_rpc $method | grep -o '"result":\[\]')" = '"result":[]' ] ||
            fail "$label: the foreign engine got a download: $(foreign_rpc $method)"
    done
    for method in aria2.tellWaiting aria2.tellStopped; do
        [ "$(foreign_rpc $method 0,100 | grep -o '"result":\[\]')" = '"result":[]' ] ||
            fail "$label: the foreign engine got a download: $(foreign_rpc $method 0,100)"
    done
    stop_vexel
    kill "$foreign_pid"
    wait_exit "$foreign_pid" 10 || fail "the foreign engine did not end"
    wait_engine_port_free
done
echo "engine_foreign: ok"
