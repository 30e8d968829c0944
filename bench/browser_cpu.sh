#!/bin/bash
# CPU of the headless Chromium while the game's page waits, against a blank page: builds the
# page, installs the browser tests' npm packages, and runs browser_cpu.mjs, then the first key's
# time against later keys (browser_first_key.mjs).
#   browser_cpu.sh SOURCE_DIR WORK_DIR [SECONDS] [ROUNDS]
# (run it under taskset to keep the browser to a few cores, away from other work)
set -euo pipefail
source_dir=$1 work=$2 seconds=${3:-15} rounds=${4:-5}
export NODE_PATH=/usr/share/nodejs
# The audio benchmarks' pipe sink (ZELTRAN_BENCH_PIPE) is read only while they run: the
# browser's sound goes to the server's default sink.
[ -z "${ZELTRAN_BENCH_PIPE:-}" ] || unset PULSE_SINK
for tool in emcmake node npm /usr/bin/chromium; do
  command -v "$tool" >/dev/null || { echo "browser_cpu: $tool is missing (make test-deps installs it)"; exit 1; }
done
mkdir -p "$work"
# A page tree configured from another source (an older layout) is made anew.
grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$work/web/CMakeCache.txt" 2>/dev/null || rm -rf "$work/web"
emcmake cmake -S "$source_dir" -B "$work/web" -DCMAKE_BUILD_TYPE=Release >/dev/null 2>&1
cmake --build "$work/web" -j 4 >/dev/null
node_dir=$work/node
mkdir -p "$node_dir"
if ! cmp -s "$source_dir/tests/browser/package-lock.json" "$node_dir/package-lock.json" || [ ! -d "$node_dir/node_modules" ]; then
  cp "$source_dir/tests/browser/package.json" "$source_dir/tests/browser/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
cp "$source_dir/tests/browser/lib.mjs" "$source_dir/bench/browser_cpu.mjs" "$source_dir/bench/browser_first_key.mjs" "$node_dir/"
echo "browser_cpu: the whole headless Chromium, ${seconds} s per figure"
node "$node_dir/browser_cpu.mjs" "$work/web/page" "$seconds" "$rounds"
echo "browser_first_key: keydown to the frame that shows the key, 5 visits"
exec node "$node_dir/browser_first_key.mjs" "$work/web/page" 5
