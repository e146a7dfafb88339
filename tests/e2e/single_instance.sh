#!/usr/bin/env bash
# A second copy leaves at once with code 0, writes nothing, and two copies
# started at the same moment leave exactly one running.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080
settings developerMode=1

start_vexel
first=$VEXEL_PID
wait_window Vexel >/dev/null || fail "first copy shows no window"
before=$(find "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -printf '%p\n' | sort)

"$BIN/vexel" >>"$SANDBOX/second.out" 2>&1 &
second=$!
wait_exit $second 5 || fail "second copy still running"
[ "$EXIT_CODE" = 0 ] || fail "second copy exit code $EXIT_CODE"
after=$(find "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -printf '%p\n' | sort)
[ "$before" = "$after" ] || fail "second copy changed files: $(diff <(echo "$before") <(echo "$after"))"
kill -0 $first || fail "first copy was disturbed"
# The running copy's own logs grow; the second one must not have added a start.
[ "$(grep -c 'Vexel Start Running' "$(log_file)")" = 1 ] || fail "second copy wrote to the log"
stop_vexel

# Two at the same moment.
"$BIN/vexel" >>"$SANDBOX/a.out" 2>&1 &
a=$!
"$BIN/vexel" >>"$SANDBOX/b.out" 2>&1 &
b=$!
pids+=($a $b)
sleep 3
running=0
for pid in $a $b; do kill -0 "$pid" 2>/dev/null && running=$((running + 1)); done
[ "$running" = 1 ] || fail "$running copies running"
echo "single_instance: ok"
