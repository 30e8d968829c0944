# The PC's wide 40 columns: in xterm and mlterm, which say in their replies to the version and
# device attribute queries that they draw double-width lines, the 40-column screen fills an
# 80-column terminal, each glyph two cells wide, at 80x25 and 80x24 (row 23 left out); in st,
# which says nothing of the kind, it stays 40 columns in the middle. Read back by screenshot
# under Xvfb: the ink of each pair of cells where a glyph of the key_echo frame stands.
source "$(dirname "$0")/lib.sh" "$1"

source "$(dirname "$0")/x_terminal_lib.sh"
zt_start_x_terminals 1600x1000x24 "xterm mlterm stterm xdotool" xterm mlterm st xdotool

# The frame's rows 1 and 25 as key_echo draws them (40 columns).
row1=$(printf '%-40s' "KEY ECHO")
row25=$(printf '%40s' "#")

# READY for zt_stable_ink: some cell has ink.
some_ink() { [[ "$1" != "0.0 "* || "$1" == *[1-9]* ]]; }

# Starts a terminal (its command line up to -e) with key_echo, the window's inner border of so
# many pixels taken off its picture, waits for a picture that
# stands still with the frame drawn, and prints the ink of every cell of the pane rows given.
shot_ink() {
  local rows=$1 cells=$2 title=$3 border=$4 cellspec=() now r c
  shift 4
  for r in $cells; do for ((c = 1; c <= 80; c++)); do cellspec+=("$r:$c"); done; done
  "$@" -e env LANG=C.UTF-8 "$ZT_KEY_ECHO" 2> /dev/null &
  TERM_PID=$!
  now=$(zt_stable_ink "$title" "$border" 80 "$rows" some_ink "${cellspec[@]}")
  [ -z "${KEEP_SHOT:-}" ] || cp "$ZT_TMP/shot.xwd" "$KEEP_SHOT.$title.xwd"
  zt_end_terminal
  echo "$now"
}

# Checks one pane row's 80 ink figures against a 40-column text: wide, each character on two
# cells from column 1; else on one cell from column 21.
expect_row() {
  local what=$1 text=$2 wide=$3 figures=$4 i ch inked
  local -a ink=($figures)
  for ((i = 0; i < 40; i++)); do
    ch=${text:i:1}
    if [ "$wide" = 1 ]; then
      inked=$(python3 -c "print(1 if ${ink[2*i]} + ${ink[2*i+1]} > 2 else 0)")
    else
      inked=$(python3 -c "print(1 if ${ink[20+i]} > 1 else 0)")
    fi
    if [ "$ch" = " " ] && [ "$inked" = 1 ]; then zt_fail "$what: ink where column $((i + 1)) is blank"; fi
    if [ "$ch" != " " ] && [ "$inked" = 0 ]; then zt_fail "$what: no ink for '$ch' in column $((i + 1))"; fi
  done
  if [ "$wide" = 1 ]; then return 0; fi
  for i in $(seq 0 19) $(seq 60 79); do
    python3 -c "import sys; sys.exit(0 if ${ink[i]} <= 1 else 1)" || zt_fail "$what: ink beside the 40 columns, cell $((i + 1))"
  done
}

for rows in 25 24; do
  last=$((rows == 25 ? 25 : 24))
  for terminal in xterm mlterm st; do
    title="wide-$terminal-$rows"
    case $terminal in
      xterm) border=0 cmd=(xterm -b 0 -title "$title" -geometry "80x$rows+0+0" -fa "DejaVu Sans Mono" -fs 12) wide=1 ;;
      mlterm) border=0 cmd=(mlterm --sbmod=none --border=0 --title "$title" -g "80x$rows+0+0") wide=1 ;;
      st) border=2 cmd=(st -t "$title" -g "80x$rows+0+0") wide=0 ;;
    esac
    read -r -a figures <<< "$(shot_ink "$rows" "1 $last" "$title" "$border" "${cmd[@]}")"
    expect_row "$terminal 80x$rows, row 1" "$row1" "$wide" "${figures[*]:0:80}"
    expect_row "$terminal 80x$rows, row 25" "$row25" "$wide" "${figures[*]:80:80}"
    zt_pass "$terminal 80x$rows: $([ $wide = 1 ] && echo "every row double width" || echo "40 columns in the middle")"
  done
done
