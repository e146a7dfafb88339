#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders resources/icons/vexel.svg into the fixed-size PNGs of the icon theme
# (resources/icons/NxN/vexel.png), which are committed so that building needs
# no image tool. Run it after changing the SVG; tests/install checks that the
# committed files still match.
#   scripts/render-icons.sh [OUTPUT_FOLDER]
# Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
svg=$root/resources/icons/vexel.svg
out=${1:-$root/resources/icons}
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$out/${size}x${size}"
    # As the tray icon is drawn: the outline one device pixel wide, inside the
    # square, at every size (the SVG holds the 32-pixel case).
    stroke=$(awk -v n="$size" 'BEGIN { printf "%.6g", 32 / n }')
    radius=$(awk -v n="$size" 'BEGIN { printf "%.6g", 16 - 16 / n }')
    sed -e "s/r=\"15.5\"/r=\"$radius\"/" -e "s/stroke-width=\"1\"/stroke-width=\"$stroke\"/" "$svg" |
        rsvg-convert --width "$size" --height "$size" --format png \
            --output "$out/${size}x${size}/vexel.png"
done
