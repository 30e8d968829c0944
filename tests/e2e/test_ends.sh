# Every way out gives the terminal back as it was: the normal end, Ctrl+C ("*Break*"), an
# illegal function call, the signals that ask a program to end, a crash, and the whole game.
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 100 30

run_echo() {
  zt_type "clear"
  zt_launch tmux-256color "$ZT_KEY_ECHO"
  zt_wait_for 'KEY ECHO' "$1: the frame"
}

# Signals sent from outside, and crashes (SEGV, ABRT, TRAP, SYS): the program dies by the
# signal (status 128 + n) after putting the terminal back. Every signal whose default is to end
# the process is among them, the real-time ones too.
rtmin=$(kill -l RTMIN)
for case in TERM:143 HUP:129 QUIT:131 INT:130 SEGV:139 ABRT:134 PIPE:141 USR1:138 USR2:140 \
  ALRM:142 XCPU:152 XFSZ:153 VTALRM:154 PROF:155 IO:157 PWR:158 STKFLT:144 TRAP:133 SYS:159 \
  RTMIN:$((128 + rtmin)) RTMAX:$((128 + $(kill -l RTMAX))); do
  sig=${case%%:*}
  status=${case##*:}
  run_echo "SIG$sig"
  kill -s "$sig" "$(zt_program_pid)"
  zt_expect_restored "$status" "SIG$sig"
  zt_pass "SIG$sig"
done

# A signal ignored when the program starts stays ignored; the program goes on and ends the
# normal way.
zt_type "clear"
zt_launch tmux-256color "bash -c \"trap '' USR1 PIPE; exec '$ZT_KEY_ECHO'\""
zt_wait_for 'KEY ECHO' "ignored signals: the frame"
for sig in USR1 PIPE; do kill -s "$sig" "$(zt_program_pid)"; done
zt_keys 4
zt_wait_for '^ *KEY 52 0 *$' "ignored signals: a key after them"
zt_keys q
zt_expect_restored 0 "ignored signals"
zt_pass "signals ignored at start stay ignored"

# Keys that end the program, with the line it prints on the restored terminal.
# key | exit status | line shown after the end (empty: none)
key_cases=(
  "q|0|"
  "C-c|0|*Break*"
  "x|1|Illegal function call"
)
for case in "${key_cases[@]}"; do
  IFS='|' read -r key status line <<< "$case"
  run_echo "key $key"
  zt_keys "$key"
  zt_expect_restored "$status" "key $key"
  if [ -n "$line" ]; then
    zt_capture | grep -Fxq -- "$line" || zt_fail "key $key: no line '$line' after the end"
    # Printed after the screen came back, so just above the status line.
    [ "$(zt_capture | grep -B1 -E '^EXIT [0-9]+$' | head -n 1)" = "$line" ] ||
      zt_fail "key $key: '$line' not printed last"
  fi
  zt_pass "key $key"
done

# The game itself, ended by a signal once it has drawn on the alternate screen.
zt_type "clear"
zt_launch tmux-256color "$ZT_GAME"
zt_wait_format '#{alternate_on}' 1
zt_wait_for '[^ $]' "zeltran: something drawn"
kill -s TERM "$(zt_program_pid)"
zt_expect_restored 143 "zeltran"
zt_pass "zeltran"
