#!/usr/bin/env bash
# Times RUNS starts and exits of vexel (UPnP off, no front-end) under Xvfb with
# a tray: from exec to the floating window being mapped, to the engine it
# started answering aria2.getGlobalStat with the installation's secret, and to
# vexel's own first status poll (from the engine's debug log, in a second set
# of runs with developer mode on, as that log is written only then); and from
# SIGTERM, as a logout sends it, to what a user sees: the
# floating window and the tray icon gone, then the vexel process and its engine.
source "$(dirname "$0")/../../tests/e2e/lib.sh"
runs=${RUNS:-20}
start_xvfb 1920x1080
settings upnp=0 isstartariang=0 developerMode=0

now_ms() { date +%s%3N; }

stat_answers() {
    local secret=$1
    curl -s -m 1 -d "{\"jsonrpc\":\"2.0\",\"method\":\"aria2.getGlobalStat\",\"params\":[\"token:$secret\"],\"id\":\"b\"}" \
        http://127.0.0.1:2800/jsonrpc 2>/dev/null | grep -q '"result"'
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

: >"$SANDBOX/window" >"$SANDBOX/engine" >"$SANDBOX/hidden" >"$SANDBOX/untrayed" >"$SANDBOX/exit" >"$SANDBOX/engine_gone"
for run in $(seq "$runs"); do
    t0=$(now_ms)
    start_vexel
    until xdotool search --onlyvisible --name '^Vexel$' >/dev/null 2>&1; do sleep 0.005; done
    echo $(($(now_ms) - t0)) >>"$SANDBOX/window"
    secret=""
    for _ in $(seq 2000); do
        secret=$(grep '^rpc-secret=' "$VEXEL_CONFIG/aria2.conf" 2>/dev/null | cut -d= -f2 | tr -d '\r')
        [ -n "$secret" ] && stat_answers "$secret" && break
        sleep 0.005
    done
    echo $(($(now_ms) - t0)) >>"$SANDBOX/engine"
    for _ in $(seq 200); do tray_holds_icon && break; sleep 0.01; done
    engines=$(children_of "$VEXEL_PID")
    t1=$(now_ms)
    kill "$VEXEL_PID"
    while xdotool search --onlyvisible --name '^Vexel$' >/dev/null 2>&1; do sleep 0.005; done
    echo $(($(now_ms) - t1)) >>"$SANDBOX/hidden"
    while tray_holds_icon; do sleep 0.005; done
    echo $(($(now_ms) - t1)) >>"$SANDBOX/untrayed"
    # The wait returns as the process ends; a test with kill -0 would also
    # count the time until it is reaped.
    wait "$VEXEL_PID" 2>/dev/null || true
    echo $(($(now_ms) - t1)) >>"$SANDBOX/exit"
    for pid in $engines; do
        while [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do sleep 0.005; done
    done
    echo $(($(now_ms) - t1)) >>"$SANDBOX/engine_gone"
done

# The first status poll, as the engine logs it: its debug log's time of the
# first aria2.getGlobalStat, against the time vexel was started.
: >"$SANDBOX/poll"
settings upnp=0 isstartariang=0 developerMode=1
printf 'log-level=debug\n' >>"$VEXEL_CONFIG/aria2.conf"
engine_log=$VEXEL_STATE/aria2log.txt
for run in $(seq $(((runs + 3) / 4))); do
    rm -f "$engine_log"
    t0=$(date +%s%6N)
    start_vexel
    stamp=""
    for _ in $(seq 400); do
        stamp=$(grep -m1 "Executing RPC method aria2.getGlobalStat" "$engine_log" 2>/dev/null | cut -c1-26 || true)
        [ -n "$stamp" ] && break
        sleep 0.005
    done
    [ -n "$stamp" ] && echo $((($(date -d "$stamp" +%s%6N) - t0) / 1000)) >>"$SANDBOX/poll"
    kill "$VEXEL_PID"
    wait "$VEXEL_PID" 2>/dev/null || true
    sleep 1.5
done

echo "start-up and exit over $runs runs (UPnP off, no front-end), milliseconds:"
echo "  exec -> floating window mapped: median $(median <"$SANDBOX/window")"
echo "  exec -> engine answers getGlobalStat: median $(median <"$SANDBOX/engine")"
echo "  exec -> vexel's first status poll: median $(median <"$SANDBOX/poll") over $(wc -l <"$SANDBOX/poll") runs (developer mode, the engine's debug log)"
echo "  SIGTERM -> floating window gone: median $(median <"$SANDBOX/hidden"), max $(sort -n "$SANDBOX/hidden" | tail -1)"
echo "  SIGTERM -> tray icon gone: median $(median <"$SANDBOX/untrayed"), max $(sort -n "$SANDBOX/untrayed" | tail -1)"
echo "  SIGTERM -> vexel process gone: median $(median <"$SANDBOX/exit"), max $(sort -n "$SANDBOX/exit" | tail -1)"
echo "  SIGTERM -> its engine gone: median $(median <"$SANDBOX/engine_gone"), max $(sort -n "$SANDBOX/engine_gone" | tail -1)"
