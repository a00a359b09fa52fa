#!/usr/bin/env bash
# Pictures of every screen and dialog (home empty and full, settings, editor on a small map and on a
# 1,329-item outline, node and canvas menus, dialogs, stage, presenter, pre-flight) in light and
# dark, English and French, 700 and 1,600 pixels wide, into build/shots/ (or the folder given).
#   scripts/shots.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-$build/shots}")
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target tst_interface_audit
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen ZARNMAP_SHOTS_DIR="$out" "$build/tests/tst_interface_audit" shots
echo "$(ls "$out"/*.png | wc -l) pictures in $out"
