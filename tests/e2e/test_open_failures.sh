# When the terminal cannot be taken, the one-line message names the real cause and the
# terminal is left as it was; an unknown terminal type falls back to xterm-256color without a
# leak (leak detection is on in every real-terminal test).
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 80 25

# Runs the test program with the words before it (environment, limits) and waits for its end
# or its frame. Leaves its standard error in $ZT_TMP/err.
launch() {
  rm -f "$ZT_TMP/err"
  zt_type "clear"
  zt_launch tmux-256color "bash -c \"$1 exec '$ZT_KEY_ECHO'\" 2> '$ZT_TMP/err'"
  local end=$((SECONDS + ZT_TIMEOUT))
  until [ -s "$ZT_TMP/status" ] || zt_capture | grep -q 'KEY ECHO'; do
    [ "$SECONDS" -lt "$end" ] || zt_fail "$2: neither an end nor the frame"
    sleep 0.05
  done
}

expect_message() {
  local what=$1 text=$2
  zt_expect_restored 1 "$what"
  [ "$(wc -l < "$ZT_TMP/err")" = 1 ] || zt_fail "$what: not one line: $(cat "$ZT_TMP/err")"
  grep -Fxq -- "key_echo: $text" "$ZT_TMP/err" || zt_fail "$what: the message is: $(cat "$ZT_TMP/err")"
}

launch "TERM=zt-no-such-terminal" "an unknown type"
zt_wait_for 'KEY ECHO' "an unknown type: the frame drawn with xterm-256color"
zt_keys q
zt_expect_restored 0 "an unknown type"
zt_pass "an unknown terminal type falls back to xterm-256color"

launch "TERM=dumb" "a dumb terminal"
expect_message "a dumb terminal" "the terminal type 'dumb' cannot place text on the screen"
zt_pass "a dumb terminal"

# Too few descriptors: from the fewest that let the program start at all up to the first
# limit at which it draws, each failure says so, never that the terminal type is unknown.
# (Without leak detection: the leak check at the exit needs descriptors of its own. The
# sanitizers' reports of these runs are not judged either: with almost no descriptors their
# own checks fail, and report false alarms.)
failures=0
started=
for limit in $(seq 4 16); do
  launch "ulimit -n $limit; ASAN_OPTIONS=\\\$ASAN_OPTIONS:detect_leaks=0:log_path=$ZT_TMP/fd-limit UBSAN_OPTIONS=\\\$UBSAN_OPTIONS:log_path=$ZT_TMP/fd-limit" "at most $limit descriptors"
  if zt_capture | grep -q 'KEY ECHO' || ! grep -q '^key_echo: ' "$ZT_TMP/err"; then
    # Started: the end of this run is not judged. With so few descriptors the sanitizers'
    # own checks fail (they need a pipe to test memory) and may end it first.
    children=$(cat /proc/"$(zt_pane_format '#{pane_pid}')"/task/*/children 2>/dev/null || true)
    [ -z "$children" ] || kill -s KILL $children 2>/dev/null || true
    started=$limit
    break
  fi
  expect_message "at most $limit descriptors" "$(sed 's/^key_echo: //' "$ZT_TMP/err")"
  grep -q ': Too many open files$' "$ZT_TMP/err" || zt_fail "at most $limit descriptors: $(cat "$ZT_TMP/err")"
  failures=$((failures + 1))
done
[ -n "$started" ] || zt_fail "no frame with 16 descriptors"
[ "$failures" -gt 0 ] || zt_fail "no failure for want of descriptors"
zt_pass "too few descriptors, said so ($failures limits, the frame at $started)"
