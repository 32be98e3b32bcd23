#!/usr/bin/env bash
# Writes PNG screenshots of the skinned main window with every bundled skin,
# stopped, playing and showing each kind of track (MP3 VBR, WAVE, 48 kHz,
# MIDI, CD; and in control-panel mode where the skin has a panel), its main
# menu and skin submenu, Qt's dialogs and the help message, of the playlist
# window in each view (with its pop-up menu, the playing row and its first
# opening beside the main window), of the tag editor in its views, of the
# equaliser window on ROCK, of the converter idle, ready and mid-encoding,
# of the options window's four pages and its format list, of the jump window
# with each skin, and of the program in the tray with its tip and tray menu;
# every window open at once with each skin (all_windows_shots.sh); the main
# window again at twice the pixel ratio (scaled_shots.sh).
# Runs under Xvfb with openbox, so the shaped frameless window looks as it
# does on a desktop.
#
# quorvex_window_preview (tools/screenshots) builds the same window over a
# still player in a temporary program folder; real_program.sh adds shots of
# the quorvex binary itself playing a generated track, as soon as its
# start-up shows the skinned window (until then it says so and skips);
# lyrics_shots.sh the lyrics window and panel while the sample plays.
#
# Usage: tools/screenshots/screenshots.sh [OUT_DIR]   (default: <build>/screenshots)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEX_BUILD_DIR:-$top/build}
out=${1:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cmake --build "$build" --target quorvex_window_preview quorvex_playlist_preview quorvex_skins \
  quorvex_tag_preview quorvex_equalizer_preview quorvex_convert_preview quorvex_options_preview \
  quorvex_program_windows_preview \
  vbmp3 gogo \
  quorvex_screen_grab >/dev/null
cmake --build "$build" --target quorvex >/dev/null 2>&1 || true

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT

# A temporary program folder: the skins and a settings file (without one the
# loader takes the default skin, as on a first start).
cp -r "$build/bin/skin" "$home/"
: > "$home/Quorvex.ini"

# start_display VAR WxH: Xvfb on a free display number from 90 up, with
# openbox; the display's name goes to VAR.
start_display() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  printf -v "$1" ':%s' "$n"
  Xvfb ":$n" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  DISPLAY=:$n openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}
start_display display 800x600

DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$home \
  "$build/bin/quorvex_window_preview" "$out"
DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$home \
  "$build/bin/quorvex_playlist_preview" "$out"
DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$home \
  "$build/bin/quorvex_tag_preview" "$out"
DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$home \
  "$build/bin/quorvex_equalizer_preview" "$out"
DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$home \
  "$build/bin/quorvex_convert_preview" "$out"
DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$home \
  "$build/bin/quorvex_options_preview" "$out"
# The real program with a generated track, once it shows the skinned window.
. "$(dirname "$0")/real_program.sh"
real_program_shots
# The program in the tray: its tip and its tray menu.
. "$(dirname "$0")/tray_shots.sh"
tray_shots
# The jump window over a list, opened with J, with each skin.
. "$(dirname "$0")/jump_shots.sh"
jump_shots
# The lyrics window and the slate skin's lyrics panel, playing the sample.
. "$(dirname "$0")/lyrics_shots.sh"
lyrics_shots
# Every window at once with each skin, on a full-size desktop.
. "$(dirname "$0")/all_windows_shots.sh"
all_windows_shots
# The main window at twice the pixel ratio, in scale2/.
. "$(dirname "$0")/scaled_shots.sh"
scaled_shots
echo "screenshots in $out"
