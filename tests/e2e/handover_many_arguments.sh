#!/usr/bin/env bash
# One vexel-open with five arguments and no vexel running: a torrent, a magnet
# link, an http URL, a file:// URI (as launchers pass %U) of a torrent whose
# name has spaces and Chinese characters, and a link of another kind. It starts
# vexel, the four good ones become four downloads in the engine, the bad one is
# named on standard error and in one message box, and the exit code is 1.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

mkdir -p "$SANDBOX/served" "$SANDBOX/work"
served=page-$RUN_ID.bin
head -c 200000 /dev/urandom >"$SANDBOX/served/$served"
start_slow_server "$SANDBOX/served" 10000000
make_torrent "$SANDBOX/work/plain-$RUN_ID.torrent"
make_torrent "$SANDBOX/work/种子 文件 $RUN_ID.torrent"
uri=$(/usr/bin/python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' \
    "$SANDBOX/work/种子 文件 $RUN_ID.torrent")
case $uri in *%E7%A7%8D%E5%AD%90%20*) ;; *) fail "not percent-encoded: $uri" ;; esac
hash=$(printf '%s' "magnet-$RUN_ID" | sha1sum | cut -c1-40)
magnet="magnet:?xt=urn:btih:$hash&dn=magnet-$RUN_ID&tr=http%3A%2F%2F127.0.0.1%3A6969%2Fannounce"
link="http://127.0.0.1:$HTTP_PORT/$served"
bad="javascript:alert('$RUN_ID')"

# A relative path: vexel-open makes it absolute, vexel runs elsewhere.
(cd "$SANDBOX/work" && exec "$BIN/vexel-open" "plain-$RUN_ID.torrent" "$magnet" "$link" "$uri" "$bad") \
    2>"$SANDBOX/open.err" &
open_pid=$!
pids+=($open_pid)
box=$(wait_window Notice 30) || fail "no message box; stderr: $(cat "$SANDBOX/open.err")"
press_key "$box" Return
wait_exit $open_pid 10 || fail "vexel-open did not end after the box"
[ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE: $(cat "$SANDBOX/open.err")"
expected="vexel-open: Notice: a link of a kind Vexel does not take: \"$bad\""
[ "$(cat "$SANDBOX/open.err")" = "$expected" ] || fail "stderr: $(cat "$SANDBOX/open.err")"

main=$(vexel_pid) || fail "no vexel holds the lock"
pids+=("$main" $(children_of "$main"))
wait_engine_lists "plain-$RUN_ID" 15 || fail "the torrent is missing: $(engine_torrents)"
wait_engine_lists "种子 文件 $RUN_ID" 15 || fail "the file:// torrent is missing: $(engine_torrents)"
wait_same_bytes "$SANDBOX/served/$served" "$(download_dir)/$served" 30 \
    || fail "the http download does not hold the served bytes"

# Every download the engine knows: its info hash, or its first link.
downloads() {
    engine_lists | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    if line.strip():
        for entry in json.loads(line).get("result", []):
            uris = [u["uri"] for f in entry.get("files", []) for u in f.get("uris", [])]
            print(entry.get("infoHash") or (uris[0] if uris else "?"), entry.get("status"))
'
}
for _ in $(seq 50); do
    downloads | grep -q "^$hash " && break
    sleep 0.2
done
list=$(downloads)
echo "$list" | grep -q "^$hash active$" || fail "the magnet link is not downloading: $list"
echo "$list" | grep -qF "$link complete" || fail "the http download: $list"
[ "$(echo "$list" | grep -c .)" = 4 ] || fail "not four downloads: $list"

log=$(log_file)
for line in "Get relation exe data($SANDBOX/work/plain-$RUN_ID.torrent)" \
    "Get relation link($magnet)" "Get relation link($link)" \
    "Get relation exe data($SANDBOX/work/种子 文件 $RUN_ID.torrent)"; do
    grep -qF "$line" "$log" || fail "not logged: $line"
done
grep -qF "$RUN_ID')" "$log" && fail "the refused argument reached vexel"
wait_notification "A link was received and queued." 10 || fail "notifications: $(cat "$SANDBOX/notify.log")"
echo "handover_many_arguments: ok"
