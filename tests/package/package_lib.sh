# SPDX-License-Identifier: MIT
# Shared by the package tests: makes the .deb from the build folder into the
# test's sandbox. Sourced; sets SANDBOX, DEB and fail().
set -euo pipefail
BUILD=${VEXEL_BUILD:?VEXEL_BUILD must name the build folder}
SOURCE=${VEXEL_SOURCE:?VEXEL_SOURCE must name the source folder}
SANDBOX=$(mktemp -d /tmp/vexel-package-XXXXXX)
cleanup_steps=("rm -rf '$SANDBOX'")
cleanup() {
    local i
    for ((i = ${#cleanup_steps[@]} - 1; i >= 0; i--)); do eval "${cleanup_steps[$i]}" || true; done
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

make_package() {
    cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$SANDBOX/out" >"$SANDBOX/cpack.log" 2>&1 ||
        fail "cpack failed: $(cat "$SANDBOX/cpack.log")"
    DEB=$(ls "$SANDBOX"/out/*.deb)
}
