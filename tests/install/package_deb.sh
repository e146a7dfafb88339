#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package with CPack and holds it to lintian: no errors. The
# library dependencies come from dpkg-shlibdeps, the engine is named by hand.
set -euo pipefail
: "${VEXEL_BUILD_DIR:?}" "${VEXEL_VERSION:?}"
SANDBOX=$(mktemp -d /tmp/vexel-deb-XXXXXX)
trap 'rm -rf "$SANDBOX"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$VEXEL_BUILD_DIR/CPackConfig.cmake" -B "$SANDBOX" >"$SANDBOX/cpack.log" 2>&1 ||
    fail "cpack: $(tail -n 20 "$SANDBOX/cpack.log")"
deb=$SANDBOX/vexel_${VEXEL_VERSION}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb: $(ls "$SANDBOX")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in aria2 libqt6widgets6 libcurl4 libsqlite3-0 libsecret-1-0; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
# The TLS module is opened with dlopen; shlibdeps still sees the OpenSSL it links.
grep -qE '^\./usr/lib/(.*/)?vexel/vexel-tls\.so$' <<<"$contents" || fail "package lacks vexel-tls.so"
[[ "$depends" == *libssl3* ]] || fail "Depends lacks libssl3 for the TLS module: $depends"
for file in ./usr/bin/vexel ./usr/bin/vexel-open ./usr/share/doc/vexel/copyright \
    ./usr/share/doc/vexel/changelog.gz ./usr/share/man/man1/vexel.1.gz \
    ./usr/share/applications/vexel.desktop \
    ./etc/chromium/native-messaging-hosts/io.github.vexel.vexel.json \
    ./etc/opt/chrome/native-messaging-hosts/io.github.vexel.vexel.json \
    ./usr/lib/mozilla/native-messaging-hosts/io.github.vexel.vexel.json; do
    grep -qxF "$file" <<<"$contents" || fail "package lacks $file"
done
# Every file under /etc is a conffile, and the host manifests run the packaged forwarder.
conffiles=$(dpkg-deb -I "$deb" conffiles 2>/dev/null || true)
for file in $(grep '^\./etc/.*[^/]$' <<<"$contents"); do
    grep -qxF "${file#.}" <<<"$conffiles" || fail "${file#.} is not a conffile: $conffiles"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/mozilla/native-messaging-hosts/io.github.vexel.vexel.json |
    grep -qF '"path": "/usr/bin/vexel-open"' || fail "Firefox host manifest does not run /usr/bin/vexel-open"

lintian --fail-on error "$deb" >"$SANDBOX/lintian.log" 2>&1 || fail "lintian: $(cat "$SANDBOX/lintian.log")"
grep '^E:' "$SANDBOX/lintian.log" && fail "lintian reports errors"
echo "package_deb: ok ($(grep -c '^W:' "$SANDBOX/lintian.log" || true) lintian warnings)"
