#!/usr/bin/env bash
# A game on a real terminal: started with F5, a guess typed and scored, another begun and
# given up with Esc. The answer shows on row 24 and the guess line is erased; then the replay
# menu, back to the level selection screen with F1, and Space quits with the terminal given
# back. Usage: test_game_given_up.sh BUILD_DIR
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 80 25
zt_launch tmux-256color "'$ZT_GAME'"
zt_wait_for 'QUILLBRIDGE SOFTWARE' "the level selection screen"
row0=$(zt_origin_row)
col0=$(zt_origin_column 40)

sleep 1; zt_keys F5
zt_wait_for 'TURN: 1 ' "turn 1"
zt_wait_for 'GUESS: \[  \]' "the empty guess line of skill 1"
zt_keys 1 2
zt_wait_for 'GUESS: \[12\]' "the typed guess"
zt_keys Enter
zt_wait_for 'TURN: 2 ' "turn 2 after the lamp sweeps"
zt_expect_at $((row0 + 23)) "$col0" ' LAST: [12]'
zt_expect_at $((row0 + 24)) "$col0" 'GUESS: [  ]'

zt_keys 3
zt_wait_for 'GUESS: \[3 \]' "a part guess"
zt_keys Escape
zt_wait_for 'ANSWER: [0-9]{2} ' "the answer"
answer=$(zt_text_at $((row0 + 23)) "$col0" 12)
[[ $answer =~ ^ANSWER:\ [0-9]{2}\ \ $ ]] || zt_fail "row 24 reads '$answer'"
zt_wait_for 'AGAIN' "the replay menu"
guess_line=$(zt_text_at $((row0 + 24)) "$col0" 40)
[ -z "${guess_line// /}" ] || zt_fail "the guess line was not erased: '$guess_line'"
zt_expect_at $((row0 + 2)) "$col0" 'TURN: 2 '
zt_pass "a game given up shows its answer"

zt_keys F1
zt_wait_for 'QUILLBRIDGE SOFTWARE' "the level selection screen again"
zt_keys Space
zt_expect_restored 0 "quit after a game given up"
zt_pass "quit after the game"
