#!/usr/bin/env bash
# A download folder that cannot be created (the desktop's download folder
# lies below a regular file, which not even root can write into) is reported
# once, with its path, and the program keeps running.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

: >"$SANDBOX/plain-file"
target=$SANDBOX/plain-file/下载
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$target" >"$XDG_CONFIG_HOME/user-dirs.dirs"

start_vexel
wait_started || fail "start-up did not reach the engine: $(tail -n 20 "$(log_file)")"
box=$(wait_window Error 10) || fail "no box about the download folder"
sleep 2
boxes=0
for id in $(xdotool search --onlyvisible --class vexel 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = Error ] && boxes=$((boxes + 1))
done
[ "$boxes" = 1 ] || fail "$boxes boxes"
[ "$(grep -c "Download folder error: cannot write $target\$" "$(log_file)")" = 1 ] ||
    fail "not logged once with its path: $(grep -i download "$(log_file)")"
[ "$(download_dir)" = "$target" ] || fail "the engine was sent to $(download_dir)"
press_key "$box" Return
kill -0 "$VEXEL_PID" || fail "vexel ended"
wait_window Vexel >/dev/null || fail "no floating window"
stop_vexel
echo "download_folder_unwritable: ok"
