# Sourced by screenshots.sh: shots of the real quorvex binary with each
# bundled skin, stopped and playing a generated track. Expects $build,
# $home (a program folder holding skin/), $display and $out; skips with a
# note while the program's start-up does not show the skinned window.

real_program_shots() {
  local exe="$build/bin/quorvex"
  [ -x "$exe" ] || { echo "no $exe: real-program shots skipped"; return 0; }
  local prog="$home/program"
  mkdir -p "$prog"
  cp -r "$home/skin" "$prog/"
  cp "$build"/bin/*.so "$prog/" 2>/dev/null || true
  [ -f "$build/bin/Quorvex.html" ] && cp "$build/bin/Quorvex.html" "$prog/"
  # A device that plays in real time (the test PCM plugin), so the track
  # is still playing when the shot is taken; plain "null" ends it at once.
  local device=null plugin="$build/tests/libalsa_test_pcm.so"
  cmake --build "$build" --target alsa_test_pcm >/dev/null 2>&1 || true
  if [ -f "$plugin" ]; then
    printf 'pcm_type.qtest { lib "%s" }\npcm.quorvex_shots { type qtest }\n' "$plugin" \
      > "$home/asound.conf"
    export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$home/asound.conf
    device=quorvex_shots
  fi
  local track="$prog/demo.mp3"
  ffmpeg -v error -y -f lavfi -i "sine=frequency=330:duration=30" -f lavfi \
    -i "sine=frequency=495:duration=30" -filter_complex amerge=inputs=2 \
    -metadata title="夜明けのテスト曲" -metadata artist="Quorvex アンサンブル" \
    -c:a libmp3lame -b:a 192k "$track"

  local skin size w h
  for skin in "$home"/skin/*/; do
    skin=$(basename "$skin")
    local tsk
    tsk=$(ls "$prog/skin/$skin"/*.tsk 2>/dev/null | head -n 1 || true)
    [ -n "$tsk" ] || continue
    size=$(grep -i '^Size=' "$tsk" | head -n 1 | cut -d= -f2 | tr -d '\r ')
    w=${size%%,*}
    h=${size##*,}
    for state in stopped playing; do
      printf '[Main]\nSkinName=%s\n' "$tsk" > "$prog/Quorvex.ini"
      local args=()
      [ "$state" = playing ] && args=("$track" /p)
      DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$prog QUORVEX_ALSA_DEVICE=$device \
        "$exe" "${args[@]}" >/dev/null 2>&1 &
      local pid=$! geo=""
      for _ in $(seq 50); do
        # The caption follows the track, so the window is found by its
        # class and the skin's size; the last field is its screen position.
        geo=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null |
          grep '("quorvex" "quorvex")' | grep " ${w}x${h}+" | head -n 1 |
          awk '{split($NF, p, "+"); print p[2], p[3]}' || true)
        [ -n "$geo" ] && geo="$geo $w $h"
        [ -n "$geo" ] && [ "$(echo "$geo" | cut -d' ' -f3,4)" = "$w $h" ] && break
        geo=""
        sleep 0.2
      done
      if [ -z "$geo" ]; then
        echo "quorvex does not show the skinned window yet: real-program shots skipped"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return 0
      fi
      sleep 2
      set -- $geo
      DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bin/quorvex_screen_grab" $(($1 - 8)) $(($2 - 8)) $(($3 + 16)) $(($4 + 16)) \
        "$out/program_${skin}_${state}.png"
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    done
  done
}
