#!/usr/bin/env bash
# Exit as a logout asks for it (SIGTERM) in the middle of a download: the
# floating window and the tray icon go at once, the program and its engine end
# soon after, an option another client changed is written back, the engine's
# session holds the download, and the next start goes on from where it
# stopped with a range request and the same bytes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop

payload=exit-$RUN_ID.bin
serve_random "$payload" 4000000 200000
start_vexel_with_engine
for _ in $(seq 100); do tray_holds_icon && break; sleep 0.1; done
tray_holds_icon || fail "the tray holds no icon"
rpc aria2.addUri "[\"http://127.0.0.1:$HTTP_PORT/$payload\"]" | grep -q result || fail "addUri"
copy="$(download_dir)/$payload"
for _ in $(seq 100); do [ -e "$copy.aria2" ] && break; sleep 0.1; done
[ -e "$copy.aria2" ] || fail "the download did not start"
# Another client (a web front-end) changes an option just before the exit.
rpc aria2.changeGlobalOption '{"max-concurrent-downloads":"7"}' | grep -q '"OK"' || fail "changeGlobalOption"
sleep 1

engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
now_ms() { date +%s%3N; }
asked=$(now_ms)
kill -TERM "$VEXEL_PID"
while xdotool search --onlyvisible --name '^Vexel$' >/dev/null 2>&1; do sleep 0.005; done
hidden=$(($(now_ms) - asked))
while tray_holds_icon; do sleep 0.005; done
untrayed=$(($(now_ms) - asked))
wait_exit "$VEXEL_PID" 10 || fail "vexel did not end"
gone=$(($(now_ms) - asked))
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
for _ in $(seq 100); do kill -0 "$engine" 2>/dev/null || break; sleep 0.01; done
kill -0 "$engine" 2>/dev/null && fail "the engine did not end"
engine_gone=$(($(now_ms) - asked))
echo "figure: SIGTERM -> window gone $hidden ms, tray icon gone $untrayed ms," \
    "program gone $gone ms, engine gone $engine_gone ms"
# Bounds well above the goals (150 ms, 1.5 s), so a busy machine passes; the
# start-up benchmark reports the figures. Before, it all took four seconds.
[ "$hidden" -lt 1000 ] || fail "the window stayed $hidden ms after the request"
[ "$untrayed" -lt 1000 ] || fail "the tray icon stayed $untrayed ms after the request"
[ "$gone" -lt 3000 ] || fail "the program took $gone ms to end"
grep -q '^max-concurrent-downloads=7' "$VEXEL_CONFIG/aria2.conf" ||
    fail "the option changed at run time was not written back: $(grep max-concurrent "$VEXEL_CONFIG/aria2.conf")"
grep -qF "$payload" "$VEXEL_STATE/download.session" ||
    fail "the session does not hold the download: $(cat "$VEXEL_STATE/download.session")"

requests_before=$(wc -l <"$SANDBOX/http.log")
start_vexel
wait_same_bytes "$SANDBOX/served/$payload" "$copy" 60 || fail "the download did not complete after the restart"
tail -n +$((requests_before + 1)) "$SANDBOX/http.log" | grep -q "GET /$payload bytes=[1-9]" ||
    fail "no resumed request: $(cat "$SANDBOX/http.log")"
stop_vexel
echo "quick_exit: ok"
