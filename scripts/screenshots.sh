#!/usr/bin/env bash
# Copies the screenshots the test suite took (build/artifacts) into docs/, where
# the README and the AppStream file show them. Run after scripts/test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
artifacts=${VEXEL_BUILD_DIR:-$root/build}/artifacts
cp "$artifacts/status_display_menu.png" "$root/docs/floating-window.png"
cp "$artifacts/downloads_window_en_1x.png" "$root/docs/downloads-window.png"
echo "screenshots: docs/floating-window.png docs/downloads-window.png"
