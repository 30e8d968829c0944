#!/usr/bin/env bash
# The manual page formats without a warning in the C, POSIX and UTF-8 locales, shows the
# characters beyond ASCII as glyphs where the output can and as words where it cannot, and
# is indexed by lexgrog. Usage: test_manpage.sh BUILD_DIR
set -euo pipefail
page="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/doc/zeltran.6"
[ -f "$page" ] || { echo "no manual page at $page"; exit 1; }
command -v man >/dev/null || { echo "man is not installed"; exit 1; }

locales=(C POSIX C.UTF-8)
# en_US.UTF-8 where the system has it (locales-all, or generated).
locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8' && locales+=(en_US.UTF-8)
for loc in "${locales[@]}"; do
  warnings=$(LC_ALL=$loc MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "man in $loc reports:"
    echo "$warnings"
    exit 1
  fi
done

# locale | words the page must show there
shown=(
  "C|e with an acute accent|the pound sign|the PC's sun, an unlit one a small dot."
  "C.UTF-8|such as é or £|sun ☼|small dot ·|ä, ñ or ß"
)
for case in "${shown[@]}"; do
  IFS='|' read -r loc words <<< "$case"
  text=$(LC_ALL=$loc MANWIDTH=1000 man -l "$page" 2>/dev/null | col -b | tr -s ' ')
  IFS='|' read -ra parts <<< "$words"
  for part in "${parts[@]}"; do
    grep -qF -- "$part" <<<"$text" || { echo "in $loc the page does not show: $part"; exit 1; }
  done
done

# The page names what it must: every key of every screen, the options, the exit status and
# the environment.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
for word in F1 Shift+F1 Ctrl+F1 F5 Space Backspace Enter Esc Ctrl+C Ctrl+Z '\*Break\*' 'EXIT STATUS' '40 columns' \
    --terminal --window --help --version --mute Alt+Enter Ctrl+Break ZELTRAN_MUTE SDL_AUDIODRIVER \
    'SEE ALSO' 'REPORTING BUGS' FILES ENVIRONMENT default8x16.psf.gz installed-files; do
  grep -q -- "$word" <<<"$text" || { echo "the page does not mention $word"; exit 1; }
done

# The manual's index reads the page's name and summary.
command -v lexgrog >/dev/null || { echo "lexgrog is not installed"; exit 1; }
whatis=$(lexgrog "$page") || { echo "lexgrog cannot read the page: $whatis"; exit 1; }
grep -q '"zeltran - ' <<<"$whatis" || { echo "lexgrog reads: $whatis"; exit 1; }
echo "manual page: no warnings in ${locales[*]}, read by lexgrog"
