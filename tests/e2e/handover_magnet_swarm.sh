#!/usr/bin/env bash
# The magnet association end to end: switched on in the settings dialog, it
# makes `xdg-open magnet:...` run vexel-open, and the running vexel's engine
# fetches the metadata and the payload from a real swarm (opentracker and a
# seeding aria2c on this machine) with the same bytes. Switched off again,
# magnet links go back to the handler that had them before.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
# Or the finished torrent keeps seeding and never completes.
echo seed-time=0 >>"$VEXEL_CONFIG/aria2.conf"

# toggle_magnet_box: flips the magnet box in the settings, the second control
# of the BitTorrent page (the sixth in the list).
toggle_magnet_box() {
    toggle_settings_box 5 2
}

# The handler the user had for magnet links before.
mkdir -p "$XDG_DATA_HOME/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %%U\nMimeType=x-scheme-handler/magnet;\n' \
    >"$XDG_DATA_HOME/applications/other-client.desktop"
xdg-mime default other-client.desktop x-scheme-handler/magnet
[ "$(xdg-mime query default x-scheme-handler/magnet)" = other-client.desktop ] \
    || fail "the earlier handler: $(xdg-mime query default x-scheme-handler/magnet)"

# The swarm: a tracker that tracks only our torrent, and a seeder.
payload=swarm-$RUN_ID.bin
mkdir -p "$SANDBOX/seed"
head -c 2000000 /dev/urandom >"$SANDBOX/seed/$payload"
mktorrent -a http://127.0.0.1:6969/announce -o "$SANDBOX/swarm.torrent" "$SANDBOX/seed/$payload" >/dev/null
start_swarm "$SANDBOX/swarm.torrent" "$SANDBOX/seed" 6891

start_vexel
wait_socket 20 || fail "vexel opened no hand-over socket"
wait_engine_answers || fail "the engine does not answer"

toggle_magnet_box
[ "$(xdg-mime query default x-scheme-handler/magnet)" = vexel-open.desktop ] \
    || fail "not the magnet handler: $(xdg-mime query default x-scheme-handler/magnet)"
grep -q '^Exec=.*vexel-open %U$' "$XDG_DATA_HOME/applications/vexel-open.desktop" \
    || fail "entry: $(cat "$XDG_DATA_HOME/applications/vexel-open.desktop")"

magnet="magnet:?xt=urn:btih:$hash&dn=$payload&tr=http%3A%2F%2F127.0.0.1%3A6969%2Fannounce"
timeout 30 xdg-open "$magnet" || fail "xdg-open exit code $?"
for _ in $(seq 50); do
    grep -qF "Get relation link($magnet)" "$(log_file)" && break
    sleep 0.1
done
grep -qF "Get relation link($magnet)" "$(log_file)" || fail "vexel did not log the link"
wait_same_bytes "$SANDBOX/seed/$payload" "$(download_dir)/$payload" 90 \
    || fail "the download does not hold the seeded bytes: $(engine_torrents)"
wait_notification "A BitTorrent download has finished." 30 \
    || fail "no completion notification: $(cat "$SANDBOX/notify.log")"
grep -qF "A link was received and queued." "$SANDBOX/notify.log" \
    || fail "no received notice: $(cat "$SANDBOX/notify.log")"

toggle_magnet_box
[ "$(xdg-mime query default x-scheme-handler/magnet)" = other-client.desktop ] \
    || fail "not given back: $(xdg-mime query default x-scheme-handler/magnet)"
grep -qE '^x-scheme-handler/magnet=other-client.desktop;?$' "$XDG_CONFIG_HOME/mimeapps.list" \
    || fail "mimeapps.list: $(cat "$XDG_CONFIG_HOME/mimeapps.list")"
[ -e "$XDG_DATA_HOME/applications/vexel-open.desktop" ] && fail "the entry stayed"
grep -q 'rpc error' "$(log_file)" && fail "a request failed: $(grep -A2 'rpc error' "$(log_file)")"
stop_vexel
echo "handover_magnet_swarm: ok"
