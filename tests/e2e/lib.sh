# Helpers for the real-terminal tests: a private tmux server per script, a pane with a plain
# shell of a given size, programs started in it with a pinned time of day, polling of the
# screen with a deadline, and checks that the terminal was given back as it was found.
#
# Use: source "$(dirname "$0")/lib.sh" "$1"   (the argument is the build directory)
set -euo pipefail

ZT_BUILD=$(cd "${1:?usage: bash $0 BUILD_DIR}" && pwd)
ZT_GAME=$ZT_BUILD/zeltran
ZT_KEY_ECHO=$ZT_BUILD/tests/key_echo
ZT_TMP=$(mktemp -d /tmp/zeltran-e2e.XXXXXX)
ZT_SOCKET=zeltran-$$
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait.sh"  # wait_until, ZT_TIMEOUT
ZT_PANE=zt
export LC_ALL=C.UTF-8  # the screen is read as UTF-8, one character per cell

# The time of day every program sees (a running clock from this moment): nothing depends on
# the hour the tests run at. Preloaded directly rather than through the faketime wrapper, so
# that the program is the shell's own child, gets the signals sent to it and reports its own
# exit status.
ZT_FAKETIME_AT=${ZT_FAKETIME_AT:-2026-12-20 20:00:00}
ZT_FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1 || true)
[ -n "$ZT_FAKETIME_LIB" ] || { echo "FAIL: libfaketime not found (apt-get install faketime)" >&2; exit 1; }

zt() { tmux -L "$ZT_SOCKET" -f /dev/null "$@"; }

# The program keeps standard error off the terminal while it runs, so sanitizer reports go
# to files; any report fails the test.
zt_sanitizer_reports() { cat "$ZT_TMP"/sanitizer.* 2>/dev/null || true; }

zt_cleanup() {
  local status=$?
  local reports
  reports=$(zt_sanitizer_reports)
  if [ -n "$reports" ]; then
    echo "FAIL: sanitizer reports:" >&2
    echo "$reports" >&2
    status=1
  fi
  zt kill-server 2>/dev/null || true
  rm -rf "$ZT_TMP" 2>/dev/null || { sleep 0.2; rm -rf "$ZT_TMP" 2>/dev/null || true; }
  exit "$status"
}
trap zt_cleanup EXIT

zt_dump() {
  echo "--- pane $(zt display -p -t "$ZT_PANE" '#{pane_width}x#{pane_height}' 2>/dev/null || echo '?') ---" >&2
  zt capture-pane -p -t "$ZT_PANE" >&2 2>/dev/null || true
  echo "---" >&2
}

zt_fail() {
  echo "FAIL: $*" >&2
  zt_dump
  exit 1
}

zt_pass() { echo "ok: $*"; }

# The pane as text, one line per row. With ZT_READ_ACS=1 the cells in the terminal's
# line-drawing set read as what an 8-bit terminal shows for them (tmux keeps them as the
# ASCII letters that select them).
zt_capture() {
  if [ "${ZT_READ_ACS:-0}" = 1 ]; then
    zt capture-pane -p -e -t "$ZT_PANE" | python3 -c '
import re, sys
table = dict(zip("`a0fgjklmnqtuvwxyz{|}~", "◆▒█°±┘┐┌└┼─├┤┴┬│≤≥π≠£·"))
for line in sys.stdin.read().split("\n"):
    out, acs = [], False
    for part in re.split(r"(\x1b\[[0-9;:]*m|\x0e|\x0f)", line):
        if part == "\x0e": acs = True
        elif part == "\x0f": acs = False
        elif not part.startswith("\x1b"): out.append("".join(table.get(c, c) if acs else c for c in part))
    print("".join(out))' | sed '$d'
  else
    zt capture-pane -p -t "$ZT_PANE"
  fi | zt_view_columns
}

