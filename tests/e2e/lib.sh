# SPDX-License-Identifier: MIT
# Shared pieces of the whole-program tests: a sandboxed home, a private X
# server, and processes stopped by PID when the test ends, also on failure.
set -euo pipefail

BIN=${VEXEL_BIN:?VEXEL_BIN must name the folder with the built programs}
pids=()
SANDBOX=$(mktemp -d /tmp/vexel-e2e-XXXXXX)

# The children of a process (the engine that vexel started), so they are stopped too.
children_of() {
    ps -o pid= --ppid "$1" 2>/dev/null || true
}

cleanup() {
    for pid in "${pids[@]}"; do
        for child in $(children_of "$pid"); do pids+=("$child"); done
    done
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -rf "$SANDBOX"
}
trap "set +e; cleanup" EXIT

fail() {
    echo "FAIL: $*" >&2
    # What the program printed tells why it ended early (an abort, a crash).
    if [ -s "$SANDBOX/vexel.out" ]; then
        echo "--- the last lines vexel printed:" >&2
        tail -n 20 "$SANDBOX/vexel.out" >&2
    fi
    exit 1
}

export HOME=$SANDBOX/home XDG_CONFIG_HOME=$SANDBOX/config XDG_DATA_HOME=$SANDBOX/data
export XDG_STATE_HOME=$SANDBOX/state XDG_RUNTIME_DIR=$SANDBOX/runtime
export XDG_CONFIG_DIRS=$SANDBOX/xdgdirs XDG_DATA_DIRS=$SANDBOX/xdgdata
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" \
    "$XDG_CONFIG_DIRS" "$XDG_DATA_DIRS"
chmod 700 "$XDG_RUNTIME_DIR"
# The machine's own desktop entries (an installed torrent client) stay out of
# xdg-mime's answers; its file types and icons stay in.
ln -s /usr/share/mime /usr/share/icons "$XDG_DATA_DIRS/"
# Where the program keeps its settings and what it writes as it runs.
VEXEL_CONFIG=$XDG_CONFIG_HOME/vexel
VEXEL_STATE=$XDG_STATE_HOME/vexel
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
export QT_QPA_PLATFORM=xcb

# start_xvfb WIDTHxHEIGHT [notray]: a private X server with a tray, as a
# desktop has, unless "notray" is given; sets DISPLAY.
start_xvfb() {
    local fifo number= attempt
    # Now and then Xvfb ends at once while others start beside it; a second
    # start works. Its words go to xvfb.log.
    for attempt in 1 2 3; do
        fifo=$(mktemp -u "$SANDBOX/displayfd.XXXXXX")
        mkfifo "$fifo"
        Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" 2>>"$SANDBOX/xvfb.log" &
        XVFB_PID=$!
        pids+=($XVFB_PID)
        read -r -t 10 number <"$fifo" && break
        number=
        wait "$XVFB_PID" 2>/dev/null || true
    done
    [ -n "$number" ] || fail "Xvfb did not start: $(tail -n 3 "$SANDBOX/xvfb.log")"
    export DISPLAY=:$number
    [ "${2:-}" = notray ] || start_tray
}

# start_tray: a real XEmbed tray (trayer) at the top right of the display.
# stop_xvfb: ends the X server and tray of the last start_xvfb.
stop_xvfb() {
    kill ${TRAY_PID:-} $XVFB_PID 2>/dev/null || true
    wait ${TRAY_PID:-} $XVFB_PID 2>/dev/null || true
    TRAY_PID=
}

start_tray() {
    # trayer now and then ends at once on a busy machine; a second start works.
    local attempt
    for attempt in 1 2 3; do
        trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel \
            --height 32 >>"$SANDBOX/trayer.log" 2>&1 &
        TRAY_PID=$!
        pids+=($TRAY_PID)
        for _ in $(seq 100); do
            # A search can hang on a server still busy starting: it is bounded.
            timeout 5 xdotool search --class trayer >/dev/null 2>&1 && return 0
            kill -0 "$TRAY_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$TRAY_PID" 2>/dev/null || true
        wait "$TRAY_PID" 2>/dev/null || true
    done
    fail "trayer did not start: $(tail -n 5 "$SANDBOX/trayer.log")"
}

# tray_holds_icon: true when a window of the program sits inside trayer's panel.
tray_holds_icon() {
    xwininfo -root -tree | awk '
        /"panel": \("panel" "trayer"\)/ { match($0, /^ */); depth = RLENGTH; inside = 1; next }
        inside { match($0, /^ */); if (RLENGTH <= depth) inside = 0 }
        inside && /\("vexel" "vexel"\)/ { found = 1 }
        END { exit found ? 0 : 1 }'
}

