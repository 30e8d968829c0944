# Esc and Space as on the PC, on a real terminal: Esc pressed twice at once (both bytes in one
# read) gives the game up, and on the level selection screen Alt+Space and Ctrl+Space quit
# as Space does.
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 40 25
zt_launch tmux-256color "$ZT_GAME"
zt_wait_for '^SKILL' "the level selection screen"
zt_keys F5
zt_wait_for '^GUESS: \[  \]$' "the empty guess line"
zt_keys Escape Escape
zt_wait_for '^ANSWER: [0-9]{2} *$' "the answer after Esc Esc"
zt_wait_for '^AGAIN( |$)' "the replay menu"
zt_pass "Esc Esc gives the game up"
zt_keys F1
zt_wait_for '^SKILL' "the level selection screen again"
zt_keys M-Space
zt_expect_restored 0 "Alt+Space on the level selection screen"
zt_pass "Alt+Space quits"

zt_launch tmux-256color "$ZT_GAME"
zt_wait_for '^SKILL' "the level selection screen"
zt_keys C-Space
zt_expect_restored 0 "Ctrl+Space on the level selection screen"
zt_pass "Ctrl+Space quits"
