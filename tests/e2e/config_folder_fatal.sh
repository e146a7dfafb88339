#!/usr/bin/env bash
# When the home configuration folder cannot be created, the error box appears
# in the user's language and the program ends with code 0.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080

check_language() {
    local lang=$1 caption=$2
    HOME=$SANDBOX/missing/home LANG=$lang "$BIN/vexel" >>"$SANDBOX/vexel.out" 2>&1 &
    local pid=$!
    pids+=($pid)
    local box
    box=$(wait_window "$caption" 20) || fail "no '$caption' box for $lang"
    press_key "$box" Return
    wait_exit $pid 5 || fail "program did not end after the box ($lang)"
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE ($lang)"
}

check_language en_US.UTF-8 Error
check_language zh_CN.UTF-8 错误
[ ! -e "$SANDBOX/missing" ] || fail "created a home folder"
echo "config_folder_fatal: ok"
