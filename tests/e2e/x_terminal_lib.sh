# What the tests of terminal emulators under Xvfb share: the tools they need, an X server of
# the script's own, the terminal it started (TERM_PID) ended with it, and the cell-ink reader.
# Sourced after lib.sh. Use: zt_start_x_terminals SCREEN "PACKAGES" TOOL...
CELL_INK="python3 $(dirname "$0")/cell_ink.py"
XVFB_PID=
TERM_PID=

zt_start_x_terminals() {
  local screen=$1 packages=$2 tool
  shift 2
  for tool in Xvfb xwd convert "$@"; do
    command -v "$tool" > /dev/null || zt_fail "$tool not found (apt-get install xvfb x11-apps imagemagick $packages)"
  done
  # A display of its own: Xvfb picks a free number and writes it to the pipe.
  Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3> "$ZT_TMP/display" 2> /dev/null &
  XVFB_PID=$!
  trap 'status=$?; kill $TERM_PID $XVFB_PID 2> /dev/null; (exit $status); zt_cleanup' EXIT
  zt_wait_file "$ZT_TMP/display" "Xvfb to start"
  export DISPLAY=:$(cat "$ZT_TMP/display")
}

# The ink of the given cells (CELL_INK's ROW:COLUMN figures) of the window titled TITLE, its
# inner border of BORDER pixels taken off, once two screenshots in a row agree and READY (a
# command given the reading) accepts it: the terminal has drawn its frame and stands still.
# The picture stays in $ZT_TMP/shot.xwd. Use: zt_stable_ink TITLE BORDER COLUMNS ROWS READY CELL...
zt_stable_ink() {
  local title=$1 border=$2 columns=$3 rows=$4 ready=$5 shot=$ZT_TMP/shot.xwd last= now end id
  shift 5
  end=$((SECONDS + ZT_TIMEOUT))
  while :; do
    [ "$SECONDS" -lt "$end" ] || zt_fail "$title: no stable picture of the frame"
    sleep 0.3
    id=$(xdotool search --name "^$title\$" 2> /dev/null | head -n 1)
    [ -n "$id" ] && xwd -silent -id "$id" > "$shot.raw" 2> /dev/null || continue
    convert "xwd:$shot.raw" -shave "${border}x$border" "xwd:$shot" 2> /dev/null || continue
    now=$($CELL_INK "$shot" "$columns" "$rows" "$@")
    [ -n "$now" ] && "$ready" "$now" || continue
    [ "$now" = "$last" ] && break
    last=$now
  done
  echo "$now"
}

# READY for zt_stable_ink: the reading's last cell has ink (a cell of the frame's title, drawn
# once the frame is).
zt_last_inked() { [[ "$1" != *" 0.0" ]]; }

# Ends the terminal a test started.
zt_end_terminal() {
  kill "$TERM_PID" 2> /dev/null
  wait "$TERM_PID" 2> /dev/null || true
  TERM_PID=
}
