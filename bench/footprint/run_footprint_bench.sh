#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Idle footprint of the running vexel with no downloads: PSS and anonymous PSS
# from /proc/PID/smaps_rollup, CPU time and voluntary context switches
# (wakeups) of all its threads over DURATION seconds (60); the same CPU and
# wakeup figures for the engine it started, shown apart.
# Run inside a private D-Bus session: `dbus-run-session -- bash THIS`.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
duration=${DURATION:-60}
# The notification and power services must never be the machine's real ones.
export DBUS_SYSTEM_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:?run inside dbus-run-session}

rollup_kb() {
    awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/smaps_rollup"
}

cpu_ticks() {
    # Nanoseconds on a CPU, summed over the threads (clock ticks are too coarse
    # for a hundredth of a percent).
    cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d\n", sum }'
}

wakeups() {
    cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { sum += $2 } END { print sum }'
}

start_xvfb 1920x1080
settings isstartariang=0
# SCHEDULED=1: a queue schedule and a speed plan are set, so the figures show
# what their timer costs while nothing changes.
if [ -n "${SCHEDULED:-}" ]; then
    printf '%s\n' 'queueschedule=weekly 1111111 01:00-07:00' \
        'speedplan=on ffff00 ffff00 ffff00 ffff00 ffff00 000000 000000' >>"$(settings_file)"
fi
start_vexel
wait_window Vexel >/dev/null || fail "no floating window"
sleep 5  # start-up settles; the engine answers and the poll runs

ticks_per_second=1000000000
engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
[ -n "$engine" ] || fail "no engine"
cpu_before=$(cpu_ticks "$VEXEL_PID")
wakeups_before=$(wakeups "$VEXEL_PID")
engine_cpu_before=$(cpu_ticks "$engine")
engine_wakeups_before=$(wakeups "$engine")
sleep "$duration"
cpu_after=$(cpu_ticks "$VEXEL_PID")
wakeups_after=$(wakeups "$VEXEL_PID")
engine_cpu_after=$(cpu_ticks "$engine")
engine_wakeups_after=$(wakeups "$engine")

pss=$(rollup_kb "$VEXEL_PID" Pss)
anon=$(rollup_kb "$VEXEL_PID" Pss_Anon)
rss=$(rollup_kb "$VEXEL_PID" Rss)
threads=$(ls /proc/"$VEXEL_PID"/task | wc -l)
awk -v pss="$pss" -v anon="$anon" -v rss="$rss" -v threads="$threads" \
    -v cpu=$((cpu_after - cpu_before)) -v hz="$ticks_per_second" \
    -v wake=$((wakeups_after - wakeups_before)) -v secs="$duration" 'BEGIN {
    printf "vexel idle footprint over %d s with no downloads (engine apart), %d threads\n", secs, threads
    printf "  PSS            %6.1f MB   (goal <= 26 MB)\n", pss / 1024
    printf "  anonymous PSS  %6.1f MB   (goal < 5 MB)\n", anon / 1024
    printf "  RSS            %6.1f MB\n", rss / 1024
    printf "  CPU            %6.3f %% of one core   (goal < 0.01 %%)\n", 100 * cpu / hz / secs
    printf "  wakeups        %6.2f /s   (voluntary context switches, all threads; goal <= 0.2)\n", wake / secs
}'
awk -v cpu=$((engine_cpu_after - engine_cpu_before)) -v hz="$ticks_per_second" \
    -v wake=$((engine_wakeups_after - engine_wakeups_before)) -v secs="$duration" 'BEGIN {
    printf "  engine CPU     %6.3f %% of one core   (goal < 0.01 %%)\n", 100 * cpu / hz / secs
    printf "  engine wakeups %6.2f /s   (all its threads; goal <= 0.2)\n", wake / secs
}'
for task in /proc/"$VEXEL_PID"/task/*; do
    printf '    thread %-16s %s voluntary switches in total\n' "$(cat "$task/comm")" \
        "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
done
stop_vexel
