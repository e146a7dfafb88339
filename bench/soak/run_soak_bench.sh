#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Soak: for DURATION seconds (600) one torrent a second is handed over with
# vexel-open; each is a small payload from a local web seed, so it downloads
# and finishes, with its notifications. Prints the resident memory of vexel
# (the engine not counted) near the start and at the end, the CPU it used,
# the failed hand-overs and engine requests, and the finished downloads.
# Run inside a private D-Bus session: `dbus-run-session -- bash THIS`.
VEXEL_PRIVATE_BUS=1
source "$(dirname "$0")/../../tests/e2e/lib.sh"
source "$(dirname "$0")/../../tests/e2e/handover_lib.sh"
duration=${DURATION:-600}

rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

cpu_ticks() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

prepare_desktop
# Finished torrents stop at once instead of seeding for hours.
printf 'seed-time=0\n' >>"$VEXEL_CONFIG/aria2.conf"
mkdir -p "$SANDBOX/served" "$SANDBOX/torrents"
start_slow_server "$SANDBOX/served" 10000000
echo "preparing $duration torrents" >&2
for n in $(seq "$duration"); do
    head -c 32768 /dev/urandom >"$SANDBOX/served/soak-$n.bin"
    mktorrent -a http://127.0.0.1:6969/announce -w "http://127.0.0.1:$HTTP_PORT/soak-$n.bin" \
        -o "$SANDBOX/torrents/soak-$n.torrent" "$SANDBOX/served/soak-$n.bin" >/dev/null
done

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
wait_socket 20 || fail "no hand-over socket"
sleep 5
rss_start=$(rss_kb "$VEXEL_PID")
cpu_start=$(cpu_ticks "$VEXEL_PID")
failed_handovers=0
started=$SECONDS
for n in $(seq "$duration"); do
    "$BIN/vexel-open" "$SANDBOX/torrents/soak-$n.torrent" >/dev/null 2>&1 || failed_handovers=$((failed_handovers + 1))
    sleep $((started + n - SECONDS > 0 ? 1 : 0))
done
sleep 10  # the last downloads finish and their notifications are shown
rss_end=$(rss_kb "$VEXEL_PID")
cpu_end=$(cpu_ticks "$VEXEL_PID")
failed_requests=$(grep -c 'rpc error' "$(log_file)" || true)
finished=$(rpc aria2.tellStopped 0 100000 '["status"]' |
    /usr/bin/python3 -c 'import json, sys; print(sum(1 for d in json.load(sys.stdin)["result"] if d["status"] == "complete"))')
notified=$(grep -c 'A BitTorrent download has finished.' "$SANDBOX/notify.log" || true)
awk -v secs="$duration" -v rs="$rss_start" -v re="$rss_end" -v cpu=$((cpu_end - cpu_start)) \
    -v hz="$(getconf CLK_TCK)" -v fh="$failed_handovers" -v fr="$failed_requests" \
    -v done_="$finished" -v notified="$notified" 'BEGIN {
    printf "soak: %d torrents handed over, one a second\n", secs
    printf "  RSS at start   %7.1f MB\n", rs / 1024
    printf "  RSS at end     %7.1f MB   growth %+.2f MB (goal < 1 MB)\n", re / 1024, (re - rs) / 1024
    printf "  CPU            %7.2f s, %.2f %% of one core\n", cpu / hz, 100 * cpu / hz / secs
    printf "  failed         %d hand-overs, %d engine requests (goal 0)\n", fh, fr
    printf "  finished       %d downloads, %d completion notifications\n", done_, notified
}'
stop_vexel
