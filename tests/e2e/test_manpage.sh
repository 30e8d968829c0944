#!/usr/bin/env bash
# The manual page formats without a warning. Usage: test_manpage.sh BUILD_DIR
set -euo pipefail
page="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/doc/zeltran.6"
[ -f "$page" ] || { echo "no manual page at $page"; exit 1; }
command -v man >/dev/null || { echo "man is not installed"; exit 1; }
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man reports:"
  echo "$warnings"
  exit 1
fi
# The page names what it must: every key of every screen and the exit status.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
for word in F1 Shift+F1 Ctrl+F1 F5 Space Backspace Enter Esc Ctrl+C Ctrl+Z '\*Break\*' 'EXIT STATUS' '40 columns' \
    --terminal --window --help --version Alt+Enter Ctrl+Break; do
  grep -q -- "$word" <<<"$text" || { echo "the page does not mention $word"; exit 1; }
done
echo "manual page: no warnings"
