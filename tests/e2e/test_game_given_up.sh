#!/usr/bin/env bash
# A game on a real terminal: started with F5, a guess typed and scored, a second begun and
# given up with Esc. The answer shows on row 24 and the guess line is erased; then the replay
# menu, F1 back to the level selection screen, and Space quits with the terminal given back.
# Usage: test_game_given_up.sh BUILD_DIR
source "$(dirname "$0")/lib.sh" "$1"


zt_start_shell 40 25
zt_launch tmux-256color "$ZT_GAME"
zt_wait_for '^SKILL' "the level selection screen"
# The marker blinking shows the screen's waiting loop runs, with F1 and F5 armed.
zt_wait_at 17 20 " 2 " "the level marker"
zt_wait_at 17 20 "   " "the level marker blinking"

zt_keys F5
zt_wait_for '^TURN: 1 *$' "turn 1"
zt_wait_for '^GUESS: \[  \]$' "the empty guess line of a 2-digit code"
zt_keys 1 2
zt_wait_for '^GUESS: \[12\]$' "the typed guess"
zt_keys Enter
zt_wait_for '^TURN: 2 *$|^AGAIN( |$)' "the result of the guess 12"
if zt_capture | grep -Eq '^AGAIN( |$)'; then
  # 12 was the code (one game in a hundred): the game is won, so play another.
  [ -z "$(zt_text_at 24 1 40 | tr -d ' ')" ] || zt_fail "a win at the first turn shows no last guess"
  zt_keys F5
  zt_wait_for '^TURN: 1 *$' "the next game"
  zt_wait_for '^GUESS: \[  \]$' "the next game's guess line"
else
  zt_expect_at 24 1 " LAST: [12]"
  zt_wait_for '^GUESS: \[  \]$' "the guess line of turn 2"
fi

zt_keys 3
zt_wait_for '^GUESS: \[3 \]$' "a part guess"
zt_keys Escape
zt_wait_for '^ANSWER: [0-9]{2} *$' "the answer"
zt_wait_for '^AGAIN( |$)' "the replay menu"
answer=$(zt_text_at 24 1 40)
[[ $answer =~ ^ANSWER:\ [0-9]{2}\ *$ ]] || zt_fail "row 24 reads '$answer'"
guess_line=$(zt_text_at 25 1 40)
[ -z "${guess_line// /}" ] || zt_fail "the guess line was not erased: '$guess_line'"
zt_wait_for '^TURN: [12] *$' "the turn line kept"
zt_pass "a game given up shows its answer and erases the guess line"

zt_keys F1
zt_wait_for '^SKILL' "the level selection screen again"
zt_wait_at 17 20 " 2 " "the level marker"
zt_keys Space
zt_expect_restored 0 "quit after a game given up"
zt_pass "quit after the game"
