#!/usr/bin/env bash
# The game in a real window under Xvfb, read back from the window's pixels: the title band,
# the level selection screen, the picture's shape when resized, F1 stepping the skill. The
# game itself and the ends are in test_window_game.sh, test_window_ends.sh and
# test_window_signals.sh, each with an X server of its own.
# Usage: test_window.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x
zw_launch --window

# The window: its title and the 4:3 shape.
[ "$(xdotool getwindowname "$ZW_WINDOW")" = ZELTRAN ] || zw_fail "the window's title"
eval "$(xdotool getwindowgeometry --shell "$ZW_WINDOW")"
[ $(((WIDTH * 3 - HEIGHT * 4) ** 2)) -le 9 ] || zw_fail "the window is ${WIDTH}x${HEIGHT}, not 4:3"

zw_wait_row 1 '^ {16}ZELTRAN {17}$' "the title band"
zw_wait_row 2 '^ {6}I AM PROGRAMMED TO BEAT YOU {7}$' "the title band's second row"
zw_pass "the title band"

# The level selection screen: the nine rungs, the skill and its blinking marker on rung 2.
zw_wait_row 10 '^SKILL {31}<F1>$' "the level selection screen"
for n in 8 7 6 5 4 3 1 0; do
  [ "$(zw_text_at $((21 - 2 * n)) 9 25)" = "∙────────── $n ──────────∙" ] || zw_fail "rung $n reads '$(zw_row $((21 - 2 * n)))'"
done
zw_row 11 | grep -q '^  1 ' || zw_fail "the skill shown is not 1"
zw_wait_row 17 '^ {8}∙────────── 2 ──────────∙' "the marker's on phase"
zw_wait_row 17 '^ {8}∙──────────   ──────────∙' "the marker's off phase"
zw_wait_colours 5 '^\.{8}e{11}\.e\.e{11}\.{7}$' "rung 8 in yellow"
zw_wait_colours 1 '^\.{16}e{7}\.{17}$' "the title in yellow"
zw_pass "the level selection screen, its marker blinking"

# Resized to other shapes, the picture keeps the 4:3 shape in the middle, as large as fits,
# with black bars. (At the screen's corner: a screenshot holds only the part of a window that
# is on the screen.)
xdotool windowmove "$ZW_WINDOW" 0 0
for size in "1000 600 100,0 800x600" "1100 700 83,0 933x700" "800 1000 0,200 800x600"; do
  read -r width height at extent <<<"$size"
  xdotool windowsize "$ZW_WINDOW" "$width" "$height"
  zw_wait_row 10 '^SKILL {31}<F1>$' "the level selection screen in a ${width}x${height} window"
  grep -q "40 columns at $at $extent, 0 cells unmatched" "$ZW_TMP/reader.log" ||
    zw_fail "in a ${width}x${height} window: $(cat "$ZW_TMP/reader.log")"
done
xdotool windowsize "$ZW_WINDOW" 720 540
zw_wait_row 10 '^SKILL' "the level selection screen back at 720x540"
zw_pass "resized, the picture keeps its shape"

# F1 steps the skill: 2, with the marker on rung 3; six more wrap round to 1.
zw_keys F1
zw_wait_row 11 '^  2 ' "skill 2 after F1"
zw_wait_row 15 '^ {8}∙──────────   ──────────∙  START' "the marker on rung 3"
zw_wait_row 17 '^ {8}∙────────── 2 ──────────∙' "rung 2's label back"
# One at a time: presses that come while a step is still under way merge into one.
skill=2
for key in shift+F1 ctrl+F1 alt+F1 F1 F1 F1; do
  skill=$((skill % 7 + 1))
  zw_keys "$key"
  zw_wait_row 11 "^  $skill " "skill $skill after $key"
done
zw_pass "F1 steps the skill and wraps round, with Shift, Ctrl or Alt too"

zw_keys space
zw_expect_end 0 "Space on the level selection screen"
