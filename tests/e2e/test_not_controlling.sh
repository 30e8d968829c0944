# A terminal that is not the program's controlling one (`setsid -w zeltran`): every way out
# by a signal (TERM, HUP, INT, SEGV) gives the terminal back in its modes as found; without a
# controlling terminal there is no foreground to wait for.
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 40 25
for sig in TERM HUP INT SEGV; do
  zt_type clear
  zt_launch tmux-256color setsid -w "$ZT_KEY_ECHO"
  zt_wait_for 'KEY ECHO' "$sig: the frame"
  setsid_pid=$(zt_program_pid)
  program=$(wait_until zt_fail "$sig: the program under setsid" zt_child_of "$setsid_pid")
  kill -s "$sig" "$program"
  zt_wait_file "$ZT_TMP/status" "$sig: the end"
  zt_expect_restored "$(cat "$ZT_TMP/status")" "$sig under setsid"
  zt_pass "$sig under setsid: the terminal given back"
done
