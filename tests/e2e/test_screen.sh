# The 40-column screen on real terminals: centred in the pane, glyphs and colours as on the
# PC, blinking, and the terminal as it was after the end; for several sizes and terminal
# types, an unknown terminal type and a locale that is not UTF-8.
source "$(dirname "$0")/lib.sh" "$1"

# Checks the key_echo frame at its centred place: the title at the top left, the corner
# marker at row 25 column 40, the glyphs of codes 15, 196, 219 and 249.
expect_frame() {
  zt_expect_echo_frame "$1"
  zt_expect_at $((ZT_FRAME_ROW + 2)) "$ZT_FRAME_COLUMN" "GLYPHS ✹─█·"
  zt_expect_at $((ZT_FRAME_ROW + 4)) $((ZT_FRAME_COLUMN + 6)) "STEADY"
}

# The blinking word shows and goes, the steady one next to it stays.
expect_blinking() {
  local what=$1 row column end=$((SECONDS + ZT_TIMEOUT)) seen_on=0 seen_off=0 text
  row=$(( $(zt_origin_row) + 4 ))
  column=$(zt_origin_column 40)
  while [ $seen_on = 0 ] || [ $seen_off = 0 ]; do
    text=$(zt_text_at "$row" "$column" 12)
    case "$text" in
      "BLINK STEADY") seen_on=1 ;;
      "      STEADY") seen_off=1 ;;
      *) zt_fail "$what: unexpected blink row '$text'" ;;
    esac
    [ "$SECONDS" -lt "$end" ] || zt_fail "$what: the blinking text does not blink"
    sleep 0.03
  done
}

# Sizes and terminal types: placement, blinking, the end.
for size in "40 25" "100 30" "81 26"; do
  for term in tmux-256color screen-256color; do
    set -- $size
    what="${1}x$2 $term"
    zt_start_shell "$1" "$2"
    zt_launch "$term" "$ZT_KEY_ECHO"
    expect_frame "$what"
    expect_blinking "$what"
    zt_keys q
    zt_expect_restored 0 "$what"
    zt_stop_shell
    zt_pass "$what"
  done
done

# Colours: the PC palette for 256, 16 and 8 colours, on black. A 16-colour description is
# made here, since no such one may be installed.
mkdir -p "$ZT_TMP/terminfo"
cat > "$ZT_TMP/terminfo.src" <<'EOF'
zt-16color|a terminal with 16 colours,
	colors#16, pairs#256,
	setab=\E[%?%p1%{8}%<%t%p1%{40}%+%e%p1%{92}%+%;%dm,
	setaf=\E[%?%p1%{8}%<%t%p1%{30}%+%e%p1%{82}%+%;%dm,
	use=xterm-256color,
EOF
tic -x -o "$ZT_TMP/terminfo" "$ZT_TMP/terminfo.src"

# The PC's colours: 24-bit where the terminal takes it (COLORTERM, or a direct-colour type),
# the 16 standard colours where it has them, 8 with bold for bright; the whole terminal black
# around the screen. tmux keeps each cell's colour as it was sent.
# term | environment | SGR before "KEY ECHO" (yellow) | before "RED" | before "BLUE" | the black
rgb() { printf '\\e[38;2;%sm' "$1"; }
colour_cases=(
  "tmux-256color||\e[93m|\e[31m|\e[34m|\e[40m"
  "zt-16color||\e[93m|\e[31m|\e[34m|\e[40m"
  "xterm||\e[1m\e[33m|\e[31m|\e[34m|\e[40m"
  "tmux-256color|COLORTERM=truecolor|$(rgb 255\;255\;85)|$(rgb 170\;0\;0)|$(rgb 0\;0\;170)|\e[48;2;1;1;1m"
  "xterm-256color|COLORTERM=24bit|$(rgb 255\;255\;85)|$(rgb 170\;0\;0)|$(rgb 0\;0\;170)|\e[48;2;1;1;1m"
)
for term in xterm-direct kitty-direct konsole-direct; do
  colour_cases+=("$term||$(rgb 255\;255\;85)|$(rgb 170\;0\;0)|$(rgb 0\;0\;170)|\e[48;2;1;1;1m")
done
zt_start_shell 60 25
for case in "${colour_cases[@]}"; do
  IFS='|' read -r term environment yellow red blue black <<< "$case"
  what="colours $term${environment:+ $environment}"
  zt_type "clear"
  zt_launch "$term" $environment TERMINFO="'$ZT_TMP/terminfo'" "$ZT_KEY_ECHO"
  expect_frame "$what"
  row=$(zt_origin_row)
  screen=$(zt capture-pane -p -e -t "$ZT_PANE" | sed -n "${row},$((row + 3))p")
  for expected in "$(printf "${yellow}KEY ECHO")" "$(printf "${red}RED")" "$(printf "${blue}BLUE")"; do
    [[ "$screen" == *"$expected"* ]] || zt_fail "$what: no $(printf '%q' "$expected") in $(printf '%q' "$screen")"
  done
  # The pane's first cell, outside the 40 columns, is on the PC's black.
  first=$(zt capture-pane -p -e -t "$ZT_PANE" | head -n 1)
  [[ "${first%%[^$'\e'[0-9;:m]*}" == *"$(printf "$black")"* ]] ||
    zt_fail "$what: the terminal around the screen not black: $(printf '%q' "$first")"
  zt_keys q
  zt_expect_restored 0 "$what"
  zt_pass "$what"
done
zt_stop_shell

# An unknown terminal type is taken for xterm-256color; a locale that is not UTF-8 still shows
# the glyphs.
zt_start_shell 40 25
zt_launch xyzzy-unknown "$ZT_KEY_ECHO"
expect_frame "unknown terminal type"
zt_keys q
zt_expect_restored 0 "unknown terminal type"
zt_pass "unknown terminal type"

zt_type "clear"
zt_launch tmux-256color LANG=C LC_ALL=C "$ZT_KEY_ECHO"
expect_frame "LANG=C"
zt_keys q
zt_expect_restored 0 "LANG=C"
zt_pass "LANG=C"

# What a library writes to standard error while the game runs never reaches the screen.
zt_type "clear"
zt_launch tmux-256color "$ZT_KEY_ECHO"
expect_frame "standard error"
zt_keys e 1
zt_wait_for 'KEY 49 0' "the key after the write to standard error"
# The rows joined: a write at the bottom right corner wraps onto the next row.
if [[ "$(zt_capture | tr -d '\n')" == *CHATTER* ]]; then zt_fail "standard error reached the screen"; fi
zt_keys q
zt_expect_restored 0 "standard error"
zt_pass "standard error kept off the screen"
zt_stop_shell
