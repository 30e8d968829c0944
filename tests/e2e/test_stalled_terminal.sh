# A terminal that stops reading (a frozen emulator, a stalled link, Scroll Lock): once the program is stuck
# writing to it, one SIGTERM ends the program, by that signal, with the terminal's modes put
# back, without waiting for the terminal to read. The test program from its first frame, the
# game from its first output.
source "$(dirname "$0")/lib.sh" "$1"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:log_path=$ZT_TMP/sanitizer"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$ZT_TMP/sanitizer"
export SDL_AUDIODRIVER=dummy
python3 "$(dirname "$0")/pty_driver.py" stalled "$ZT_KEY_ECHO" "KEY ECHO"
python3 "$(dirname "$0")/pty_driver.py" stalled "$ZT_GAME" "[?1049h"
# Output held (Scroll Lock, Ctrl+S) while the program waits: its own restore is what gets
# stuck, and the one SIGTERM still ends it.
python3 "$(dirname "$0")/pty_driver.py" held "$ZT_KEY_ECHO" "KEY ECHO"
python3 "$(dirname "$0")/pty_driver.py" held "$ZT_GAME" "[?1049h"
