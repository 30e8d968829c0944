#!/bin/bash
# The program links none of SDL's libraries: the window and the speaker are in zeltran-sdl.so,
# opened only when one of them starts. Without that module the window says so in one line and
# exits 1, and the terminal plays on silent and says it once, on the terminal given back.
source "$(dirname "$0")/lib.sh" "$1"

# Libraries of the window and of sound that the program must not load at its start.
heavy='SDL|X11|xcb|wayland|pulse|asound|dbus|systemd|decor|drm|gbm'
needed=$(readelf -d "$ZT_GAME" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || zt_fail "readelf found no NEEDED entries in $ZT_GAME"
! grep -Eiq "$heavy" <<<"$needed" || zt_fail "the program links: $(grep -Ei "$heavy" <<<"$needed" | tr '\n' ' ')"
loaded=$(ldd "$ZT_GAME")
! grep -Eiq "$heavy" <<<"$loaded" || zt_fail "the program loads at its start: $(grep -Ei "$heavy" <<<"$loaded")"
readelf -d "$ZT_BUILD/zeltran-sdl.so" | grep -q 'NEEDED.*libSDL2' || zt_fail "the module does not link SDL"
zt_pass "the program links no SDL, X11 or sound library; the module does"

# The program alone, away from its module.
mkdir "$ZT_TMP/alone"
cp "$ZT_GAME" "$ZT_TMP/alone/zeltran"
status=0
"$ZT_TMP/alone/zeltran" --window > "$ZT_TMP/out" 2> "$ZT_TMP/err" || status=$?
[ "$status" = 1 ] || zt_fail "window without the module: exit status $status, not 1"
[ "$(wc -l < "$ZT_TMP/err")" = 1 ] &&
  grep -q "^zeltran: cannot open a window: cannot find zeltran-sdl.so in $ZT_TMP/alone nor in " "$ZT_TMP/err" ||
  zt_fail "window without the module: not one line that says so: $(cat "$ZT_TMP/err")"
[ ! -s "$ZT_TMP/out" ] || zt_fail "window without the module: wrote to standard output"
zt_pass "the window without the module: one line, status 1"

zt_start_shell 80 25
zt_launch tmux-256color "$ZT_TMP/alone/zeltran"
zt_wait_format '#{alternate_on}' 1
zt_wait_for '[^ $]' "the game without its module: something drawn"
kill -s TERM "$(zt_program_pid)"
zt_expect_restored 143 "the game without its module"
[ "$(zt_capture | grep -c 'no sound')" = 1 ] &&
  zt_shows '^zeltran: no sound: cannot find zeltran-sdl\.so in ' ||
  zt_fail "the game without its module: not one line about the sound"
zt_pass "the terminal without the module: played silent, said once"
