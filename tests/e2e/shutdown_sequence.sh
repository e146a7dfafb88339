#!/usr/bin/env bash
# One start and one exit of the whole program in developer mode: the log holds
# the start-up steps in order and ends with the engine shutdown and the exit
# line, the window position is kept, the engine ends by itself, and a second
# exit request adds nothing.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080
settings developerMode=1 upnp=0 isstartariang=0 windowtop=5 windowleft=-20

start_vexel
wait_window Vexel >/dev/null || fail "no floating window"
log=$(log_file)
wait_started || fail "start-up did not reach the engine"
engines=$(children_of "$VEXEL_PID" | head -1 | tr -d " ")
[ -n "$engines" ] || fail "no engine process"
grep -q -- "--conf-path" "/proc/$engines/cmdline" || fail "engine command line"

# Two exit requests at once: the sequence runs once.
kill -TERM "$VEXEL_PID"
kill -TERM "$VEXEL_PID" 2>/dev/null || true
wait_exit "$VEXEL_PID" 15 || fail "vexel did not end"
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
for _ in $(seq 100); do kill -0 "$engines" 2>/dev/null || break; sleep 0.1; done
kill -0 "$engines" 2>/dev/null && fail "the engine did not end by itself"

# The start-up lines in their order, and the last two lines.
order=$(grep -o -e 'Vexel Start Running' -e 'OS information:' -e 'Program Information: ' \
    -e 'UPNP info(OnInitDialog): upnp is off' -e 'aria2 info: starting aria2c.exe succeed' \
    -e 'rpc info(getGlobalOption)' "$log" | uniq | head -6 | tr '\n' '|')
expected='Vexel Start Running|OS information:|Program Information: |UPNP info(OnInitDialog): upnp is off|aria2 info: starting aria2c.exe succeed|rpc info(getGlobalOption)|'
[ "$order" = "$expected" ] || fail "start-up order: $order"
tail -2 "$log" | cut -c16- >"$SANDBOX/tail.txt"
printf 'rpc info(shutdownEngine):  shutdown aria2 successfully\nVexel: exit\n' | diff - "$SANDBOX/tail.txt" ||
    fail "log ending: $(tail -5 "$log")"
[ "$(grep -c 'Vexel: exit' "$log")" = 1 ] || fail "the sequence ran twice"

ini=$VEXEL_CONFIG/Vexel.ini
grep -qx 'windowtop=5' "$ini" && grep -qx 'windowleft=-20' "$ini" || fail "position not kept: $(cat "$ini")"
grep -q '^rpc-secret=[a-z]\{16\}' "$VEXEL_CONFIG/aria2.conf" || fail "no generated secret"
if grep -rq "$(grep '^rpc-secret=' "$VEXEL_CONFIG/aria2.conf" | cut -d= -f2 | tr -d '\r')" "$log"; then
    fail "the secret is in the log"
fi
echo "shutdown_sequence: ok"
