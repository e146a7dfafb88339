#!/usr/bin/env bash
# A real StatusNotifierItem host, waybar's tray in a headless sway, with the
# program natively on Wayland: the item registers, Activate opens the downloads
# window, and the log says once that the compositor places the window. sway
# refuses to run as root, so the desktop and the program run as nobody in a
# session bus of their own.
source "$(dirname "$0")/lib.sh"
command -v sway >/dev/null && command -v waybar >/dev/null || { echo "sway or waybar missing"; exit 77; }

settings developerMode=1 upnp=0 isstartariang=0
cat >"$SANDBOX/sway.conf" <<CONF
output HEADLESS-1 resolution 1280x800
exec waybar -c $SANDBOX/waybar.json -s $SANDBOX/waybar.css
CONF
echo '{"layer": "top", "modules-right": ["tray"], "tray": {"icon-size": 22}}' >"$SANDBOX/waybar.json"
echo '* { font-size: 12px; }' >"$SANDBOX/waybar.css"

cat >"$SANDBOX/session.sh" <<'SESSION'
set -u
trap 'kill $(jobs -p) 2>/dev/null; wait' EXIT
say() { echo "$*" >>"$SANDBOX/session.result"; }
NO_AT_BRIDGE=1 WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 sway -c "$SANDBOX/sway.conf" \
    >"$SANDBOX/sway.log" 2>&1 &
# Qt looks for the watcher once, at start: the panel comes first.
for _ in $(seq 100); do busctl --user list 2>/dev/null | grep -q StatusNotifierWatcher && break; sleep 0.1; done
busctl --user list | grep -q StatusNotifierWatcher || { say "no watcher: $(cat "$SANDBOX/sway.log")"; exit 1; }
export WAYLAND_DISPLAY=$(basename "$(ls "$XDG_RUNTIME_DIR"/wayland-* | grep -v lock | head -1)")
export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
unset DISPLAY QT_QPA_PLATFORM
"$BIN/vexel" >>"$SANDBOX/vexel.out" 2>&1 &
vexel=$!
item=
for _ in $(seq 100); do
    item=$(busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -o '":[0-9.]*' | tr -d '"' | head -1)
    [ -n "$item" ] && break
    sleep 0.1
done
[ -n "$item" ] || { say "the item did not register"; exit 1; }
say "registered $item"
gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
    --method org.kde.StatusNotifierItem.Activate 10 10 >/dev/null
for _ in $(seq 100); do swaymsg -t get_tree | grep -q '"name": "Vexel Downloads"' && break; sleep 0.1; done
swaymsg -t get_tree | grep -q '"name": "Vexel Downloads"' || { say "Activate opened no downloads window"; exit 1; }
say "downloads window open"
kill $vexel
for _ in $(seq 100); do kill -0 $vexel 2>/dev/null || break; sleep 0.1; done
SESSION

# The build folder may be out of nobody's reach: the program and its files go
# into the sandbox.
mkdir -p "$SANDBOX/bin"
cp -r "$BIN/vexel" "$BIN/language" "$BIN/pages" "$SANDBOX/bin/"
chown -R 65534:65534 "$SANDBOX"
setsid setpriv --reuid=65534 --regid=65534 --clear-groups \
    env SANDBOX="$SANDBOX" BIN="$SANDBOX/bin" dbus-run-session -- bash "$SANDBOX/session.sh" \
    >"$SANDBOX/session.out" 2>&1 &
session=$!
pids+=($session)
wait_exit $session 90 || fail "the desktop session did not end: $(cat "$SANDBOX/session.result")"
[ "$EXIT_CODE" = 0 ] || fail "$(cat "$SANDBOX/session.result" "$SANDBOX/vexel.out")"
grep -q "registered :" "$SANDBOX/session.result" || fail "no item: $(cat "$SANDBOX/session.result")"
[ "$(grep -c 'running natively on Wayland' "$(log_file)")" = 1 ] ||
    fail "the native Wayland run is not logged once: $(cat "$(log_file)")"
echo "desktop_sni: ok"
