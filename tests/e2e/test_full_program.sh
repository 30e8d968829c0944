# The whole program on a real terminal, from the title to the exit: a game won by a player
# that reads only the lamps, F5 for another game, that one given up with Esc, F1 back to the
# level selection screen with the skill kept, Space, and the shell's terminal as it was.
source "$(dirname "$0")/lib.sh" "$1"

# The 40x25 pane is the game's screen: rows and columns as the game counts them.
title_row="                ZELTRAN"
slogan_row="      I AM PROGRAMMED TO BEAT YOU"

expect_band() {
  zt_expect_at 1 1 "$title_row"
  zt_expect_at 2 1 "$slogan_row"
}

# The level marker: the code length blinking on its rung, shown and gone in turn.
expect_marker() {
  local row=$1 digit=$2
  zt_wait_at "$row" 20 " $digit " "the marker on row $row"
  zt_wait_at "$row" 20 "   " "the marker on row $row blinking"
}

zt_start_shell 40 25
zt_launch tmux-256color "$ZT_GAME"

# The title: the banners through the pause, then the band on rows 1 and 2.
zt_wait_for '^          QUILLBRIDGE SOFTWARE *$' "the company banner"
zt_wait_at 11 17 "PRESENTS" "the second banner"
zt_wait_for '^ +I AM PROGRAMMED TO BEAT YOU *$' "the slogan"
expect_band
zt_pass "title"

# The level selection screen at skill 1, the marker on rung 2.
zt_wait_for '^SKILL' "the level selection screen"
zt_wait_at 11 1 "  1 " "the skill"
expect_marker 17 2
zt_expect_at 25 21 "QUILLBRIDGE SOFTWARE"
expect_band
zt_pass "level selection screen"

zt_keys F5
win_two_digit_game
zt_expect_at 10 1 "<F5>"
zt_wait_at 15 1 "LEVELS" "the replay menu's last line"
expect_band
zt_pass "a 2-digit game won in $guesses guesses"

zt_keys F5
zt_wait_for '^TURN: 1 *$' "the second game"
zt_wait_for '^GUESS: \[  \]$' "the second game's guess line"
zt_keys Escape
zt_wait_for '^ANSWER: [0-9]{2} *$' "the answer shown on giving up"
zt_wait_for '^AGAIN( |$)' "the replay menu after giving up"
expect_band
zt_pass "a game given up"

zt_keys F1
zt_wait_for '^SKILL' "the level selection screen again"
zt_wait_at 11 1 "  1 " "the skill kept"
expect_marker 17 2
expect_band
# Shift+F1 steps the skill too.
zt_keys S-F1
zt_wait_for '^  2 ' "skill 2 after Shift+F1"
expect_marker 15 3
zt_expect_at 17 20 " 2 "  # the old marker steady again
zt_pass "back to the level selection screen with the skill kept"

zt_keys Space
zt_expect_restored 0 "the exit"
zt_stop_shell
zt_pass "the shell's terminal restored"
