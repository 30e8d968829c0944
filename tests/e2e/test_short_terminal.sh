# A terminal of 24 rows, the size most emulators open at: the game shows rows 2 to 25 of its
# screen and puts its name in the terminal's title; a whole game plays there; as soon as the
# terminal has 25 rows the whole screen is back, also in the middle of a lamp sweep.
source "$(dirname "$0")/lib.sh" "$1"

resize() {
  zt resize-window -t "$ZT_PANE" -x "$1" -y "$2"
  zt_wait_format '#{pane_width}x#{pane_height}' "${1}x$2"
}

# The key_echo frame at 80x24, in one picture: the screen's row 2 at the pane's top, its corner
# on the pane's last row, its row 1 not shown.
echo_frame_at_24_rows() {
  local screen top bottom
  screen=$(zt_capture)
  top=$(sed -n 1p <<<"$screen")
  bottom=$(sed -n 24p <<<"$screen")
  [[ "$screen" != *'KEY ECHO'* ]] && [ "${top:20:4}" = "PID " ] && [ "${bottom:59:1}" = "#" ]
}

# The key_echo frame at 80x24: row 1 of the screen left out, the rest from the pane's top.
zt_start_shell 80 24
zt set -g set-titles off
zt_type 'printf "\033]2;SHELL TITLE\007"'
zt_wait_format '#{pane_title}' "SHELL TITLE"
zt_launch tmux-256color "$ZT_KEY_ECHO"
zt_wait_for '^ *PID [0-9]+ *$' "the frame at 80x24"
zt_expect_at 1 21 "PID "
zt_expect_at 2 21 "GLYPHS ☼─█·"
zt_expect_at 24 60 "#"
[[ "$(zt_capture)" != *'KEY ECHO'* ]] || zt_fail "row 1 of the screen shown on 24 rows"
zt_wait_format '#{pane_title}' "ZELTRAN"
zt_pass "80x24: rows 2 to 25, the name in the title"

resize 80 25
zt_expect_echo_frame "grown to 80x25"
resize 80 24
# Judged in one picture: while the program draws its screen anew for the smaller pane, the
# pane may show a frame half drawn, without row 1 and without its corner yet.
wait_until zt_fail "the frame at 80x24 again, without row 1" echo_frame_at_24_rows
zt_keys q
zt_expect_restored 0 "80x24"
zt_wait_format '#{pane_title}' "SHELL TITLE"
zt_pass "80x24: the title given back at the end"
zt_stop_shell

# A whole game at 80x24: the game's 40 columns start at the pane's column 21, its rows one up.
zt_start_shell 80 24
zt_launch tmux-256color "$ZT_GAME"
ZT_VIEW_COLUMN=21
ZT_ROW_SHIFT=1
zt_wait_for '^SKILL' "the level selection screen at 80x24"
zt_expect_at 1 1 "      I AM PROGRAMMED TO BEAT YOU"
zt_expect_at 20 9 "·────────── 0 ──────────·"
zt_keys F5
win_two_digit_game
zt_pass "80x24: a game won in $guesses guesses"

# The next game: a guess, and in its sweep the terminal grows to 25 rows.
zt_keys F5
zt_wait_for '^TURN: 1 *$' "the second game"
zt_wait_for '^GUESS: \[  \]$' "the second game's guess line"
zt_keys 1 2 Enter
zt_wait_at 20 9 "☼" "the sweep under way"
zt resize-window -t "$ZT_PANE" -x 80 -y 25
ZT_ROW_SHIFT=0
zt_wait_at 1 1 "                ZELTRAN" "the whole screen in the sweep"
zt_expect_at 2 1 "      I AM PROGRAMMED TO BEAT YOU"
zt_expect_at 21 10 "────────── 0 ──────────"  # the board whole (its lamps may have gone out)
zt_wait_for '^TURN: 2 *$|^AGAIN( |$)' "the end of the sweep"
if ! zt_capture | grep -Eq '^AGAIN( |$)'; then
  zt_expect_at 24 1 " LAST: [12]"
  [ "$(lit_rung 9)" != none ] && [ "$(lit_rung 33)" != none ] || zt_fail "the lamps after the sweep"
  zt_keys Escape
fi
zt_wait_for '^AGAIN( |$)' "the replay menu"
zt_pass "grown to 25 rows in a sweep: the whole screen, the game going on"
zt_keys F1
zt_wait_for '^SKILL' "the level selection screen"
zt_keys Space
ZT_VIEW_COLUMN=1
zt_expect_restored 0 "the exit"
zt_stop_shell
