#!/usr/bin/env bash
# The typical request: with the .torrent association installed in the sandbox
# as the desktop keeps it, `xdg-open FILE.torrent` (a torrent whose payload a
# local web seed serves) runs vexel-open, the running vexel queues it, the
# engine downloads the same bytes, both notifications reach the notification
# server, and the developer log holds the request's lines in order.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/vexel-open.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Vexel
Exec=$BIN/vexel-open %f
MimeType=application/x-bittorrent;
NoDisplay=true
DESKTOP
printf '[Default Applications]\napplication/x-bittorrent=vexel-open.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
[ "$(xdg-mime query default application/x-bittorrent)" = vexel-open.desktop ] \
    || fail "association: $(xdg-mime query default application/x-bittorrent)"

payload=typical-$RUN_ID.bin
torrent="$SANDBOX/opened/via xdg-open $RUN_ID.torrent"
mkdir -p "$SANDBOX/served" "$SANDBOX/opened"
head -c 3000000 /dev/urandom >"$SANDBOX/served/$payload"
start_slow_server "$SANDBOX/served" 2000000
mktorrent -a http://127.0.0.1:6969/announce -w "http://127.0.0.1:$HTTP_PORT/$payload" \
    -o "$torrent" "$SANDBOX/served/$payload" >/dev/null

start_vexel
wait_socket 20 || fail "vexel opened no hand-over socket"
timeout 30 xdg-open "$torrent" || fail "xdg-open exit code $?"
wait_engine_lists "$payload" 15 || fail "the engine does not list the torrent: $(engine_torrents)"
wait_same_bytes "$SANDBOX/served/$payload" "$(download_dir)/$payload" 60 \
    || fail "the download does not hold the served bytes"

wait_notification "A BitTorrent download has finished." 15 || fail "no completion notification: $(cat "$SANDBOX/notify.log")"
received=$(grep -n -m1 -F "A torrent file was received and queued." "$SANDBOX/notify.log" | cut -d: -f1)
finished=$(grep -n -m1 -F "A BitTorrent download has finished." "$SANDBOX/notify.log" | cut -d: -f1)
[ -n "$received" ] && [ "$received" -lt "$finished" ] || fail "notifications: $(cat "$SANDBOX/notify.log")"

log=$(log_file)
order=$(grep -o -e 'Vexel Start Running' -e 'aria2 info: starting aria2c.exe succeed' \
    -e "Get relation exe data($torrent)" "$log" | uniq | tr '\n' '|')
expected="Vexel Start Running|aria2 info: starting aria2c.exe succeed|Get relation exe data($torrent)|"
[ "$order" = "$expected" ] || fail "log order: $order"
grep -q 'rpc error' "$log" && fail "a request failed: $(grep -A2 'rpc error' "$log")"
stop_vexel
echo "handover_xdg_open: ok"
