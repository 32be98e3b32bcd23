#!/bin/bash
# Installs the players program_bench compares with (bench tools only, never
# the program's own packages) when they are missing, then runs it:
#   bench/program/run.sh BUILD/bin [program_bench arguments]
set -euo pipefail
bin=$(cd "${1:?the build's bin folder}" && pwd)
shift
need=()
for tool in Xvfb:xvfb pulseaudio:pulseaudio lame:lame mpg123:mpg123 audacious:audacious qmmp:qmmp; do
    command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
cd "$bin"
exec ./program_bench "$@"
