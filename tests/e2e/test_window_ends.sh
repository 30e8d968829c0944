#!/usr/bin/env bash
# The window's ends under Xvfb: started without a terminal, Ctrl+C and Ctrl+Z are keys and
# Ctrl+Break ends; the close button is the player's way out, with status 0.
# Usage: test_window_ends.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x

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

# The close button is the player's way out: status 0.
zw_launch --window
zw_wait_row 10 '^SKILL' "the level selection screen"
"$ZW_BUILD/tests/x_close" "$ZW_WINDOW"
zw_expect_end 0 "the close button"
zw_pass "the close button ends the program with status 0"
