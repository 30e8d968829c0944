#!/usr/bin/env python3
"""The thickness of each rung's line in a screenshot of the level selection screen.

rung_profiles.py IMAGE.png X,Y,W,H   (where the 720 x 400 picture lies, 40 columns)

For each rung 8 to 0, down a pixel column through the middle of one of its line cells, the
line's ink in pixels (each pixel counted by how much of the line's colour it shows) and the
pixels it covers; one line per rung: "rung INK PIXELS".
"""
import subprocess
import sys

path, rect = sys.argv[1], sys.argv[2]
x0, y0, w, h = (int(v) for v in rect.split(","))
size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
width, height = (int(v) for v in size.split())
rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout

def pixel(x, y):
    i = (y * width + x) * 3
    return rgb[i], rgb[i + 1], rgb[i + 2]

for rung in range(8, -1, -1):
    row = 21 - 2 * rung  # from 1
    column = 12          # a cell of the line's left half, from 1
    x = x0 + ((column - 1) * 18 + 9) * w // 720
    top = y0 + (row - 1) * 16 * h // 400
    bottom = y0 + (row * 16 * h + 399) // 400
    ink = 0.0
    covered = 0
    for y in range(max(top - 1, 0), min(bottom + 1, height)):
        r, g, b = pixel(x, y)
        v = max(r, g, b) / 255.0
        ink += v
        covered += v > 0
    print(rung, f"{ink:.3f}", covered)
