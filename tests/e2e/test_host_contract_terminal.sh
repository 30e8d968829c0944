# The seam's promises on the terminal host, through tmux's pseudo-terminal: the host-contract
# program (tests/support/host_contract.h) shows its pattern, which only presents of a few
# cells' damage each complete; a wait with a deadline ends by it; every key typed shows once
# and in order, each read in a wait that only a key ends. The same program and the same
# check run on the simulated host, the window and the page.
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 40 25
zt_launch tmux-256color "$ZT_BUILD/tests/host_contract"
zt_wait_for '^READY' "the contract program's keys"
zt_keys -l abba
zt_wait_for '^KEYS: abba *$' "the first keys"
zt_keys -l 1
zt_keys BSpace F1
zt_wait_for '^KEYS: abba1\?\? *$' "the next keys"
zt_capture | $ZT_PLAYER contract 'abba1??' >&2 || zt_fail "the contract's screen"
zt_keys Escape
zt_expect_restored 0 "Esc"
zt_pass "the terminal keeps the host contract"
