# SPDX-License-Identifier: MIT
# Pieces shared by the hand-over's whole-program tests (tests/e2e/handover_*.sh),
# sourced after tests/e2e/lib.sh.

# start_notification_mock [CAPABILITIES]: a notification server on the private
# session bus, with the template's capabilities unless given ("body actions");
# what it was asked to show goes to $SANDBOX/notify.log.
start_notification_mock() {
    local parameters=()
    [ -z "${1:-}" ] || parameters=(-p "{\"capabilities\": \"$1\"}")
    /usr/bin/python3 -m dbusmock --template notification_daemon "${parameters[@]}" \
        -l "$SANDBOX/notify.log" >"$SANDBOX/dbusmock.out" 2>&1 &
    pids+=($!)
    # Asked without activating: a call to the name itself would have D-Bus
    # start an installed notification server (dunst) in the mock's place.
    for _ in $(seq 50); do
        gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
            -m org.freedesktop.DBus.NameHasOwner org.freedesktop.Notifications 2>/dev/null |
            grep -q true && return 0
        sleep 0.1
    done
    fail "the notification mock did not start"
}

# wait_notification TEXT [SECONDS]
wait_notification() {
    local deadline=$((SECONDS + ${2:-10}))
    while [ $SECONDS -lt $deadline ]; do
        grep -qF -- "$1" "$SANDBOX/notify.log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A tag that makes names unique to this run: the engine may save into a folder
# shared between runs, where an older download of the same name would clash.
RUN_ID=${SANDBOX##*-}

# make_torrent PATH: a small payload beside PATH and a torrent of it; the
# torrent's name inside is the payload's name, PATH's base name without ".torrent".
make_torrent() {
    local torrent=$1 payload
    payload="$(dirname "$torrent")/$(basename "$torrent" .torrent)"
    mkdir -p "$(dirname "$torrent")"
    head -c 65536 /dev/urandom >"$payload"
    mktorrent -a http://127.0.0.1:6969/announce -o "$torrent" "$payload" >/dev/null
    rm -f "$payload"
}

# start_swarm TORRENT SEED_DIR SEEDER_PORT: a tracker on 127.0.0.1:6969 that
# tracks only TORRENT, and an aria2c seeding it from SEED_DIR; sets `hash`.
start_swarm() {
    local torrent=$1 seed=$2 port=$3
    hash=$(aria2c -S "$torrent" | sed -n 's/^Info Hash: //p')
    [ ${#hash} = 40 ] || fail "no info hash: $hash"
    mkdir -p "$SANDBOX/tracker"
    echo "$hash" >"$SANDBOX/tracker/whitelist.txt"
    [ -z "$(ss -Htln 'sport = :6969')" ] || fail "port 6969 is taken: $(ss -Htlnp 'sport = :6969')"
    (cd "$SANDBOX/tracker" && exec timeout 300 opentracker -i 127.0.0.1 -p 6969 -P 6969 \
        -d "$SANDBOX/tracker" -w whitelist.txt) >"$SANDBOX/tracker.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -n "$(ss -Htln 'sport = :6969')" ] && break; sleep 0.1; done
    timeout 300 aria2c --seed-ratio=0 -V --dir="$seed" --listen-port="$port" \
        --enable-dht=false --enable-dht6=false --bt-enable-lpd=false --enable-peer-exchange=false \
        --summary-interval=0 "$torrent" >"$SANDBOX/seeder.log" 2>&1 &
    pids+=($!)
}

# quiet_engine: an engine configuration that keeps the engine on this machine
# (no DHT, peer exchange, local discovery or outside trackers); the program
# completes the rest of the file at its start.
quiet_engine() {
    mkdir -p "$VEXEL_CONFIG"
    printf '%s\n' enable-dht=false enable-dht6=false bt-enable-lpd=false \
        enable-peer-exchange=false bt-tracker=http://127.0.0.1:6969/announce \
        >"$VEXEL_CONFIG/aria2.conf"
}

# rpc METHOD [PARAMS...]: one engine call with this installation's secret;
# prints the answer.
rpc() {
    local method=$1 secret
    shift
    secret=$(sed -n 's/^rpc-secret=//p' "$VEXEL_CONFIG/aria2.conf" | tr -d '\r')
    local params="\"token:$secret\""
    for param in "$@"; do params="$params,$param"; done
    curl -s --max-time 2 "http://127.0.0.1:$(engine_port)/jsonrpc" \
        -d "{\"jsonrpc\":\"2.0\",\"id\":\"t\",\"method\":\"$method\",\"params\":[$params]}"
}

# engine_lists: the engine's active, waiting and stopped downloads, one
# answer a line.
engine_lists() {
    rpc aria2.tellActive
    echo
    rpc aria2.tellWaiting 0 100
    echo
    rpc aria2.tellStopped 0 100
    echo
}

# engine_torrents: the names of the torrents the engine lists, one a line;
# downloads that ended in an error do not count.
engine_torrents() {
    engine_lists | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    if line.strip():
        for entry in json.loads(line).get("result", []):
            name = entry.get("bittorrent", {}).get("info", {}).get("name")
            if name and entry.get("status") != "error":
                print(name)
'
}

# wait_engine_lists NAME [SECONDS]
wait_engine_lists() {
    local deadline=$((SECONDS + ${2:-10}))
    while [ $SECONDS -lt $deadline ]; do
        engine_torrents 2>/dev/null | grep -qxF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

# wait_engine_answers: until the engine answers requests; false after 10 s.
wait_engine_answers() {
    for _ in $(seq 100); do
        rpc aria2.getVersion 2>/dev/null | grep -q result && return 0
        sleep 0.1
    done
    return 1
}

# start_slow_server FOLDER BYTES_PER_SECOND: serves FOLDER over HTTP on
# 127.0.0.1 at a bounded rate, with range requests; sets HTTP_PORT. The
# requests it answered are listed in $SANDBOX/http.log.
start_slow_server() {
    local port_file=$SANDBOX/http.port
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../e2e/slow_http_server.py" "$1" "$2" "$port_file" \
        >>"$SANDBOX/http.log" &
    pids+=($!)
    for _ in $(seq 50); do
        [ -s "$port_file" ] && break
        sleep 0.1
    done
    HTTP_PORT=$(cat "$port_file" 2>/dev/null) || fail "the HTTP server did not start"
}

# start_logind_mock: a mock of logind (python-dbusmock) on the system bus,
# which the test's private bus stands in for; its calls go to
# $SANDBOX/logind.log.
start_logind_mock() {
    /usr/bin/python3 -m dbusmock --system --template logind -l "$SANDBOX/logind.log" \
        >"$SANDBOX/logind.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do
        gdbus introspect --system -d org.freedesktop.login1 -o /org/freedesktop/login1 >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the logind mock did not start: $(cat "$SANDBOX/logind.out")"
}

# serve_random NAME BYTES BYTES_PER_SECOND: a file of random bytes at
# $SANDBOX/served/NAME, served by start_slow_server at that rate.
serve_random() {
    mkdir -p "$SANDBOX/served"
    head -c "$2" /dev/urandom >"$SANDBOX/served/$1"
    start_slow_server "$SANDBOX/served" "$3"
}

# start_vexel_with_engine: starts the program and waits for its window and
# its engine's answer.
start_vexel_with_engine() {
    start_vexel
    wait_window Vexel 20 >/dev/null || fail "no floating window"
    wait_engine_answers || fail "the engine does not answer"
}

# download_dir: the folder the engine saves into, as the program wrote it.
download_dir() {
    sed -n 's/^dir=//p' "$VEXEL_CONFIG/aria2.conf" | tr -d '\r'
}

# wait_same_bytes ORIGINAL COPY [SECONDS]: until COPY holds ORIGINAL's bytes
# (the engine may reserve the whole file first).
wait_same_bytes() {
    local deadline=$((SECONDS + ${3:-30}))
    while [ $SECONDS -lt $deadline ]; do
        cmp -s "$1" "$2" && return 0
        sleep 0.2
    done
    return 1
}

# vexel_pid: the process that holds the single-instance lock in this sandbox
# (a vexel started by vexel-open is not our child).
vexel_pid() {
    fuser "$XDG_RUNTIME_DIR/vexel/vexel.lock" 2>/dev/null | tr -s ' ' '\n' | grep -m1 .
}

# wait_socket [SECONDS]: until the running vexel accepts hand-overs.
wait_socket() {
    local deadline=$((SECONDS + ${1:-10}))
    while [ $SECONDS -lt $deadline ]; do
        [ -S "$XDG_RUNTIME_DIR/vexel/handover.sock" ] && return 0
        sleep 0.1
    done
    return 1
}

# prepare_desktop [CAPABILITIES]: an X server with a tray, a notification
# server (with CAPABILITIES when given), a quiet engine configuration and
# developer mode.
prepare_desktop() {
    # Nothing may reach the machine's real system bus.
    export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
    start_xvfb 1920x1080
    settings developerMode=1 isstartariang=0
    quiet_engine
    start_notification_mock "${1:-}"
}

# start_receiving_vexel: the prepared desktop and a vexel on it, once its
# hand-over socket is open.
start_receiving_vexel() {
    prepare_desktop
    start_vexel
    wait_socket 20 || fail "vexel opened no hand-over socket"
}

# click_at WINDOW X Y WIDTH HEIGHT: a left click at point X, Y of a window
# taken as WIDTH x HEIGHT parts.
click_at() {
    local x y width height
    read -r x y width height < <(window_geometry "$1")
    xdotool mousemove --sync $((x + width * $2 / $4)) $((y + height * $3 / $5)) click 1
}

# toggle_settings_box PAGE STEPS: opens the settings from the window's menu
# (item six of nine), picks page PAGE (from 0) in the list of pages, which
# has the focus when the dialog opens, goes STEPS through the tab order into
# the page, flips the box there and confirms.
toggle_settings_box() {
    local window menu dialog keys=()
    window=$(wait_window Vexel) || fail "no floating window"
    read -r wx wy ww wh < <(window_geometry "$window")
    xdotool mousemove --sync $((wx + ww / 2)) $((wy + wh / 2)) click 3
    menu=$(popup_menu "$window") || fail "a right click opened no menu"
    click_at "$menu" 1 11 2 18
    dialog=$(wait_window "Vexel Config" 10) || fail "the settings dialog did not open"
    for _ in $(seq "$1"); do keys+=(Down); done
    for _ in $(seq "$2"); do keys+=(Tab); done
    xdotool windowfocus --sync "$dialog" key --delay 50 "${keys[@]}" space Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "Vexel Config" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the settings dialog did not close"
}
