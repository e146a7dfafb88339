#!/usr/bin/env bash
# The browser's way in, with the running vexel behind it: vexel-open as the
# extension's native-messaging host first given messages no browser should
# send (each answered with an error, nothing added), then the extension in a
# real headless Chromium (tests/browser/chromium_extension.js): a menu link and
# a captured download reach the engine with the page as referer, and the
# browser keeps no download of its own.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
browser_dir=$(cd "$(dirname "$0")/../../browser" && pwd)
if [ ! -x /usr/lib/chromium/chromium ]; then
    echo "SKIP: no Chromium"
    exit 77
fi
[ -d "$browser_dir/node_modules/playwright-core" ] \
    || fail "no playwright-core in $browser_dir/node_modules: run scripts/install-deps.sh test"
start_receiving_vexel
wait_engine_answers || fail "the engine does not answer"

# every_download: the first link of every download the engine knows, one a line.
every_download() {
    engine_lists | /usr/bin/python3 -c '
import json, sys
for line in sys.stdin:
    if line.strip():
        for entry in json.loads(line).get("result", []):
            for each in entry.get("files", []):
                for uri in each.get("uris", [])[:1]:
                    print(uri["uri"])
'
}

# What a web page could make an extension send: each answered with an error.
/usr/bin/python3 - "$BIN/vexel-open" >"$SANDBOX/host.out" 2>"$SANDBOX/host.err" <<'PY' \
    || fail "host messages: $(cat "$SANDBOX/host.out" "$SANDBOX/host.err")"
import json, struct, subprocess, sys
origin = "chrome-extension://eagmcapiiabpomkdkjlbfjehgkkkfaef/"

def run(frames):
    host = subprocess.run([sys.argv[1], "--native-messaging", origin], input=b"".join(frames),
                          capture_output=True, timeout=30)
    out, answers = host.stdout, []
    while len(out) >= 4:
        size = struct.unpack("=I", out[:4])[0]
        answers.append(json.loads(out[4:4 + size]))
        out = out[4 + size:]
    return answers

frame = lambda body: struct.pack("=I", len(body)) + body
bodies = [b"not json", b'{"url": 5}', b'"http://127.0.0.1/a"', b'{"url": "javascript:alert(1)"}',
          b'{"url": "file:///etc/passwd"}', b'{"url": "/etc/passwd"}',
          b'{"url": "http://127.0.0.1/a", "command": "rm -rf ~"}',
          b'{"url": "http://127.0.0.1/a", "fileName": "../../.bashrc"}']
answers = run([frame(body) for body in bodies])
assert len(answers) == len(bodies), answers
assert all(a.get("ok") is False and a.get("error") for a in answers), answers
# Longer than a browser may send: refused before it is read.
oversized = run([struct.pack("=I", 1024 * 1024 + 1) + b"{" * 1024])
assert len(oversized) == 1 and oversized[0].get("ok") is False, oversized
print("\n".join(a["error"] for a in answers + oversized))
PY
[ -z "$(every_download)" ] || fail "refused messages added downloads: $(every_download)"

VEXEL_BROWSER_DIR=$browser_dir VEXEL_DOWNLOAD_DIR=$(download_dir) \
    timeout 200 node "$(dirname "$0")/../browser/chromium_extension.js" >"$SANDBOX/chromium.log" 2>&1 \
    || fail "chromium: $(tail -n 40 "$SANDBOX/chromium.log")"
grep -q '^chromium_extension: ok$' "$SANDBOX/chromium.log" || fail "chromium: $(cat "$SANDBOX/chromium.log")"
# Exactly what was handed over, once each.
every_download | sed 's|^http://127.0.0.1:[0-9]*||' | sort >"$SANDBOX/downloads"
[ "$(cat "$SANDBOX/downloads")" = "$(printf '/file-taken.bin\n/menu.iso')" ] \
    || fail "the engine's downloads: $(cat "$SANDBOX/downloads")"
stop_vexel
echo "browser_handover: ok"
