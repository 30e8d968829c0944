# On a terminal without an alternate screen (the Linux console, a VT100) whatever the program
# leaves is seen after it: the exit's 80-column screen on a narrower terminal is blank, not a
# size notice, a notice shown while the terminal was too small is gone too, and the shell's
# lines scroll at the bottom of the screen as before.
source "$(dirname "$0")/lib.sh" "$1"

# terminal type | width | height | program | keys that end it
cases=(
  "linux|60|30|$ZT_KEY_ECHO|q"
  "vt100|60|30|$ZT_KEY_ECHO|q"
  "linux|60|20|$ZT_KEY_ECHO|q"
  "linux|60|30|$ZT_GAME|Space"
)
for case in "${cases[@]}"; do
  IFS='|' read -r term width height program key <<< "$case"
  what="$(basename "$program") on $term ${width}x$height"
  zt_start_shell "$width" "$height"
  rm -f "$ZT_TMP/status"
  zt_launch "$term" "$program"
  if [ "$height" -ge 25 ]; then
    if [ "$program" = "$ZT_GAME" ]; then
      zt_wait_for '^ *SKILL' "$what: the level selection screen"
    else
      zt_wait_for 'KEY ECHO' "$what: the frame"
    fi
  else
    zt_wait_for 'ZELTRAN needs' "$what: the size notice"
  fi
  zt_keys "$key"
  zt_wait_file "$ZT_TMP/status" "$what: the program's end"
  [ "$(cat "$ZT_TMP/status")" = 0 ] || zt_fail "$what: exit status $(cat "$ZT_TMP/status")"
  zt_wait_for '^EXIT 0$' "$what: the shell's line after the end"
  cmp -s "$ZT_TMP/stty.before" "$ZT_TMP/stty.after" || zt_fail "$what: terminal settings changed"
  [ "$(zt_pane_format '#{cursor_flag}')" = 1 ] || zt_fail "$what: cursor still hidden"
  ! zt_capture | grep -q 'ZELTRAN needs' || zt_fail "$what: a size notice left behind"
  # The shell's next lines go one under the other, the screen scrolling at its bottom.
  zt_type "echo ZT-ONE; echo ZT-TWO"
  zt_wait_for '^ZT-TWO$' "$what: the shell's output"
  zt_capture | grep -A1 '^ZT-ONE$' | grep -q '^ZT-TWO$' || zt_fail "$what: the shell's lines do not scroll"
  zt_pass "$what"
  zt_stop_shell
done
