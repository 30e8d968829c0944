# The seam's promises in the window under Xvfb, read back from its pixels: the host-contract
# program's screen (tests/support/host_contract.h) as on every other host.
source "$(dirname "$0")/window_lib.sh" "$1"

zw_start_x
ZW_PROGRAM=$ZW_BUILD/tests/host_contract zw_launch --window
zw_wait_row 24 '^READY' "the contract program's keys"
zw_keys a b b a
zw_wait_row 23 '^KEYS: abba *$' "the first keys"
zw_keys 1 BackSpace F1
zw_wait_row 23 '^KEYS: abba1\?\? *$' "the next keys"
$ZW_PLAYER contract 'abba1??' <"$ZW_TMP/screen" >&2 || zw_fail "the contract's screen"
zw_keys Escape
zw_expect_end 0 "Esc"
zw_pass "the window keeps the host contract"
