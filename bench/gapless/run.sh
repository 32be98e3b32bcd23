#!/usr/bin/env bash
# The gapless join beside mpg123 (MP3) and Audacious (FLAC, also WAVE and
# MP3), all on one private PulseAudio server with a null sink, each recorded
# from the sink's monitor with parec and measured against the piece:
# the offset of the second half in samples (0: sample-exact; positive: late).
#
#   bench/gapless/run.sh [BUILD_DIR] [ROUNDS]     (defaults: build, 3)
#
# Needs pulseaudio, pulseaudio-utils, ffmpeg, lame, mpg123 (tools/packages.txt)
# and audacious, which the script installs with apt-get when it is missing
# and it runs as root.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-3}
bench=$(find "$build" -name gapless_bench -type f -perm -u+x | head -1)
[ -n "$bench" ] || { echo "gapless_bench not built in $build (cmake --build $build --target gapless_bench)" >&2; exit 1; }
if ! command -v audacious >/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends audacious audacious-plugins >/dev/null
  else
    echo "audacious missing: apt-get install audacious" >&2; exit 1
  fi
fi
for tool in pulseaudio pactl pacat parec ffmpeg lame mpg123 audacious; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quorvex_gapless_XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/run" "$work/home" "$work/config"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY QUORVEX_ALSA_DEVICE
PULSE_SERVER= pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --use-pid-file=no \
  --log-target=file:"$work/pulseaudio.log" \
  -L "module-null-sink sink_name=nullsink rate=44100 channels=2 format=s16le" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/native" &
pids+=($!)
export PULSE_SERVER=unix:$work/native
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null
# An idle null sink renders far ahead; a stream of zeros keeps it close.
pacat --playback --raw --latency-msec=20 /dev/zero &
pids+=($!)
sleep 2

"$bench" make "$work" >/dev/null
for h in a b; do
  ffmpeg -loglevel error -y -i "$work/$h.wav" -c:a flac "$work/$h.flac"
  lame --quiet -b 192 "$work/$h.wav" "$work/$h.mp3"  # with its LAME tag (delay, padding)
done

# measure NAME COMMAND...: records while the command plays, prints the offset.
measure() {
  local name=$1; shift
  parec --device=nullsink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 \
    >"$work/rec.raw" &
  local rec=$!
  sleep 0.5
  "$@" >"$work/player.log" 2>&1 || echo "$name: player failed: $(tail -3 "$work/player.log")" >&2
  sleep 0.5
  kill "$rec"; wait "$rec" 2>/dev/null || true
  printf '%-22s %s\n' "$name" "$("$bench" measure "$work" "$work/rec.raw")"
}

for round in $(seq "$rounds"); do
  echo "round $round"
  for f in wav flac mp3; do
    measure "quorvex $f" "$bench" play "$work/a.$f" "$work/b.$f"
  done
  measure "mpg123 mp3" mpg123 -q -o pulse "$work/a.mp3" "$work/b.mp3"
  for f in flac wav mp3; do
    rm -rf "$work/config/audacious"
    measure "audacious $f" timeout 30 audacious -H -q "$work/a.$f" "$work/b.$f"
  done
done
