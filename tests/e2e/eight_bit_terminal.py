#!/usr/bin/env python3
"""An 8-bit terminal in front of a program: runs the program on a pseudo-terminal of its own,
passes keys from its standard input to it and its output to its standard output (the terminal
that shows it, e.g. a tmux pane), and answers cursor position requests itself as a terminal
that does not decode UTF-8 would: every byte of text one cell (and the version and device
attribute queries not at all). All the program wrote is kept
in a log file.

Usage: eight_bit_terminal.py [--silent] [--type-ahead=TEXT] LOG PROGRAM [ARG...]
  --silent          answer no request (a terminal that does not know them)
  --type-ahead=TEXT send TEXT, as keys typed meanwhile, just before the first answer
"""
import fcntl
import os
import pty
import select
import signal
import sys
import termios
import tty

REQUEST = b"\x1b[6n"
# Queries of what the terminal is (version, device attributes): this terminal knows none, and
# keeps them from the one that shows it, which would answer them.
UNKNOWN = (b"\x1b[>0q", b"\x1b[>c")


def column_after(text):
    """The cursor column after text, counted from the last carriage return, one cell a byte."""
    line = text[text.rfind(b"\r") + 1:]
    cells, i = 0, 0
    while i < len(line):
        if line[i] == 0x1B:  # an escape sequence takes no cell
            i += 1
            if i < len(line) and line[i] == ord("["):
                i += 1
                while i < len(line) and not 0x40 <= line[i] <= 0x7E:
                    i += 1
            i += 1
            continue
        if line[i] >= 0x20:
            cells += 1
        i += 1
    return cells + 1


def main():
    args = sys.argv[1:]
    silent, type_ahead = False, b""
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--silent":
            silent = True
        elif option.startswith("--type-ahead="):
            type_ahead = option.split("=", 1)[1].encode()
        else:
            sys.exit("unknown option " + option)
    log_path, argv = args[0], args[1:]
    size = fcntl.ioctl(sys.stdout.fileno(), termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(sys.stdout.fileno(), termios.TIOCSWINSZ, size)
        os.execvp(argv[0], argv)
    fcntl.ioctl(master, termios.TIOCSWINSZ, size)
    saved = termios.tcgetattr(sys.stdin.fileno())
    tty.setraw(sys.stdin.fileno())
    line = b""  # output since the last carriage return
    status = 1
    try:
        with open(log_path, "wb") as log:
            while True:
                ready, _, _ = select.select([sys.stdin.fileno(), master], [], [])
                if sys.stdin.fileno() in ready:
                    keys = os.read(sys.stdin.fileno(), 1024)
                    if keys:
                        os.write(master, keys)
                if master in ready:
                    try:
                        out = os.read(master, 65536)
                    except OSError:
                        out = b""
                    if not out:
                        break
                    log.write(out)
                    log.flush()
                    for query in UNKNOWN:
                        out = out.replace(query, b"")
                    while REQUEST in out:
                        before, out = out.split(REQUEST, 1)
                        os.write(sys.stdout.fileno(), before)
                        line = (line + before)[-4096:]
                        if not silent:
                            os.write(master, type_ahead + b"\x1b[1;%dR" % column_after(line))
                            type_ahead = b""
                    os.write(sys.stdout.fileno(), out)
                    line = (line + out)[-4096:]
        _, wait_status = os.waitpid(pid, 0)
        status = os.waitstatus_to_exitcode(wait_status)
    finally:
        termios.tcsetattr(sys.stdin.fileno(), termios.TCSADRAIN, saved)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    main()
