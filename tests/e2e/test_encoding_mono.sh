# The terminal's own encoding, asked of the terminal: a monochrome 8-bit terminal gets no byte
# of 0x80 or above, the rungs told apart by bold.
source "$(dirname "$0")/lib.sh" "$1"
source "$(dirname "$0")/eight_bit_lib.sh"

# A monochrome 8-bit terminal (vt100): active rungs bold, inactive ones not, the marker
# blinking, the lamps readable.
start_eight_bit vt100 "vt100: the level selection screen"
zt_wait_at 17 20 " 2 " "vt100: the level marker"
zt_wait_at 17 20 "   " "vt100: the level marker blinking"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "vt100: the guess line"
zt_expect_at 21 9 "·────────── 0 ──────────·"
rows=$(zt capture-pane -p -e -t "$ZT_PANE")
for n in 0 1 2 3 8; do
  row=$(sed -n "$((21 - 2 * n))p" <<< "$rows")
  if [ "$n" -le 2 ]; then
    [[ "$row" == *$'\e[1m'* ]] || zt_fail "vt100: active rung $n not bold: $(printf '%q' "$row")"
  else
    [[ "$row" != *$'\e[1m'* ]] || zt_fail "vt100: inactive rung $n bold: $(printf '%q' "$row")"
  fi
done
zt_keys 1 2 Enter
zt_wait_for '^TURN: 2 *$|^AGAIN( |$)' "vt100: the result of 12"
[ "$(lit_rung 9)" != none ] || zt_fail "vt100: no lit lamp on the left"
zt_keys Escape
zt_wait_for '^AGAIN( |$)' "vt100: the replay menu"
zt_keys F1
zt_wait_for '^SKILL' "vt100: the level selection screen again"
zt_keys Space
# A vt100 has no alternate screen to leave: the shell's earlier lines are gone.
zt_wait_for '^EXIT 0$' "vt100: the exit"
cmp -s "$ZT_TMP/stty.before" "$ZT_TMP/stty.after" || zt_fail "vt100: terminal settings changed"
expect_ascii_only "vt100"
zt_pass "monochrome 8-bit terminal"
zt_stop_shell
