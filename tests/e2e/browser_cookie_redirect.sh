#!/usr/bin/env bash
# A browser's cookie goes only to the host it was set for, also when the link
# redirects to another one: vexel-open as the extension's native-messaging
# host, a server on 127.0.0.1 that redirects to a second one on 127.0.0.2 (a
# name would need a resolver, which a private network does not have), and the
# running vexel's engine fetching what is handed over.
# A link the host answers "ok" for reaches the engine, however long its
# cookie.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
start_receiving_vexel
wait_engine_answers || fail "the engine does not answer"

# start_server NAME ADDRESS [FROM=TO ...]: a recording server; sets PORT.
start_server() {
    local name=$1 address=$2
    shift 2
    /usr/bin/python3 "$(dirname "$0")/redirect_server.py" "$address" "$SANDBOX/$name.port" \
        "$SANDBOX/$name.log" "$@" &
    pids+=($!)
    for _ in $(seq 50); do
        [ -s "$SANDBOX/$name.port" ] && break
        sleep 0.1
    done
    PORT=$(cat "$SANDBOX/$name.port" 2>/dev/null) || fail "the $name server did not start"
    touch "$SANDBOX/$name.log"
}
start_server other 127.0.0.2
other=$PORT
start_server first 127.0.0.1 "/away.bin=http://127.0.0.2:$other/landed.bin" \
    "/bare.bin=http://127.0.0.2:$other/landed-bare.bin" "/near.bin=/kept.bin"
first=$PORT

/usr/bin/python3 - "$BIN/vexel-open" "$first" >"$SANDBOX/host.out" 2>&1 <<'PY' \
    || fail "host: $(cat "$SANDBOX/host.out")"
import json, struct, subprocess, sys
host, port = sys.argv[1], sys.argv[2]
origin = "chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"
cookie = lambda value: {"name": "sid", "value": value, "domain": "127.0.0.1", "hostOnly": True,
                        "path": "/", "secure": False}
messages = [
    {"type": "add", "url": f"http://127.0.0.1:{port}/away.bin", "cookies": [cookie("secret-away")],
     "referer": f"http://127.0.0.1:{port}/"},
    # An older extension's bare header belongs to the link's own host alone.
    {"type": "add", "url": f"http://127.0.0.1:{port}/bare.bin", "cookie": "sid=secret-bare"},
    {"type": "add", "url": f"http://127.0.0.1:{port}/near.bin", "cookies": [cookie("secret-near")]},
    # The browser cancels its own download on "ok": the engine must get it.
    {"type": "add", "url": f"http://127.0.0.1:{port}/long.bin", "cookies": [cookie("x" * 600000)]},
]
frames = b"".join(struct.pack("=I", len(body)) + body
                  for body in (json.dumps(m).encode() for m in messages))
out = subprocess.run([host, "--native-messaging", origin], input=frames, capture_output=True,
                     timeout=60).stdout
answers = []
while len(out) >= 4:
    size = struct.unpack("=I", out[:4])[0]
    answers.append(json.loads(out[4:4 + size]))
    out = out[4 + size:]
print(answers)
assert answers == [{"ok": True}] * len(messages), answers
PY

dir=$(download_dir)
for name in landed.bin landed-bare.bin kept.bin; do
    for _ in $(seq 150); do
        [ -f "$dir/$name" ] && [ ! -f "$dir/$name.aria2" ] && break
        sleep 0.2
    done
    [ -f "$dir/$name" ] && [ ! -f "$dir/$name.aria2" ] ||
        fail "$name was not fetched: $(cat "$SANDBOX/first.log" "$SANDBOX/other.log")"
done
grep -q secret "$SANDBOX/other.log" &&
    fail "the other host got the cookie: $(cat "$SANDBOX/other.log")"
# The cookie's own host still gets it, before and after a redirect there.
grep -q '^/away.bin cookie=sid=secret-away$' "$SANDBOX/first.log" ||
    fail "the link's host did not get its cookie: $(cat "$SANDBOX/first.log")"
grep -q '^/kept.bin cookie=sid=secret-near$' "$SANDBOX/first.log" ||
    fail "a redirect on the same host lost the cookie: $(cat "$SANDBOX/first.log")"
engine_lists | grep -q "/long.bin" ||
    fail "the link with a long cookie was answered ok but never reached the engine: $(tail -5 "$(log_file)")"
stop_vexel
echo "browser_cookie_redirect: ok"
