# Lamps that stand out: the key_echo frame in xterm under Xvfb, in the common monospace fonts,
# in a UTF-8 and in an 8-bit xterm. In UTF-8 a lit lamp's cell must carry at least twice the
# ink of an unlit one's; in 8-bit the lamps are the line-drawing set's diamond and bullet, and
# xterm draws that bullet as a ring in Noto Mono, so there the lit one needs half as much again.
source "$(dirname "$0")/lib.sh" "$1"

source "$(dirname "$0")/x_terminal_lib.sh"
zt_start_x_terminals 800x800x24 "xterm x11-utils xdotool" xterm xwininfo xdotool

# Shows key_echo in xterm (locale, UTF-8 switch, font), waits until its frame stands still on
# the screen and prints the ink of the cells of the lit and the unlit lamp (row 6, columns 7
# and 9).
lamp_ink() {
  local locale=$1 utf8=$2 font=$3 title="lamps-${font// /-}-$RANDOM" now
  env LANG="$locale" LC_ALL="$locale" xterm "$utf8" -title "$title" -b 0 -geometry 40x25+0+0 \
    -fa "$font" -fs 14 -bg black -fg grey -e "$ZT_KEY_ECHO" 2> /dev/null &
  TERM_PID=$!
  now=$(zt_stable_ink "$title" 0 40 25 zt_last_inked 6:7 6:9 1:1)
  [ -z "${KEEP_SHOT:-}" ] || cp "$ZT_TMP/shot.xwd" "$KEEP_SHOT"
  zt_end_terminal
  echo "${now% *}"
}

for terminal in "C.UTF-8 -u8 UTF-8 2" "C +u8 8-bit 1.5"; do
  set -- $terminal
  for font in "DejaVu Sans Mono" "Liberation Mono" "Noto Mono" "Noto Sans Mono"; do
    grep -qF "$font" <<< "$(fc-list : family)" || zt_fail "font $font not installed"
    read -r lit unlit <<< "$(lamp_ink "$1" "$2" "$font")"
    python3 -c "import sys; sys.exit(0 if $lit >= $4 * $unlit else 1)" ||
      zt_fail "$3 xterm, $font: lit lamp ink $lit, unlit $unlit: less than $4 times"
    zt_pass "$3 xterm, $font: lit lamp ink $lit, unlit $unlit"
  done
done
