# The terminal's own encoding, asked of the terminal: an 8-bit terminal (a pseudo-terminal of
# this test's that answers the cursor position request as one would) gets the line-drawing
# set or ASCII and no byte of 0x80 or above, in colour and in monochrome; a UTF-8 terminal
# gets UTF-8 glyphs under any locale; a terminal that does not answer is taken at the
# locale's word; keys typed while the question is out are kept.
source "$(dirname "$0")/lib.sh" "$1"

# PYTHONCOERCECLOCALE=0: Python would otherwise put LC_CTYPE=C.UTF-8 in the program's environment.
EIGHT_BIT="env PYTHONCOERCECLOCALE=0 python3 $(dirname "$0")/eight_bit_terminal.py"
LOG=$ZT_TMP/written

# Fails if the program wrote a byte of 0x80 or above, the question's one character (é, at the
# start of the log) excepted.
expect_ascii_only() {
  local what=$1
  python3 - "$LOG" "$what" <<'PY' || zt_fail "$what: bytes of 0x80 or above written"
import sys
data = open(sys.argv[1], "rb").read()
probe = b"\r\xc3\xa9\x1b[6n"
if not data.startswith(probe):
    sys.exit(print(sys.argv[2] + ": the log does not start with the question: %r" % data[:20]))
high = [i for i, b in enumerate(data[len(probe):]) if b >= 0x80]
if high:
    at = high[0] + len(probe)
    sys.exit(print(sys.argv[2] + ": %d bytes of 0x80 or above, first at %d: %r" % (len(high), at, data[at - 20:at + 20])))
PY
}

# An 8-bit xterm in colour under LANG=C: a whole game won by reading the lamps (the lit lamp
# is the line-drawing diamond), a game given up, the exit.
ZT_READ_ACS=1
ZT_LIT=◆
zt_start_shell 40 25
zt_launch xterm LANG=C $EIGHT_BIT "$LOG" "$ZT_GAME"
zt_wait_for '^SKILL' "the level selection screen"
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

# A monochrome 8-bit terminal (vt100): active rungs bold, inactive ones not, the marker
# blinking, the lamps readable.
zt_type clear
zt_launch vt100 LANG=C $EIGHT_BIT "$LOG" "$ZT_GAME"
zt_wait_for '^SKILL' "vt100: the level selection screen"
zt_wait_at 17 20 " 2 " "vt100: the level marker"
zt_wait_at 17 20 "   " "vt100: the level marker blinking"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "vt100: the guess line"
zt_expect_at 21 9 "·────────── 0 ──────────·"
rows=$(zt capture-pane -p -e -t "$ZT_PANE")
for n in 0 1 2 3 8; do
  row=$(sed -n "$((21 - 2 * n))p" <<< "$rows")
  if [ "$n" -le 2 ]; then
    [[ "$row" == *$'\e[1m'* ]] || zt_fail "vt100: active rung $n not bold: $(printf '%q' "$row")"
  else
    [[ "$row" != *$'\e[1m'* ]] || zt_fail "vt100: inactive rung $n bold: $(printf '%q' "$row")"
  fi
done
zt_keys 1 2 Enter
zt_wait_for '^TURN: 2 *$|^AGAIN( |$)' "vt100: the result of 12"
[ "$(lit_rung 9)" != none ] || zt_fail "vt100: no lit lamp on the left"
zt_keys Escape
zt_wait_for '^AGAIN( |$)' "vt100: the replay menu"
zt_keys F1
zt_wait_for '^SKILL' "vt100: the level selection screen again"
zt_keys Space
# A vt100 has no alternate screen to leave: the shell's earlier lines are gone.
zt_wait_for '^EXIT 0$' "vt100: the exit"
cmp -s "$ZT_TMP/stty.before" "$ZT_TMP/stty.after" || zt_fail "vt100: terminal settings changed"
expect_ascii_only "vt100"
zt_pass "monochrome 8-bit terminal"
ZT_READ_ACS=0
ZT_LIT=☼

# A terminal that answers nothing: the locale decides, after a short wait; keys typed before
# the program asked still arrive.
zt_type clear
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
zt_expect_at 3 1 "GLYPHS ☼─█·"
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
