#!/usr/bin/env bash
# Takes the same pictures of an earlier tree (before) and of this one (after):
# every dialog and settings page, the downloads window and the floating
# window, in both languages, at 1x and 2x, into docs/screenshots/before/ and
# docs/screenshots/after/. The earlier tree (default: the one before the
# first-minute work) is built in a worktree under build/. Needs the test
# packages (scripts/install-deps.sh test) and this tree built with tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-08f2065}
build=${VEXEL_BUILD_DIR:-$root/build}

# take BUILD_DIR OUT_DIR: the picture tests of that build at both scales.
take() {
    local from=$1 out=$2 scale file name
    rm -rf "$out" && mkdir -p "$out"
    for scale in 1 2; do
        rm -rf "$from/artifacts"
        QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$from/bin/test_gui_dialogs" \
            --gtest_filter='DialogLayoutTest.*' >/dev/null
        # The floating window's checks measure pixels at 1x; at 2x only its
        # pictures are wanted, so a failed check there does not stop them.
        QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale "$from/bin/test_gui" \
            --gtest_filter='DownloadsWindowTest.ShowsItsTextsInBothLanguages:FloatingWindow.*' \
            >/dev/null || ((scale > 1))
        for file in "$from"/artifacts/dialog_*.png "$from"/artifacts/downloads_*.png \
            "$from"/artifacts/floating_window_*.png; do
            [[ -e $file ]] || continue
            name=$(basename "$file" .png)
            name=${name%_[12]x}
            name=${name%.dat}
            cp "$file" "$out/${name}_${scale}x.png"
        done
    done
}

earlier=$build/before-$rev
if [[ ! -d $earlier/src ]]; then
    git -C "$root" worktree add --detach "$earlier/src" "$rev" >/dev/null
fi
cmake -S "$earlier/src" -B "$earlier/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEXEL_BUILD_TESTS=ON >/dev/null
cmake --build "$earlier/build" --target test_gui test_gui_dialogs -j2 >/dev/null
take "$earlier/build" "$root/docs/screenshots/before"
take "$build" "$root/docs/screenshots/after"
echo "screenshots: docs/screenshots/before ($rev) and docs/screenshots/after"
