#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# As root: a fresh Debian 12 root (debootstrap), the package installed there
# with apt, which brings its dependencies; `vexel --version`; under Xvfb in that
# root the program starts and its engine answers, also when started by the
# launcher's Exec line; `apt-get remove` leaves only the package's
# configuration files (the browsers' host manifests in /etc), and
# `apt-get purge` none.
set -euo pipefail
: "${VEXEL_BUILD_DIR:?}" "${VEXEL_VERSION:?}"
SANDBOX=$(mktemp -d /tmp/vexel-deb-root-XXXXXX)
# Run last first: processes in the root, its mounts, then the folder.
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
if [ "$(id -u)" != 0 ] || ! command -v debootstrap >/dev/null; then
    echo "needs root and debootstrap"
    exit 77
fi
mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}
cpack --config "$VEXEL_BUILD_DIR/CPackConfig.cmake" -B "$SANDBOX/out" >"$SANDBOX/cpack.log" 2>&1 ||
    fail "cpack: $(tail -n 20 "$SANDBOX/cpack.log")"
DEB=$(ls "$SANDBOX"/out/*.deb)
root=$SANDBOX/root
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$SANDBOX/debootstrap.log" 2>&1 ||
    fail "debootstrap failed: $(tail -n 20 "$SANDBOX/debootstrap.log")"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cleanup_steps+=("umount -l '$root/proc'")
mount --bind /dev/pts "$root/dev/pts"
cleanup_steps+=("umount -l '$root/dev/pts'")
# Processes left in the root would keep its mounts busy.
cleanup_steps+=("for p in \$(ls /proc | grep -E '^[0-9]+\$'); do [ \"\$(readlink /proc/\$p/root 2>/dev/null)\" = '$root' ] && kill -9 \$p; done")

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
}
cp "$DEB" "$root/tmp/"
in_root apt-get update >"$SANDBOX/apt.log" 2>&1 || fail "apt-get update: $(tail -n 20 "$SANDBOX/apt.log")"
# The package and what this test drives it with: a virtual display, a bus,
# curl and pkill.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "/tmp/$(basename "$DEB")" xvfb xauth dbus curl procps >>"$SANDBOX/apt.log" 2>&1 ||
    fail "apt-get install: $(tail -n 30 "$SANDBOX/apt.log")"
[ "$(in_root vexel --version)" = "vexel $VEXEL_VERSION" ] || fail "vexel --version: $(in_root vexel --version 2>&1)"

# start_in_root COMMAND...: runs the program under Xvfb and a bus in the root;
# true once its engine answers with the secret it wrote.
cat >"$root/tmp/start.sh" <<'START'
set -u
export XDG_RUNTIME_DIR=/tmp/runtime HOME=/root
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
Xvfb :50 -screen 0 1366x768x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:50
sleep 1
# A session of its own: a chroot shares the machine's process table, and only
# this program and its engine may be stopped or waited for.
setsid dbus-run-session -- "$@" >/tmp/vexel.out 2>&1 &
program=$!
answered=1
for _ in $(seq 150); do
    secret=$(sed -n 's/^rpc-secret=//p' /root/.config/vexel/aria2.conf 2>/dev/null | tr -d '\r')
    if [ -n "$secret" ] && curl -s --max-time 1 \
        -d '{"jsonrpc":"2.0","id":"t","method":"aria2.getVersion","params":["token:'"$secret"'"]}' \
        http://127.0.0.1:2800/jsonrpc | grep -q '"version"'; then
        answered=0
        break
    fi
    sleep 0.2
done
pkill -TERM -s "$program" -x vexel
for _ in $(seq 100); do pgrep -s "$program" -x aria2c >/dev/null || pgrep -s "$program" -x vexel >/dev/null || break; sleep 0.1; done
kill $xvfb
wait
exit $answered
START
in_root bash /tmp/start.sh vexel || fail "vexel started in the root, but its engine did not answer: $(cat "$root/tmp/vexel.out")"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/vexel.desktop" 2>/dev/null | head -1) || true
[ -n "$exec_line" ] || fail "the package installs no launcher"
# The launcher's Exec line, field codes dropped, as the desktop runs it.
read -r -a launcher <<<"${exec_line//%[fFuUik]/}"
in_root bash /tmp/start.sh "${launcher[@]}" || fail "the launcher's Exec line did not start vexel: $(cat "$root/tmp/vexel.out")"

dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' >"$SANDBOX/files"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y vexel >>"$SANDBOX/apt.log" 2>&1 ||
    fail "apt-get remove: $(tail -n 20 "$SANDBOX/apt.log")"
dpkg-deb -I "$DEB" conffiles >"$SANDBOX/conffiles" 2>/dev/null || true
while read -r file; do
    grep -qxF "$file" "$SANDBOX/conffiles" && continue
    [ ! -e "$root$file" ] || fail "$file is left after removal"
done <"$SANDBOX/files"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y vexel >>"$SANDBOX/apt.log" 2>&1 ||
    fail "apt-get purge: $(tail -n 20 "$SANDBOX/apt.log")"
while read -r file; do
    [ ! -e "$root$file" ] || fail "$file is left after purging"
done <"$SANDBOX/files"
[ -d "$root/root/.config/vexel" ] || fail "the user's own settings went with the package"
echo "deb_install: ok ($(wc -l <"$SANDBOX/files") files installed and removed)"
