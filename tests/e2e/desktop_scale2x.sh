#!/usr/bin/env bash
# At twice the scale (QT_SCALE_FACTOR=2, then Xft.dpi 192) the floating window
# is twice its size at twice its stored place; the window, its menu and the
# add-download dialog are kept as screenshots.
source "$(dirname "$0")/lib.sh"
ARTIFACTS=$BIN/../artifacts
mkdir -p "$ARTIFACTS"

# size_of ID: "WIDTH HEIGHT" in X pixels (xwininfo's -geometry line uses Qt's
# size hints, its Width and Height lines the real size).
size_of() {
    xwininfo -id "$1" | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}'
}

# check_doubled NAME: the window is 272x68 at (100, 80), twice 136x34 at (50, 40).
check_doubled() {
    local window size
    window=$(wait_window Vexel 15) || fail "$1: no floating window: $(cat "$SANDBOX/vexel.out")"
    size=$(size_of "$window")
    [ "$size" = "272 68" ] || fail "$1: the window is $size, not 272 68"
    read -r x y _ _ < <(window_geometry "$window")
    [ "$x $y" = "100 80" ] || fail "$1: the window is at $x,$y, not 100,80"
    echo "$window"
}

start_xvfb 1920x1080
settings developerMode=1 upnp=0 isstartariang=0 windowtop=40 windowleft=50
QT_SCALE_FACTOR=2 start_vexel
window=$(check_doubled "QT_SCALE_FACTOR=2")
import -window root -crop 700x260+0+0 "$ARTIFACTS/scale2x_window.png"
xdotool mousemove --sync 200 110 click 3
menu=$(popup_menu "$window") || fail "a right click opened no menu"
import -window root -crop 900x900+0+0 "$ARTIFACTS/scale2x_menu.png"
read -r menu_x menu_y menu_width menu_height < <(window_geometry "$menu")
# The second item adds a download.
xdotool mousemove --sync $((menu_x + menu_width / 2)) $((menu_y + menu_height * 3 / 18)) click 1
dialog=$(wait_window "Add new download" 10) || fail "the add-download dialog did not open"
sleep 0.5
import -window root "$ARTIFACTS/scale2x_add_download.png"
# The dialog may be gone by the key's release, which X then refuses.
xdotool key --window "$dialog" Escape 2>/dev/null || true
for _ in $(seq 50); do
    xdotool getwindowname "$dialog" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool getwindowname "$dialog" >/dev/null 2>&1 && fail "Escape did not close the add-download dialog"
stop_vexel

# The desktop's font resolution alone scales the program the same way.
echo "Xft.dpi: 192" | xrdb -merge
start_vexel
check_doubled "Xft.dpi 192" >/dev/null
import -window root -crop 700x260+0+0 "$ARTIFACTS/scale2x_xft_dpi.png"
stop_vexel
echo "desktop_scale2x: ok"
