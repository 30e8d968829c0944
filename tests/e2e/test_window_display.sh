#!/usr/bin/env bash
# The window never runs unseen: with no display named, no X server answering, an X server
# that refuses the connection (no authorization, as after su or sudo) or a Wayland socket
# with no compositor behind it, the game says why in one line, exits with status 1 and leaves
# nothing running. Without the PC font it names the Debian package that has it; a FIFO at the
# font's path is refused at once.
# Usage: test_window_display.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"

# Runs the game with the environment given, under a hang guard; checks status 1 and exactly
# one line on standard error matching the pattern, nothing on standard output, nothing left
# running.
expect_refusal() {
  local what=$1 pattern=$2
  shift 2
  local start=$SECONDS status=0
  # In a session of its own (its id written first), so that what it leaves can be found.
  rm -f "$ZW_TMP/sid"
  timeout "$ZT_TIMEOUT" setsid -w sh -c 'echo $$ >"$0"; exec "$@"' "$ZW_TMP/sid" \
    env ASAN_OPTIONS=detect_leaks=1 "$@" "$ZW_GAME" --window \
    </dev/null >"$ZW_TMP/out" 2>"$ZW_TMP/err" || status=$?
  # Not counted: a zombie, dead and waiting to be reaped (the leak checker's symbolizer, when
  # this machine's first process reaps no orphans).
  ! pgrep -s "$(cat "$ZW_TMP/sid")" -r R,S,D,T,t,I >/dev/null ||
    zw_fail "$what: a process is left running: $(ps -o pid,stat,args -s "$(cat "$ZW_TMP/sid")" | tail -n +2)"
  [ "$status" = 1 ] || zw_fail "$what: status $status: $(cat "$ZW_TMP/err")"
  [ "$(wc -l <"$ZW_TMP/err")" = 1 ] || zw_fail "$what: not one line: $(cat "$ZW_TMP/err")"
  grep -Eq -- "^zeltran: $pattern" "$ZW_TMP/err" || zw_fail "$what: $(cat "$ZW_TMP/err")"
  [ ! -s "$ZW_TMP/out" ] || zw_fail "$what: printed $(cat "$ZW_TMP/out")"
  zw_pass "$what: $(cat "$ZW_TMP/err") (after $((SECONDS - start)) s)"
}

expect_refusal "no display" "no display to open a window on .*--terminal" \
  env -u DISPLAY -u WAYLAND_DISPLAY
expect_refusal "an empty DISPLAY" "no display to open a window on .*--terminal" \
  env -u WAYLAND_DISPLAY DISPLAY=
# A display number nothing listens on.
for n in $(seq 150 199); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
expect_refusal "no X server" "no X server answers at DISPLAY=:$n: .*--terminal" \
  env -u WAYLAND_DISPLAY DISPLAY=":$n"

# An X server that takes only clients with its cookie.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$ZW_TMP/xauth"
exec 7>"$ZW_TMP/display"
Xvfb -displayfd 7 -noreset -auth "$ZW_TMP/xauth" -screen 0 640x480x24 -nolisten tcp >"$ZW_TMP/xvfb.log" 2>&1 &
ZW_XVFB_PID=$!
exec 7>&-
end=$((SECONDS + ZT_TIMEOUT))
until [ -s "$ZW_TMP/display" ]; do
  [ "$SECONDS" -lt "$end" ] || zw_fail "Xvfb did not start"
  sleep 0.05
done
display=:$(head -n 1 "$ZW_TMP/display")
XAUTHORITY="$ZW_TMP/xauth" xauth add "$display" . "$cookie" 2>/dev/null ||
  zw_fail "xauth (apt-get install xauth)"
: >"$ZW_TMP/no-cookie"
expect_refusal "an X server that refuses the connection" \
  "the X server at DISPLAY=$display refused the connection .*--terminal" \
  env -u WAYLAND_DISPLAY DISPLAY="$display" XAUTHORITY="$ZW_TMP/no-cookie"

# A Wayland socket left behind by a compositor that is gone.
python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.close()' \
  "$ZW_TMP/wayland-0"
expect_refusal "a dead Wayland socket" "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-0: .*--terminal" \
  env -u DISPLAY WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR="$ZW_TMP"

# The PC font: missing everywhere it is looked for (an empty directory mounted over the
# console fonts, in a mount namespace of the game's own), or a FIFO in its place.
if unshare -m true 2>/dev/null; then
  expect_refusal "no PC font" "the PC font default8x16.psf.gz is not installed: install the Debian package console-data" \
    unshare -m sh -c 'mount -t tmpfs none /usr/share/consolefonts && exec "$@"' sh env DISPLAY="$display" XAUTHORITY="$ZW_TMP/xauth"
  mkfifo "$ZW_TMP/fifo"
  expect_refusal "a FIFO at the font's path" "the font /usr/share/consolefonts/default8x16.psf.gz is not a regular file" \
    unshare -m sh -c 'mount --bind "$0" /usr/share/consolefonts/default8x16.psf.gz && exec "$@"' "$ZW_TMP/fifo" env DISPLAY="$display" XAUTHORITY="$ZW_TMP/xauth"
else
  echo "skipped: the missing font (no mount namespaces here)"
fi
