#!/usr/bin/env bash
# A whole game in a real window under Xvfb, won by a player that reads only the lamps from the
# window's pixels; a game given up with Esc; the replay menu; Space quits.
# Usage: test_window_game.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x
zw_launch --window
zw_wait_row 10 '^SKILL {31}<F1>$' "the level selection screen"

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
