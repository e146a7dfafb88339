#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a sandbox prefix and checks what a Linux desktop
# reads from it: the file list, the launcher, the AppStream file, the man pages
# and the icons. Then the prefix is moved, and the installed programs must
# still find their own files: vexel its Chinese texts, vexel-open its
# message-box module and its Chinese texts.
source "$(dirname "$0")/../e2e/lib.sh"
: "${VEXEL_BUILD_DIR:?}" "${VEXEL_SOURCE_DIR:?}" "${VEXEL_INSTALL_BINDIR:?}" "${VEXEL_INSTALL_LIBDIR:?}"
: "${VEXEL_INSTALL_DATADIR:?}" "${VEXEL_INSTALL_MANDIR:?}" "${VEXEL_VERSION:?}"

cmake --install "$VEXEL_BUILD_DIR" --prefix "$SANDBOX/stage/usr" >"$SANDBOX/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n 20 "$SANDBOX/install.log")"
# Nothing in the installed tree may point back at the stage or the build.
mkdir -p "$SANDBOX/moved"
mv "$SANDBOX/stage/usr" "$SANDBOX/moved/usr"
mv "$SANDBOX/stage/etc" "$SANDBOX/moved/etc"
prefix=$SANDBOX/moved/usr
bin=$prefix/$VEXEL_INSTALL_BINDIR
data=$prefix/$VEXEL_INSTALL_DATADIR
metainfo=$data/metainfo/io.github.vexel.Vexel.metainfo.xml

sizes=(16 22 24 32 48 64 128 256)
# vexel-open beside vexel: the .torrent association names the forwarder next
# to the running program.
expected=(
    "$bin/vexel" "$bin/vexel-open"
    "$prefix/$VEXEL_INSTALL_LIBDIR/vexel/vexel-open-message.so"
    "$prefix/$VEXEL_INSTALL_LIBDIR/vexel/vexel-tls.so"
    "$data/vexel/language/en.dat" "$data/vexel/language/zh.dat"
    "$data/vexel/pages/index.html" "$data/vexel/pages/tutorial.html"
    "$data/vexel/pages/feedback.html" "$data/vexel/pages/resources.html"
    "$data/applications/vexel.desktop" "$metainfo"
    "$prefix/$VEXEL_INSTALL_MANDIR/man1/vexel.1.gz" "$prefix/$VEXEL_INSTALL_MANDIR/man1/vexel-open.1.gz"
    "$data/doc/vexel/copyright" "$data/doc/vexel/changelog.gz"
    "$data/icons/hicolor/scalable/apps/vexel.svg"
    # The browsers' host manifests; the /etc ones beside the prefix.
    "$prefix/../etc/chromium/native-messaging-hosts/io.github.vexel.vexel.json"
    "$prefix/../etc/opt/chrome/native-messaging-hosts/io.github.vexel.vexel.json"
    "$prefix/lib/mozilla/native-messaging-hosts/io.github.vexel.vexel.json"
)
for size in "${sizes[@]}"; do
    expected+=("$data/icons/hicolor/${size}x${size}/apps/vexel.png")
done
for file in "${expected[@]}"; do
    [ -f "$file" ] || fail "not installed: ${file#"$prefix"/}"
done
[ -x "$bin/vexel" ] && [ -x "$bin/vexel-open" ] || fail "programs not executable"

# Each PNG has its size and is the SVG's rendering, so the committed files
# cannot drift from the artwork (scripts/render-icons.sh makes both).
bash "$VEXEL_SOURCE_DIR/scripts/render-icons.sh" "$SANDBOX/render"
for size in "${sizes[@]}"; do
    png=$data/icons/hicolor/${size}x${size}/apps/vexel.png
    [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
    differing=$(compare -metric AE -fuzz 2% "$png" "$SANDBOX/render/${size}x${size}/vexel.png" null: 2>&1) || true
    [ "$differing" = 0 ] || fail "${size}x${size} icon differs from the SVG's rendering in $differing pixels"
done

desktop-file-validate "$data/applications/vexel.desktop" || fail "launcher does not validate"
appstreamcli validate --no-net "$metainfo" >"$SANDBOX/appstream.log" 2>&1 ||
    fail "AppStream file does not validate: $(cat "$SANDBOX/appstream.log")"
grep -q "<release version=\"$VEXEL_VERSION\"" "$metainfo" || fail "AppStream release is not $VEXEL_VERSION"
for page in vexel vexel-open; do
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/$VEXEL_INSTALL_MANDIR/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done

# The moved programs on a desktop. A configuration folder below a regular file
# cannot be made: vexel says so in the user's language, which only the
# installed zh.dat gives it.
start_xvfb 1280x800 notray
: >"$SANDBOX/plain-file"
env LANG=zh_CN.UTF-8 XDG_CONFIG_HOME="$SANDBOX/plain-file/config" "$bin/vexel" \
    >"$SANDBOX/vexel.out" 2>&1 &
pid=$!
pids+=($pid)
box=$(wait_window 错误 20) || fail "no Chinese error box from the installed vexel: $(cat "$SANDBOX/vexel.out")"
# The launcher names the class the program's windows carry.
wm_class=$(xprop -id "$box" WM_CLASS)
launcher_class=$(sed -n 's/^StartupWMClass=//p' "$data/applications/vexel.desktop")
[[ "$wm_class" == *"\"$launcher_class\""* ]] || fail "StartupWMClass=$launcher_class, windows have $wm_class"
press_key "$box" Return
wait_exit $pid 5 || fail "installed vexel did not end after the box"

# vexel-open without a file tells so in a box from its installed module, in
# Chinese from the installed zh.dat.
env LANG=zh_CN.UTF-8 "$bin/vexel-open" >"$SANDBOX/open.out" 2>&1 &
pid=$!
pids+=($pid)
box=$(wait_window 提醒 20) || fail "no message box from the installed vexel-open: $(cat "$SANDBOX/open.out")"
press_key "$box" Return
wait_exit $pid 5 || fail "installed vexel-open did not end after the box"
[ "$EXIT_CODE" = 2 ] || fail "vexel-open exit code $EXIT_CODE"
echo "install_tree: ok"
