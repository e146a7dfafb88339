#!/usr/bin/env bash
# When the configuration folder cannot be created, the error box appears in
# the user's language and the program ends with code 0.
source "$(dirname "$0")/lib.sh"
start_xvfb 1920x1080

# check_language LANG CAPTION ENVIRONMENT...: one start in that environment.
check_language() {
    local lang=$1 caption=$2
    shift 2
    env "$@" LANG="$lang" "$BIN/vexel" >>"$SANDBOX/vexel.out" 2>&1 &
    local pid=$!
    pids+=($pid)
    local box
    box=$(wait_window "$caption" 20) || fail "no '$caption' box for $lang"
    press_key "$box" Return
    wait_exit $pid 5 || fail "program did not end after the box ($lang)"
    [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE ($lang)"
}

# A home folder that is gone, with the default folders under it.
check_language en_US.UTF-8 Error -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$SANDBOX/missing/home"
[ ! -e "$SANDBOX/missing" ] || fail "created a home folder"
# A configuration folder below a regular file, which not even root can create.
: >"$SANDBOX/plain-file"
check_language zh_CN.UTF-8 错误 XDG_CONFIG_HOME="$SANDBOX/plain-file/config"
echo "config_folder_fatal: ok"
