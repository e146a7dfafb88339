#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hand-over latency through the whole program: vexel runs under Xvfb with its
# engine; each run starts vexel-open with a new torrent and measures until the
# engine lists it (aria2.tellActive / tellWaiting), median over 50 runs.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/e2e/lib.sh"
source "$here/../../tests/e2e/handover_lib.sh"
prepare_desktop
start_vexel
wait_socket 20 || fail "vexel opened no hand-over socket"
for i in $(seq 50); do
    make_torrent "$SANDBOX/bench/run$i-$RUN_ID.torrent"
done
# The engine answers once start-up is over.
wait_engine_answers || fail "the engine does not answer"

secret=$(sed -n 's/^rpc-secret=//p' "$VEXEL_CONFIG/aria2.conf" | tr -d '\r')
/usr/bin/python3 - "$BIN/vexel-open" "$SANDBOX/bench" "$secret" "$RUN_ID" <<'PY'
import json, statistics, subprocess, sys, time, urllib.request
forwarder, folder, secret, tag = sys.argv[1:5]

def listed():
    names = set()
    for method, params in (("aria2.tellActive", []), ("aria2.tellWaiting", [0, 1000])):
        body = json.dumps({"jsonrpc": "2.0", "id": "b", "method": method,
                           "params": ["token:" + secret] + params}).encode()
        with urllib.request.urlopen("http://127.0.0.1:2800/jsonrpc", body, timeout=5) as answer:
            for entry in json.load(answer).get("result", []):
                names.add(entry.get("bittorrent", {}).get("info", {}).get("name"))
    return names

to_engine, own = [], []
for run in range(1, 51):
    start = time.perf_counter()
    subprocess.run([forwarder, f"{folder}/run{run}-{tag}.torrent"], check=True)
    own.append((time.perf_counter() - start) * 1000)
    while f"run{run}-{tag}" not in listed():
        if time.perf_counter() - start > 10:
            sys.exit(f"run {run}: the engine does not list the torrent: {sorted(map(str, listed()))}")
    to_engine.append((time.perf_counter() - start) * 1000)

def show(what, samples):
    samples = sorted(samples)
    print(f"{what:<46} median {statistics.median(samples):7.2f} ms  "
          f"p90 {samples[len(samples) * 9 // 10]:7.2f} ms  min {samples[0]:7.2f} ms  "
          f"max {samples[-1]:7.2f} ms  ({len(samples)} runs)")

show("vexel-open run time, vexel running", own)
show("vexel-open started -> engine lists the torrent", to_engine)
PY
stop_vexel
