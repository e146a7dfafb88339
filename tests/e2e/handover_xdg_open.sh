#!/usr/bin/env bash
# With the .torrent association installed in the sandbox as the desktop keeps
# it, `xdg-open FILE.torrent` runs vexel-open, and the torrent reaches the engine.
# A bus of its own: the notification server it starts must be the only one.
if [ -z "${VEXEL_PRIVATE_BUS:-}" ]; then
    VEXEL_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../handover/e2e_lib.sh"
prepare_desktop

mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/vexel-open.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Vexel
Exec=$BIN/vexel-open %f
MimeType=application/x-bittorrent;
NoDisplay=true
DESKTOP
printf '[Default Applications]\napplication/x-bittorrent=vexel-open.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
[ "$(xdg-mime query default application/x-bittorrent)" = vexel-open.desktop ] \
    || fail "association: $(xdg-mime query default application/x-bittorrent)"

start_vexel
wait_socket 20 || fail "vexel opened no hand-over socket"
make_torrent "$SANDBOX/opened/via xdg-open $RUN_ID.torrent"
timeout 30 xdg-open "$SANDBOX/opened/via xdg-open $RUN_ID.torrent" || fail "xdg-open exit code $?"
wait_engine_lists "via xdg-open $RUN_ID" 15 || fail "the engine does not list the torrent: $(engine_torrents)"
grep -qF "Get relation exe data($SANDBOX/opened/via xdg-open $RUN_ID.torrent)" "$(log_file)" \
    || fail "not handed over"
stop_vexel
echo "handover_xdg_open: ok"
