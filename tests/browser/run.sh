#!/bin/bash
# The web page's tests: builds the page with Emscripten, installs the test's npm packages
# (puppeteer-core and axe-core, pinned by the lock file) and runs a test against Debian's
# Chromium: the page's (page_test.mjs) unless another is named, with the site it serves (a
# directory of the web build: page, or contract for the host-contract page). Tests started at
# once build in turn, under a lock.
#   run.sh SOURCE_DIR WORK_DIR SCREEN_TEXT [TEST.mjs [SITE]]
set -euo pipefail
source_dir=$1 work=$2 screen_text=$3 test=${4:-page_test.mjs} site=${5:-page}
export NODE_PATH=/usr/share/nodejs  # Emscripten's tools find Debian's acorn there

for tool in emcmake node npm /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "browser test: $tool is missing" >&2; exit 1; }
done

mkdir -p "$work"
exec 9>"$work/.build-lock"
flock 9
# A page tree configured from another source (an older layout) is made anew.
grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$work/web/CMakeCache.txt" 2>/dev/null || rm -rf "$work/web"
emcmake cmake -S "$source_dir" -B "$work/web" -DCMAKE_BUILD_TYPE=Release -DZELTRAN_PAGE_CONTRACT=ON >"$work/web-configure.log" 2>&1 ||
  { cat "$work/web-configure.log" >&2; exit 1; }
cmake --build "$work/web" -j 4 >"$work/web-build.log" 2>&1 || { cat "$work/web-build.log" >&2; exit 1; }

# The packages, installed again only when the lock file changes.
node_dir=$work/node
mkdir -p "$node_dir"
if ! cmp -s "$source_dir/tests/browser/package-lock.json" "$node_dir/package-lock.json" || [ ! -d "$node_dir/node_modules" ]; then
  cp "$source_dir/tests/browser/package.json" "$source_dir/tests/browser/package-lock.json" "$node_dir/"
  # npm's settings and cache are in the home of whoever runs the tests, not the test's own.
  (cd "$node_dir" && HOME=${ZT_OUTER_HOME:-$HOME} npm ci --no-audit --no-fund --loglevel=error) >&2
fi
cp "$source_dir"/tests/browser/*.mjs "$source_dir"/tests/e2e/rung_profiles.py "$node_dir/"
flock -u 9
exec 9>&-
export ZT_SOURCE_DIR=$source_dir
exec node "$node_dir/$test" "$work/web/$site" "$screen_text" "$source_dir/tests/support/player.py"
