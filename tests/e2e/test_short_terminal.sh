# Terminals of fewer than 25 rows: the game leaves out the rows that no screen writes (23,
# then 4, then 22), so that 24, 23 and 22 rows lose no cell, and then row 1, whose title word
# goes into the terminal's title; fewer rows get the size notice, saying what to do. The
# screen is read back cell for cell, the left-out rows put back as blank lines, and whole
# games are won at 80x24, 80x23 and 40x22.
source "$(dirname "$0")/lib.sh" "$1"

resize() {
  zt resize-window -t "$ZT_PANE" -x "$1" -y "$2"
  zt_wait_format '#{pane_width}x#{pane_height}' "${1}x$2"
}

# The rows left out at a height, in the order the game leaves them out.
left_out() {
  local missing=$((25 - $1)) out=(23 4 22)
  ((missing > 0)) || return 0
  echo "${out[@]:0:$((missing < 3 ? missing : 3))}"
  ((missing == 4)) && echo 1
  return 0
}

# The pane read as the game's 25-row screen: a blank line where each left-out row belongs.
eval "$(declare -f zt_capture | sed '1s/zt_capture/zt_pane_capture/')"
zt_capture() {
  local height rows=() line r out=()
  height=$(zt_pane_format '#{pane_height}')
  [ "$height" -ge 25 ] && { zt_pane_capture; return; }
  mapfile -t rows < <(zt_pane_capture)
  local skip=" $(left_out "$height" | tr '\n' ' ') "
  for ((r = 1; r <= 25; r++)); do
    if [[ "$skip" == *" $r "* ]]; then
      out+=("")
    else
      out+=("${rows[0]:-}")
      rows=("${rows[@]:1}")
    fi
  done
  printf '%s\n' "${out[@]}"
}

# The screen now, the blank rows trimmed, for comparing one size with another.
screen_now() { zt_capture | sed 's/ *$//'; }

# A game given up after one scored turn, on the replay menu: nothing blinks there.
zt_start_shell 80 25
zt set -g set-titles off
zt_type 'printf "\033]2;SHELL TITLE\007"'
zt_wait_format '#{pane_title}' "SHELL TITLE"
zt_launch tmux-256color "$ZT_GAME"
ZT_VIEW_COLUMN=21
zt_wait_for '^SKILL' "the level selection screen"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "the empty guess line"
zt_keys 1 2 Enter
zt_wait_for '^TURN: 2 *$' "turn 2"
zt_wait_for '^GUESS: \[  \]$' "turn 2's guess line"
zt_keys Escape
zt_wait_for '^LEVELS( |$)' "the replay menu"
reference=$(screen_now)
for r in 23 4 22; do
  [ -z "$(sed -n "${r}p" <<< "$reference")" ] || zt_fail "row $r of the screen is not blank"
done

for size in "80 24" "80 23" "40 22" "80 21"; do
  set -- $size
  resize "$1" "$2"
  ZT_VIEW_COLUMN=$((($1 - 40) / 2 + 1))
  want=$reference
  [ "$2" -ge 22 ] || want=$(sed '1s/.*//' <<< "$reference")  # row 1 is in the title
  end=$((SECONDS + ZT_TIMEOUT))
  until [ "$(screen_now)" = "$want" ]; do
    [ "$SECONDS" -lt "$end" ] || {
      diff <(echo "$want") <(echo "$(screen_now)") >&2 || true
      zt_fail "${1}x$2: the screen differs from the one at 80x25"
    }
    sleep 0.05
  done
  if [ "$2" -ge 22 ]; then
    zt_expect_at 1 1 "                ZELTRAN"
  else
    zt_wait_format '#{pane_title}' "ZELTRAN"
  fi
  zt_pass "${1}x$2: every cell of the screen shown, rows $(left_out "$2" | tr '\n' ' ')left out"
done

resize 80 25
ZT_VIEW_COLUMN=21
zt_wait_for '^ +ZELTRAN *$' "row 1 back at 80x25"
zt_wait_format '#{pane_title}' "SHELL TITLE"
zt_pass "80x25: row 1 back, the title given back"

resize 71 20
ZT_VIEW_COLUMN=1
zt_wait_for 'ZELTRAN needs 40x25 - now 71x20' "the size notice at 71x20"
zt_wait_for 'make the window taller or the font smaller' "what to do, at 71x20"
zt_pass "71x20: the notice, saying what to do"
resize 80 25
ZT_VIEW_COLUMN=21
zt_wait_for '^LEVELS( |$)' "the replay menu back at 80x25"
zt_keys F1
zt_wait_for '^SKILL' "the level selection screen"
zt_keys Space
ZT_VIEW_COLUMN=1
zt_expect_restored 0 "the exit"
zt_wait_format '#{pane_title}' "SHELL TITLE"
zt_stop_shell

# Whole games in short panes, the lamps read at their screen rows.
for size in "80 24" "80 23" "40 22"; do
  set -- $size
  zt_start_shell "$1" "$2"
  zt_launch tmux-256color "$ZT_GAME"
  ZT_VIEW_COLUMN=$((($1 - 40) / 2 + 1))
  zt_wait_for '^SKILL' "${1}x$2: the level selection screen"
  zt_keys F5
  win_two_digit_game
  zt_pass "${1}x$2: a game won in $guesses guesses"
  zt_keys F1
  zt_wait_for '^SKILL' "${1}x$2: the level selection screen again"
  zt_keys Space
  ZT_VIEW_COLUMN=1
  zt_expect_restored 0 "${1}x$2: the exit"
  zt_stop_shell
done
