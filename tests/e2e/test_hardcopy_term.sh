# A hard-copy or generic terminal type (tty33, lpr, dumb-emacs-ansi): its description is
# refused, xterm-256color is used instead, and the refused one is not leaked, so that a clean
# exit stays status 0 with leak detection on (any sanitizer report fails the test).
source "$(dirname "$0")/lib.sh" "$1"

zt_start_shell 40 25
for type in tty33 lpr dumb-emacs-ansi; do
  zt_type clear
  zt_launch "$type" "$ZT_GAME"
  zt_wait_for '^SKILL' "$type: the level selection screen"
  zt_keys Space
  zt_expect_restored 0 "$type"
  [ -z "$(zt_sanitizer_reports)" ] || zt_fail "$type: $(zt_sanitizer_reports | grep SUMMARY)"
  zt_pass "$type: played as xterm-256color, a clean exit"
done