# With ZT_VIEW_COLUMN set (the pane's column of the game's column 1), only the game's 40
# columns of each line, so that its rows read as on a 40-column pane.
# A reader such as `grep -q` may stop at its first match, before the last of the text is
# written (printf writes the text and its newline apart): the write that finds the reader gone
# is no failure, or the pipeline would fail (pipefail) although the reader matched.
zt_view_columns() {
  local line text=""
  if [ "${ZT_VIEW_COLUMN:-1}" = 1 ]; then
    text=$(cat)
  else
    while IFS= read -r line; do text+="${line:$((ZT_VIEW_COLUMN - 1)):40}"$'\n'; done
    text=${text%$'\n'}
  fi
  (
    trap '' PIPE
    printf '%s\n' "$text"
  ) 2>/dev/null || true
}

# Waits until the pane shows text matching the extended regular expression; fails after the
# deadline with the pane shown.
zt_shows() { zt_capture | grep -Eq -- "$1"; }
zt_wait_for() { wait_until zt_fail "${2:-$1}" zt_shows "$1"; }

# Waits until the pane no longer shows the pattern.
zt_shows_not() { ! zt_shows "$1"; }
zt_wait_gone() { wait_until zt_fail "this to go: ${2:-$1}" zt_shows_not "$1"; }

# Text of the pane at a row and column (both from 1), length characters.
zt_text_at() {
  local row=$1 column=$2 length=$3 line
  line=$(zt_capture | sed -n "${row}p")
  printf '%s' "${line:$((column - 1)):$length}"
}

zt_expect_at() {
  local row=$1 column=$2 text=$3 got
  got=$(zt_text_at "$row" "$column" "${#text}")
  [ "$got" = "$text" ] || zt_fail "expected '$text' at row $row column $column, found '$got'"
}

