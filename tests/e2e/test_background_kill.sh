# Started in the background (`zeltran &`), the program is stopped by the terminal when it
# takes it; `kill %1` (SIGTERM, then SIGCONT) ends it by that signal, not leaving a stopped job.
source "$(dirname "$0")/lib.sh" "$1"

# The shell waits for the job's end: `wait` returns at once for a job that is still stopped in
# its table (it may learn of the continue a moment later), so it asks again, up to 20 s. It
# pauses between with a builtin (`read` with a time limit, on a FIFO of its own): after an
# outside command such as `sleep`, an interactive shell reports jobs that changed meanwhile,
# and a job's end reported then is no longer there for `wait`.
zt_start_shell 40 25
zt_type "mkfifo ~/pause; exec 3<>~/pause; set -m; $ZT_GAME & until jobs -s | grep -q .; do sleep 0.05; done; echo BG-\"STOPPED\"; kill %1; for i in {1..400}; do wait %1 2>/dev/null; s=\$?; [ \$s -ge 147 ] && [ \$s -le 150 ] || break; read -t 0.05 -u 3; done; echo BG-\"EXIT\" \$s"
zt_wait_for '^BG-STOPPED$' "the job stopped by the terminal"
zt_wait_for '^BG-EXIT [0-9]+$' "the job's end after kill %1"
# Its status (143), or 127 when the shell has already reported the end itself ("Terminated").
status=$(zt_capture | sed -n 's/^BG-EXIT \([0-9]*\)$/\1/p')
[ "$status" = 143 ] || { [ "$status" = 127 ] && zt_capture | grep -q 'Terminated'; } ||
  zt_fail "kill %1: the job did not end by SIGTERM (status $status)"
zt_pass "kill %1 ends a program started in the background"
