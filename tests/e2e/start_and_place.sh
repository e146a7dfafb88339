#!/usr/bin/env bash
# The floating window appears at its stored place with the size the screen
# gives, and the developer log starts with the marker and the version lines.
source "$(dirname "$0")/lib.sh"

check_screen() {
    local screen=$1 expected=$2
    start_xvfb "$screen"
    settings developerMode=1 windowtop=40 windowleft=50
    start_vexel
    local id
    id=$(wait_window Vexel) || fail "no floating window on $screen"
    local geometry
    geometry=$(window_geometry "$id")
    [ "$geometry" = "50 40 $expected" ] || fail "window on $screen at '$geometry', wanted '50 40 $expected'"
    stop_vexel
    stop_xvfb
}

check_screen 1920x1080 "136 34"
check_screen 1366x768 "130 32"

log=$(log_file)
[ "$(grep -c 'Vexel Start Running' "$log")" = 2 ] || fail "start marker missing: $(cat "$log")"
grep -q '^[0-9][0-9]-[0-9][0-9] [0-9:]\{8\} =====================Vexel Start Running============================$' "$log" ||
    fail "marker line frame"
grep -A1 'Vexel Start Running' "$log" | grep -q ' OS information:.*  64bit$' || fail "OS line must follow the marker"
grep -q ' Program Information: [0-9.]* 64bit$' "$log" || fail "program line"
echo "start_and_place: ok"
