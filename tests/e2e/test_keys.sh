# Keys typed on a real terminal reach the program as the PC reports them: character code, scan
# code for keys without a character, and the function key's number whatever the modifier.
source "$(dirname "$0")/lib.sh" "$1"

# tmux key | what key_echo shows for it
cases=(
  "F1|KEY 0 59 F1"
  "S-F1|KEY 0 84 F1"
  "C-F1|KEY 0 94 F1"
  "M-F1|KEY 0 104 F1"
  "F5|KEY 0 63 F5"
  "Escape|KEY 27 0"
  "BSpace|KEY 8 0"
  "Enter|KEY 13 0"
  "M-Enter|KEY 0 28"
  "M-BSpace|KEY 0 14"
  "M-Space|KEY 32 0"
  "C-Space|KEY 32 0"
  "M--|KEY 0 130"
  "M-a|KEY 0 30"
  "é|KEY 130 0"
  "ß|KEY 225 0"
)
for digit in 0 1 2 3 4 5 6 7 8 9; do cases+=("$digit|KEY $((48 + digit)) 0"); done

marker="KEY 109 0"  # 'm', typed between the keys to show that each one gave one key
last_keys() { zt_capture | grep -Eo 'KEY [0-9]+ [0-9]+( F[0-9]+)?' | tail -n "$1" | paste -sd'|'; }
wait_keys() {
  local want=$1 what=$2 end=$((SECONDS + ZT_TIMEOUT)) count
  count=$(awk -F'|' '{print NF}' <<< "$want")
  until [ "$(last_keys "$count")" = "$want" ]; do
    [ "$SECONDS" -lt "$end" ] || zt_fail "$what: expected '$want', got '$(last_keys "$count")'"
    sleep 0.05
  done
}

for term in tmux-256color screen-256color; do
  zt_start_shell 60 30
  zt_launch "$term" "$ZT_KEY_ECHO"
  zt_wait_for 'KEY ECHO' "$term: the frame"
  zt_keys m
  wait_keys "$marker" "$term: the first marker"
  for case in "${cases[@]}"; do
    IFS='|' read -r key shown <<< "$case"
    zt_keys "$key"
    wait_keys "$marker|$shown" "$term $key"
    zt_keys m
    wait_keys "$marker|$shown|$marker" "$term $key (one key only)"
  done
  zt_keys q
  zt_expect_restored 0 "$term keys"
  zt_stop_shell
  zt_pass "$term: ${#cases[@]} keys"
done
