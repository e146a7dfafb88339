#!/usr/bin/env bash
# A ~/.Vexel left by an earlier version, whose session holds a half-finished
# download: the first start moves it to the XDG folders and logs each file
# once, and the engine completes the download from where it stopped, with the
# right bytes.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
start_xvfb 1920x1080
start_notification_mock

old=$HOME/.Vexel
downloads=$HOME/Downloads
mkdir -p "$old" "$downloads" "$SANDBOX/served"
payload=migrate-$RUN_ID.bin
head -c 4000000 /dev/urandom >"$SANDBOX/served/$payload"
start_slow_server "$SANDBOX/served" 200000

# The earlier run: its engine, with the paths the program gave it then, saving
# its session and progress every second.
secret=oldrunsecretabcd
printf '%s\n' "dir=$downloads" "save-session=$old/download.session" \
    "dht-file-path=$old/dht.dat" "dht-file-path6=$old/dht6.dat" "log=$old/aria2log.txt" \
    enable-rpc=true rpc-listen-port=2800 "rpc-secret=$secret" continue=true \
    save-session-interval=1 auto-save-interval=1 enable-dht=false enable-dht6=false \
    bt-enable-lpd=false enable-peer-exchange=false >"$old/aria2.conf"
timeout 120 aria2c --conf-path="$old/aria2.conf" >"$SANDBOX/old-engine.out" 2>&1 &
old_engine=$!
pids+=($old_engine)
old_rpc() {
    curl -s --max-time 2 http://127.0.0.1:2800/jsonrpc \
        -d "{\"jsonrpc\":\"2.0\",\"id\":\"t\",\"method\":\"$1\",\"params\":[\"token:$secret\"${2:-}]}"
}
for _ in $(seq 100); do old_rpc aria2.getVersion | grep -q result && break; sleep 0.1; done
old_rpc aria2.addUri ",[\"http://127.0.0.1:$HTTP_PORT/$payload\"]" | grep -q result ||
    fail "the earlier engine took no download: $(cat "$SANDBOX/old-engine.out")"
copy=$downloads/$payload
for _ in $(seq 200); do
    grep -qF "$payload" "$old/download.session" 2>/dev/null && [ -e "$copy.aria2" ] && break
    sleep 0.1
done
grep -qF "$payload" "$old/download.session" || fail "the earlier session does not hold the download"
sleep 3
engine=$(pgrep -P "$old_engine" aria2c || true)
[ -n "$engine" ] || fail "the earlier engine is gone"
kill -KILL "$engine"
wait_engine_port_free
cmp -s "$SANDBOX/served/$payload" "$copy" && fail "the download finished in the earlier run"
# What the program then had written around it.
printf '%s\n' "input-file=$old/download.session" >>"$old/aria2.conf"
printf '[Vexel]\ndeveloperMode=1\nisstartariang=0\n' >"$old/Vexel.ini"
echo "a line of the earlier run" >"$old/vexel_log.txt"

requests_before=$(wc -l <"$SANDBOX/http.log")
start_vexel
wait_same_bytes "$SANDBOX/served/$payload" "$copy" 60 ||
    fail "the download did not complete after the move: $(ls -la "$VEXEL_STATE" "$VEXEL_CONFIG" "$old" 2>&1)"
tail -n +$((requests_before + 1)) "$SANDBOX/http.log" | grep -q "GET /$payload bytes=[1-9]" ||
    fail "the download started again from nothing: $(cat "$SANDBOX/http.log")"

log=$(log_file)
[ ! -e "$old" ] || fail "$old is still there: $(ls -la "$old")"
for file in Vexel.ini aria2.conf; do
    grep -qF "Folder move: moved $old/$file to $VEXEL_CONFIG/$file" "$log" || fail "$file move not logged"
done
for file in download.session aria2log.txt vexel_log.txt; do
    grep -qF "Folder move: moved $old/$file to $VEXEL_STATE/$file" "$log" || fail "$file move not logged"
done
grep -qxF "a line of the earlier run" "$log" || fail "the earlier log was lost"
conf=$(tr -d '\r' <"$VEXEL_CONFIG/aria2.conf")
grep -qxF "input-file=$VEXEL_STATE/download.session" <<<"$conf" ||
    fail "input-file not re-pointed: $(cat "$VEXEL_CONFIG/aria2.conf")"
grep -qxF "rpc-secret=$secret" <<<"$conf" || fail "the secret was lost"
[ "$(stat -c %a "$VEXEL_CONFIG") $(stat -c %a "$VEXEL_STATE")" = "700 700" ] ||
    fail "folder modes $(stat -c %a "$VEXEL_CONFIG" "$VEXEL_STATE")"
stop_vexel

# A second start has nothing to move and logs no move.
start_vexel
wait_started || fail "the second start did not reach the engine"
stop_vexel
[ "$(grep -c "Folder move: moved $old/download.session" "$log")" = 1 ] || fail "the move was logged again"
echo "folders_migration: ok"
