#!/usr/bin/env bash
# Cases that must fail against a running program: the engine's RPC port bound
# beyond loopback, a request without the token or with a wrong one, a hand-over
# from another user or over the length limit, and the secret found in any process's command line or
# environment or in the log files.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
prepare_desktop
settings developerMode=1 isstartariang=0 upnp=0
start_vexel
wait_socket 20 || fail "vexel opened no hand-over socket"
log=$(log_file)
wait_started || fail "start-up did not reach the engine"
secret=$(sed -n 's/^rpc-secret=//p' "$VEXEL_CONFIG/aria2.conf" | tr -d '\r')
[ ${#secret} -ge 16 ] || fail "no secret in aria2.conf"

# call TOKEN: aria2.getVersion with the given token, or none when empty.
call() {
    local params=""
    [ -n "$1" ] && params="\"token:$1\""
    curl -s --max-time 5 http://127.0.0.1:2800/jsonrpc \
        -d "{\"jsonrpc\":\"2.0\",\"id\":\"s\",\"method\":\"aria2.getVersion\",\"params\":[$params]}"
}
answer=""
for _ in $(seq 50); do
    answer=$(call "$secret" || true)
    [[ $answer == *'"result"'* ]] && break
    sleep 0.2
done
[[ $answer == *'"result"'* ]] || fail "the right token is refused: $answer"

failures=()
check() {
    local name=$1
    shift
    "$@" && failures+=("$name")
    return 0
}
# Each case succeeds only when the protection is missing.
check "request without token" bash -c "$(declare -f call); call '' | grep -q '\"result\"'"
check "request with a wrong token" bash -c "$(declare -f call); call 'x$secret' | grep -q '\"result\"'"
check "RPC port bound beyond loopback" bash -c \
    "ss -Htln 'sport = :2800' | awk '{print \$4}' | grep -vqE '^(127\\.[0-9.]+|\\[::1\\]|\\[::ffff:127\\.[0-9.]+\\]):2800$'"
check "hand-over accepted from another user" setpriv --reuid=65534 --regid=65534 --clear-groups \
    /usr/bin/python3 -c '
import socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(5)
try:
    s.connect(sys.argv[1])
    path = b"/tmp/other-user.torrent"
    s.sendall(struct.pack(">I", len(path)) + path)
    s.shutdown(socket.SHUT_WR)
    sys.exit(0 if s.recv(1) == b"\x01" else 1)
except OSError:
    sys.exit(1)
' "$XDG_RUNTIME_DIR/vexel/handover.sock"
# Records the hand-over must refuse whole, never cut into a shorter path: one
# byte over the longest path (4095 bytes), and one carrying more than it
# announces.
check "over-long hand-over accepted" /usr/bin/python3 -c '
import socket, struct, sys
def accepted(record):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(5)
    try:
        s.connect(sys.argv[1])
        s.sendall(record)
        s.shutdown(socket.SHUT_WR)
        return s.recv(1) == b"\x01"
    except OSError:
        return False
longest = b"/tmp/too-long-" + b"x" * (4095 - 14)
over = longest + b"y"
sys.exit(0 if accepted(struct.pack(">I", len(over)) + over)
         or accepted(struct.pack(">I", len(longest)) + longest + b"/z.torrent") else 1)
' "$XDG_RUNTIME_DIR/vexel/handover.sock"
# The secret is read from a file, so the search itself does not carry it.
printf '%s\n' "$secret" >"$SANDBOX/secret"
check "secret in a command line" bash -c "grep -aqFf '$SANDBOX/secret' /proc/[0-9]*/cmdline 2>/dev/null"
check "secret in an environment" bash -c "grep -aqFf '$SANDBOX/secret' /proc/[0-9]*/environ 2>/dev/null"
check "secret in a log file" bash -c "grep -qFf '$SANDBOX/secret' '$VEXEL_STATE'/*log*.txt"
grep -qF "/tmp/other-user.torrent" "$log" && failures+=("hand-over from another user logged")
grep -qF "/tmp/too-long-" "$log" && failures+=("an over-long hand-over taken")

[ ${#failures[@]} = 0 ] || fail "$(printf '%s; ' "${failures[@]}")"
stop_vexel
echo "security_table: ok"
