# The command line of the built game: the help and version answers and their write errors,
# the errors with status 2, and --mute / ZELTRAN_MUTE=1 playing through a game in silence
# (SDL's disk driver, which would record every tone, is never opened).
source "$(dirname "$0")/lib.sh" "$1"

# Answers on standard output, within 80 columns.
for option in --help -h --version -V; do
  status=0
  "$ZT_GAME" "$option" > "$ZT_TMP/out" 2> "$ZT_TMP/err" || status=$?
  [ "$status" = 0 ] && [ -s "$ZT_TMP/out" ] && [ ! -s "$ZT_TMP/err" ] ||
    zt_fail "$option: status $status, error output: $(cat "$ZT_TMP/err")"
  wide=$(awk 'length >= 80' "$ZT_TMP/out")
  [ -z "$wide" ] || zt_fail "$option: lines of 80 columns or more: $wide"
done
"$ZT_GAME" --help > "$ZT_TMP/out"
grep -q 'zeltran(6)' "$ZT_TMP/out" || zt_fail "--help does not point to zeltran(6)"
zt_pass "help and version"

# arguments | exit status | what the one line on standard error says
cases=(
  "--help > /dev/full|1|cannot write the help: No space left on device"
  "--version > /dev/full|1|cannot write the version: No space left on device"
  "--version >&-|1|cannot write the version"
  "--terminal --window|2|--terminal and --window cannot be used together"
  "--window now|2|unexpected argument 'now'"
  "--loud|2|unknown option '--loud'"
)
for case in "${cases[@]}"; do
  IFS='|' read -r args status line <<< "$case"
  got=0
  eval "\"\$ZT_GAME\" $args" 2> "$ZT_TMP/err" < /dev/null || got=$?
  [ "$got" = "$status" ] || zt_fail "zeltran $args: status $got, not $status"
  [ "$(wc -l < "$ZT_TMP/err")" = 1 ] && grep -qF -- "zeltran: $line" "$ZT_TMP/err" ||
    zt_fail "zeltran $args: not the one line '$line': $(cat "$ZT_TMP/err")"
done
zt_pass "errors of the command line"

# A game through one turn and back out. The lamp sweep goes one step per tone, so the turn's
# result on the screen shows that its tones have been played.
zt_start_shell 40 25
play_a_turn() {
  local how=$1
  zt_wait_for '^SKILL' "$how: the level selection screen"
  zt_keys F5
  zt_wait_for '^GUESS: \[  \]$' "$how: the guess line"
  zt_keys 1 2 Enter
  zt_wait_for '^( LAST: \[12\]|AGAIN)' "$how: the turn's result"
  zt_keys Escape
  zt_wait_for '^AGAIN( |$)' "$how: the replay menu"
  zt_keys F1
  zt_wait_for '^SKILL' "$how: the level selection screen again"
  zt_keys Space
  zt_expect_restored 0 "$how"
}
disk="SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=10"

# Without either, the disk driver records: the check below can see sound.
zt_type "clear"
zt_launch tmux-256color "$disk SDL_DISKAUDIOFILE='$ZT_TMP/heard.raw' $ZT_GAME"
zt_wait_file "$ZT_TMP/heard.raw" "sound through the disk driver"
zt_wait_for '^SKILL' "unmuted: the level selection screen"
zt_keys Space
zt_expect_restored 0 "unmuted"
zt_pass "unmuted: the tones reach the disk driver"

for how in "--mute|" "|ZELTRAN_MUTE=1"; do
  IFS='|' read -r option variable <<< "$how"
  rm -f "$ZT_TMP/muted.raw"
  zt_type "clear"
  zt_launch tmux-256color "$disk SDL_DISKAUDIOFILE='$ZT_TMP/muted.raw' $variable $ZT_GAME $option"
  play_a_turn "muted by ${option:-$variable}"
  [ ! -s "$ZT_TMP/muted.raw" ] || zt_fail "muted by ${option:-$variable}: sound reached the disk driver"
  zt_pass "muted by ${option:-$variable}: a turn played, nothing heard"
done
