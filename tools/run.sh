#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player.
# With no arguments it plays the bundled sample (when present).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
build=${QUORVEX_BUILD_DIR:-$top/build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ $# -eq 0 ] && [ -f "$build/bin/sample/sample.mp3" ]; then
  set -- "$build/bin/sample/sample.mp3" /p
fi
exec "$build/bin/quorvex" "$@"
