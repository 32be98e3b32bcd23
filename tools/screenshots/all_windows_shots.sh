# Sourced by screenshots.sh: every window of the program open at once, at
# its first opening, with each bundled skin, on a 1920x1080 desktop with
# openbox's frames (quorvex_program_windows_preview); a generated track with
# a long title is loaded, so the main window shows how a title too long for
# its label ends. Expects $build, $home (a program folder holding skin/),
# start_display and $out; writes all_<skin>.png and window_<skin>_<name>.png.

all_windows_shots() {
  local tool="$build/bin/quorvex_program_windows_preview"
  [ -x "$tool" ] || { echo "no $tool: all-window shots skipped"; return 0; }
  local prog="$home/all_windows"
  mkdir -p "$prog"
  cp -r "$home/skin" "$prog/"
  cp "$build"/bin/*.so "$prog/" 2>/dev/null || true
  local track="$prog/long.mp3"
  ffmpeg -v error -y -f lavfi -i "sine=frequency=440:duration=5" \
    -metadata title="とても長い曲名のテスト — 夜明けの街を歩きながら聴くための長い長いタイトル" \
    -metadata artist="Quorvex アンサンブル" -c:a libmp3lame -b:a 128k "$track" || track=""
  local wide
  start_display wide 1920x1080
  local tsk
  for tsk in "$prog"/skin/*/*.tsk; do
    DISPLAY=$wide QT_QPA_PLATFORM=xcb QT_XCB_NO_MITSHM=1 QUORVEX_HOME=$prog QUORVEX_ALSA_DEVICE=null \
      "$tool" "$out" "$tsk" ${track:+"$track"} || echo "all-window shots of $tsk failed"
  done
}
