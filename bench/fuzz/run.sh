#!/usr/bin/env bash
# Builds the fuzz build, makes the seed corpora and runs the libFuzzer targets
# of tests/fuzz; prints executions, coverage and findings per target.
# Not part of CI. See bench/fuzz/README.md.
#
#   bench/fuzz/run.sh [options] [target...]        build, seed, fuzz, report
#   bench/fuzz/run.sh triage [options] [target...] minimise the findings, show stack tops
#
# Options:
#   -t SECONDS   time per target (default 300)
#   -p N         targets run at once (default: cores / workers)
#   -w N         fork workers per target (default 4)
#   -m MB        memory limit per worker, RSS and single allocation (default 1024)
#   -l BYTES     longest input the fuzzer makes (default 65536)
#   -o DIR       findings folder (default build-fuzz/fuzz-findings)
#   -n           no build (use what build-fuzz holds)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEX_FUZZ_BUILD_DIR:-$top/build-fuzz}
mode=run
if [ "${1:-}" = triage ]; then
  mode=triage
  shift
fi
seconds=300 workers=4 parallel="" memory=1024 maxlen=65536 findings="" nobuild=0
while getopts "t:p:w:m:l:o:n" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    p) parallel=$OPTARG ;;
    w) workers=$OPTARG ;;
    m) memory=$OPTARG ;;
    l) maxlen=$OPTARG ;;
    o) findings=$OPTARG ;;
    n) nobuild=1 ;;
    *) sed -n '2,17p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
cores=$(nproc)
parallel=${parallel:-$((cores / workers > 0 ? cores / workers : 1))}
findings=${findings:-$build/fuzz-findings}
bin=$build/fuzz
seeds=$build/fuzz-seeds
corpora=$build/fuzz-corpus
logs=$build/fuzz-logs

# Sanitizers stop at the first fault; FluidSynth's OpenMP threads must not spin.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export OMP_NUM_THREADS=1 OMP_WAIT_POLICY=PASSIVE QT_QPA_PLATFORM=offscreen

build_all() {
  [ "$nobuild" = 1 ] && return
  command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (tools/setup.sh)" >&2; exit 1; }
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEX_FUZZ=ON -DBUILD_TESTING=OFF -DQUORVEX_BENCH=OFF >/dev/null
  cmake --build "$build" --target fuzzers -j"$cores" >/dev/null
}

targets() {
  if [ $# -gt 0 ]; then
    printf '%s\n' "$@"
  else
    find "$bin" -maxdepth 1 -type f -name 'fuzz_*' ! -name '*.dict' -printf '%f\n' | sort
  fi
}

# Flags a target needs beyond the common ones.
extra_flags() {
  case $1 in
    # Some of FluidSynth's allocations outlive each input (reachable, no
    # leak), so the check after each input would scan the heap every time;
    # leaks still show in the check at exit.
    fuzz_mci_midi) echo "-detect_leaks=0" ;;
  esac
}

