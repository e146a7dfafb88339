#!/usr/bin/env bash
# The clipboard watch, switched on in the settings file: a link copied on the
# X display is offered once in a notification, however often it is copied
# within the minute; words, a block of links and the primary selection are
# not; "Download" on the offer makes the engine download the link. Switched
# off and on in the settings dialog, the watch stops and starts at once.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
command -v xclip >/dev/null || { echo "xclip is not installed"; exit 77; }
# Offers need a server with actions.
prepare_desktop "body actions"
echo iswatchclipboard=1 >>"$(settings_file)"

payload=clip-$RUN_ID.bin
mkdir -p "$SANDBOX/served"
head -c 100000 /dev/urandom >"$SANDBOX/served/$payload"
start_slow_server "$SANDBOX/served" 10000000
link="http://127.0.0.1:$HTTP_PORT/$payload"
other="magnet:?xt=urn:btih:$(printf '%040d' 0)&dn=other-$RUN_ID"

# copy SELECTION TEXT: xclip owns SELECTION with TEXT until the next copy
# takes it over.
copy() {
    printf '%s' "$2" | xclip -quiet -selection "$1" >>"$SANDBOX/xclip.log" 2>&1 &
    pids+=($!)
    # xclip holds the selection once it waits for requests. Both sides lose
    # their trailing newlines alike.
    for _ in $(seq 50); do
        [ "$(xclip -o -selection "$1" 2>/dev/null)" = "$(printf '%s' "$2")" ] && return 0
        sleep 0.1
    done
    fail "xclip did not take the $1 selection"
}

# offers: the offers in the notification log, one a line.
offers() {
    grep -F '"Download with Vexel?"' "$SANDBOX/notify.log" 2>/dev/null || true
}

# wait_log_count TEXT COUNT: until the developer log holds TEXT on COUNT lines.
wait_log_count() {
    for _ in $(seq 100); do
        [ "$(grep -cF "$1" "$(log_file)" 2>/dev/null)" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

start_vexel
wait_engine_answers || fail "the engine does not answer"
wait_log_count 'watching the clipboard for links' 1 || fail "the watch did not start"

copy clipboard "just some words"
copy clipboard "$link
$link"
copy primary "$link"
copy clipboard "  $link
"
wait_notification "\"$link\"" || fail "no offer for the copied link: $(cat "$SANDBOX/notify.log")"
copy clipboard "more words"
copy clipboard "$link"
# The offer for another link shows the copies before it were looked at.
copy clipboard "$other"
wait_notification "\"$other\"" || fail "no offer for the second link: $(cat "$SANDBOX/notify.log")"
[ "$(offers | grep -cF "\"$link\"")" = 1 ] || fail "the link was not offered exactly once: $(offers)"
[ "$(offers | wc -l)" = 2 ] || fail "other copies were offered: $(offers)"
offers | grep -qF '["download-link", "Download"]' || fail "no Download action: $(offers)"

# The mock numbers its notifications from 1, in the order asked.
id=$(grep -F ' Notify ' "$SANDBOX/notify.log" | grep -nF "\"$link\"" | cut -d: -f1)
gdbus call --session -d org.freedesktop.Notifications -o /org/freedesktop/Notifications \
    -m org.freedesktop.DBus.Mock.EmitSignal org.freedesktop.Notifications ActionInvoked us \
    "[<uint32 $id>, <'download-link'>]" >/dev/null || fail "the mock did not send the action"
wait_same_bytes "$SANDBOX/served/$payload" "$(download_dir)/$payload" ||
    fail "the engine did not download the offered link: $(rpc aria2.tellStopped 0 10)"
wait_notification "A link was received and queued." || fail "no queued notice: $(cat "$SANDBOX/notify.log")"
# Off in the settings (the clipboard box is the fourth control of the first
# page, General): a new link is not offered; on again, it is.
third="ftp://127.0.0.1/third-$RUN_ID.iso"
toggle_settings_box 0 4
wait_log_count 'stopped watching the clipboard' 1 || fail "the watch did not stop"
grep -q '^iswatchclipboard=0' "$(settings_file)" || fail "not stored: $(cat "$(settings_file)")"
copy clipboard "$third"
sleep 1
offers | grep -qF "\"$third\"" && fail "offered while switched off: $(offers)"
toggle_settings_box 0 4
wait_log_count 'watching the clipboard for links' 2 || fail "the watch did not start again"
copy clipboard "$third"
wait_notification "\"$third\"" || fail "no offer once switched on again: $(offers)"

grep -q 'rpc error' "$(log_file)" && fail "a request failed: $(grep -A2 'rpc error' "$(log_file)")"
stop_vexel
echo "clipboard_watch: ok"
