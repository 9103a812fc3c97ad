#!/usr/bin/env python3
"""Draws the small pictures of the Info box panels and writes them in the
text format of resources/bitmaps/README.md to
resources/bitmaps/infoboxpictures.txt:

- 5148, 5150, 5149, 5151: the point-mark styles of the Point Mark panel's
  list (a plus sign; in a square; in a circle; in a square with its
  diagonals), 16 x 16;
- 5234 to 5238 with 5241 to 5245, and 5152 with 5153: the attribute buttons
  of the Multiple Entities panel (arrows, texts, dimensions, hatches, point
  marks, materials), normal and greyed, 16 x 15.

Run from the repository root: python3 scripts/draw-infobox-pictures.py
"""

import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "bitmaps", "infoboxpictures.txt")


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [["."] * w for _ in range(h)]

    def dot(self, x, y, c="#"):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c="#"):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def box(self, x0, y0, x1, y1, c="#"):
        self.line(x0, y0, x1, y0, c)
        self.line(x1, y0, x1, y1, c)
        self.line(x1, y1, x0, y1, c)
        self.line(x0, y1, x0, y0, c)

    def circle(self, cx, cy, r, c="#"):
        for i in range(64):
            a = 2 * math.pi * i / 64
            self.dot(cx + r * math.cos(a), cy + r * math.sin(a), c)

    def greyed(self):
        g = Picture(self.w, self.h)
        # The picture in dark grey with a white shadow one pixel down right.
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] != "." and x + 1 < self.w and y + 1 < self.h:
                    g.px[y + 1][x + 1] = "+"
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] != ".":
                    g.px[y][x] = "o"
        return g


def plus(p, cx=7, cy=7, r=5):
    p.line(cx, cy - r, cx, cy + r)
    p.line(cx - r, cy, cx + r, cy)


def mark_pictures():
    out = {}
    a = Picture(16, 16)
    plus(a)
    out[5148] = a
    b = Picture(16, 16)
    plus(b)
    b.box(2, 2, 12, 12)
    out[5150] = b
    c = Picture(16, 16)
    plus(c)
    c.circle(7, 7, 5.5)
    out[5149] = c
    d = Picture(16, 16)
    plus(d)
    d.box(2, 2, 12, 12)
    d.line(2, 2, 12, 12)
    d.line(12, 2, 2, 12)
    out[5151] = d
    return out


def button_pictures():
    pics = {}
    arrow = Picture(16, 15)
    arrow.line(2, 12, 13, 2)
    arrow.line(13, 2, 8, 3)
    arrow.line(13, 2, 12, 7)
    pics[(5234, 5241)] = arrow
    text = Picture(16, 15)
    text.line(3, 12, 7.5, 2)
    text.line(7.5, 2, 12, 12)
    text.line(5, 8, 10, 8)
    pics[(5235, 5242)] = text
    dim = Picture(16, 15)
    dim.line(2, 3, 2, 12)
    dim.line(13, 3, 13, 12)
    dim.line(2, 8, 13, 8)
    dim.line(2, 8, 5, 6)
    dim.line(2, 8, 5, 10)
    dim.line(13, 8, 10, 6)
    dim.line(13, 8, 10, 10)
    pics[(5236, 5243)] = dim
    hatch = Picture(16, 15)
    hatch.box(2, 2, 13, 12)
    for k in range(4, 22, 4):
        x0, y0 = 2 + k, 2
        x1, y1 = 2, 2 + k
        if x0 > 13:
            y0 += x0 - 13
            x0 = 13
        if y1 > 12:
            x1 += y1 - 12
            y1 = 12
        hatch.line(x0, y0, x1, y1)
    hatch.box(2, 2, 13, 12)
    pics[(5237, 5244)] = hatch
    point = Picture(16, 15)
    plus(point, 7, 7, 4)
    point.circle(7, 7, 5.5)
    pics[(5238, 5245)] = point
    material = Picture(16, 15)
    # A cube: the front face and the top and side faces in perspective.
    material.box(2, 5, 10, 13)
    material.line(2, 5, 6, 1)
    material.line(10, 5, 14, 1)
    material.line(6, 1, 14, 1)
    material.line(14, 1, 14, 9)
    material.line(10, 13, 14, 9)
    for y in range(7, 13, 2):
        for x in range(4, 10, 2):
            material.dot(x, y, "o")
    pics[(5152, 5153)] = material
    return pics


def write(f, pid, p):
    f.write("BITMAP %d %d %d\n" % (pid, p.w, p.h))
    for row in p.px:
        f.write('  "%s"\n' % "".join(row))
    f.write("END\n\n")


def main():
    with open(OUT, "w") as f:
        f.write("# The Info box panels' pictures, drawn by scripts/draw-infobox-pictures.py.\n\n")
        for pid, p in mark_pictures().items():
            write(f, pid, p)
        for (normal, greyed), p in button_pictures().items():
            write(f, normal, p)
            write(f, greyed, p.greyed())


if __name__ == "__main__":
    main()
