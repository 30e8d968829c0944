# A crash while the game's name is in the terminal's title (21 rows: row 1 left out): the
# emergency restore gives the title back too, as it does the modes and the screen.
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 80 21
zt set -g set-titles off
zt_type 'printf "\033]2;SHELL TITLE\007"'
zt_wait_format '#{pane_title}' "SHELL TITLE"
for sig in SEGV ABRT; do
  zt_launch tmux-256color "$ZT_KEY_ECHO"
  zt_wait_for 'PID [0-9]+' "$sig: the frame at 80x21"
  zt_wait_format '#{pane_title}' "ZELTRAN"
  kill -s "$sig" "$(zt_program_pid)"
  zt_expect_restored $((128 + $(kill -l "$sig"))) "$sig at 80x21"
  zt_wait_format '#{pane_title}' "SHELL TITLE"
  zt_pass "$sig at 80x21: the title given back"
done
