# Told to play in the terminal without one on standard input or output, the game says so in
# one line and exits with status 1, leaving the terminal's settings alone. Without a terminal
# and without a display for the window it says that in one line.
source "$(dirname "$0")/lib.sh" "$1"

# From here (no terminal, or whatever the runner gives) and from a shell in a real terminal.
check_output() {
  local what=$1 status=$2 file=$3
  [ "$status" = 1 ] || zt_fail "$what: exit status $status, not 1"
  [ "$(wc -l < "$file")" = 1 ] || zt_fail "$what: not one line: $(cat "$file")"
  grep -q 'needs a terminal' "$file" || zt_fail "$what: the line does not say it needs a terminal: $(cat "$file")"
}

status=0
"$ZT_GAME" --terminal < /dev/null > "$ZT_TMP/out" 2> "$ZT_TMP/err" || status=$?
check_output "no terminal at all" "$status" "$ZT_TMP/err"
[ ! -s "$ZT_TMP/out" ] || zt_fail "no terminal at all: wrote to standard output"
zt_pass "no terminal at all"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$ZT_GAME" < /dev/null > "$ZT_TMP/out" 2> "$ZT_TMP/err" || status=$?
[ "$status" = 1 ] || zt_fail "no terminal, no display: exit status $status, not 1"
[ "$(wc -l < "$ZT_TMP/err")" = 1 ] && grep -q 'no display' "$ZT_TMP/err" ||
  zt_fail "no terminal, no display: not one line about the display: $(cat "$ZT_TMP/err")"
zt_pass "no terminal and no display"

zt_start_shell 80 25
# redirection | what
cases=(
  "< /dev/null|standard input not a terminal"
  "> '$ZT_TMP/stdout'|standard output not a terminal"
  "< /dev/null > '$ZT_TMP/stdout'|neither a terminal"
)
for case in "${cases[@]}"; do
  IFS='|' read -r redirect what <<< "$case"
  rm -f "$ZT_TMP/stderr" "$ZT_TMP/stdout"
  zt_type "clear"
  zt_launch tmux-256color "$ZT_GAME" --terminal "$redirect" "2> '$ZT_TMP/stderr'"
  zt_expect_restored 1 "$what"
  check_output "$what" 1 "$ZT_TMP/stderr"
  [ ! -s "$ZT_TMP/stdout" ] || zt_fail "$what: wrote to standard output"
  zt_pass "$what"
done
