#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player.
# With no arguments it plays the bundled sample (when present).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
# Only the program and what it loads (libraries, skins, help, sample); the
# tests and benchmarks are built by tools/test.sh.
QUORVEX_BUILD_TARGETS=quorvex "$top/tools/build.sh"
build=${QUORVEX_BUILD_DIR:-$top/build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
home=${QUORVEX_HOME:-$build/bin}
if [ $# -eq 0 ] && [ -f "$build/bin/sample/sample.mp3" ]; then
  # A newcomer's first run: the default skin with the display switched on,
  # so the sample shows its title and the spectrum at once. Later runs keep
  # whatever the program saved.
  if [ ! -f "$home/Quorvex.ini" ]; then
    printf '[Main]\nViewType=30\nSkinName=%s\n[Option]\nSpeanaMode=1\nSpeanaTime=3\n' \
      "$home/skin/default/default.tsk" > "$home/Quorvex.ini"
  fi
  set -- "$build/bin/sample/sample.mp3" /p
fi
exec "$build/bin/quorvex" "$@"
