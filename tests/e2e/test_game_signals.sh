# The game itself ended by signals that ask a program to end but that it does not use, on the
# level selection screen and in a game: the terminal comes back as it was, and the game dies
# by the signal.
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 60 30

# signal | exit status
for case in PIPE:141 USR1:138 ALRM:142 XCPU:152; do
  sig=${case%%:*}
  status=${case##*:}
  for screen in level game; do
    what="SIG$sig on the $screen screen"
    zt_type "clear"
    zt_launch tmux-256color "$ZT_GAME"
    zt_wait_for '^ *SKILL' "$what: the level selection screen"
    if [ "$screen" = game ]; then
      zt_keys F5
      zt_wait_for '^ *GUESS: \[  \]$' "$what: the guess line"
    fi
    kill -s "$sig" "$(zt_program_pid)"
    zt_expect_restored "$status" "$what"
    zt_pass "$what"
  done
done
