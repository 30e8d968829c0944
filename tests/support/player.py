#!/usr/bin/env python3
"""The game player and the screen checks of the tests that read a screen back as text (a tmux
pane, a window's picture read back by screen_text, the page's canvas): whoever produced the
rows, they are judged here.

  player.py lamps [--row-shift N] [--lit CHAR] < ROWS
      the rungs on which the left and the right lamp (columns 9 and 33) stand lit, as
      "LEFT RIGHT"; a column with no lit rung, or with several, reads "none". --row-shift 1:
      the rows start at the screen's second row (a 24-row terminal).
  player.py next DIGITS [GUESS:LEFT:RIGHT ...]
      the first code of DIGITS digits that agrees with every result shown so far (left lamp:
      digits in common, each digit of the code counted once; right lamp: digits in place);
      status 1 when none does.
  player.py contract KEYS < ROWS
      checks the host-contract program's screen (tests/support/host_contract.h): its title,
      its pattern, its deadline line and the keys it was sent, in order, each once.
"""
import sys

LIT = "\u263c"  # the sun, as a UTF-8 reader shows the lit lamp


def rows_in():
    return sys.stdin.read().split("\n")


def lamps(args):
    shift, lit = 0, LIT
    while args:
        option = args.pop(0)
        if option == "--row-shift":
            shift = int(args.pop(0))
        elif option == "--lit":
            lit = args.pop(0)
        else:
            sys.exit("player.py lamps: unknown option " + option)
    rows = rows_in()

    def cell(row, column):
        line = rows[row - 1 - shift] if 0 <= row - 1 - shift < len(rows) else ""
        return line[column - 1] if column <= len(line) else " "

    def rung(column):
        lit_rungs = [n for n in range(9) if cell(21 - 2 * n, column) == lit]
        return str(lit_rungs[0]) if len(lit_rungs) == 1 else "none"

    print(rung(9), rung(33))


def score(code, guess):
    exact = sum(a == b for a, b in zip(code, guess))
    common = sum(min(code.count(d), guess.count(d)) for d in set(guess))
    return common, exact


def next_guess(args):
    digits = int(args[0])
    history = []
    for entry in args[1:]:
        guess, left, right = entry.split(":")
        history.append((guess, (int(left), int(right))))
    for n in range(10 ** digits):
        code = str(n).zfill(digits)
        if all(score(code, guess) == result for guess, result in history):
            print(code)
            return
    sys.exit("no code agrees with the lamps: " + " ".join(args[1:]))


# The host-contract program's screen: its pattern, cell by cell, as it draws it.
CONTRACT_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
CONTRACT_FIRST_ROW, CONTRACT_LAST_ROW = 3, 22
CONTRACT_MAX_WAKES = 50


def contract_row(row):
    return "".join(CONTRACT_CHARS[(row * 7 + column * 3) % 36] for column in range(1, 41))


def contract(args):
    keys = args[0] if args else ""
    rows = rows_in()
    faults = []

    def row(n):
        return rows[n - 1] if n <= len(rows) else ""

    if not row(1).startswith("HOST CONTRACT"):
        faults.append("row 1: no title")
    for n in range(CONTRACT_FIRST_ROW, CONTRACT_LAST_ROW + 1):
        if row(n)[:40] != contract_row(n):
            faults.append("row %d reads %r, not %r" % (n, row(n)[:40], contract_row(n)))
    words = row(2).split()
    if len(words) != 4 or words[0] != "DEADLINE:" or not words[1].isdigit() or words[2:] != ["WAKES", "OK"]:
        faults.append("row 2: the deadline's line reads %r" % row(2))
    elif int(words[1]) > CONTRACT_MAX_WAKES:
        faults.append("row 2: %s wakes before a deadline of 300 ms" % words[1])
    if row(23).rstrip() != "KEYS: " + keys:
        faults.append("row 23 reads %r, not %r" % (row(23).rstrip(), "KEYS: " + keys))
    if faults:
        sys.exit("\n".join(faults))


def main():
    verb, args = sys.argv[1], sys.argv[2:]
    {"lamps": lamps, "next": next_guess, "contract": contract}[verb](args)


if __name__ == "__main__":
    main()
