#!/usr/bin/env bash
# Start-up with a damaged aria2.conf, Vexel.ini or language file: unreadable
# (a folder in its place), truncated, binary or huge (100 MB). Every start goes
# on to the floating window and a running engine, without a crash, and the
# program then ends normally on SIGTERM. FAULT_KINDS picks the damages (the
# huge files run on their own in fault_config_huge.sh: every settings access
# reads the whole file again, so those starts and exits take long).
source "$(dirname "$0")/lib.sh"
start_xvfb 1280x800

# A copy of the program with its own language folder, so the language file can
# be damaged without touching the build.
mkdir -p "$SANDBOX/bin/language"
cp "$BIN/vexel" "$SANDBOX/bin/vexel"
cp "$BIN/language/"*.dat "$SANDBOX/bin/language/"
good_language=$SANDBOX/en.dat.good
cp "$BIN/language/en.dat" "$good_language"
BIN=$SANDBOX/bin
kinds=${FAULT_KINDS:-unreadable truncated binary}
huge=$SANDBOX/huge
if [[ $kinds == *huge* ]]; then
    # yes ends on the closed pipe.
    yes 'bt-tracker=udp://127.0.0.1:1/announce,udp://127.0.0.1:2/announce' |
        head -c 100M >"$huge" || true
fi

good_settings() {
    settings developerMode=1 upnp=0 isstartariang=0
}

# damage FILE KIND: replaces FILE by its damaged form.
damage() {
    local file=$1 kind=$2
    rm -rf "$file"
    case $kind in
    unreadable) mkdir -p "$file" ;;
    truncated) printf '[Vexel]\ndeveloperMode=1\nupnp=0\nisstartariang=0\nwindowto' >"$file" ;;
    binary) head -c 65536 /dev/urandom >"$file" ;;
    huge) cp "$huge" "$file" ;;
    esac
}

# check_start NAME: the program reaches its window and a running engine.
check_start() {
    local name=$1 engine
    echo "start with $name"
    start_vexel
    wait_window Vexel 120 >/dev/null || fail "$name: no floating window ($(tail -3 "$SANDBOX/vexel.out"))"
    for _ in $(seq 100); do
        engine=$(children_of "$VEXEL_PID" | head -1 | tr -d ' ')
        [ -n "$engine" ] && break
        sleep 0.1
    done
    # An engine that cannot read its file ends at once and is started again
    # after a pause, so it may be between two starts: its start is then in the log.
    [ -n "$engine" ] || grep -q "aria2 info: starting aria2c.exe succeed" "$(log_file)" 2>/dev/null ||
        fail "$name: no engine"
    sleep 1
    kill -0 "$VEXEL_PID" 2>/dev/null || fail "$name: vexel ended"
    kill "$VEXEL_PID"
    wait_exit "$VEXEL_PID" 120 || fail "$name: no exit on SIGTERM"
    # The next start needs the engine's port.
    for _ in $(seq 300); do kill -0 "$engine" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$engine" 2>/dev/null && fail "$name: the engine did not end"
    [ "$EXIT_CODE" = 0 ] || fail "$name: exit code $EXIT_CODE"
}

conf=$VEXEL_CONFIG/aria2.conf
ini=$VEXEL_CONFIG/Vexel.ini
for kind in $kinds; do
    rm -rf "$VEXEL_CONFIG" "$VEXEL_STATE"
    good_settings
    damage "$conf" "$kind"
    check_start "aria2.conf $kind"

    rm -rf "$VEXEL_CONFIG" "$VEXEL_STATE"
    mkdir -p "$VEXEL_CONFIG"
    damage "$ini" "$kind"
    check_start "Vexel.ini $kind"

    rm -rf "$VEXEL_CONFIG" "$VEXEL_STATE"
    good_settings
    damage "$BIN/language/en.dat" "$kind"
    check_start "language file $kind"
    rm -rf "$BIN/language/en.dat"
    cp "$good_language" "$BIN/language/en.dat"
done
echo "fault_config_files: ok"
