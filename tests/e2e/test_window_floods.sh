#!/usr/bin/env bash
# A flood in the window: 10 000 keys typed by a program as fast as it can, then one Esc. The
# game keeps no more of a flood than the PC's buffer of 15 keys, and the Esc, though it comes
# within the flood, drops those and gives the game up. How long it took to show the answer is
# printed, not judged: the deadline only guards against a hang.
# Usage: test_window_floods.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x
zw_launch --window
zw_wait_row 10 '^SKILL' "the level selection screen"
zw_keys F5
zw_wait_row 25 '^GUESS: \[  \]' "the empty guess line"

head -c 10000 /dev/zero | tr '\0' 'x' > "$ZW_TMP/keys"
xdotool type --delay 0 --file "$ZW_TMP/keys"
pressed=$(date +%s.%N)
zw_keys Escape
zw_wait_row 24 '^ANSWER: [0-9]{2}  ' "the answer after the flood"
echo "Esc after 10 000 typed keys: the answer showed $(awk -v a="$pressed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s later"
zw_pass "one Esc gives the game up after 10 000 keys typed at once"

zw_wait_row 11 '^AGAIN' "the replay menu"
zw_keys F1
zw_wait_row 10 '^SKILL' "the level selection screen again"
zw_keys space
zw_expect_end 0 "Space after the flood"
