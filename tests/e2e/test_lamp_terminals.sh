# Lamps that stand out in every terminal's own font: the key_echo frame's lit lamp, unlit lamp
# and rung line (row 6, columns 7, 9 and 11, in a rung's yellow) in xterm, st, kitty,
# alacritty and xfce4-terminal under Xvfb, each at its default font. The lit lamp must carry
# at least twice the unlit one's ink and at least the rung line's. Prints the figures of the
# README's table.
source "$(dirname "$0")/lib.sh" "$1"

source "$(dirname "$0")/x_terminal_lib.sh"
zt_start_x_terminals 1200x900x24 "xterm stterm kitty alacritty xfce4-terminal xdotool" xterm st kitty alacritty xfce4-terminal xdotool
export HOME=$ZT_TMP XDG_CONFIG_HOME=$ZT_TMP/config  # each terminal at its own defaults

# Starts a terminal (title, inner border in pixels, its command line up to the flag that runs
# a program) with key_echo, waits for a picture that stands still with the frame drawn, and
# prints the ink of the lit lamp, the unlit lamp and the rung line.
lamp_ink() {
  local title=$1 border=$2 now
  shift 2
  "$@" env LANG=C.UTF-8 "$ZT_KEY_ECHO" > /dev/null 2>&1 &
  TERM_PID=$!
  now=$(zt_stable_ink "$title" "$border" 40 25 zt_last_inked 6:7 6:9 6:11 1:1)
  zt_end_terminal
  echo "${now% *}"
}

measure() {
  local name=$1 lit unlit line
  shift
  read -r lit unlit line <<< "$(lamp_ink "$@")"
  python3 -c "import sys; sys.exit(0 if $lit >= 2 * $unlit and $lit >= $line else 1)" ||
    zt_fail "$name: lit lamp ink $lit, unlit $unlit, rung line $line"
  zt_pass "$name: lit $lit, unlit $unlit, rung line $line"
}

measure xterm lx 0 xterm -b 0 -title lx -geometry 40x25+0+0 -e
measure st lst 2 st -t lst -g 40x25+0+0 -e
measure kitty lkitty 0 kitty --title lkitty -o remember_window_size=no -o initial_window_width=40c \
  -o initial_window_height=25c -o window_padding_width=0
measure alacritty lalac 0 alacritty --title lalac -o window.dimensions.columns=40 \
  -o window.dimensions.lines=25 -o window.padding.x=0 -o window.padding.y=0 -e
measure xfce4-terminal lxfce 0 xfce4-terminal --disable-server --title lxfce --geometry 40x25+0+0 \
  --hide-menubar --hide-toolbar --hide-scrollbar -x
