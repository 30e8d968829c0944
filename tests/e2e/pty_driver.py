"""Runs a program on a pseudo-terminal of this script's own, for what tmux cannot do: a
terminal that stops reading, and sizes beyond tmux's limits.

  pty_driver.py stalled PROGRAM TEXT
      Waits for TEXT in the program's output, then stops reading the terminal and resizes it
      until the program is stuck writing; one SIGTERM must end it, by that signal, with the
      terminal's modes put back.
  pty_driver.py held PROGRAM TEXT
      The same with the terminal's output held (Scroll Lock, Ctrl+S): held while the program
      waits, and SIGTERM sent at once, so that the program's own restore is what gets stuck.
  pty_driver.py size PROGRAM ROWS COLUMNS TEXT
      Starts the program on a terminal of that size, waits for TEXT in its output, ends it
      with 'q' and expects status 0 and the terminal's modes as they were.

  pty_driver.py answers TERM REPLY PROGRAM TEXT PATTERN
      Starts the program with that TERM on a terminal that answers the start-up probe as a
      UTF-8 terminal whose version reply is REPLY (e.g. 'XTerm(388)'), waits for TEXT and
      expects the regular expression PATTERN (bytes, Python syntax) in the output; ends it
      with 'q' and expects status 0 and the terminal's modes as they were.
  pty_driver.py marks PROGRAM TEXT
      Waits for TEXT in the program's output, ends it with a space and expects bracketed
      paste turned on before TEXT and off again at the end, and the terminal's modes as they
      were.

The environment is passed on (TERM is set here). Exits 1 with a reason on failure.
"""
import fcntl
import os
import signal
import struct
import sys
import termios
import time

HANG_GUARD = float(os.environ.get("ZT_TIMEOUT", "60"))  # seconds any one wait may take


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class Run:
    """The program in a session of its own, with the pty as its controlling terminal."""

    def __init__(self, program, rows, columns, term="xterm-256color"):
        self.master, self.slave = os.openpty()
        set_size(self.master, rows, columns)
        self.modes = termios.tcgetattr(self.slave)
        self.output = b""
        self.pid = os.fork()
        if self.pid == 0:
            os.setsid()
            fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            os.execve(program, [program], dict(os.environ, TERM=term))

    def read_until(self, text, what):
        end = time.monotonic() + HANG_GUARD
        while text not in self.output:
            if time.monotonic() > end:
                self.kill()
                fail(f"{what}: no '{text.decode()}' in the output")
            self.read_some(0.1)

    def read_until_match(self, pattern, what):
        import re
        end = time.monotonic() + HANG_GUARD
        while not re.search(pattern, self.output):
            if time.monotonic() > end:
                self.kill()
                fail(f"{what}: no {pattern.decode()} in the output")
            self.read_some(0.1)

    def end_normally(self, key, what):
        """Sends the key that ends the program and checks it ended the normal way."""
        os.write(self.master, key)
        status = self.wait(what, reading=True)
        if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
            fail(f"{what}: wait status {status}, not a normal end")

    def read_some(self, timeout):
        import select
        if select.select([self.master], [], [], timeout)[0]:
            try:
                self.output += os.read(self.master, 1 << 16)
            except OSError:  # the program has ended and the pty hung up
                time.sleep(timeout)

    def wait(self, what, reading):
        """The exit status as waitpid gives it, reading the output meanwhile if asked."""
        end = time.monotonic() + HANG_GUARD
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return status
            if time.monotonic() > end:
                self.kill()
                fail(f"{what}: the program did not end")
            if reading:
                self.read_some(0.05)
            else:
                time.sleep(0.05)

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)

    def expect_modes(self, what):
        if termios.tcgetattr(self.slave) != self.modes:
            fail(f"{what}: the terminal's modes were not put back")


