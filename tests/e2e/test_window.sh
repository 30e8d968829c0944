#!/usr/bin/env bash
# The game in a real window under Xvfb, read back from the window's pixels: the title band,
# the level selection screen, F1 stepping the skill, a whole game won by a player that reads
# only the lamps, a game given up with Esc, the replay menu, and the ends: Space, Ctrl+Break
# and the window's close button.
# Usage: test_window.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x
zw_launch --window

# The window: its title and the 4:3 shape.
[ "$(xdotool getwindowname "$ZW_WINDOW")" = ZELTRAN ] || zw_fail "the window's title"
eval "$(xdotool getwindowgeometry --shell "$ZW_WINDOW")"
[ $((WIDTH * 3)) = $((HEIGHT * 4)) ] || zw_fail "the window is ${WIDTH}x${HEIGHT}, not 4:3"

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

# Resized to other shapes, the picture keeps the 4:3 shape in the middle, with black bars:
# at 720 dots across when that is close to the room there is, else as large as fits. (At the
# screen's corner: a screenshot holds only the part of a window that is on the screen.)
xdotool windowmove "$ZW_WINDOW" 0 0
for size in "1000 600 140,30 720x540" "1100 700 83,0 933x699" "800 1000 40,230 720x540"; do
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

# A whole game, played from the lamps alone (tests/support/player.py): keep every code that
# agrees with the lamps of each guess, guess the first.
zw_keys F5
zw_wait_row 3 '^TURN: 1 ' "turn 1"
zw_wait_row 25 '^GUESS: \[  \]' "the empty guess line"
# The menu (won), or the next turn's number and its empty guess line.
turn_over() {
  zw_screen >"$ZW_TMP/screen" || return 1
  if zw_row 11 | grep -q '^AGAIN'; then won=1; return 0; fi
  zw_row 3 | grep -q "^TURN: $((turn + 1)) " && zw_row 25 | grep -q '^GUESS: \[  \]'
}
history=()
turn=1
won=
while [ -z "$won" ]; do
  guess=$($ZW_PLAYER next 2 "${history[@]}") || zw_fail "no code agrees with the lamps: ${history[*]}"
  zw_keys "${guess:0:1}" "${guess:1:1}"
  zw_wait_row 25 "^GUESS: \\[$guess\\]" "the typed guess $guess"
  zw_keys Return
  wait_until zw_fail "the result of the guess $guess at turn $turn" turn_over
  [ -n "$won" ] && break
  turn=$((turn + 1))
  read -r left right < <($ZW_PLAYER lamps <"$ZW_TMP/screen")
  [ "$left" != none ] && [ "$right" != none ] || zw_fail "turn $turn: the lamps cannot be read"
  zw_row 24 | grep -q "^ LAST: \[$guess\]" || zw_fail "turn $turn: row 24 reads '$(zw_row 24)'"
  history+=("$guess:$left:$right")
  [ "$turn" -le 12 ] || zw_fail "the game goes on past 12 turns"
done
# The win: the rung of two digits in place, both lamps lit, in blinking white.
zw_wait_row 17 '^ {8}☼────────── 2 ──────────☼' "the win display's on phase"
zw_wait_row 17 '^ {8} {25}' "the win display's off phase"
zw_wait_colours 17 '^\.{8}f{11}\.ff?\.f{11}' "the win display in white"
zw_row 10 | grep -q '^<F5>' && zw_row 13 | grep -q '^<F1>' && zw_row 14 | grep -q '^CHANGE' || zw_fail "the replay menu"
zw_pass "a game won in $turn turns by reading the lamps; the replay menu"

# Another game, given up at once with Esc: the answer on row 24, the guess line erased.
zw_keys F5
zw_wait_row 3 '^TURN: 1 ' "the next game"
zw_wait_row 25 '^GUESS: \[  \]' "the next game's guess line"
zw_keys Escape
zw_wait_row 24 '^ANSWER: [0-9]{2}  ' "the answer"
zw_wait_row 11 '^AGAIN' "the replay menu after giving up"
zw_row 25 | grep -q '^ *$' || zw_fail "the guess line was not erased: '$(zw_row 25)'"
zw_pass "Esc gives up and shows the answer"

# F1 back to the level selection screen, and Space quits: the window closes.
zw_keys F1
zw_wait_row 10 '^SKILL' "the level selection screen again"
zw_keys space
zw_expect_end 0 "Space on the level selection screen"
zw_pass "Space quits and the window closes"

# Ctrl+Break (Ctrl+Pause) ends the program at once with *Break* and status 0; Ctrl+C and
# Ctrl+Z are keys like any other in the window.
zw_launch
zw_wait_row 10 '^SKILL' "the level selection screen, started without a terminal"
zw_keys F5
zw_wait_row 25 '^GUESS: \[  \]' "a game"
zw_keys ctrl+c ctrl+z 4
zw_wait_row 25 '^GUESS: \[4 \]' "a digit after Ctrl+C and Ctrl+Z"
zw_keys ctrl+Pause
zw_expect_end 0 "Ctrl+Break"
[ "$(cat "$ZW_TMP/stdout")" = "*Break*" ] || zw_fail "Ctrl+Break printed '$(cat "$ZW_TMP/stdout")'"
zw_pass "without a terminal the window opens; Ctrl+C and Ctrl+Z are keys; Ctrl+Break ends"

# The close button ends the program as a hang-up does.
zw_launch --window
zw_wait_row 10 '^SKILL' "the level selection screen"
"$ZW_BUILD/tests/x_close" "$ZW_WINDOW"
zw_expect_end 129 "the close button"
zw_pass "the close button ends the program"

# A request to terminate ends the program by its signal, also while the replay menu waits
# with no deadline at all.
for case in "INT 130 level" "TERM 143 menu" "HUP 129 level" "QUIT 131 menu"; do
  read -r sig status where <<<"$case"
  zw_launch --window
  zw_wait_row 10 '^SKILL' "the level selection screen"
  if [ "$where" = menu ]; then
    zw_keys F5
    zw_wait_row 25 '^GUESS: \[  \]' "a game"
    zw_keys Escape
    zw_wait_row 11 '^AGAIN' "the replay menu"
  fi
  [ -n "$ZW_GAME_PID" ] || zw_fail "the window names no process"
  kill -"$sig" "$ZW_GAME_PID"
  zw_expect_end "$status" "SIG$sig on the $where screen"
done
zw_pass "SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program by their signal"
