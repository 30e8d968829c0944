# The keys on screen: where the terminal has room beside the 40x25 screen (or below it), a
# legend of the keys the screen takes, and in a game what the lamps count; none where there
# is no room; Shift+F1 named for F1 in a VTE terminal. The screen's own 40 columns are as
# without it.
source "$(dirname "$0")/lib.sh" "$1"

# The pane's columns right of the screen, from the board's first row.
beside() {
  local line
  zt capture-pane -p -t "$ZT_PANE" | sed -n "5,12p" | while IFS= read -r line; do
    line=${line:60}
    echo "${line%"${line##*[! ]}"}"
  done
}
expect_beside() {
  local want=$1 what=$2 end=$((SECONDS + ZT_TIMEOUT))
  until [[ "$(beside)" == "$want"* ]]; do
    [ "$SECONDS" -lt "$end" ] || zt_fail "$what: beside the screen: '$(beside)'"
    sleep 0.05
  done
}

zt_start_shell 80 25
zt_launch tmux-256color "$ZT_GAME"
zt_wait_for 'SKILL' "the level selection screen"
expect_beside $' F1    skill\n F5    start\n Space quit' "the level selection screen"
zt_keys F5
zt_wait_for 'GUESS: \[  \]' "a game"
expect_beside $' 0-9   guess\n Bksp  erase\n Enter score\n Esc   give up\n left lamp: digits\n  in the code\n right lamp: digits\n  in their place' "a game"
ZT_VIEW_COLUMN=21
zt_expect_at 5 1 "        ·────────── 8 ──────────·       "
zt_keys Escape
zt_wait_for '^AGAIN( |$)' "the replay menu"
ZT_VIEW_COLUMN=1
expect_beside $' F5 play again\n F1 levels' "the replay menu"
zt_pass "80x25: the legend beside the screen, for each screen"
zt_keys F1
zt_wait_for 'SKILL' "the level selection screen again"
zt_keys Space
zt_expect_restored 0 "the end at 80x25"

# Below the screen where only that has room; nothing where there is none.
zt resize-window -t "$ZT_PANE" -x 40 -y 28
zt_wait_format '#{pane_width}x#{pane_height}' 40x28
zt_launch tmux-256color "$ZT_GAME"
zt_wait_for 'SKILL' "the level selection screen at 40x28"
zt_wait_for '^F1 skill  F5 start  Space quit$' "the legend below the screen"
zt_pass "40x28: the legend below the screen"
zt resize-window -t "$ZT_PANE" -x 40 -y 25
zt_wait_format '#{pane_width}x#{pane_height}' 40x25
zt_wait_gone 'Space quit' "the legend at 40x25"
zt_keys Space
zt_expect_restored 0 "the end at 40x25"
zt_pass "40x25: no legend"

# A VTE terminal keeps F1 for its help: the legend names Shift+F1.
zt resize-window -t "$ZT_PANE" -x 80 -y 25
zt_wait_format '#{pane_width}x#{pane_height}' 80x25
zt_launch tmux-256color VTE_VERSION=7600 "$ZT_GAME"
zt_wait_for 'SKILL' "the level selection screen, VTE"
expect_beside $' Shift+F1 skill' "VTE"
zt_keys Space
zt_expect_restored 0 "the end in VTE"
zt_pass "VTE: Shift+F1 named"
