#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXEL_BUILD_DIR:-$root/build}
bash "$root/scripts/install-deps.sh" test
bash "$root/scripts/build.sh" -DVEXEL_BUILD_TESTS=ON -DVEXEL_BUILD_BENCH=ON
# The sanitizer builds and the fuzzers first, so CTest's summary stays the last
# line. VEXEL_SKIP_HARDENING=1 leaves them out of a quick local run.
if [ -z "${VEXEL_SKIP_HARDENING:-}" ]; then
    bash "$root/scripts/test-sanitizers.sh"
    bash "$root/scripts/fuzz.sh"
fi
cd "$build"
# A private session bus that also stands in for the system bus, so no test can
# reach the machine's real logind or notification server.
exec dbus-run-session -- bash -c '
    export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
    ctest --output-on-failure -j "$(nproc)" --timeout 600
'