# engine_port: the RPC port the program wrote for its engine (2800 unless that
# was held by another program).
engine_port() {
    local port
    port=$(sed -n 's/^rpc-listen-port=//p' "$(dirname "$(settings_file)")/aria2.conf" 2>/dev/null | tr -d '\r')
    echo "${port:-2800}"
}

# engine_answers: true when the engine answers getVersion with the secret the
# program wrote for it.
engine_answers() {
    local secret
    # The file has CRLF line ends.
    secret=$(sed -n 's/^rpc-secret=//p' "$(dirname "$(settings_file)")/aria2.conf" 2>/dev/null | tr -d '\r') || true
    [ -n "$secret" ] || return 1
    curl -s --max-time 1 -d '{"jsonrpc":"2.0","id":"t","method":"aria2.getVersion","params":["token:'"$secret"'"]}' \
        "http://127.0.0.1:$(engine_port)/jsonrpc" 2>/dev/null | grep -q '"version"'
}

# wait_new_engine OLD_PID: until vexel has an engine other than OLD_PID and
# it answers; false after 10 s.
wait_new_engine() {
    local new
    for _ in $(seq 500); do
        new=$(children_of "$VEXEL_PID" | tr -d ' ' | grep -vx "$1" | head -1 || true)
        [ -n "$new" ] && engine_answers && return 0
        sleep 0.02
    done
    return 1
}

# start_vexel: starts the main program in the background; sets VEXEL_PID.
start_vexel() {
    "$BIN/vexel" >>"$SANDBOX/vexel.out" 2>&1 &
    VEXEL_PID=$!
    pids+=($VEXEL_PID)
}

# stop_vexel: asks the program to end (SIGTERM) and waits until it and the
# engine it started are gone, so the next start finds the engine port free.
stop_vexel() {
    local engines
    engines=$(children_of "$VEXEL_PID")
    kill "$VEXEL_PID" 2>/dev/null || true
    wait_exit "$VEXEL_PID" 10 || fail "vexel did not end on SIGTERM"
    for pid in $engines; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$pid" 2>/dev/null && fail "the engine $pid did not end"
    done
    return 0
}

# wait_window NAME [SECONDS]: prints the id of the first visible window of the
# program whose name is exactly NAME (compared as UTF-8 text).
wait_window() {
    local name=$1 limit=${2:-10} id
    for _ in $(seq $((limit * 10))); do
        for id in $(xdotool search --onlyvisible --class vexel 2>/dev/null || true); do
            if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$name" ]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# window_geometry ID: prints "X Y WIDTH HEIGHT".
window_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# wait_exit PID SECONDS: waits for a child of this shell to end; sets EXIT_CODE.
wait_exit() {
    local pid=$1 limit=$2
    for _ in $(seq $((limit * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            EXIT_CODE=0
            wait "$pid" || EXIT_CODE=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# press_key WINDOW KEY: focuses the window (there is no window manager) and types.
press_key() {
    xdotool windowfocus --sync "$1" key "$2"
}

settings() {
    mkdir -p "$VEXEL_CONFIG"
    printf '[Vexel]\n%s\n' "$*" | tr ' ' '\n' >"$VEXEL_CONFIG/Vexel.ini"
}

log_file() {
    echo "$VEXEL_STATE/vexel_log.txt"
}

settings_file() {
    echo "$VEXEL_CONFIG/Vexel.ini"
}

# wait_started: until the developer log shows that start-up has reached the
# engine (its options were read); false after 10 s.
wait_started() {
    for _ in $(seq 100); do
        grep -q 'get globaloption successfully' "$(log_file)" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# popup_menu MAIN: prints the id of a visible window of the program other than MAIN.
popup_menu() {
    local id
    for _ in $(seq 50); do
        for id in $(xdotool search --onlyvisible --class vexel 2>/dev/null || true); do
            [ "$id" = "$1" ] && continue
            # The tray icon lives in the panel; the menu is a window of its own on the root.
            [ "$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $4}')" -le 1 ] && continue
            echo "$id"
            return 0
        done
        sleep 0.1
    done
    return 1
}

# wait_engine_port_free: the engine's RPC port is fixed, and the engine of the
# test before may still be ending after its program has gone; an engine started
# meanwhile could not listen and would end at once.
wait_engine_port_free() {
    local deadline=$((SECONDS + 120))
    while [ $SECONDS -lt $deadline ]; do
        [ -z "$(ss -Htln 'sport = :2800')" ] && return 0
        sleep 0.5
    done
    fail "port 2800 stays taken: $(ss -Htlnp 'sport = :2800')"
}
wait_engine_port_free
