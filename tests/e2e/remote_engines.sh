#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An engine on another machine: an aria2c behind TLS in a network namespace,
# reached over a veth pair. Its certificate is offered once and pinned when
# accepted; links and a local .torrent go to it and complete there; it going
# away and coming back, a changed certificate and a wrong secret are each told
# once, and nothing is sent to a certificate other than the pinned one; the
# floating window's Engine menu switches back to this computer's engine.
#
# The namespace needs root; without it the test is skipped.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: the remote engine test needs root (network namespaces)"
        exit 77
    fi
    if ! ip netns add "vxprobe$$" 2>/dev/null; then
        echo "SKIP: network namespaces are unavailable here"
        exit 77
    fi
    ip netns del "vxprobe$$"
    for tool in aria2c openssl mktorrent xclip xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    # A bus that starts no services: on the usual session bus a secret lookup
    # would start gnome-keyring, and whether the secret then comes from the
    # keyring or the file would depend on the machine. Here the Secret Service
    # never answers, so the secret is read from the file the test writes.
    bus_config=$(mktemp /tmp/vexel-bus-XXXXXX.conf)
    cat >"$bus_config" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    VEXEL_PRIVATE_BUS=1 VEXEL_BUS_CONFIG=$bus_config \
        exec dbus-run-session --config-file="$bus_config" -- bash "$0" "$@"
fi
rm -f "$VEXEL_BUS_CONFIG"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
started_at=$SECONDS

NS=vxnas$$
HOST_END=vxh$$
REMOTE_IP=10.200.0.2
REMOTE_PORT=6800
SECRET=nas-secret-$RUN_ID
ENGINE_ID=engine-nas

# The namespace goes after everything lib.sh started, taking the veth pair
# with it.
trap 'set +e; cleanup; ip netns del "$NS" 2>/dev/null' EXIT

ip netns add "$NS"
ip link add "$HOST_END" type veth peer name eth0 netns "$NS"
ip addr add 10.200.0.1/24 dev "$HOST_END"
ip link set "$HOST_END" up
ip -n "$NS" link set lo up
ip -n "$NS" addr add "$REMOTE_IP/24" dev eth0
ip -n "$NS" link set eth0 up

# Two certificates for the same address: the one accepted and a stranger's.
mkdir -p "$SANDBOX/cert-a" "$SANDBOX/cert-b" "$SANDBOX/remote" "$SANDBOX/served"
bash "$(dirname "$0")/../support/make_test_ca.sh" "$SANDBOX/cert-a" "$REMOTE_IP"
bash "$(dirname "$0")/../support/make_test_ca.sh" "$SANDBOX/cert-b" "$REMOTE_IP"
fingerprint_of() {
    openssl x509 -noout -fingerprint -sha256 -in "$1/server.pem" | sed 's/.*=//; s/://g' |
        tr 'A-F' 'a-f'
}
FINGERPRINT_A=$(fingerprint_of "$SANDBOX/cert-a")

# start_remote CERT_FOLDER SECRET LOG: the engine on the other machine; sets REMOTE_PID.
start_remote() {
    ip netns exec "$NS" timeout 300 aria2c --enable-rpc --rpc-listen-all=true \
        --rpc-secure=true --rpc-certificate="$1/server.pem" --rpc-private-key="$1/server.key" \
        --rpc-secret="$2" --rpc-listen-port=$REMOTE_PORT --console-log-level=info \
        --enable-color=false --enable-dht=false --enable-dht6=false --bt-enable-lpd=false \
        --enable-peer-exchange=false --seed-time=0 --dir="$SANDBOX/remote" \
        >"$3" 2>&1 &
    REMOTE_PID=$!
    pids+=($REMOTE_PID)
    for _ in $(seq 50); do
        grep -q "RPC: listening on TCP port $REMOTE_PORT" "$3" && return 0
        sleep 0.1
    done
    fail "the remote engine did not listen: $(tail -n 5 "$3")"
}

# stop_remote: ends the remote engine and waits until it is gone.
stop_remote() {
    kill "$REMOTE_PID"
    wait_exit "$REMOTE_PID" 10 || fail "the remote engine did not end"
}

