#!/usr/bin/env bash
# The desktop menu entry and the AppStream description validate, and name each other and the
# installed program. Usage: test_metadata.sh BUILD_DIR
set -euo pipefail
data="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/data"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (desktop-file-utils, appstream)"
done

out=$(desktop-file-validate "$data/zeltran.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate reports: $out"
out=$(appstreamcli validate --no-net --pedantic "$data/zeltran.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
grep -q '^[EWI]:' <<<"$out" && fail "appstreamcli validate reports: $out"

# The description launches the menu entry, which runs the program it provides.
grep -q '<launchable type="desktop-id">zeltran.desktop</launchable>' "$data/zeltran.metainfo.xml" ||
  fail "the metainfo does not launch zeltran.desktop"
grep -q '<binary>zeltran</binary>' "$data/zeltran.metainfo.xml" || fail "the metainfo does not provide zeltran"
grep -q '^Exec=zeltran\( \|$\)' "$data/zeltran.desktop" || fail "the menu entry does not run zeltran"
echo "ok: desktop entry and AppStream metadata valid"
