#!/usr/bin/env bash
# vexel-open shows why nothing was handed over as a desktop message box and on
# standard error, in the language the main program would choose: no file name
# given; no main program to start.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
start_xvfb 1920x1080

# check_box CAPTION TEXT EXIT_CODE COMMAND...: the box appears, Return closes it.
check_box() {
    local caption=$1 text=$2 code=$3
    shift 3
    "$@" 2>"$SANDBOX/open.err" &
    local pid=$!
    pids+=($pid)
    local box
    box=$(wait_window "$caption" 20) || fail "no '$caption' box for: $*"
    press_key "$box" Return
    wait_exit $pid 5 || fail "vexel-open did not end after the box"
    [ "$EXIT_CODE" = "$code" ] || fail "exit code $EXIT_CODE for: $*"
    grep -qxF "vexel-open: $caption: $text" "$SANDBOX/open.err" || fail "stderr: $(cat "$SANDBOX/open.err")"
}

check_box Reminder "No file was given." 2 "$BIN/vexel-open"
check_box 提醒 没有检测到有文件 2 env LANG=zh_CN.UTF-8 "$BIN/vexel-open"

# A copy with no vexel beside it and none on PATH.
mkdir -p "$SANDBOX/lonely" "$SANDBOX/empty"
cp -r "$BIN/vexel-open" "$BIN/vexel-open-message.so" "$BIN/language" "$SANDBOX/lonely/"
check_box Notice 'Sending the message failed: "/tmp/a.torrent"' 1 \
    env PATH="$SANDBOX/empty" "$SANDBOX/lonely/vexel-open" /tmp/a.torrent
check_box 提示 '发送消息失败: "/tmp/a.torrent"' 1 \
    env LANG=zh_CN.UTF-8 PATH="$SANDBOX/empty" "$SANDBOX/lonely/vexel-open" /tmp/a.torrent
echo "handover_messages: ok"
