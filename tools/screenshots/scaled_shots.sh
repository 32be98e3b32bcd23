# Sourced by screenshots.sh: the main window on a screen at twice the pixel
# ratio, in $out/scale2/: the preview's shots with QT_SCALE_FACTOR=2, and the
# real quorvex binary with SkinScale=2 in its settings playing the bundled
# sample (visualization and labels moving). Runs on an X server of its own
# (the window is twice as large). Expects $build, $home, $out and the pids
# array of screenshots.sh; uses lyrics_window_geometry of lyrics_shots.sh.

scaled_shots() {
  local dir="$out/scale2" n=120 display2
  mkdir -p "$dir"
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  display2=":$n"
  Xvfb "$display2" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    DISPLAY=$display2 xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  DISPLAY=$display2 openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  DISPLAY=$display2 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 QUORVEX_HOME=$home \
    "$build/bin/quorvex_window_preview" "$dir"

  local exe="$build/bin/quorvex" sample="$build/bin/sample/sample.mp3"
  [ -x "$exe" ] && [ -f "$sample" ] || { echo "no quorvex or sample: scaled program shot skipped"; return 0; }
  local prog="$home/scaled_program" device=null pid geo
  mkdir -p "$prog/sample"
  cp -r "$home/skin" "$prog/"
  cp "$build"/bin/*.so "$prog/" 2>/dev/null || true
  cp "$build"/bin/sample/sample.* "$prog/sample/"
  [ -n "${ALSA_CONFIG_PATH:-}" ] && device=quorvex_shots
  local skin
  for skin in default slate; do
    [ -f "$prog/skin/$skin/$skin.tsk" ] || continue
    printf '[Main]\nSkinName=%s\n[Option]\nSpeanaMode=1\nSkinScale=2\n' \
      "$prog/skin/$skin/$skin.tsk" > "$prog/Quorvex.ini"
    DISPLAY=$display2 QT_QPA_PLATFORM=xcb QUORVEX_HOME=$prog QUORVEX_ALSA_DEVICE=$device \
      "$exe" "$prog/sample/sample.mp3" /p >/dev/null 2>&1 &
    pid=$!
    display_saved=$display
    display=$display2
    geo=$(lyrics_window_geometry "Morning Window／Quorvex Project")
    if [ -z "$geo" ]; then
      echo "the scaled main window did not show: shot of $skin skipped"
    else
      sleep 4
      geo=$(lyrics_window_geometry "Morning Window／Quorvex Project")
      set -- $geo
      DISPLAY=$display2 QT_QPA_PLATFORM=xcb "$build/bin/quorvex_screen_grab" \
        $(($1 - 8)) $(($2 - 8)) $(($3 + 16)) $(($4 + 16)) "$dir/program_${skin}_playing.png"
    fi
    display=$display_saved
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
