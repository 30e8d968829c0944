# A terminal too small for the screen shows a notice naming the size needed, while the
# program goes on underneath; once the terminal is large enough the screen is back, whole and
# centred, and every resize re-centres it.
source "$(dirname "$0")/lib.sh" "$1"

resize() {
  zt resize-window -t "$ZT_PANE" -x "$1" -y "$2"
  zt_wait_format '#{pane_width}x#{pane_height}' "${1}x$2"
}

expect_centred() {
  local what=$1
  zt_expect_echo_frame "$what"
  [[ "$(zt_capture)" != *'ZELTRAN needs'* ]] || zt_fail "$what: the size notice is still shown"
  return 0
}

zt_start_shell 80 20
zt_launch tmux-256color "$ZT_KEY_ECHO"
zt_wait_for '^ *ZELTRAN needs 40x25 - now 80x20 *$' "the size notice"
[[ "$(zt_capture)" != *'KEY ECHO'* ]] || zt_fail "the screen is drawn in a terminal too small for it"
zt_pass "notice at 80x20"

# Keys typed meanwhile still reach the program, and show once the screen is back.
zt_keys 7
resize 80 25
expect_centred "grown to 80x25"
zt_wait_for '^ *KEY 55 0 *$' "the key typed while the notice was shown"
zt_pass "grown to 80x25"

resize 120 40
expect_centred "grown to 120x40"
zt_expect_at $(( $(zt_origin_row) + 7 )) "$(zt_origin_column 40)" "KEY 55 0"
zt_pass "grown to 120x40"

resize 39 30
zt_wait_for 'ZELTRAN needs' "the size notice at 39x30"
zt_wait_gone 'KEY ECHO' "the screen at 39x30"
zt_pass "notice at 39x30"

resize 41 25
expect_centred "41x25"
zt_pass "41x25"

# Down to 8 columns by 2 rows the notice names both sizes whole, broken over lines and in
# shorter words as the terminal needs.
for size in "39 25" "30 20" "20 10" "12 5" "8 2"; do
  set -- $size
  resize "$1" "$2"
  zt_wait_for "(^| )${1}x$2( |\$)" "the size now at ${1}x$2"
  notice=$(zt_capture)
  grep -Eq '(^| )40x25( |$)' <<< "$notice" || zt_fail "${1}x$2: the size needed is not whole"
  zt_pass "notice at ${1}x$2: $(tr -s ' \n' ' ' <<< "$notice")"
done
resize 40 25
expect_centred "back to 40x25"

zt_keys q
zt_expect_restored 0 "after resizes"
zt_pass "end after resizes"
