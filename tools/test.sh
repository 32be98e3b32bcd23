#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with CTest.
# QUORVEX_SANITIZE=1 builds into build-asan/ with ASan and UBSan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
args=(-DQUORVEX_WERROR=ON)
if [ "${QUORVEX_SANITIZE:-0}" = 1 ]; then
  export QUORVEX_BUILD_DIR=${QUORVEX_BUILD_DIR:-$top/build-asan}
  args+=(-DQUORVEX_SANITIZE=ON)
  export LSAN_OPTIONS="suppressions=$top/tests/support/lsan.supp:print_suppressions=0"
  # GCC 12's runtime guesses where a block of dynamic TLS (a dlopen'd
  # library's thread-locals, GnuTLS under FFmpeg) begins from its address;
  # a heap block that happens to lie 16 bytes past a page boundary is read
  # as a glibc header, and LeakSanitizer's tracer faults on the bogus range
  # at exit ("Tracer caught signal 11"). Untracked, those blocks are still
  # found through each thread's TLS vector, so no leak goes unseen.
  export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
"$top/tools/build.sh" "${args[@]}"
build=${QUORVEX_BUILD_DIR:-$top/build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cd "$build"
# Every deterministic case runs once: a failure there is a failure. The
# playback cases (label "realtime") run in real time against a sound server
# or a paced device: one that misses its window on a loaded machine gets one
# more try. Both runs always happen; the status is failed if either failed.
status=0
ctest --output-on-failure -j"$(nproc)" --timeout 600 -LE realtime || status=1
ctest --output-on-failure -j"$(nproc)" --timeout 600 -L realtime --repeat until-pass:2 || status=1
exit $status
