#!/usr/bin/env python3
"""The ink of character cells in a screenshot of a terminal window: the sum of the grey
levels (0 to 1 per pixel) of each cell's pixels.

Usage: cell_ink.py SHOT.xwd COLUMNS ROWS ROW:COLUMN...   (cells counted from 1)
Prints one figure per cell, in the order given.
"""
import subprocess
import sys


def grey_image(path):
    pgm = subprocess.run(["convert", "xwd:" + path, "-colorspace", "gray", "-depth", "8", "pgm:-"],
                         capture_output=True, check=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum, with comments between
        while pgm[pos:pos + 1].isspace():
            pos += 1
        if pgm[pos:pos + 1] == b"#":
            pos = pgm.index(b"\n", pos) + 1
            continue
        end = pos
        while not pgm[end:end + 1].isspace():
            end += 1
        fields.append(pgm[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, pgm[pos + 1:pos + 1 + width * height]


def main():
    width, height, pixels = grey_image(sys.argv[1])
    columns, rows = int(sys.argv[2]), int(sys.argv[3])
    cell_w, cell_h = width // columns, height // rows
    figures = []
    for cell in sys.argv[4:]:
        row, column = (int(n) for n in cell.split(":"))
        x0, y0 = (column - 1) * cell_w, (row - 1) * cell_h
        figures.append(sum(pixels[y * width + x] for y in range(y0, y0 + cell_h)
                           for x in range(x0, x0 + cell_w)) / 255.0)
    print(" ".join("%.1f" % f for f in figures))


if __name__ == "__main__":
    main()
