#!/usr/bin/env bash
# An engines file with a thousand engines of other machines, read at start-up
# under a process limit. The program keeps the first engines up to its limit
# and says how many it left out; with room for their threads it runs them all,
# and with too little room the engines whose threads cannot start fail alone
# while the program stays up. RLIMIT_NPROC binds no root process, so the
# program runs as nobody, in a session bus of its own.
source "$(dirname "$0")/lib.sh"
command -v setpriv >/dev/null && command -v prlimit >/dev/null || {
    echo "SKIP: setpriv or prlimit missing"
    exit 77
}
[ "$(id -u)" = 0 ] || { echo "SKIP: running as another user needs root"; exit 77; }
# The limit counts every process and thread of the user.
[ "$(ps -u 65534 --no-headers | wc -l)" -lt 50 ] ||
    { echo "SKIP: nobody already runs processes here"; exit 77; }

ENGINES=1000
KEPT=32

settings developerMode=1 isstartariang=0 upnp=0
{
    printf '{"current": "engine-1", "engines": [\n'
    for i in $(seq "$ENGINES"); do
        # Port 9 on loopback: nothing listens, each engine stays offline.
        printf '{"id": "engine-%d", "name": "Engine %d", "host": "127.0.0.1", "port": 9}' "$i" "$i"
        [ "$i" = "$ENGINES" ] || printf ',\n'
    done
    printf ']}\n'
} >"$VEXEL_CONFIG/engines.json"

start_xvfb 1280x800
# The build folder may be out of nobody's reach: the program and its files go
# into the sandbox.
mkdir -p "$SANDBOX/bin"
cp -r "$BIN/vexel" "$BIN/language" "$BIN/pages" "$SANDBOX/bin/"
chown -R 65534:65534 "$SANDBOX"

# run_limited LIMIT: starts the program under a process limit of LIMIT, waits
# until it has read the engines and asked each kept one, checks that it is
# still up and ends it.
run_limited() {
    rm -f "$(log_file)"
    setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
        dbus-run-session -- prlimit --nproc="$1" "$SANDBOX/bin/vexel" >"$SANDBOX/vexel.out" 2>&1 &
    local session=$! vexel
    pids+=($session)
    local kept_line="Engines: $KEPT of other machines, current engine-1"
    for _ in $(seq 150); do
        grep -qF "$kept_line" "$(log_file)" 2>/dev/null && break
        kill -0 "$session" 2>/dev/null || break
        sleep 0.1
    done
    grep -qF "$kept_line" "$(log_file)" 2>/dev/null ||
        fail "limit $1: not $KEPT engines kept: $(tail -n 5 "$(log_file)" "$SANDBOX/vexel.out")"
    grep -qF "Engines file: $((ENGINES - KEPT)) engines past the first $KEPT were left out" \
        "$(log_file)" || fail "limit $1: the engines left out are not logged"
    # Each kept engine is asked at once and again after a growing pause: a
    # few seconds cover its first asks.
    sleep 5
    vexel=$(pgrep -u 65534 -x vexel || true)
    [ -n "$vexel" ] || fail "limit $1: vexel ended: $(tail -n 5 "$SANDBOX/vexel.out")"
    echo "figure: limit $1: $(awk '/^Threads:/ {print $2}' "/proc/$vexel/status") threads" \
        "with $KEPT engines kept of $ENGINES listed"
    cp "$(log_file)" "$SANDBOX/log-$1.txt"
    kill "$vexel"
    wait_exit "$session" 15 || fail "limit $1: vexel did not end on SIGTERM"
    wait_engine_port_free
}

# Room for what the program needs with the engines it keeps (under 200), not
# for a thread or more per listed engine.
run_limited 600
! grep -q "Resource temporarily unavailable" "$SANDBOX/vexel.out" "$SANDBOX/log-600.txt" ||
    fail "a thread could not be started: $(grep -m 3 "Resource temporarily" "$SANDBOX/log-600.txt")"

# Room for this computer's engine and services and a few of the others.
run_limited 60
grep -q "Remote engine Engine [0-9]*: not started: " "$SANDBOX/log-60.txt" ||
    fail "no engine is said not to have started: $(grep -m 5 'Remote engine' "$SANDBOX/log-60.txt")"
echo "remote_engines_many: ok"
