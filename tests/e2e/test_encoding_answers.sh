# The terminal's own encoding, asked of the terminal: a terminal that does not answer is taken
# at the locale's word; keys typed while the question is out are kept; a UTF-8 terminal gets
# UTF-8 glyphs under any locale.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/eight_bit_lib.sh"

# A terminal that answers nothing: the locale decides, after a short wait; keys typed before
# the program asked still arrive.
zt_start_shell 40 25
zt_launch xterm LANG=C $EIGHT_BIT --silent "$LOG" "$ZT_KEY_ECHO"
ZT_READ_ACS=1 zt_expect_echo_frame "no answer, LANG=C"
ZT_READ_ACS=1 zt_expect_at "$ZT_FRAME_ROW" 1 "KEY ECHO"
ZT_READ_ACS=1 zt_expect_at 3 1 "GLYPHS ◆─#·"
zt_keys q
zt_expect_restored 0 "no answer, LANG=C"
expect_ascii_only "no answer, LANG=C"
zt_pass "no answer under LANG=C: the 8-bit screen"

zt_type clear
zt_launch xterm LANG=C.UTF-8 $EIGHT_BIT --silent "$LOG" "$ZT_KEY_ECHO"
zt_expect_echo_frame "no answer, LANG=C.UTF-8"
zt_expect_at 3 1 "GLYPHS ✹─█·"
zt_keys q
zt_expect_restored 0 "no answer, LANG=C.UTF-8"
zt_pass "no answer under a UTF-8 locale: UTF-8 glyphs"

zt_type clear
zt_launch xterm LANG=C $EIGHT_BIT --type-ahead=7 "$LOG" "$ZT_KEY_ECHO"
ZT_READ_ACS=1 zt_expect_echo_frame "typed ahead"
zt_wait_for '^KEY 55 0 *$' "the key typed while the question was out"
zt_keys q
zt_expect_restored 0 "typed ahead"
zt_pass "a key typed during the question"

# A UTF-8 terminal (the tmux pane itself answers) with the game under LANG=C: UTF-8 glyphs.
zt_type clear
zt_launch tmux-256color LANG=C LC_ALL=C "$ZT_GAME"
zt_wait_for '^SKILL' "UTF-8 terminal, LANG=C: the level selection screen"
zt_expect_at 21 9 "·────────── 0 ──────────·"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "UTF-8 terminal, LANG=C: the guess line"
zt_keys Escape
zt_wait_for '^AGAIN( |$)' "UTF-8 terminal, LANG=C: the replay menu"
zt_keys F1
zt_wait_for '^SKILL' "UTF-8 terminal, LANG=C: the level selection screen again"
zt_keys Space
zt_expect_restored 0 "UTF-8 terminal, LANG=C"
zt_pass "UTF-8 terminal under LANG=C: UTF-8 glyphs"
zt_stop_shell
