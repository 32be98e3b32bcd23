# Sourced by screenshots.sh: the main window on a screen at twice the pixel
# ratio, in $out/scale2/: the preview's shots with QT_SCALE_FACTOR=2, and the
# real quorvex binary with SkinScale=2 in its settings playing the bundled
# sample (visualization and labels moving). Runs on an X server of its own
# (the window is twice as large). Expects $build, $home, $out and
# start_display of screenshots.sh, and runs after lyrics_shots.sh (its
# program folder and shoot_window).

scaled_shots() {
  local dir="$out/scale2" display
  mkdir -p "$dir"
  start_display display 1600x1200
  DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 QUORVEX_HOME=$home \
    "$build/bin/quorvex_window_preview" "$dir"

  # The program folder lyrics_shots made: skins, libraries and the sample.
  local prog="$home/lyrics_program" device=null pid skin
  [ -x "$build/bin/quorvex" ] && [ -f "$prog/sample/sample.mp3" ] ||
    { echo "no program folder with the sample: scaled program shots skipped"; return 0; }
  [ -n "${ALSA_CONFIG_PATH:-}" ] && device=quorvex_shots
  for skin in default slate; do
    [ -f "$prog/skin/$skin/$skin.tsk" ] || continue
    printf '[Main]\nSkinName=%s\n[Option]\nSpeanaMode=1\nSkinScale=2\n' \
      "$prog/skin/$skin/$skin.tsk" > "$prog/Quorvex.ini"
    DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$prog QUORVEX_ALSA_DEVICE=$device \
      "$build/bin/quorvex" "$prog/sample/sample.mp3" /p >/dev/null 2>&1 &
    pid=$!
    shoot_window "Morning Window／Quorvex Project" 4 8 8 8 8 "$dir/program_${skin}_playing.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
