# The one wait of the shell tests: runs a check until it succeeds, a short nap between tries.
# The deadline (ZT_TIMEOUT seconds) only guards against a hang: every check waits for what
# it judges, never for a time, so a busy machine makes the tests slower, not red.
#
#   wait_until FAIL WHAT COMMAND [ARG...]
# runs COMMAND until it succeeds; past the deadline, calls FAIL "timed out waiting for WHAT"
# (a function that ends the test, showing what the screen was).
export ZT_TIMEOUT=${ZT_TIMEOUT:-60}

wait_until() {
  local fail=$1 what=$2
  shift 2
  local end=$((SECONDS + ZT_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || "$fail" "timed out waiting for $what"
    sleep 0.05
  done
}
