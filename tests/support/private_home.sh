#!/bin/bash
# Runs a test with HOME and the XDG base directories in a private temporary directory, removed
# afterwards: what the browser, the X clients, the sound client and the game would write in a
# home never reaches the home of whoever runs the suite. That home stays known as
# ZT_OUTER_HOME, for the package client (its settings and cache live there).
#   private_home.sh COMMAND [ARGUMENT...]
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/zeltran-home.XXXXXX") || exit 1
mkdir -m 700 "$home/runtime"
export ZT_OUTER_HOME=${ZT_OUTER_HOME:-${HOME:-}}
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
  XDG_DATA_HOME=$home/.local/share XDG_STATE_HOME=$home/.local/state XDG_RUNTIME_DIR=$home/runtime
"$@"
status=$?
rm -rf "$home" 2>/dev/null || { sleep 0.5; rm -rf "$home"; }
exit "$status"
