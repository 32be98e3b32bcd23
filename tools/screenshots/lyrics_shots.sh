# Sourced by screenshots.sh: the real quorvex binary playing the bundled
# sample with its karaoke lyrics: the lyrics window (default skin, 5 lines,
# part of the current line sung) and the slate skin's lyrics panel. Expects
# $build, $home (a program folder holding skin/), $display and $out; skips
# with a note when the binary, the sample or the windows do not appear.

# Waits for a window by name; prints "x y w h" (empty when it never shows).
lyrics_window_geometry() {
  local name=$1 geo=""
  for _ in $(seq 50); do
    geo=$(DISPLAY=$display xwininfo -name "$name" 2>/dev/null |
      awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
           /Map State: IsViewable/{v=1} /Width:/{w=$NF} /Height:/{h=$NF}
           END{if (w && v) print x, y, w, h}' || true)
    [ -n "$geo" ] && break
    sleep 0.2
  done
  echo "$geo"
}

# shoot_window NAME SECONDS LEFT TOP RIGHT BOTTOM OUT: once the window shows,
# waits SECONDS and grabs it with the margins given around it (the frame);
# prints a note instead when it never shows.
shoot_window() {
  local name=$1 seconds=$2 left=$3 top=$4 right=$5 bottom=$6 png=$7 geo
  geo=$(lyrics_window_geometry "$name")
  if [ -z "$geo" ]; then
    echo "the $name window did not show: shot $(basename "$png") skipped"
    return 0
  fi
  sleep "$seconds"
  geo=$(lyrics_window_geometry "$name")
  set -- $geo
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bin/quorvex_screen_grab" \
    $(($1 - left)) $(($2 - top)) $(($3 + left + right)) $(($4 + top + bottom)) "$png"
}

lyrics_shots() {
  local exe="$build/bin/quorvex" sample="$build/bin/sample/sample.mp3"
  [ -x "$exe" ] && [ -f "$sample" ] || { echo "no quorvex or sample: lyrics shots skipped"; return 0; }
  local prog="$home/lyrics_program"
  mkdir -p "$prog/sample"
  cp -r "$home/skin" "$prog/"
  cp "$build"/bin/*.so "$prog/" 2>/dev/null || true
  cp "$build"/bin/sample/sample.* "$prog/sample/"
  local device=null plugin="$build/tests/libalsa_test_pcm.so"
  cmake --build "$build" --target alsa_test_pcm >/dev/null 2>&1 || true
  if [ -f "$plugin" ]; then
    printf 'pcm_type.qtest { lib "%s" }\npcm.quorvex_shots { type qtest }\n' "$plugin" \
      > "$home/asound.conf"
    export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$home/asound.conf
    device=quorvex_shots
  fi
  local skin name pid
  for skin in default slate; do
    [ -f "$prog/skin/$skin/$skin.tsk" ] || continue
    # The lyrics window beside the main window, 5 lines at its default size.
    printf '[Main]\nSkinName=%s\n[Lyrics]\nX=6000\nY=600\nW=4500\nH=3000\n' \
      "$prog/skin/$skin/$skin.tsk" > "$prog/Quorvex.ini"
    DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$prog QUORVEX_ALSA_DEVICE=$device \
      "$exe" "$prog/sample/sample.mp3" /p >/dev/null 2>&1 &
    pid=$!
    # The main window's caption follows the track while it plays.
    name="Morning Window／Quorvex Project"
    [ "$skin" = default ] && name="Quorvex - Lyrics"
    # 10.6 s in: the third line ("Light on the window, ...") is half sung.
    shoot_window "$name" 10.6 8 30 8 8 "$out/lyrics_${skin}_playing.png"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
