#!/usr/bin/env bash
# The window's picture at every size: the level selection screen read back cell for cell (by
# glyph matching, also where the scaling blends or averages), and every rung line of the board
# as thick as every other, at the first size and at 1000x750, 1366x768, 400x300 and 1920x1080;
# the whole picture back after the window is unmapped and mapped again; then Alt+Space, which
# is Space, quits.
# Usage: test_window_sizes.sh BUILD_DIR
ZW_SCREEN=1920x1200x24
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x
zw_launch --window
eval "$(xdotool getwindowgeometry --shell "$ZW_WINDOW")"
# The first size: the largest whole multiple of the 400 dot rows that fits (1200 rows here).
[ "${WIDTH}x${HEIGHT}" = 1067x800 ] || zw_fail "the first size is ${WIDTH}x${HEIGHT}, not 1067x800"
xdotool windowmove "$ZW_WINDOW" 0 0

zw_wait_row 10 '^SKILL {31}<F1>$' "the level selection screen"
zw_wait_row 18 '^ {36}QUIT$' "the level selection screen's last line"
expected=$ZW_TMP/expected
sed -n '3,23p' "$ZW_TMP/screen" >"$expected"
for n in 8 7 6 5 4 3 1 0; do
  [ "$(zw_text_at $((21 - 2 * n)) 9 25)" = "∙────────── $n ──────────∙" ] || zw_fail "rung $n reads '$(zw_row $((21 - 2 * n)))'"
done

for size in first 1000x750 1366x768 400x300 1920x1080; do
  if [ "$size" != first ]; then
    xdotool windowsize "$ZW_WINDOW" "${size%x*}" "${size#*x}"
    end=$((SECONDS + ZT_TIMEOUT))
    until zw_screen >"$ZW_TMP/screen" && grep -q " ${size%x*}x" "$ZW_TMP/reader.log" ||
      grep -q " $((${size#*x} * 4 / 3))x${size#*x}" "$ZW_TMP/reader.log"; do
      [ "$SECONDS" -lt "$end" ] || zw_fail "the picture at $size: $(cat "$ZW_TMP/reader.log")"
      sleep 0.1
    done
  fi
  # Rows 3 to 23 (the board, the skill, the menu; the blinking marker's label aside) cell for cell.
  zw_wait_row 10 '^SKILL {31}<F1>$' "the level selection screen at $size"
  zw_shot "$ZW_TMP/sized.png"
  "$ZW_READER" "$ZW_TMP/sized.png" 2>"$ZW_TMP/reader.log" | sed -n '3,23p' >"$ZW_TMP/got"
  grep -q ", 0 cells unmatched" "$ZW_TMP/reader.log" || zw_fail "at $size: $(cat "$ZW_TMP/reader.log")"
  diff <(grep -v '^        ∙──────────   ──────────∙\|^        ∙────────── 2 ──────────∙' "$expected") \
       <(grep -v '^        ∙──────────   ──────────∙\|^        ∙────────── 2 ──────────∙' "$ZW_TMP/got") >&2 ||
    zw_fail "at $size the screen reads otherwise"
  rect=$(sed -n 's/.* at \([0-9]*\),\([0-9]*\) \([0-9]*\)x\([0-9]*\),.*/\1,\2,\3,\4/p' "$ZW_TMP/reader.log")
  python3 "$(dirname "$0")/rung_profiles.py" "$ZW_TMP/sized.png" "$rect" >"$ZW_TMP/rungs"
  # The same ink on every rung, to within a quarter of a pixel.
  spread=$(awk 'NR == 1 { lo = hi = $2 } { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2 } END { print hi - lo }' "$ZW_TMP/rungs")
  awk -v s="$spread" 'BEGIN { exit !(s <= 0.25) }' ||
    zw_fail "at $size the rungs differ in thickness: $(tr '\n' ';' <"$ZW_TMP/rungs")"
  zw_pass "at $size (picture $rect): read cell for cell, the rungs' ink $(awk '{ printf "%s ", $2 }' "$ZW_TMP/rungs")"
done

# Unmapped and mapped again (minimised and restored): the X server keeps nothing of what the
# window showed, and the blink alone would bring back only its marker.
xdotool windowunmap --sync "$ZW_WINDOW"
xdotool windowmap --sync "$ZW_WINDOW"
zw_wait_row 10 '^SKILL {31}<F1>$' "the level selection screen mapped again"
zw_wait_row 25 ' QUILLBRIDGE SOFTWARE$' "the company line mapped again"
zw_pass "unmapped and mapped again, the whole picture is back"

# Alt+Space is Space, as on the PC: it quits on the level selection screen.
zw_keys alt+space
zw_expect_end 0 "Alt+Space on the level selection screen"
zw_pass "Alt+Space quits on the level selection screen"