# Waits until the text stands at a row and column; the optional fourth argument says what
# was awaited, for the failure message.
zt_shows_at() { [ "$(zt_text_at "$1" "$2" "${#3}")" = "$3" ]; }
zt_wait_at() {
  wait_until zt_fail "'$3' at row $1 column $2${4:+ ($4)}" zt_shows_at "$1" "$2" "$3"
}

# Waits for the key_echo test program's frame and checks it stands centred: its title at the
# top left of the 40-column screen and its corner marker at row 25, column 40 (drawn last, so
# the whole frame is there once it shows). Leaves the screen's first row and column in
# ZT_FRAME_ROW and ZT_FRAME_COLUMN, for further checks.
zt_expect_echo_frame() {
  local what=$1
  zt_wait_for 'KEY ECHO' "$what: the frame"
  ZT_FRAME_ROW=$(zt_origin_row)
  ZT_FRAME_COLUMN=$(zt_origin_column 40)
  zt_wait_at $((ZT_FRAME_ROW + 24)) $((ZT_FRAME_COLUMN + 39)) "#" "$what: the frame's corner"
  zt_wait_at "$ZT_FRAME_ROW" "$ZT_FRAME_COLUMN" "KEY ECHO" "$what"
}

# A tmux format of the pane, e.g. '#{alternate_on}'.
zt_pane_format() { zt display -p -t "$ZT_PANE" "$1"; }

# Waits until a tmux format of the pane has the value, e.g. '#{alternate_on}' 1.
zt_format_is() { [ "$(zt_pane_format "$1")" = "$2" ]; }
zt_wait_format() { wait_until zt_fail "$1 = $2" zt_format_is "$1" "$2"; }

# A detached session with a plain shell in a pane of the given size. The shell has a clean
# environment, no start-up files, the prompt "$ " and no core dumps. SIGINT is trapped in
# the shell (not in the programs it starts), so that a program killed by it does not abort
# the rest of the command line.
zt_start_shell() {
  local width=$1 height=$2
  zt new-session -d -s "$ZT_PANE" -x "$width" -y "$height" \
    "env -i PATH='$PATH' HOME='$ZT_TMP' TERM=tmux-256color LANG=C.UTF-8 PS1='$ ' \
     ASAN_OPTIONS='${ASAN_OPTIONS:-detect_leaks=1}:verify_asan_link_order=0:log_path=$ZT_TMP/sanitizer' \
     UBSAN_OPTIONS='${UBSAN_OPTIONS:-print_stacktrace=1}:log_path=$ZT_TMP/sanitizer' SDL_AUDIODRIVER=dummy \
     bash --norc --noprofile -i"
  zt set -g status off
  zt set -g exit-empty off  # the server outlives a session, for the next one
  zt resize-window -t "$ZT_PANE" -x "$width" -y "$height"
  zt_wait_for '^\$ ?$' "the shell prompt"
  zt_type 'ulimit -c 0; trap : INT; clear'
  zt_wait_for '^\$ ?$' "the shell prompt"
}

# Types a line into the pane and presses Enter.
zt_type() {
  zt send-keys -t "$ZT_PANE" -l -- "$1"
  zt send-keys -t "$ZT_PANE" Enter
}

# Keys by tmux name (F1, S-F1, Escape, C-c ...).
zt_keys() { zt send-keys -t "$ZT_PANE" "$@"; }

# What the shell runs after a program: it prints "EXIT <status>", notes the terminal settings
# and then the status, in files that zt_expect_restored waits for. A job that was stopped
# (status 147 or 148: SIGSTOP, SIGTSTP) has not ended: nothing is noted; `fg; $ZT_AFTER_RUN`
# continues it and notes its end.
ZT_AFTER_RUN="zt_s=\$?; case \$zt_s in 147|148) ;; *) echo \"EXIT \$zt_s\"; stty -g > '$ZT_TMP/stty.after'; echo \$zt_s > '$ZT_TMP/status' ;; esac"

# Starts a program in the pane's shell under the pinned time of day, with TERM set to the
# given terminal type. The shell notes the terminal settings before and after, and prints
# "EXIT <status>" when the program has ended. Extra words before the program are put in
# the environment (e.g. LANG=C).
zt_launch() {
  local term=$1
  shift
  rm -f "$ZT_TMP/stty.before" "$ZT_TMP/stty.after" "$ZT_TMP/status"
  zt_type "stty -g > '$ZT_TMP/stty.before'; echo ZT-BEFORE; TERM='$term' LD_PRELOAD='$ZT_FAKETIME_LIB' FAKETIME='@$ZT_FAKETIME_AT' FAKETIME_DONT_FAKE_MONOTONIC=1 $*; $ZT_AFTER_RUN"
}

# The pid of the program that zt_launch started (the shell's one child).
zt_program_pid() {
  local shell_pid
  shell_pid=$(zt_pane_format '#{pane_pid}')
  wait_until zt_fail "a program running in the pane" zt_child_of "$shell_pid"
}
zt_child_of() {
  local child
  child=$(cat /proc/"$1"/task/*/children 2>/dev/null | awk '{print $1}' | head -n 1)
  [ -n "$child" ] && echo "$child"
}

# Waits until a file has something in it (a shell's note, a program's report).
zt_wait_file() { wait_until zt_fail "$2" test -s "$1"; }

# Waits for the program's end and checks that the terminal is as it was: exit status as
# expected, the shell's screen back (the line before the run still shown), the alternate
# screen left, the cursor shown, and the same terminal settings.
zt_expect_restored() {
  local status=$1 what=$2 got
  zt_wait_file "$ZT_TMP/status" "$what: the program's end"
  got=$(cat "$ZT_TMP/status")
  [ "$got" = "$status" ] || zt_fail "$what: expected exit status $status, got $got"
  zt_wait_for "^EXIT $status\$" "$what: the shell's line after the end"
  zt_wait_for '^ZT-BEFORE$' "$what: the shell's screen as it was"
  cmp -s "$ZT_TMP/stty.before" "$ZT_TMP/stty.after" ||
    zt_fail "$what: terminal settings changed: $(cat "$ZT_TMP/stty.before") -> $(cat "$ZT_TMP/stty.after")"
  [ "$(zt_pane_format '#{alternate_on}')" = 0 ] || zt_fail "$what: still on the alternate screen"
  [ "$(zt_pane_format '#{cursor_flag}')" = 1 ] || zt_fail "$what: cursor still hidden"
  rm -f "$ZT_TMP/stty.after" "$ZT_TMP/status"
}

# The first row and column (from 1) of a screen of the given width centred in the pane.
zt_origin_row() { echo $(( ($(zt_pane_format '#{pane_height}') - 25) / 2 + 1 )); }
zt_origin_column() { echo $(( ($(zt_pane_format '#{pane_width}') - $1) / 2 + 1 )); }

# Ends the session, for a script that starts several in turn.
zt_stop_shell() { zt kill-session -t "$ZT_PANE" 2>/dev/null || true; }

# Playing a game: the player (tests/support/player.py) reads only the lamps, on a pane whose
# rows are the game's.
ZT_PLAYER="python3 $(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/player.py"

# The rung on which a lamp column (9: left, 33: right) shows lit (ZT_LIT, the star unless
# set), or "none" (no lit rung, or several). ZT_ROW_SHIFT moves every row up (1: a 24-row
# terminal, which leaves out the screen's first row).
lit_rung() {
  local lamps
  lamps=$(zt_capture | $ZT_PLAYER lamps --row-shift "${ZT_ROW_SHIFT:-0}" --lit "${ZT_LIT:-✹}")
  if [ "$1" = 9 ]; then echo "${lamps% *}"; else echo "${lamps#* }"; fi
}

# The next turn's empty guess line (drawn after its turn number, and that after the board), or
# the menu: a terminal may show a frame half written, so the wait is for its last part. The
# picture it was seen in stays in ZT_SCREEN, to be read whole.
zt_turn_over() {
  ZT_SCREEN=$(zt_capture)
  grep -Eq '^GUESS: \[  \]$|^AGAIN( |$)' <<<"$ZT_SCREEN"
}

# Plays a 2-digit game to the win: guesses the first code that agrees with every result the
# lamps have shown. Sets guesses to the number of guesses made.
win_two_digit_game() {
  local -a history=()
  local turn=1 guess result last
  while :; do
    [ "$turn" -le 20 ] || zt_fail "no win in 20 turns"
    zt_wait_for "^TURN: $turn *\$" "turn $turn"
    zt_wait_for '^GUESS: \[  \]$' "an empty guess line at turn $turn"
    guess=$($ZT_PLAYER next 2 "${history[@]}") || zt_fail "no code agrees with the lamps: ${history[*]}"
    zt_keys -l "$guess"
    zt_wait_for "^GUESS: \\[$guess\\]\$" "the guess $guess typed"
    zt_keys Enter
    wait_until zt_fail "the result of $guess" zt_turn_over
    if grep -Eq '^AGAIN( |$)' <<<"$ZT_SCREEN"; then
      guesses=$turn
      return
    fi
    # The lamps and the last guess, from the same picture.
    result=$($ZT_PLAYER lamps --row-shift "${ZT_ROW_SHIFT:-0}" --lit "${ZT_LIT:-✹}" <<<"$ZT_SCREEN")
    case "$result" in *none*) zt_fail "lamps unreadable after $guess: $result" ;; esac
    last=$(sed -n "$((24 - ${ZT_ROW_SHIFT:-0}))p" <<<"$ZT_SCREEN")
    [ "${last:0:$((9 + ${#guess}))}" = " LAST: [$guess]" ] || zt_fail "after $guess the last guess's row reads '$last'"
    history+=("$guess:${result% *}:${result#* }")
    turn=$((turn + 1))
  done
}
