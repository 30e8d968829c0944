# Sizes beyond what tmux can make, on a pty of the test's own: the screen up to the largest
# terminal the display takes on (1000x1000), the size notice beyond it, up to the largest size
# a terminal can report; each run ends the normal way with the terminal's modes as they were.
source "$(dirname "$0")/lib.sh" "$1"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:log_path=$ZT_TMP/sanitizer"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$ZT_TMP/sanitizer"
# rows | columns | what the output shows
cases=(
  "25|40|KEY ECHO"
  "1000|1000|KEY ECHO"
  "1001|80|ZELTRAN needs 40x25 to 1000x1000 - now 80x1001"
  "32768|80|ZELTRAN needs 40x25 to 1000x1000 - now 80x32768"
  "32767|32767|ZELTRAN needs 40x25 to 1000x1000 - now 32767x32767"
  "65535|65535|ZELTRAN needs 40x25 to 1000x1000 - now 65535x65535"
)
for case in "${cases[@]}"; do
  IFS='|' read -r rows columns text <<< "$case"
  python3 "$(dirname "$0")/pty_driver.py" size "$ZT_KEY_ECHO" "$rows" "$columns" "$text"
done
