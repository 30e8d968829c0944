#!/usr/bin/env bash
# The window under Xvfb ended by the termination signals, on a screen that waits with a
# deadline and on one that waits with none.
# Usage: test_window_signals.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x

# A request to terminate ends the program by its signal, also while the replay menu waits
# with no deadline at all.
for case in "INT 130 level" "TERM 143 menu" "HUP 129 level" "QUIT 131 menu"; do
  read -r sig status where <<<"$case"
  zw_launch --window
  zw_wait_row 10 '^SKILL' "the level selection screen"
  if [ "$where" = menu ]; then
    zw_keys F5
    zw_wait_row 25 '^GUESS: \[  \]' "a game"
    zw_keys Escape
    zw_wait_row 11 '^AGAIN' "the replay menu"
  fi
  [ -n "$ZW_GAME_PID" ] || zw_fail "the window names no process"
  kill -"$sig" "$ZW_GAME_PID"
  zw_expect_end "$status" "SIG$sig on the $where screen"
done
zw_pass "SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program by their signal"
