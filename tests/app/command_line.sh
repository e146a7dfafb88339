#!/usr/bin/env bash
# vexel's command line without a display: --help and -h print the usage and
# exit 0, an unknown option prints it to stderr and exits 2, and Qt's own
# options are left to Qt.
set -euo pipefail
vexel=${1:?the vexel program}
unset DISPLAY WAYLAND_DISPLAY
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# check EXPECTED_CODE STDOUT_START STDERR_START ARGS...
check() {
    local expected=$1 stdout_start=$2 stderr_start=$3 code=0
    shift 3
    "$vexel" "$@" >"$out" 2>"$err" || code=$?
    [ "$code" = "$expected" ] || fail "vexel $*: exit $code, not $expected"
    [ "$(head -c ${#stdout_start} "$out")" = "$stdout_start" ] || fail "vexel $*: stdout $(cat "$out")"
    [ "$(head -c ${#stderr_start} "$err")" = "$stderr_start" ] || fail "vexel $*: stderr $(cat "$err")"
    if [ -z "$stdout_start" ]; then [ ! -s "$out" ] || fail "vexel $*: stdout not empty"; fi
    if [ -z "$stderr_start" ]; then [ ! -s "$err" ] || fail "vexel $*: stderr not empty"; fi
}

check 0 "Usage: vexel" "" --help
check 0 "Usage: vexel" "" -h
check 0 "Usage: vexel" "" -auto --help
check 2 "" "vexel: unknown option '--bogus'
Usage: vexel" --bogus
check 2 "" "vexel: unknown option 'file.torrent'" file.torrent
check 0 "vexel " "" -platform offscreen --version
echo "command_line: ok"
