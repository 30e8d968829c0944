#!/usr/bin/env bash
# Installing and removing: the list of installed files kept in the installation, removal from
# another copy of the Makefile with no build tree, and from the installed copy of the script
# with no clone at all; the directories the install made go with it, those that were there
# stay; a prefix with nothing of the game is an error. Usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d /tmp/zeltran-install-test.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A clone of the install logic only, and an empty directory to run it from.
mkdir -p "$tmp/clone/tools" "$tmp/elsewhere"
cp "$source_dir/Makefile" "$tmp/clone/"
cp "$source_dir/tools/install-files" "$tmp/clone/tools/"
uninstall() { (cd "$tmp/elsewhere" && make -s -f "$tmp/clone/Makefile" uninstall PREFIX="$1" 2>&1); }

# A prefix where part of the tree and someone else's file are there before.
prefix=$tmp/home/.local
mkdir -p "$prefix/share/man"
touch "$prefix/share/man/other.1"

out=$(PATH=/usr/bin:/bin sh "$tmp/clone/tools/install-files" install "$build" "$prefix")
list=$prefix/share/zeltran/installed-files
[ -f "$list" ] || fail "no list of installed files at $list"
[ -x "$prefix/bin/zeltran" ] || fail "no bin/zeltran"
"$prefix/bin/zeltran" --version | grep -q '^zeltran ' || fail "the installed game does not run"
grep -q "Note: $prefix/bin is not on your PATH" <<<"$out" || fail "no note about PATH: $out"
for file in bin/zeltran share/man/man6/zeltran.6.gz share/applications/zeltran.desktop \
    share/metainfo/org.example.zeltran.metainfo.xml; do
  grep -qx "$prefix/$file" "$list" || fail "the list lacks $file"
done
grep -qx "$list" "$list" || fail "the list lacks itself"
module=$(grep '/zeltran/zeltran-sdl\.so$' "$list") || fail "the list lacks the SDL module"
[ -f "$module" ] || fail "no $module"
# The installed program finds its module, also once the whole prefix has moved: without a
# display the window's one line is about the display, not about the module.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1/bin/zeltran" --window 2>&1 || true; }
out=$(no_display "$prefix")
grep -q 'no display' <<<"$out" || fail "the installed window did not get as far as the display: $out"
mv "$tmp/home" "$tmp/moved"
out=$(no_display "$tmp/moved/.local")
mv "$tmp/moved" "$tmp/home"
grep -q 'no display' <<<"$out" || fail "the moved installation's window did not get as far as the display: $out"
! grep -qx "$prefix/share/man/" "$list" || fail "the list claims share/man, which was there before"
echo "ok: installed, with the list, the note about PATH and the SDL module found where it is, moved or not"

# Installing again over it, bin on PATH: no note, and the list still knows its directories.
out=$(PATH="$prefix/bin:/usr/bin:/bin" sh "$tmp/clone/tools/install-files" install "$build" "$prefix")
! grep -q "Note:" <<<"$out" || fail "a note about PATH with bin on PATH: $out"
grep -qx "$prefix/bin/" "$list" || fail "a second install forgot that it made bin/"
echo "ok: installed again"

# Removed from the other copy, with no build tree in sight.
out=$(uninstall "$prefix") || fail "make uninstall failed: $out"
grep -q "^Removed [1-9][0-9]* files and [1-9][0-9]* directories from $prefix\$" <<<"$out" || fail "make uninstall said: $out"
left=$(cd "$prefix" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./share ./share/man ./share/man/other.1 " ] || fail "left in the prefix: $left"
echo "ok: removed from another copy of the Makefile, the directories it made with it"

# Nothing there: removing again, or from a wrong prefix, fails and says so.
for where in "$prefix" "$tmp/nowhere"; do
  status=0
  out=$(uninstall "$where") || status=$?
  [ "$status" != 0 ] || fail "make uninstall PREFIX=$where succeeded with nothing installed"
  grep -q "Nothing of zeltran is installed in $where" <<<"$out" || fail "make uninstall PREFIX=$where said: $out"
done
echo "ok: a prefix with nothing of the game"

# A prefix that did not exist, removed by the installed script alone: nothing is left.
fresh=$tmp/fresh/usr
sh "$tmp/clone/tools/install-files" install "$build" "$fresh" > /dev/null
rm -rf "$tmp/clone"
(cd "$tmp/elsewhere" && sh "$fresh/share/zeltran/install-files" uninstall "$fresh") > /dev/null ||
  fail "the installed script could not remove the installation"
[ ! -e "$fresh" ] || fail "left after removal: $(find "$fresh")"
echo "ok: removed without a clone, the prefix it made with it"
