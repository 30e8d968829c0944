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
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$ZT_TMP/display" 2> /dev/null &
  XVFB_PID=$!
  trap 'status=$?; kill $TERM_PID $XVFB_PID 2> /dev/null; (exit $status); zt_cleanup' EXIT
  zt_wait_file "$ZT_TMP/display" "Xvfb to start"
  export DISPLAY=:$(cat "$ZT_TMP/display")
}
