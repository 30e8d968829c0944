# Helpers for the window tests: a private X server (Xvfb) per script, the game started in it
# with a pinned time of day, the window's picture read back into text by screen_text, and
# keys sent with xdotool.
#
# Use: source "$(dirname "$0")/window_lib.sh" "$1"   (the argument is the build directory)
set -euo pipefail

ZW_BUILD=$(cd "${1:?usage: bash $0 BUILD_DIR}" && pwd)
ZW_GAME=$ZW_BUILD/zeltran
ZW_READER=$ZW_BUILD/tests/screen_text
ZW_TMP=$(mktemp -d /tmp/zeltran-window.XXXXXX)
export ZT_TIMEOUT=${ZW_TIMEOUT:-${ZT_TIMEOUT:-60}}
ZW_TIMEOUT=$ZT_TIMEOUT  # the hang guard of every wait, in seconds
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait.sh"  # wait_until
ZW_PLAYER="python3 $(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/player.py"
ZW_XVFB_PID=
ZW_GAME_PID=
ZW_LAUNCHER_PID=
ZW_WINDOW=
export LC_ALL=C.UTF-8
ulimit -c 0  # SIGQUIT's default action dumps core

for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (apt-get install xvfb xdotool x11-apps imagemagick)" >&2; exit 1; }
done
ZW_FAKETIME_AT=${ZW_FAKETIME_AT:-2026-12-20 20:00:00}
ZW_FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1 || true)
[ -n "$ZW_FAKETIME_LIB" ] || { echo "FAIL: libfaketime not found (apt-get install faketime)" >&2; exit 1; }

zw_cleanup() {
  local status=$?
  if [ -n "$ZW_GAME_PID" ] && kill -0 "$ZW_GAME_PID" 2>/dev/null; then kill -9 "$ZW_GAME_PID" 2>/dev/null || true; fi
  # The launcher notes the game's end in ZW_TMP: it is done before ZW_TMP goes (its one child
  # is the game, also when the window named no process).
  if [ -n "$ZW_LAUNCHER_PID" ]; then
    pkill -9 -P "$ZW_LAUNCHER_PID" 2>/dev/null || true
    wait "$ZW_LAUNCHER_PID" 2>/dev/null || true
  fi
  if [ -n "$ZW_XVFB_PID" ]; then kill "$ZW_XVFB_PID" 2>/dev/null || true; fi
  local reports
  reports=$(cat "$ZW_TMP"/sanitizer.* 2>/dev/null || true)
  if [ -n "$reports" ]; then
    echo "FAIL: sanitizer reports:" >&2
    echo "$reports" >&2
    status=1
  fi
  rm -rf "$ZW_TMP"
  exit "$status"
}
trap zw_cleanup EXIT

zw_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$ZW_WINDOW" ] && zw_shot "$ZW_TMP/fail.png" 2>/dev/null; then
    echo "--- the window ---" >&2
    "$ZW_READER" "$ZW_TMP/fail.png" >&2 2>/dev/null || true
    echo "---" >&2
  fi
  [ -s "$ZW_TMP/stderr" ] && { echo "--- the game's standard error ---" >&2; cat "$ZW_TMP/stderr" >&2; }
  exit 1
}

zw_pass() { echo "ok: $*"; }
zw_fail_xvfb() { zw_fail "$*: $(cat "$ZW_TMP/xvfb.log")"; }

# An X server of its own on a free display number, 1280 x 1024, no window manager. Not reset
# when its last client leaves: a client that connects during a reset is refused ("Cannot open
# display"), and the tests' clients come and go one after another.
zw_start_x() {
  exec 7>"$ZW_TMP/display"
  Xvfb -displayfd 7 -noreset -screen 0 "${ZW_SCREEN:-1280x1024x24}" -nolisten tcp >"$ZW_TMP/xvfb.log" 2>&1 &
  ZW_XVFB_PID=$!
  exec 7>&-
  wait_until zw_fail_xvfb "Xvfb's display number" test -s "$ZW_TMP/display"
  export DISPLAY=:$(head -n 1 "$ZW_TMP/display")
}

