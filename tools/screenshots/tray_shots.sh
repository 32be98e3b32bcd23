# Sourced by screenshots.sh after real_program.sh: the real quorvex binary
# started in the tray ("/t") beside a notification-area host (trayer), with
# the icon's tip and with the tray menu opened by the right button. Expects
# $build, $home (with the program folder real_program.sh made), $display and
# $out.

tray_shots() {
  local exe="$build/bin/quorvex" prog="$home/program"
  [ -x "$exe" ] && [ -f "$prog/demo.mp3" ] || { echo "no program folder: tray shots skipped"; return 0; }
  command -v trayer >/dev/null && command -v xdotool >/dev/null ||
    { echo "trayer or xdotool missing: tray shots skipped"; return 0; }
  local tsk
  tsk=$(ls "$prog"/skin/default/*.tsk | head -n 1 || true)
  printf '[Main]\nSkinName=%s\n' "$tsk" > "$prog/Quorvex.ini"
  DISPLAY=$display trayer --edge top --align right --widthtype pixel --width 120 \
    --heighttype pixel --height 24 >/dev/null 2>&1 &
  local tray=$!
  sleep 1
  DISPLAY=$display QT_QPA_PLATFORM=xcb QUORVEX_HOME=$prog QUORVEX_ALSA_DEVICE=${device:-null} \
    "$exe" "$prog/demo.mp3" /p /t >/dev/null 2>&1 &
  local pid=$! icon=""
  # The icon is the program's window docked in trayer's panel.
  for _ in $(seq 50); do
    icon=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null |
      awk '/"panel": \("panel" "trayer"\)/ {p = 1} p && /\("quorvex" "quorvex"\)/ {print $NF; exit}' ||
      true)
    [ -n "$icon" ] && break
    sleep 0.2
  done
  if [ -z "$icon" ]; then
    echo "no tray icon docked: tray shots skipped"
  else
    local x y
    x=$(echo "$icon" | cut -d+ -f2)
    y=$(echo "$icon" | cut -d+ -f3)
    local cx=$((x + 11)) cy=$((y + 11)) screen_w
    screen_w=$(DISPLAY=$display xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]}')
    # The tip shows after the pointer rests on the icon.
    DISPLAY=$display xdotool mousemove "$cx" "$cy"
    sleep 2
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bin/quorvex_screen_grab" $((screen_w - 360)) 0 360 80 \
      "$out/tray_tip.png"
    DISPLAY=$display xdotool click 3
    sleep 1
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/bin/quorvex_screen_grab" $((screen_w - 360)) 0 360 240 \
      "$out/tray_menu.png"
    DISPLAY=$display xdotool key Escape
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill "$tray" 2>/dev/null || true
  wait "$tray" 2>/dev/null || true
}
