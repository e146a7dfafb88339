#!/usr/bin/env bash
# FIFOs where the program reads its files, as a hostile or unlucky user may
# leave them: nothing ever writes to them, so a plain open would wait for good.
# Start-up still reaches the window and the engine, the FIFOs are named in the
# log, and a handed-over link arrives. A session FIFO named as the engine's
# input file keeps the engine from ever listening: that engine is ended after
# ten seconds and the user is told, with its last words, and it is started again.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
old=$HOME/.Vexel

# check_start NAME: the window shows, the engine answers and takes a link.
check_start() {
    start_vexel
    wait_window Vexel 20 >/dev/null || fail "$1: start-up hangs: $(tail -3 "$(log_file)" 2>/dev/null)"
    wait_engine_answers || fail "$1: no engine: $(tail -5 "$(log_file)")"
    wait_socket || fail "$1: no hand-over socket"
    local name="$1-$RUN_ID.bin"
    "$BIN/vexel-open" "http://127.0.0.1:9/$name" || fail "$1: vexel-open: exit code $?"
    # Nothing serves it: the engine lists it as failed (its answer escapes "/").
    for _ in $(seq 100); do engine_lists | grep -qF "$name" && return 0; sleep 0.1; done
    fail "$1: the handed-over link did not reach the engine: $(engine_lists; tail -5 "$(log_file)")"
}

# The engines file, and the old folder's aria2.conf met by the folder move
# (the new one is made only where none exists yet).
mkfifo "$VEXEL_CONFIG/engines.json"
mkdir -p "$old"
mkfifo "$old/aria2.conf"
rm "$VEXEL_CONFIG/aria2.conf"
check_start settings
for fifo in "$VEXEL_CONFIG/engines.json" "$old/aria2.conf"; do
    grep -qF "file warning: $fifo is a FIFO; it is not read" "$(log_file)" ||
        fail "no word of $fifo: $(grep -i 'fifo\|folder move' "$(log_file)")"
done
[ -p "$old/aria2.conf" ] || fail "the FIFO was moved or replaced"
stop_vexel
rm -rf "$old"

# The secrets file, read for an engine of another machine (nothing listens on
# its port; no keyring on this bus).
rm "$VEXEL_CONFIG/engines.json"
cat >"$VEXEL_CONFIG/engines.json" <<JSON
{"current": "local", "engines": [{"id": "nas-$RUN_ID", "name": "NAS",
  "host": "127.0.0.1", "port": 9, "tls": false}]}
JSON
mkfifo "$VEXEL_CONFIG/engine-secrets"
check_start secrets
grep -qF "file warning: $VEXEL_CONFIG/engine-secrets is a FIFO" "$(log_file)" ||
    fail "no word of the secrets FIFO: $(grep -i 'secret\|engine' "$(log_file)")"
stop_vexel
rm -f "$VEXEL_CONFIG/engines.json" "$VEXEL_CONFIG/engine-secrets"

# An old folder whose aria2.conf names its session as the input file, and the
# session a FIFO, which the move leaves where it is.
rm -f "$VEXEL_CONFIG/aria2.conf" "$VEXEL_STATE/download.session"
mkdir -p "$old"
printf '%s\n' enable-dht=false enable-dht6=false bt-enable-lpd=false \
    "input-file=$old/download.session" "save-session=$old/download.session" >"$old/aria2.conf"
mkfifo "$old/download.session"
log_before=$(wc -l <"$(log_file)")
start_vexel
wait_window Vexel 20 >/dev/null || fail "start-up hangs with the session FIFO"
started=$SECONDS
first=
for _ in $(seq 100); do
    first=$(children_of "$VEXEL_PID" | tr -d ' ' | head -1)
    [ -n "$first" ] && break
    sleep 0.1
done
[ -n "$first" ] || fail "no engine started"
wait_notification "did not answer within 10 seconds" 30 ||
    fail "no notice of the silent engine: $(tail -25 "$(log_file)")"
took=$((SECONDS - started))
[ "$took" -ge 7 ] || fail "the engine was ended after $took s, before its ten seconds"
for _ in $(seq 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "the silent engine $first still runs"
grep -qF "aria2 error(watch): the engine (pid $first) does not listen 10000 ms after its start; ending it" \
    "$(log_file)" || fail "no log line for the silent engine: $(grep 'watch' "$(log_file)")"
grep -qF "aria2 error(watch): the engine ended: no answer within 10000 ms; starting it again in 1000 ms" \
    "$(log_file)" || fail "not counted as a failure: $(grep 'watch' "$(log_file)")"
# It is started again after the back-off's first pause.
starts() { tail -n +$((log_before + 1)) "$(log_file)" | grep -c 'starting aria2c.exe succeed'; }
for _ in $(seq 50); do [ "$(starts)" -ge 2 ] && break; sleep 0.1; done
[ "$(starts)" -ge 2 ] || fail "not started again"
# The program still ends while an engine waits to be heard.
stop_vexel
echo "fault_fifo_files: ok"