# Starts the game with the given arguments, detached from any terminal, under the pinned time
# of day, and waits for its window (shown with its first frame). ZW_PROGRAM: another program.
zw_launch() {
  rm -f "$ZW_TMP/status"
  (
    env LD_PRELOAD="$ZW_FAKETIME_LIB" FAKETIME="@$ZW_FAKETIME_AT" FAKETIME_DONT_FAKE_MONOTONIC=1 \
      SDL_AUDIODRIVER=dummy ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:log_path=$ZW_TMP/sanitizer" \
      UBSAN_OPTIONS="print_stacktrace=1:log_path=$ZW_TMP/sanitizer" \
      setsid "${ZW_PROGRAM:-$ZW_GAME}" "$@" </dev/null >"$ZW_TMP/stdout" 2>"$ZW_TMP/stderr" && status=0 || status=$?
    echo "$status" >"$ZW_TMP/status" || true  # gone once the script has ended
  ) 2>/dev/null &  # without the shell's note of a program that a signal ended
  ZW_LAUNCHER_PID=$!
  ZW_WINDOW=
  wait_until zw_fail "the window" zw_find_window
  ZW_GAME_PID=$(xdotool getwindowpid "$ZW_WINDOW" 2>/dev/null || true)
  xdotool windowfocus --sync "$ZW_WINDOW" 2>/dev/null || xdotool windowfocus "$ZW_WINDOW"
}

# Sets ZW_WINDOW to the game's window once it is shown (ZW_NAME: another program's window).
zw_find_window() {
  ZW_WINDOW=$(xdotool search --onlyvisible --name "^${ZW_NAME:-ZELTRAN}\$" 2>/dev/null | head -n 1 || true)
  [ -n "$ZW_WINDOW" ]
}

# Saves the window's picture as a PNG.
zw_shot() { xwd -id "$ZW_WINDOW" -silent | convert xwd:- "png:$1"; }

# The window read back into text, 25 lines (--colors: each followed by its colours).
zw_screen() {
  zw_shot "$ZW_TMP/shot.png" || return 1
  "$ZW_READER" "$@" "$ZW_TMP/shot.png" 2>"$ZW_TMP/reader.log"
}

# Row (from 1) of the last screen read.
zw_row() { sed -n "${1}p" "$ZW_TMP/screen"; }

# Reads the window until a row matches the extended regular expression; fails after the
# deadline with the window shown. The last reading stays in $ZW_TMP/screen for zw_row.
zw_row_matches() {
  zw_screen >"$ZW_TMP/screen" || true
  zw_row "$1" | grep -Eq -- "$2"
}
zw_wait_row() { wait_until zw_fail "row $1 to match: ${3:-$2}" zw_row_matches "$1" "$2"; }

# Keys by X keysym name (F1, Escape, Return, 1, shift+F1, ...), to the focused window.
zw_keys() { xdotool key --delay 30 "$@"; }

# Waits for the game's end and checks its exit status.
zw_expect_end() {
  local status=$1 what=$2
  wait_until zw_fail "the game's end ($what)" test -s "$ZW_TMP/status"
  local got
  got=$(cat "$ZW_TMP/status")
  [ "$got" = "$status" ] || zw_fail "$what: expected exit status $status, got $got"
  xdotool search --name '^ZELTRAN$' >/dev/null 2>&1 && zw_fail "$what: the window is still there"
  ZW_WINDOW=
  ZW_GAME_PID=
}

# Characters of a row of the last screen read, from a column (from 1).
zw_text_at() {
  local line
  line=$(zw_row "$1")
  printf '%s' "${line:$(($2 - 1)):$3}"
}

# Reads the window until the colours of a row (hex palette digits, '.' for no foreground)
# match the extended regular expression.
zw_colours_match() {
  zw_screen --colors >"$ZW_TMP/colours" || true
  sed -n "$((2 * $1))p" "$ZW_TMP/colours" | grep -Eq -- "$2"
}
zw_fail_colours() { zw_fail "$* ($(sed -n "$((2 * ZW_COLOUR_ROW))p" "$ZW_TMP/colours"))"; }
zw_wait_colours() {
  ZW_COLOUR_ROW=$1
  wait_until zw_fail_colours "the colours of row $1 to match: ${3:-$2}" zw_colours_match "$1" "$2"
}
