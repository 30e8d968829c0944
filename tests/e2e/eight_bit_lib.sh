# What the encoding tests share: the 8-bit terminal in front of the program (a pseudo-terminal
# of the test's that answers the cursor position request as one would), the log of all the
# program wrote to it, and a check of that log. Sourced after lib.sh.

# PYTHONCOERCECLOCALE=0: Python would otherwise put LC_CTYPE=C.UTF-8 in the program's environment.
EIGHT_BIT="env PYTHONCOERCECLOCALE=0 python3 $(dirname "$0")/eight_bit_terminal.py"
LOG=$ZT_TMP/written
# The lamps as an 8-bit terminal shows them: the lit one is the line-drawing diamond.
ZT_READ_ACS=1
ZT_LIT=◆

# Starts the game in a 40x25 8-bit terminal of the given type under LANG=C and waits for the
# level selection screen. Use: start_eight_bit TERM WHAT
start_eight_bit() {
  zt_start_shell 40 25
  zt_launch "$1" LANG=C $EIGHT_BIT "$LOG" "$ZT_GAME"
  zt_wait_for '^SKILL' "$2"
}

# Fails if the program wrote a byte of 0x80 or above, the question's one character (é, at the
# start of the log) excepted.
expect_ascii_only() {
  local what=$1
  python3 - "$LOG" "$what" <<'PY' || zt_fail "$what: bytes of 0x80 or above written"
import sys
data = open(sys.argv[1], "rb").read()
probe = b"\r\xc3\xa9\x1b[>0q\x1b[>c\x1b[6n"
if not data.startswith(probe):
    sys.exit(print(sys.argv[2] + ": the log does not start with the question: %r" % data[:20]))
high = [i for i, b in enumerate(data[len(probe):]) if b >= 0x80]
if high:
    at = high[0] + len(probe)
    sys.exit(print(sys.argv[2] + ": %d bytes of 0x80 or above, first at %d: %r" % (len(high), at, data[at - 20:at + 20])))
PY
}
