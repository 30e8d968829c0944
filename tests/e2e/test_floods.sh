#!/usr/bin/env bash
# Floods of input on a real terminal: bracketed paste is on while the game runs and off at
# its end; in a game, a 70 000-byte OSC 52 string and a 1 MB paste (as tmux pastes, marked)
# come in, and Esc still gives the game up, with the terminal given back at the end.
# Usage: test_floods.sh BUILD_DIR
source "$(dirname "$0")/lib.sh" "$1"

python3 "$(dirname "$0")/pty_driver.py" marks "$ZT_GAME" SKILL

{ printf '\033]52;c;'; head -c 70000 /dev/zero | tr '\0' 'A'; printf '\007'; } > "$ZT_TMP/osc52"
head -c 1048576 /dev/zero | tr '\0' 'x' > "$ZT_TMP/paste"

zt_start_shell 40 25
zt load-buffer -b osc52 "$ZT_TMP/osc52"
zt load-buffer -b paste "$ZT_TMP/paste"
zt_launch tmux-256color "$ZT_GAME"
zt_wait_for '^SKILL' "the level selection screen"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "the empty guess line"
zt paste-buffer -b osc52 -t "$ZT_PANE"      # as it is: a control string
zt paste-buffer -p -b paste -t "$ZT_PANE"   # with the marks, as the game asked for them
zt_keys Escape
zt_wait_for '^ANSWER: [0-9]{2} *$' "the answer after the flood"
zt_pass "Esc gives the game up after a 70 000-byte OSC 52 string and a 1 MB paste"
zt_wait_for '^AGAIN( |$)' "the replay menu"
zt_keys F1
zt_wait_for '^SKILL' "the level selection screen again"
zt_keys Space
zt_expect_restored 0 "quit after the flood"
