# The terminal's own encoding, asked of the terminal: an 8-bit xterm in colour under LANG=C
# (a pseudo-terminal of this test's that answers the cursor position request as one would)
# gets the line-drawing set and no byte of 0x80 or above. The monochrome terminal is in
# test_encoding_mono.sh, terminals that do not answer and UTF-8 ones in
# test_encoding_answers.sh.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/eight_bit_lib.sh"

# An 8-bit xterm in colour under LANG=C: a whole game won by reading the lamps, a game given
# up, the exit.
start_eight_bit xterm "the level selection screen"
zt_expect_at 1 1 "                ZELTRAN"
zt_expect_at 21 9 "·────────── 0 ──────────·"
zt_expect_at 5 9 "·────────── 8 ──────────·"
zt_pass "8-bit terminal: the board in line drawing"
zt_keys F5
win_two_digit_game
zt_wait_for '^AGAIN( |$)' "the replay menu"
zt_pass "8-bit terminal: a game won in $guesses guesses"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "the second game's guess line"
zt_keys Escape
zt_wait_for '^ANSWER: [0-9]{2} *$' "the answer"
zt_wait_for '^AGAIN( |$)' "the replay menu after giving up"
zt_keys F1
zt_wait_for '^SKILL' "the level selection screen again"
zt_keys Space
zt_expect_restored 0 "8-bit terminal: the exit"
expect_ascii_only "8-bit terminal"
zt_pass "8-bit terminal: nothing but ASCII written"
zt_stop_shell
