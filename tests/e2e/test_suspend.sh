# Ctrl+Z, and a stop request sent from outside, give the terminal back to the shell as it
# was; `fg` brings the program back with its whole screen redrawn.
source "$(dirname "$0")/lib.sh" "$1"

# Waits for the shell to report the stopped job, then checks the terminal as the shell has it.
expect_stopped() {
  local what=$1 times=$2 end=$((SECONDS + ZT_TIMEOUT))
  until [ "$(zt_capture | grep -c 'Stopped')" -ge "$times" ]; do
    [ "$SECONDS" -lt "$end" ] || zt_fail "$what: no report of the stop from the shell"
    sleep 0.05
  done
  zt_wait_format '#{alternate_on}' 0
  [ "$(zt_pane_format '#{cursor_flag}')" = 1 ] || zt_fail "$what: cursor hidden while stopped"
  zt_type "stty -g > '$ZT_TMP/stty.stopped'"
  zt_wait_file "$ZT_TMP/stty.stopped" "$what: the terminal settings while stopped"
  cmp -s "$ZT_TMP/stty.before" "$ZT_TMP/stty.stopped" || zt_fail "$what: terminal settings differ while stopped"
  rm -f "$ZT_TMP/stty.stopped"
}

# Back in the foreground: the whole frame, centred, and keys work again.
expect_back() {
  local what=$1 row column
  zt_type "fg; $ZT_AFTER_RUN"
  zt_wait_format '#{alternate_on}' 1
  row=$(zt_origin_row)
  column=$(zt_origin_column 40)
  zt_wait_at $((row + 24)) $((column + 39)) "#" "$what: the frame's corner after fg"
  zt_expect_at "$row" "$column" "KEY ECHO"
  zt_wait_format '#{cursor_flag}' 0
  zt_keys 4
  zt_wait_for '^ *KEY 52 0 *$' "$what: a key after fg"
}

zt_start_shell 100 30
zt_launch tmux-256color "$ZT_KEY_ECHO"
zt_wait_for 'KEY ECHO' "the frame"

zt_keys C-z
expect_stopped "Ctrl+Z" 1
expect_back "Ctrl+Z"
zt_pass "Ctrl+Z and fg"

kill -s TSTP "$(zt_program_pid)"
expect_stopped "SIGTSTP" 2
expect_back "SIGTSTP"
zt_pass "SIGTSTP and fg"

# SIGSTOP cannot be caught: the screen stays as it is while stopped, and on SIGCONT the
# program takes its modes back and redraws (a key is then read without Enter).
kill -s STOP "$(zt_program_pid)"
end=$((SECONDS + ZT_TIMEOUT))
until [ "$(zt_capture | grep -c 'Stopped')" -ge 1 ] && [ "$(zt_pane_format '#{alternate_on}')" = 1 ]; do
  [ "$SECONDS" -lt "$end" ] || zt_fail "SIGSTOP: no report of the stop from the shell"
  sleep 0.05
done
expect_back "SIGSTOP"
zt_wait_gone 'Stopped' "SIGSTOP: the shell's lines on the redrawn screen"
zt_pass "SIGSTOP and fg"

zt_keys q
zt_expect_restored 0 "after the stops"
zt_pass "end after the stops"

# `kill %1` on a stopped game (SIGTERM, then SIGCONT) ends it at once, without taking the
# terminal back first, and the shell's terminal is as it was: whether the game gave the
# terminal back for the stop (Ctrl+Z) or was stopped holding it (SIGSTOP).
for stop in C-z STOP; do
  zt_type "clear"
  zt_launch tmux-256color "$ZT_KEY_ECHO"
  zt_wait_for 'KEY ECHO' "kill %1 after $stop: the frame"
  if [ "$stop" = C-z ]; then zt_keys C-z; else kill -s STOP "$(zt_program_pid)"; fi
  zt_wait_for 'Stopped' "kill %1 after $stop: the shell's report of the stop"
  # Right after the kill, bash may still see the job stopped (wait then returns 147 or 148 at
  # once, as for the stop itself): it is waited for again until its state has changed.
  zt_type "kill %1; zt_s=148; while [ \$zt_s = 147 ] || [ \$zt_s = 148 ]; do wait -f %1; zt_s=\$?; done; (exit \$zt_s); $ZT_AFTER_RUN"
  zt_expect_restored 143 "kill %1 after $stop"
  zt_pass "kill %1 after $stop"
done
