#!/usr/bin/env bash
# Engine death (SIGKILL) to the new engine answering getVersion, over RUNS
# starts of vexel (10), one kill each: a first failure, so the first pause of
# the back-off. Run inside a private D-Bus session.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
runs=${RUNS:-10}
export DBUS_SYSTEM_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:?run inside dbus-run-session}

start_xvfb 1920x1080
settings isstartariang=0
times=()
for run in $(seq "$runs"); do
    start_vexel
    wait_window Vexel >/dev/null || fail "no floating window"
    for _ in $(seq 200); do engine_answers && break; sleep 0.05; done
    engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
    [ -n "$engine" ] || fail "no engine"
    killed=$(date +%s%N)
    kill -KILL "$engine"
    wait_new_engine "$engine" || fail "run $run: the engine did not come back"
    answered=$(date +%s%N)
    times+=($(((answered - killed) / 1000000)))
    stop_vexel
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
    { t[NR] = $1 }
    END {
        median = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "engine SIGKILL -> new engine answers: median %.0f ms, min %d ms, max %d ms over %d runs (goal: median < 1500 ms; the first pause of the back-off is 1000 ms)\n", median, t[1], t[NR], runs
    }'
