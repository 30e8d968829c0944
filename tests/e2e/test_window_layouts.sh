#!/usr/bin/env bash
# The window's keys under the player's keyboard layout (setxkbmap under Xvfb): printable keys
# give the layout's character, as a PC with its national keyboard driver does, Alt+key the
# scan code of the key's place, and the keypad, Alt+Space and Ctrl+Space what the PC gives.
# Each key goes down by its place (an X keycode), read back from key_echo's window as
# "KEY code scan" (no key that types q, which ends key_echo).
# Usage: test_window_layouts.sh BUILD_DIR
source "$(dirname "$0")/window_lib.sh" "$1"
command -v setxkbmap >/dev/null || zw_fail "setxkbmap not found (apt-get install x11-xkb-utils)"
ZW_GAME=$ZW_BUILD/tests/key_echo

zw_start_x

# layout | keys by X keycode (10 the key of 1, 11 of 2, 20 right of 0, 24 Q on a US layout,
# 29 Y, 38 A, 47 the semicolon's, 52 Z, 58 M, 65 Space, 79 keypad 7, 106 keypad /) | what
# key_echo shows for each, "code scan", in code page 437
cases=(
  "us|10 shift+10 11 38 52 29 47 20 ctrl+24 alt+24|49 0;33 0;50 0;97 0;122 0;121 0;59 0;45 0;17 0;0 16"
  "fr|10 shift+10 11 24 52 47 20 58 ctrl+24 alt+24|38 0;49 0;130 0;97 0;119 0;109 0;41 0;44 0;1 0;0 16"
  "de|10 shift+10 shift+11 29 52 47 20 ctrl+29 alt+29|49 0;33 0;34 0;122 0;121 0;148 0;225 0;26 0;0 21"
  "us|79 ctrl+79 alt+106 106 alt+65 ctrl+65 Num_Lock 79 ctrl+79|0 71;0 119;0 164;47 0;32 0;32 0;55 0;0 119"
)
for c in "${cases[@]}"; do
  IFS='|' read -r layout keys expected <<<"$c"
  # On every keyboard device: the core one takes the map of the device a key last came from,
  # here xdotool's XTEST keyboard.
  for device in $(seq 2 12); do setxkbmap -device "$device" -layout "$layout" 2>/dev/null || true; done
  setxkbmap -layout "$layout" || zw_fail "setxkbmap -layout $layout"
  if ! setxkbmap -query | grep -q "^layout: *$layout\$"; then
    # Some X servers take no keymap from setxkbmap (Debian 12's Xvfb among them).
    echo "skipped: $layout (the X server keeps $(setxkbmap -query | sed -n 's/^layout: *//p'))"
    continue
  fi
  zw_launch --window
  zw_wait_row 1 '^KEY ECHO' "key_echo's frame ($layout)"
  row=8
  want=()
  IFS=';' read -ra want <<<"$expected"
  for key in $keys; do
    zw_keys "$key"
    [ "$key" = Num_Lock ] && continue  # a lock key gives nothing to read
    w=${want[0]}
    want=("${want[@]:1}")
    zw_wait_row "$row" '^KEY [0-9]+ [0-9]+' "a key at row $row after $key ($layout)"
    got=$(zw_row "$row" | sed -n 's/^KEY \([0-9]*\) \([0-9]*\).*/\1 \2/p')
    [ "$got" = "$w" ] || zw_fail "$layout: $key gives KEY $got, not KEY $w"
    row=$((row + 1))
  done
  zw_keys q
  zw_expect_end 0 "q ($layout)"
  zw_pass "$layout: $keys"
done
