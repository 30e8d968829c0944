#!/usr/bin/env bash
# A flood in the window: 10 000 keys typed by a program as fast as it can, then Esc. The
# game keeps no more of a flood than the PC's buffer of 15 keys, so Esc gives the game up
# seconds later, not minutes (the first Esc may itself come within the flood, and be
# refused as its keys are: it is pressed again each second until the answer shows).
# Usage: test_window_floods.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x
zw_launch --window
zw_wait_row 10 '^SKILL' "the level selection screen"
zw_keys F5
zw_wait_row 25 '^GUESS: \[  \]' "the empty guess line"

head -c 10000 /dev/zero | tr '\0' 'x' > "$ZW_TMP/keys"
xdotool type --delay 0 --file "$ZW_TMP/keys"
pressed=-1
esc_until_answer() {
  if [ "$SECONDS" -gt "$pressed" ]; then
    zw_keys Escape
    pressed=$SECONDS
  fi
  zw_row_matches 24 '^ANSWER: [0-9]{2}  '
}
wait_until zw_fail "the answer after the flood" esc_until_answer
zw_pass "Esc gives the game up after 10 000 keys typed at once"

zw_wait_row 11 '^AGAIN' "the replay menu"
zw_keys F1
zw_wait_row 10 '^SKILL' "the level selection screen again"
zw_keys space
zw_expect_end 0 "Space after the flood"