# remote_rpc METHOD [PARAMS...]: one call to the remote engine with its secret.
remote_rpc() {
    local method=$1 params="\"token:$SECRET\""
    shift
    for param in "$@"; do params="$params,$param"; done
    curl -sk --max-time 3 "https://$REMOTE_IP:$REMOTE_PORT/jsonrpc" \
        -d "{\"jsonrpc\":\"2.0\",\"id\":\"t\",\"method\":\"$method\",\"params\":[$params]}"
}

# remote_torrents: the names of the torrents the remote engine lists.
remote_torrents() {
    {
        remote_rpc aria2.tellActive
        echo
        remote_rpc aria2.tellStopped 0 100
        echo
    } | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    if line.strip():
        for entry in json.loads(line).get("result", []):
            print(entry.get("bittorrent", {}).get("info", {}).get("name", ""))
'
}

# requests LOG: how many RPC requests the engine that wrote LOG received.
requests() {
    grep -c '^POST /jsonrpc' "$1" || true
}

# notices TEXT: how many notifications held TEXT.
notices() {
    grep -cF -- "$1" "$SANDBOX/notify.log" || true
}

# wait_holds FILE TEXT [SECONDS]: until FILE holds TEXT.
wait_holds() {
    local deadline=$((SECONDS + ${3:-5}))
    while [ $SECONDS -lt $deadline ]; do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# wait_notices TEXT COUNT [SECONDS]: until COUNT notifications held TEXT.
wait_notices() {
    local deadline=$((SECONDS + ${3:-15}))
    while [ $SECONDS -lt $deadline ]; do
        [ "$(notices "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# hand_over LINK: gives a link to the running vexel, as a browser would.
hand_over() {
    "$BIN/vexel-open" "$1" || fail "vexel-open $1: exit code $?"
}

ip netns exec "$NS" timeout 300 /usr/bin/python3 -m http.server --bind "$REMOTE_IP" \
    --directory "$SANDBOX/served" 8000 >"$SANDBOX/served.log" 2>&1 &
pids+=($!)
start_remote "$SANDBOX/cert-a" "$SECRET" "$SANDBOX/remote-a.log"

# The kept engine: pinned trust with no fingerprint yet, current; its secret in
# the settings folder's file, one "account=base64" line, readable by its owner only.
mkdir -p "$VEXEL_CONFIG"
cat >"$VEXEL_CONFIG/engines.json" <<JSON
{"current": "$ENGINE_ID", "engines": [{"id": "$ENGINE_ID", "name": "NAS",
  "host": "$REMOTE_IP", "port": $REMOTE_PORT, "tls": true, "trust": "pin",
  "caFile": "", "fingerprint": ""}]}
JSON
(umask 077 && printf '%s=%s\n' "$ENGINE_ID" "$(printf '%s' "$SECRET" | base64 -w0)" \
    >"$VEXEL_CONFIG/engine-secrets")

prepare_desktop
# The gateway search would wait for its timeout on the veth's network.
settings developerMode=1 isstartariang=0 upnp=0
start_vexel
vexel_started=$SECONDS
wait_started || fail "vexel did not start: $(tail -n 20 "$(log_file)")"
wait_socket || fail "vexel does not take hand-overs"

# a. First connection: the certificate is offered and nothing reaches the
# engine until it is accepted.
box=$(wait_window "Accept the engine's certificate?" 20) ||
    fail "no certificate box: $(grep -i engine "$(log_file)")"
# What the box shows: a triple click selects the fingerprint's paragraph,
# which the X primary selection then holds.
shown_fingerprint=
read -r bx by bw bh < <(window_geometry "$box")
for row in $(seq 30 4 80); do
    xdotool mousemove --sync $((bx + bw / 4)) $((by + bh * row / 100)) click --repeat 3 --delay 60 1
    sleep 0.2
    shown_fingerprint=$(xclip -o -selection primary 2>/dev/null | tr -d ': \n' | tr 'A-F' 'a-f')
    [ ${#shown_fingerprint} = 64 ] && break
done
[ "$shown_fingerprint" = "$FINGERPRINT_A" ] ||
    fail "the box shows the fingerprint '$shown_fingerprint', the certificate's is $FINGERPRINT_A"
[ "$(requests "$SANDBOX/remote-a.log")" = 0 ] || fail "requests before the certificate was accepted"
accepted_at=$SECONDS
press_key "$box" alt+y
wait_holds "$VEXEL_CONFIG/engines.json" "\"fingerprint\": \"$FINGERPRINT_A\"" ||
    fail "no pin kept: $(cat "$VEXEL_CONFIG/engines.json")"
wait_holds "$(log_file)" "Remote engine NAS: engine_state_online" 10 ||
    fail "NAS not online: $(grep -i engine "$(log_file)")"
echo "figure: NAS online $((SECONDS - accepted_at)) s after the certificate was accepted" \
    "($((accepted_at - vexel_started)) s from start to the box)"

link_a=page-a-$RUN_ID.bin
head -c 300000 /dev/urandom >"$SANDBOX/served/$link_a"
hand_over "http://$REMOTE_IP:8000/$link_a"
wait_same_bytes "$SANDBOX/served/$link_a" "$SANDBOX/remote/$link_a" 30 ||
    fail "the link did not complete on NAS: $(ls -l "$SANDBOX/remote")"
wait_notification '"NAS: A download has finished.' 15 ||
    fail "no completion notice from NAS: $(cat "$SANDBOX/notify.log")"
[ ! -e "$(download_dir)/$link_a" ] || fail "the link also went to this computer's engine"

# b. A local .torrent goes to NAS as content; its web seed is on NAS's server.
torrent_b=seeded-b-$RUN_ID
head -c 200000 /dev/urandom >"$SANDBOX/served/$torrent_b"
mktorrent -w "http://$REMOTE_IP:8000/$torrent_b" -o "$SANDBOX/$torrent_b.torrent" \
    "$SANDBOX/served/$torrent_b" >/dev/null
hand_over "$SANDBOX/$torrent_b.torrent"
wait_same_bytes "$SANDBOX/served/$torrent_b" "$SANDBOX/remote/$torrent_b" 30 ||
    fail "the torrent did not complete on NAS: $(tail -n 30 "$SANDBOX/remote-a.log")"
grep -q "Executing RPC method aria2.addTorrent" "$SANDBOX/remote-a.log" ||
    fail "the torrent did not reach NAS as content"
for _ in $(seq 50); do
    remote_torrents | grep -xF "$torrent_b" >/dev/null && break
    sleep 0.2
done
remote_torrents | grep -xF "$torrent_b" >/dev/null || fail "NAS does not list the torrent: $(remote_torrents)"
wait_notification '"NAS: A BitTorrent download has finished.' 15 ||
    fail "no torrent completion notice from NAS: $(cat "$SANDBOX/notify.log")"

# c. NAS goes away and comes back; its events resume.
stop_remote
wait_notification "NAS cannot be reached." 20 ||
    fail "no offline notice: $(cat "$SANDBOX/notify.log"); log: $(tail -n 40 "$(log_file)")"
start_remote "$SANDBOX/cert-a" "$SECRET" "$SANDBOX/remote-c.log"
restarted_at=$SECONDS
wait_notification "NAS is back online." 40 ||
    fail "no back-online notice: $(grep -i engine "$(log_file)")"
echo "figure: NAS back online $((SECONDS - restarted_at)) s after its engine started again"
finished_before=$(notices '"NAS: A download has finished.')
link_c=page-c-$RUN_ID.bin
head -c 300000 /dev/urandom >"$SANDBOX/served/$link_c"
hand_over "http://$REMOTE_IP:8000/$link_c"
wait_same_bytes "$SANDBOX/served/$link_c" "$SANDBOX/remote/$link_c" 30 ||
    fail "the link after the return did not complete on NAS"
wait_notices '"NAS: A download has finished.' $((finished_before + 1)) ||
    fail "no completion notice after NAS came back: $(cat "$SANDBOX/notify.log")"

# f. This computer's engine runs beside NAS; the Engine submenu (first in the
# floating window's menu) switches back to it, its first entry.
window=$(wait_window Vexel) || fail "no floating window"
read -r wx wy ww wh < <(window_geometry "$window")
xdotool mousemove --sync $((wx + ww / 2)) $((wy + wh / 2)) click 3
menu=$(popup_menu "$window") || fail "a right click opened no menu"
xdotool windowfocus --sync "$menu" key --delay 150 Down Right Return
wait_holds "$VEXEL_CONFIG/engines.json" '"current": "local"' ||
    fail "the current engine did not become this computer's: $(cat "$VEXEL_CONFIG/engines.json")"
link_f=page-f-$RUN_ID.bin
head -c 300000 /dev/urandom >"$SANDBOX/served/$link_f"
hand_over "http://$REMOTE_IP:8000/$link_f"
wait_same_bytes "$SANDBOX/served/$link_f" "$(download_dir)/$link_f" 30 ||
    fail "the link did not complete on this computer: $(ls -l "$(download_dir)")"
[ ! -e "$SANDBOX/remote/$link_f" ] || fail "the link also went to NAS"
# With NAS kept, this computer's notices name it too.
wait_notices '"This computer: A download has finished.' 1 ||
    fail "the local completion notice does not name this computer: $(cat "$SANDBOX/notify.log")"
rm -f "$(download_dir)/$link_f"

# d. Another engine on NAS's address with a certificate of its own (and the
# right secret): told once, and nothing is sent to it.
stop_remote
start_remote "$SANDBOX/cert-b" "$SECRET" "$SANDBOX/remote-d.log"
wait_notification "NAS shows a certificate other than the one you accepted" 40 ||
    fail "no certificate-changed notice: $(grep -i engine "$(log_file)")"
sleep 3
[ "$(requests "$SANDBOX/remote-d.log")" = 0 ] ||
    fail "requests sent to an engine with another certificate: $(grep -A3 'received request' "$SANDBOX/remote-d.log")"
grep -q "/jsonrpc" "$SANDBOX/remote-d.log" &&
    fail "the event channel reached an engine with another certificate"
[ "$(notices "NAS shows a certificate other")" = 1 ] || fail "the changed certificate was told more than once"

# NAS as it was: back online, which also starts its back-off over.
stop_remote
start_remote "$SANDBOX/cert-a" "$SECRET" "$SANDBOX/remote-a2.log"
wait_notices "NAS is back online." 2 30 ||
    fail "NAS not back after its own certificate returned: $(grep -i engine "$(log_file)")"

# e. The accepted certificate but another secret: told once, and the engine is
# asked again only after a growing pause.
stop_remote
start_remote "$SANDBOX/cert-a" "other-secret-$RUN_ID" "$SANDBOX/remote-e.log"
wait_notification "NAS refused the RPC secret" 40 ||
    fail "no wrong-secret notice: $(grep -i engine "$(log_file)")"
refused_at=$SECONDS
sleep 20
[ "$(notices "NAS refused the RPC secret")" = 1 ] || fail "the wrong secret was told more than once"
# The request times, in seconds from the first.
mapfile -t times < <(grep -B1 '^POST /jsonrpc' "$SANDBOX/remote-e.log" |
    sed -n 's/^[0-9/]* \([0-9:]*\) .*/\1/p' |
    awk -F: '{ t = $1 * 3600 + $2 * 60 + $3; if (NR == 1) first = t; print t - first }')
echo "figure: ${#times[@]} requests with the wrong secret over $((SECONDS - refused_at + 2)) s, at ${times[*]} s"
[ "${#times[@]}" -ge 2 ] || fail "the engine was not asked again after the refusal"
# At most one request per back-off step (1, 2, 4, 8 s...): the k-th gap is at
# least the k-th step, less the engine's one-second log resolution.
step=1
for ((i = 1; i < ${#times[@]}; i++)); do
    [ $((times[i] - times[i - 1])) -ge $((step - 1)) ] ||
        fail "requests with the wrong secret at ${times[*]} s do not back off"
    step=$((step * 2))
done

echo "figure: whole test $((SECONDS - started_at)) s"
echo "PASS"
