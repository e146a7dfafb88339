#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# With "choose files" on, a two-file torrent handed over by vexel-open waits
# paused in a file chooser; the user unticks the first file with the keyboard
# and starts, and only the second arrives from a real swarm (opentracker and a
# seeding aria2c on this machine).
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
settings developerMode=1 isstartariang=0 choosefiles=1
# Or the finished torrent keeps seeding and never completes.
echo seed-time=0 >>"$VEXEL_CONFIG/aria2.conf"

# The swarm: a tracker that tracks only our torrent, and a seeder. Sizes are
# whole 32 KiB pieces, so no piece holds bytes of both files.
name=pair-$RUN_ID
mkdir -p "$SANDBOX/seed/$name"
head -c $((12 * 32768)) /dev/urandom >"$SANDBOX/seed/$name/first.bin"
head -c $((5 * 32768)) /dev/urandom >"$SANDBOX/seed/$name/second.bin"
mktorrent -l 15 -a http://127.0.0.1:6969/announce -o "$SANDBOX/$name.torrent" \
    "$SANDBOX/seed/$name" >/dev/null
start_swarm "$SANDBOX/$name.torrent" "$SANDBOX/seed" 6893

start_vexel
wait_socket 20 || fail "vexel opened no hand-over socket"
wait_engine_answers || fail "the engine does not answer"
"$BIN/vexel-open" "$SANDBOX/$name.torrent" || fail "vexel-open exit code $?"

dialog=$(wait_window "Choose files to download" 30) || fail "no file chooser: $(engine_torrents)"
# Nothing is fetched while the chooser waits.
sleep 2
[ -e "$(download_dir)/$name/second.bin" ] && fail "the download started before the choice"
# The list has the focus on the first file: Space unticks it, Enter starts.
xdotool windowfocus --sync "$dialog" key --delay 100 space Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name "Choose files to download" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name "Choose files to download" >/dev/null 2>&1 \
    && fail "the chooser did not close"

wait_same_bytes "$SANDBOX/seed/$name/second.bin" "$(download_dir)/$name/second.bin" 90 \
    || fail "the second file does not hold the seeded bytes: $(engine_torrents)"
wait_notification "A BitTorrent download has finished." 30 \
    || fail "no completion notification: $(cat "$SANDBOX/notify.log")"
[ -e "$(download_dir)/$name/first.bin" ] && fail "the unticked file was fetched too"
grep -q 'rpc error' "$(log_file)" && fail "a request failed: $(grep -A2 'rpc error' "$(log_file)")"
stop_vexel
echo "torrent_file_chooser: ok"