def blocked_in_write(pid):
    """Whether the process sleeps in a write to the terminal (write(2) on x86-64 and arm64)."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            number = f.read().split()[0]
        with open(f"/proc/{pid}/wchan") as f:
            wchan = f.read()
    except OSError:
        return False
    return number in ("1", "64") and wchan != "0"


def stalled(program, text):
    run = Run(program, 30, 100)
    run.read_until(text.encode(), "stalled")
    # From here nothing is read: each resize makes the program redraw the whole screen, until
    # the terminal's buffer is full and the program's write waits.
    end = time.monotonic() + HANG_GUARD
    size = 0
    while not blocked_in_write(run.pid):
        if time.monotonic() > end:
            run.kill()
            fail("stalled: the program never got stuck writing")
        size += 1
        set_size(run.master, 30 + size % 2, 100 + size % 2)
        time.sleep(0.002)
    time.sleep(0.2)
    if not blocked_in_write(run.pid):
        fail("stalled: the program's write did not stay blocked")
    start = time.monotonic()
    os.kill(run.pid, signal.SIGTERM)
    status = run.wait("stalled: after one SIGTERM", reading=False)
    took = time.monotonic() - start
    if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM):
        fail(f"stalled: not ended by SIGTERM (wait status {status})")
    run.expect_modes("stalled")
    print(f"ok: stuck after {size} resizes, ended by one SIGTERM in {took:.2f} s")


def held(program, text):
    run = Run(program, 30, 100)
    run.read_until(text.encode(), "held")
    time.sleep(0.3)  # the first frame's output read and the program waiting
    run.read_some(0)
    termios.tcflow(run.slave, termios.TCOOFF)
    start = time.monotonic()
    os.kill(run.pid, signal.SIGTERM)
    status = run.wait("held: after one SIGTERM", reading=False)
    took = time.monotonic() - start
    termios.tcflow(run.slave, termios.TCOON)
    if not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM):
        fail(f"held: not ended by SIGTERM (wait status {status})")
    run.expect_modes("held")
    print(f"ok: output held, ended by one SIGTERM in {took:.2f} s")


def size(program, rows, columns, text):
    what = f"{rows}x{columns}"
    run = Run(program, rows, columns)
    run.read_until(text.encode(), what)
    run.end_normally(b"q", what)
    run.expect_modes(what)
    print(f"ok: {what} shows '{text}' and ends the normal way")


def answers(term, reply, program, text, pattern):
    run = Run(program, 25, 60, term)
    end = time.monotonic() + HANG_GUARD
    while b"\x1b[6n" not in run.output:
        if time.monotonic() > end:
            run.kill()
            fail("answers: no probe in the output")
        run.read_some(0.1)
    os.write(run.master, b"\x1bP>|" + reply.encode() + b"\x1b\\\x1b[>41;388;0c\x1b[1;2R")
    run.read_until(text.encode(), "answers")
    run.read_until_match(pattern.encode(), f"answers: {term} answering {reply}")
    run.end_normally(b"q", "answers")
    run.expect_modes("answers")
    print(f"ok: {term} answering {reply} shows {pattern}")


def marks(program, text):
    run = Run(program, 25, 40)
    run.read_until(text.encode(), "marks")
    if b"\x1b[?2004h" not in run.output:
        run.kill()
        fail("marks: bracketed paste was not turned on")
    shown = len(run.output)
    run.end_normally(b" ", "marks")
    run.read_some(0.1)
    if b"\x1b[?2004l" not in run.output[shown:]:
        fail("marks: bracketed paste was not turned off at the end")
    run.expect_modes("marks")
    print("ok: bracketed paste on while the program runs, off at its end")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "stalled":
        stalled(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "held":
        held(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 6 and sys.argv[1] == "size":
        size(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    elif len(sys.argv) == 7 and sys.argv[1] == "answers":
        answers(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "marks":
        marks(sys.argv[2], sys.argv[3])
    else:
        fail("usage: " + __doc__)
