# Sourced by screenshots.sh: the real quorvex binary with a list of mixed
# Japanese and Latin rows, the jump window opened with J on the main window
# and a query typed, with each bundled skin. Expects $build, $home (a
# program folder holding skin/), $display and $out; skips with a note when
# the binary or the windows do not appear.

# The main window of the skin size w x h: its id (empty when it never shows).
jump_main_window() {
  local w=$1 h=$2 id=""
  for _ in $(seq 50); do
    id=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null |
      grep '("quorvex" "quorvex")' | grep " ${w}x${h}+" | head -n 1 | awk '{print $1}' || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  echo "$id"
}

# The shown window called name: "x y w h" (empty when it never shows).
jump_window_geometry() {
  local geo=""
  for _ in $(seq 50); do
    geo=$(DISPLAY=$display xwininfo -name "$1" 2>/dev/null |
      awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
           /Map State: IsViewable/{v=1} /Width:/{w=$NF} /Height:/{h=$NF}
           END{if (w && v) print x, y, w, h}' || true)
    [ -n "$geo" ] && break
    sleep 0.2
  done
  echo "$geo"
}

jump_shots() {
  local exe="$build/bin/quorvex"
  [ -x "$exe" ] || { echo "no $exe: jump shots skipped"; return 0; }
  local prog="$home/jump_program"
  mkdir -p "$prog"
  cp -r "$home/skin" "$prog/"
  cp "$build"/bin/*.so "$prog/" 2>/dev/null || true
  # File-name mode rows: the folder and the name are what is searched.
  {
    printf '#ListA\r\n'
    local artist title i=0
    for artist in スピッツ ｽﾋﾟｯﾂ "The Beatles" 宇多田ヒカル ＹＭＯ; do
      for title in "ロビンソン" "てすとの日" "ﾃｽﾄ・ﾊﾟﾀｰﾝ" "Test Drive" "チェリー" "ＴＥＳＴ ＭＥ"; do
        i=$((i + 1))
        printf '/home/user/音楽/%s/%02d %s.mp3\r\n' "$artist" "$i" "$title"
      done
    done
  } > "$prog/Quorvex.m3u"
  local skin tsk size w h pid id geo
  for skin in default slate; do
    tsk="$prog/skin/$skin/$skin.tsk"
    [ -f "$tsk" ] || continue
    size=$(grep -i '^Size=' "$tsk" | head -n 1 | cut -d= -f2 | tr -d '\r ')
    w=${size%%,*}
    h=${size##*,}
    printf '[Main]\nSkinName=%s\n' "$tsk" > "$prog/Quorvex.ini"
    DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$prog QUORVEX_ALSA_DEVICE=null \
      "$exe" >/dev/null 2>&1 &
    pid=$!
    id=$(jump_main_window "$w" "$h")
    if [ -z "$id" ]; then
      echo "the main window did not show: jump shot of $skin skipped"
    else
      DISPLAY=$display xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
      DISPLAY=$display xdotool key --window "$id" j
      geo=$(jump_window_geometry "曲へジャンプ")
      if [ -z "$geo" ]; then
        echo "J did not open the jump window: jump shot of $skin skipped"
      else
        DISPLAY=$display xdotool type --delay 60 "てすと"
        sleep 1
        geo=$(jump_window_geometry "曲へジャンプ")
        set -- $geo
        DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bin/quorvex_screen_grab" \
          $(($1 - 8)) $(($2 - 30)) $(($3 + 16)) $(($4 + 38)) "$out/jump_${skin}.png"
      fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
