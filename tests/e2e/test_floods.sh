#!/usr/bin/env bash
# Floods of input on a real terminal: bracketed paste is on while the game runs and off at
# its end; in a game, a 70 000-byte OSC 52 string, a 1 MB paste marked as one (as tmux pastes
# when asked) and a 1 MB paste without the marks come in, each followed by Esc, and each
# game is given up by that Esc, with the terminal given back at the end. How long each Esc
# took to show the answer is printed, not judged: the deadline only guards against a hang.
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

# One game: the flood (tmux paste-buffer arguments), then Esc; the answer shows, from no
# other key than Esc, and the replay menu follows.
flood_then_esc() {
  local what=$1
  shift
  zt_wait_for '^GUESS: \[  \]$' "the empty guess line ($what)"
  zt paste-buffer "$@" -t "$ZT_PANE"
  local pressed
  pressed=$(date +%s.%N)
  zt_keys Escape
  zt_wait_for '^ANSWER: [0-9]{2} *$' "the answer after $what"
  echo "Esc after $what: the answer showed $(awk -v a="$pressed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s later"
  zt_pass "Esc gives the game up after $what"
  zt_wait_for '^AGAIN( |$)' "the replay menu ($what)"
}

flood_then_esc "a 70 000-byte OSC 52 string" -b osc52
zt_keys F5
flood_then_esc "a 1 MB paste marked as one" -p -b paste
zt_keys F5
flood_then_esc "a 1 MB paste without marks" -b paste
zt_keys F1
zt_wait_for '^SKILL' "the level selection screen again"
zt_keys Space
zt_expect_restored 0 "quit after the floods"
