#!/usr/bin/env bash
# Installs the Debian packages that are missing, in one apt-get call, and
# nothing when all are present. "run" (the default) installs what building and
# running Vexel need; "test" adds what the test suite needs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages-run.txt")
case "${1:-run}" in
    run) ;;
    test) lists+=("$here/packages-test.txt") ;;
    *) echo "usage: install-deps.sh [run|test]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | grep -v -e '^#' -e '^[[:space:]]*$')

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$pkg")
done
# Some nodejs builds carry npm inside; Debian's nodejs needs its npm package.
if [ "${1:-run}" = test ] && ! command -v npm >/dev/null; then
    missing+=(npm)
fi

# The browser extension's lint tool, exactly as package-lock.json has it.
browser_tools() {
    [ "${1:-run}" = test ] || return 0
    echo "install-deps: npm ci in browser/"
    (cd "$here/../browser" && npm ci --no-audit --no-fund)
}

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#wanted[@]} packages present"
    browser_tools "${1:-run}"
    exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
browser_tools "${1:-run}"
