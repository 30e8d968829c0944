#!/usr/bin/env bash
# Alt with Enter, Backspace, Space and - in a game on a real terminal: each is a key the game
# refuses; none gives the game up or leaves a byte behind, and the guess goes on being typed.
# Usage: test_alt_keys.sh BUILD_DIR
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 40 25
zt_launch tmux-256color "$ZT_GAME"
zt_wait_for '^SKILL' "the level selection screen"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "the empty guess line of a 2-digit code"
zt_keys 3
zt_wait_for '^GUESS: \[3 \]$' "a part guess"
for key in M-Enter M-BSpace M-Space M--; do
  zt_keys "$key"
  zt_keys 9  # typed after it: shown, so the key before it was read and left nothing behind
  zt_wait_for '^GUESS: \[39\]$' "$key: the game still takes digits"
  zt_keys BSpace
  zt_wait_for '^GUESS: \[3 \]$' "$key: the guess line back as it was"
  if zt_capture | grep -q 'ANSWER:'; then zt_fail "$key gave the game up"; fi
done
zt_keys 4
zt_wait_for '^GUESS: \[34\]$' "the guess completed"
if zt_capture | grep -q 'ANSWER:'; then zt_fail "the game was given up"; fi
zt_pass "Alt+Enter, Alt+Backspace, Alt+Space and Alt+- are refused and the game goes on"

zt_keys Escape
zt_wait_for '^ANSWER: [0-9]{2} *$' "the answer after Esc"
zt_wait_for '^AGAIN( |$)' "the replay menu"
zt_keys F1
zt_wait_for '^SKILL' "the level selection screen again"
zt_keys Space
zt_expect_restored 0 "quit after the game"
zt_pass "quit after the game"
