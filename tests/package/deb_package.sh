#!/usr/bin/env bash
# The Debian package: named vexel_<version>_amd64.deb, its dependencies read
# from the binaries plus the engine, every installed file in place, its
# changelog naming this version, and lintian reporting no errors (its warnings
# are printed).
source "$(dirname "$0")/package_lib.sh"
version=$(sed -n 's/^project(Vexel VERSION \([0-9.]*\).*/\1/p' "$SOURCE/CMakeLists.txt")
make_package
[ "$(basename "$DEB")" = "vexel_${version}_amd64.deb" ] || fail "package file $(basename "$DEB")"

depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
for needed in aria2 libqt6widgets6 libcurl4 libminiupnpc17; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|' >"$SANDBOX/files"
for file in /usr/bin/vexel /usr/bin/vexel-open /usr/share/vexel/language/en.dat \
    /usr/share/vexel/language/zh.dat /usr/share/doc/vexel/copyright /usr/share/doc/vexel/changelog.gz; do
    grep -qx "$file" "$SANDBOX/files" || fail "$file is not in the package: $(cat "$SANDBOX/files")"
done

changelog_version=$(head -1 "$SOURCE/packaging/changelog" | sed -n 's/^vexel (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, not $version"

if ! command -v lintian >/dev/null; then
    echo "lintian is not installed"
    exit 77
fi
lintian --fail-on error "$DEB" >"$SANDBOX/lintian.log" 2>&1 || true
cat "$SANDBOX/lintian.log"
! grep -q '^E: ' "$SANDBOX/lintian.log" || fail "lintian reports errors"
echo "deb_package: ok"
