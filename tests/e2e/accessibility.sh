#!/usr/bin/env bash
# What a screen reader finds, read through the real AT-SPI bus: the floating
# window named with its speed, its menu's entries (opened from the keyboard),
# the downloads window's toolbar, list, filter and search, and the add
# dialog's fields and buttons, each with its role.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/handover_lib.sh"
tree=$(dirname "$0")/accessibility_tree.py
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is not installed"; exit 77; }
prepare_desktop

# The accessibility bus, started as a desktop starts it, with its socket in
# this test's runtime folder.
dbus-update-activation-environment HOME XDG_RUNTIME_DIR DISPLAY 2>/dev/null
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null ||
    fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_vexel
window=$(wait_window Vexel 20) || fail "no floating window"
wait_engine_answers || fail "the engine does not answer"
/usr/bin/python3 "$tree" has "filler=^Vexel, download speed .*B/s$" || fail "the floating window"
/usr/bin/python3 "$tree" menu "$window" "menu item=^Downloads$" "menu item=^Add download$" \
    "menu item=^Open download folder$" "menu item=^Settings$" "menu item=^Hide floating window$" \
    "menu item=^Exit$" || fail "the floating window's menu"

# The menu is open on its first entry, Downloads.
xdotool key Return
downloads=$(wait_window "Vexel Downloads" 10) || fail "Downloads opened no downloads window"
/usr/bin/python3 "$tree" has "frame=^Vexel Downloads$" "tool bar=." "push button=^Add$" \
    "push button=^Pause$" "push button=^Resume all$" "push button=^Clear finished$" \
    "table=^Vexel Downloads$" "combo box=." "text=^Search names" || fail "the downloads window"

printf 'http://127.0.0.1:9/a.iso' | xclip -selection clipboard
press_key "$downloads" ctrl+v
wait_window "Add new download" 10 >/dev/null || fail "Ctrl+V opened no add dialog"
/usr/bin/python3 "$tree" has "dialog=^Add new download$" "text=^Links or .torrent" \
    "text=^Save folder:$" "text=^File name:$" "spin button=^Connections per server:$" \
    "text=^Referer:$" "push button=^Download$" "push button=^Cancel$" || fail "the add dialog"
stop_vexel
echo "accessibility: ok"
