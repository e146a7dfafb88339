#!/usr/bin/env bash
# The developer log stays in the state folder and one entry a line: a
# vexel_log.txt left in ~/.Vexel as a link to a file elsewhere is not carried
# over by the folder move nor written through, and a handed-over link with a
# line break inside cannot write a line of its own into the log.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
old=$HOME/.Vexel
outside=$SANDBOX/outside.txt
echo "not Vexel's" >"$outside"
mkdir -p "$old"
ln -s "$outside" "$old/vexel_log.txt"

start_vexel
wait_window Vexel 20 >/dev/null || fail "no floating window"
wait_socket || fail "no hand-over socket"
forged="01-01 00:00:00 forged-$RUN_ID"
"$BIN/vexel-open" "http://127.0.0.1:9/a-$RUN_ID"$'\r\n'"$forged" || true
log=$(log_file)
for _ in $(seq 50); do grep -qF "a-$RUN_ID" "$log" && break; sleep 0.1; done
grep -qF "a-$RUN_ID\\r\\n$forged" "$log" || fail "the link is not in the log, escaped: $(grep -F "$RUN_ID" "$log")"
! grep -q "^$forged" "$log" || fail "the link wrote a line of its own: $(grep -F "$RUN_ID" "$log")"

[ "$(cat "$outside")" = "not Vexel's" ] || fail "the log was written through the link: $(cat "$outside")"
[ -L "$old/vexel_log.txt" ] || fail "the link was moved"
[ -f "$log" ] && [ ! -L "$log" ] || fail "the log is no regular file of the state folder: $(ls -la "$log")"
grep -qF "Folder move: kept $old/vexel_log.txt, not a regular file" "$log" ||
    fail "the link left behind is not logged: $(grep 'Folder move' "$log")"
stop_vexel
echo "fault_log_files: ok"
