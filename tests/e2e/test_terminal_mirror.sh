# The terminal display's damage handling, read back through a terminal emulator: see
# tests/real/terminal_mirror_test.cpp. Takes the build directory.
set -euo pipefail
exec timeout 300 "$1/tests/terminal_mirror_test"
