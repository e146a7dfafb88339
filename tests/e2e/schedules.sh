#!/usr/bin/env bash
# The queue schedule and the speed plan on the real program and engine: with
# the queue closed a handed-over link goes in paused; the limited speeds
# switched on by hand are the engine's global limits, and the menu's entry
# switches them off again; a wake from sleep (logind's PrepareForSleep(false))
# and a setting of the clock work the state out again, a forged wake is not
# taken.
# A bus of its own, which also stands in for the system bus.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
start_logind_mock
# A window that opens in two hours: the queue is closed now. Fixed times
# would meet a run at that hour.
opens=$(date -d '+2 hours' +%H:00)
closes=$(date -d '+3 hours' +%H:00)
printf '%s\n' '[Vexel]' developerMode=1 isstartariang=0 speedlimited=1 limiteddownload=300K \
    limitedupload=100K "queueschedule=weekly 1111111 $opens-$closes" >"$(settings_file)"
start_vexel_with_engine
log=$(log_file)

global_option() {
    rpc aria2.getGlobalOption | /usr/bin/python3 -c "import json, sys; print(json.load(sys.stdin)['result']['$1'])"
}
wait_global_option() {
    for _ in $(seq 50); do
        [ "$(global_option "$1" 2>/dev/null)" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
wait_global_option max-overall-download-limit 307200 ||
    fail "limited download speed: $(global_option max-overall-download-limit)"
[ "$(global_option max-overall-upload-limit)" = 102400 ] || fail "limited upload speed"
grep -q "schedule: queue closed until" "$log" || fail "the closed queue is not logged: $(grep schedule: "$log")"

serve_random held.bin 65536 1000000
"$BIN/vexel-open" "http://127.0.0.1:$HTTP_PORT/held.bin" || fail "vexel-open exit code $?"
held=
for _ in $(seq 50); do
    held=$(rpc aria2.tellWaiting 0 10 | grep -o '"status":"paused"' || true)
    [ -n "$held" ] && break
    sleep 0.1
done
[ -n "$held" ] || fail "the link did not go in paused: $(engine_lists)"
[ ! -e "$(download_dir)/held.bin" ] || fail "a held download started"

# The menu's third entry switches the limited speeds off.
window=$(wait_window Vexel) || fail "no floating window"
read -r wx wy ww wh < <(window_geometry "$window")
xdotool mousemove --sync $((wx + ww / 2)) $((wy + wh / 2)) click 3
menu=$(popup_menu "$window") || fail "a right click opened no menu"
click_at "$menu" 1 5 2 18
wait_global_option max-overall-download-limit 0 ||
    fail "the speeds stayed limited: $(global_option max-overall-download-limit)"
grep -q '^speedlimited=0' "$(settings_file)" || fail "the switch is not stored"

# Forged: sent by a connection that does not own logind's name.
gdbus emit --system --object-path /org/freedesktop/login1 \
    --signal org.freedesktop.login1.Manager.PrepareForSleep false >/dev/null || fail "gdbus emit"
sleep 1
grep -q "PrepareForSleep" "$log" && fail "a signal from another program was taken"
gdbus call --system --dest org.freedesktop.login1 --object-path /org/freedesktop/login1 \
    --method org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.login1.Manager \
    PrepareForSleep b "[<false>]" >/dev/null || fail "the mock did not send the signal"
for _ in $(seq 50); do
    grep -q "power info(PrepareForSleep): the system woke from sleep" "$log" && break
    sleep 0.1
done
grep -q "power info(PrepareForSleep): the system woke from sleep" "$log" || fail "the wake is not taken"
# The clock is set, to the time it shows (a step of microseconds): the timer
# says so and the state is worked out again. Skipped without the right to.
if /usr/bin/python3 -c 'import time; time.clock_settime(time.CLOCK_REALTIME, time.clock_gettime(time.CLOCK_REALTIME))' 2>/dev/null; then
    for _ in $(seq 50); do
        grep -q "schedule: the clock was set" "$log" && break
        sleep 0.1
    done
    grep -q "schedule: the clock was set" "$log" || fail "the setting of the clock is not taken"
fi
# Still closed after the wake and the setting: the download stays held.
sleep 1
rpc aria2.tellWaiting 0 10 | grep -q '"status":"paused"' || fail "the wake released the queue"
echo "schedules: ok"
