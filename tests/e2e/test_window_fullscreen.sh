#!/usr/bin/env bash
# Full screen that always recovers: Alt+Enter fills the screen with the picture whole and
# centred, and Alt+Enter again gives the window back at its size, the picture whole in it;
# on a bare X server and under a window manager (openbox). Read back by glyph matching after
# each switch.
# Usage: test_window_fullscreen.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"
command -v openbox >/dev/null || zw_fail "openbox not found (apt-get install openbox)"

# Waits until the window has the size and its picture reads as the level selection screen,
# whole and centred in it.
expect_picture() {
  local what=$1 width=$2 height=$3 end=$((SECONDS + ZT_TIMEOUT)) w h
  while :; do
    eval "$(xdotool getwindowgeometry --shell "$ZW_WINDOW" 2>/dev/null)" || true
    if [ "${WIDTH:-0}x${HEIGHT:-0}" = "${width}x$height" ] && zw_screen >"$ZW_TMP/screen" &&
      zw_row 10 | grep -Eq '^SKILL {31}<F1>$' && grep -q ", 0 cells unmatched" "$ZW_TMP/reader.log"; then
      # The 4:3 picture, as large as fits, in the middle.
      h=$((height < width * 3 / 4 ? height : width * 3 / 4))
      w=$(((h * 4 + 1) / 3))
      grep -q " at $(((width - w) / 2)),$(((height - h) / 2)) ${w}x$h," "$ZW_TMP/reader.log" && break
    fi
    [ "$SECONDS" -lt "$end" ] || zw_fail "$what: the window is ${WIDTH:-?}x${HEIGHT:-?}, not ${width}x$height, or its picture is not whole: $(cat "$ZW_TMP/reader.log" 2>/dev/null)"
    sleep 0.1
  done
  zw_pass "$what: ${width}x$height, $(sed 's/^screen_text: //' "$ZW_TMP/reader.log")"
}

for manager in none openbox; do
  zw_start_x
  wm_pid=
  if [ "$manager" = openbox ]; then
    openbox --sm-disable >"$ZW_TMP/openbox.log" 2>&1 &
    wm_pid=$!
  fi
  zw_launch --window
  zw_wait_row 10 '^SKILL' "the level selection screen ($manager)"
  eval "$(xdotool getwindowgeometry --shell "$ZW_WINDOW")"
  width=$WIDTH height=$HEIGHT
  for round in 1 2; do
    zw_keys alt+Return
    expect_picture "full screen $round ($manager)" 1280 1024
    zw_keys alt+Return
    expect_picture "the window again $round ($manager)" "$width" "$height"
  done
  zw_keys space
  zw_expect_end 0 "Space ($manager)"
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  kill "$ZW_XVFB_PID" 2>/dev/null
  wait "$ZW_XVFB_PID" 2>/dev/null || true
  ZW_XVFB_PID=
done
