#!/usr/bin/env bash
# Configures and builds the project into build/ (or $QUORVEX_BUILD_DIR).
# Extra arguments go to cmake's configure step (e.g. -DQUORVEX_SANITIZE=ON).
# QUORVEX_BUILD_TARGETS (space-separated) builds only those targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEX_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
targets=()
for t in ${QUORVEX_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
