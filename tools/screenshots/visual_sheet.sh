#!/usr/bin/env bash
# Writes the visualization contact sheet: the display in all 30 modes over a
# generated track, the about box half way through its opening animation,
# and the display's fixed images (tools/vis_sheet).
# Usage: tools/screenshots/visual_sheet.sh [OUT_DIR] [SCALE]   (default: <build>/screenshots, 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEX_BUILD_DIR:-$top/build}
out=${1:-$build/screenshots}
mkdir -p "$out"
cmake --build "$build" --target vis_sheet >/dev/null
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/vis_sheet" "$out/visual_sheet.png" "${2:-3}"
echo "contact sheet in $out/visual_sheet.png"