run_one() {
  local t=$1
  local dict=()
  [ -f "$bin/$t.dict" ] && dict=(-dict="$bin/$t.dict")
  mkdir -p "$corpora/$t" "$findings/$t" "$logs" "$seeds/$t"
  # Fork mode: the workers share the corpus, and a finding is kept while the
  # run goes on.
  (cd "$findings/$t" && "$bin/$t" "$corpora/$t" "$seeds/$t" -fork="$workers" \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" \
    -rss_limit_mb="$memory" -malloc_limit_mb="$memory" -timeout=1 -max_len="$maxlen" \
    -artifact_prefix="$findings/$t/" "${dict[@]}" $(extra_flags "$t")) >"$logs/$t.log" 2>&1 || true
  rm -rf "$findings/$t"/fuzz-*.log
}

report() {
  printf '%-24s %12s %7s %8s %7s  %s\n' target executions cov ft corpus findings
  for t in "$@"; do
    local last execs=- cov=- ft=- corp=- found
    last=$(grep -E '^#[0-9]+: cov:' "$logs/$t.log" 2>/dev/null | tail -1 || true)
    if [ -n "$last" ]; then
      execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
      cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$last")
      ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$last")
      corp=$(sed -E 's/.* corp: ([0-9]+).*/\1/' <<<"$last")
    fi
    found=""
    for kind in crash leak timeout oom slow-unit; do
      local n
      n=$(find "$findings/$t" -maxdepth 1 -name "$kind-*" ! -name '*.min' 2>/dev/null | wc -l)
      [ "$n" -gt 0 ] && found+="$kind:$n "
    done
    printf '%-24s %12s %7s %8s %7s  %s\n' "$t" "$execs" "$cov" "$ft" "$corp" "${found:-none}"
  done
}

# The top of a reproducer's report, one line: the sanitizer's summary and
# the first frame in our sources (gdb's backtrace when the fault lies in a
# library built without frame pointers).
stack_top() {
  local t=$1 input=$2 out summary frame
  out=$(cd "$findings/$t" && timeout 60 "$bin/$t" -rss_limit_mb="$memory" \
    -malloc_limit_mb="$memory" -timeout=1 $(extra_flags "$t") "$input" 2>&1 || true)
  summary=$(grep -m1 -E '^SUMMARY|ERROR: libFuzzer|fuzz check failed|runtime error' <<<"$out" |
            sed -E 's/ \(BuildId: [0-9a-f]+\)//; s/==[0-9]+==//' || true)
  frame=$(grep -E '^ +#[0-9]+ ' <<<"$out" | grep -v 'tests/fuzz/' |
          grep -m1 -E " $top/[^ ]+:[0-9]+" | sed -E 's/^ +#[0-9]+ 0x[0-9a-f]+ in //' || true)
  if [ -z "$frame" ] && command -v gdb >/dev/null; then
    frame=$(cd "$findings/$t" && ASAN_OPTIONS=handle_segv=0:handle_abort=0:detect_leaks=0 \
      timeout 120 gdb -q -batch -ex run -ex bt --args "$bin/$t" "$input" 2>/dev/null |
      grep -E '^#[0-9]+ ' | grep -v 'tests/fuzz/' | grep -m1 -E " $top/[^ ]+:[0-9]+" |
      sed -E 's/^#[0-9]+ +(0x[0-9a-f]+ in )?//' || true)
  fi
  echo "${summary:-(no report)} | ${frame:-(no frame in the source tree)}"
}

# One line per finding; the first of each stack top is minimised (crashes
# and leaks with -minimize_crash; timeouts and out-of-memory inputs are kept
# as they are) into <file>.min, the others name it.
triage() {
  for t in "$@"; do
    declare -A seen=()
    for f in "$findings/$t"/{crash,leak,timeout,oom,slow-unit}-*; do
      [ -e "$f" ] || continue
      case $f in *.min) continue ;; esac
      local top_line kind
      kind=$(basename "$f" | cut -d- -f1)
      top_line=$(stack_top "$t" "$f")
      local key="$kind ${top_line#*| }"
      if [ -n "${seen[$key]:-}" ]; then
        echo "$t: $(basename "$f"): same as $(basename "${seen[$key]}")"
        continue
      fi
      seen[$key]=$f
      if [ ! -e "$f.min" ]; then
        case $kind in
          crash | leak)
            (cd "$findings/$t" && timeout 120 "$bin/$t" -minimize_crash=1 -max_total_time=30 \
              -rss_limit_mb="$memory" -timeout=5 $(extra_flags "$t") \
              -exact_artifact_path="$f.min" "$f" >/dev/null 2>&1) || true ;;
        esac
        [ -e "$f.min" ] || cp "$f" "$f.min"
      fi
      echo "$t: $f.min ($(stat -c %s "$f.min") bytes)"
      echo "  $top_line"
    done
    unset seen
  done
}

build_all
mapfile -t list < <(targets "$@")
if [ "$mode" = triage ]; then
  triage "${list[@]}"
  exit 0
fi
rm -rf "$seeds"
python3 "$top/tests/fuzz/make_seeds.py" "$seeds" "$top"
echo "fuzz: ${#list[@]} targets, ${seconds}s each, $parallel at once with $workers workers" >&2
running=0
for t in "${list[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
# Scratch folders of workers that died on a finding.
for d in /dev/shm/quorvex-fuzz-*; do
  [ -d "$d" ] && ! kill -0 "${d##*-}" 2>/dev/null && rm -rf "$d"
done
report "${list[@]}"
echo "findings: $findings (bench/fuzz/run.sh triage to minimise them)"
