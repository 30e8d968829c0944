#!/usr/bin/env bash
# The window's ways out under faults: a termination signal at any moment of the start-up ends
# the program by that signal (none is swallowed); a frozen X server (Xvfb stopped) does not
# hold SIGTERM back; a window made 32767x32767 by another client is brought back within the
# window's largest size and the game goes on; a lost X connection is one line and the hang-up
# status.
# Usage: test_window_faults.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

# Starts the game detached, without waiting for its window; its process id goes to
# $ZW_TMP/pid before it runs (the shell that writes it becomes the game).
start_bare() {
  rm -f "$ZW_TMP/status" "$ZW_TMP/pid"
  (
    env SDL_AUDIODRIVER=dummy ASAN_OPTIONS="detect_leaks=1:log_path=$ZW_TMP/sanitizer" \
      sh -c 'echo $$ >"$0.new" && mv "$0.new" "$0" && exec setsid "$@"' "$ZW_TMP/pid" "$ZW_GAME" --window \
      </dev/null >"$ZW_TMP/stdout" 2>"$ZW_TMP/stderr" && status=0 || status=$?
    echo "$status" >"$ZW_TMP/status" 2>/dev/null || true
  ) &
}

# Waits for the game's status file (the game's end), fails past the hang guard.
wait_status() {
  local what=$1 end=$((SECONDS + ZT_TIMEOUT))
  until [ -s "$ZW_TMP/status" ]; do
    [ "$SECONDS" -lt "$end" ] || zw_fail "$what: the game did not end"
    sleep 0.02
  done
  cat "$ZW_TMP/status"
}

zw_start_x

# A signal at every moment of the start-up, from the first instructions to the first frame.
for delay in 0 0.002 0.005 0.01 0.015 0.02 0.03 0.05 0.08 0.12 0.2 0.3; do
  for sig in TERM INT; do
    start_bare
    end=$((SECONDS + ZT_TIMEOUT))
    until [ -s "$ZW_TMP/pid" ]; do
      [ "$SECONDS" -lt "$end" ] || zw_fail "the game did not start"
      sleep 0.001
    done
    pid=$(cat "$ZW_TMP/pid")
    sleep "$delay"  # the moment under test, not a wait for anything
    kill -"$sig" "$pid" 2>/dev/null || true
    got=$(wait_status "SIG$sig after ${delay}s")
    want=$([ "$sig" = TERM ] && echo 143 || echo 130)
    [ "$got" = "$want" ] || zw_fail "SIG$sig ${delay}s after the start: status $got, not $want: $(head -c 3000 "$ZW_TMP/stderr"; cat "$ZW_TMP"/sanitizer.* 2>/dev/null | head -40)"
  done
done
zw_pass "SIGTERM and SIGINT at every moment of the start-up end the program by their signal"

# A window far beyond any screen: back within the largest size, the game going on.
zw_launch --window
zw_wait_row 10 '^SKILL' "the level selection screen"
xdotool windowsize "$ZW_WINDOW" 32767 32767
end=$((SECONDS + ZT_TIMEOUT))
while :; do
  eval "$(xdotool getwindowgeometry --shell "$ZW_WINDOW")"
  [ "$WIDTH" -le 7680 ] && [ "$HEIGHT" -le 4320 ] && break
  [ -s "$ZW_TMP/status" ] && zw_fail "the game ended at 32767x32767: status $(cat "$ZW_TMP/status"): $(cat "$ZW_TMP/stderr")"
  [ "$SECONDS" -lt "$end" ] || zw_fail "the window stays ${WIDTH}x$HEIGHT"
  sleep 0.1
done
xdotool windowsize "$ZW_WINDOW" 720 540
zw_wait_row 10 '^SKILL' "the level selection screen after 32767x32767"
zw_pass "a window made 32767x32767 comes back to ${WIDTH}x$HEIGHT, the game going on"

# A frozen X server: SIGTERM still ends the program by its signal.
kill -STOP "$ZW_XVFB_PID"
kill -TERM "$ZW_GAME_PID"
got=$(wait_status "SIGTERM with the X server stopped")
kill -CONT "$ZW_XVFB_PID"
[ "$got" = 143 ] || zw_fail "SIGTERM with the X server stopped: status $got"
ZW_WINDOW=
zw_pass "SIGTERM ends the program with the X server stopped"

# The X server gone: one line, the hang-up status.
zw_launch --window
zw_wait_row 10 '^SKILL' "the level selection screen"
kill -KILL "$ZW_XVFB_PID"
wait "$ZW_XVFB_PID" 2>/dev/null || true
ZW_XVFB_PID=
ZW_WINDOW=
got=$(wait_status "the X server killed")
[ "$got" = 129 ] || zw_fail "the X server killed: status $got: $(cat "$ZW_TMP/stderr")"
[ "$(cat "$ZW_TMP/stderr")" = "zeltran: the connection to the X display was lost" ] ||
  zw_fail "the X server killed: $(cat "$ZW_TMP/stderr")"
zw_pass "the X server gone: one line, status 129"
