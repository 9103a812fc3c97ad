#!/usr/bin/env python3
"""Draws the pictures of the text and dimension option boxes into
resources/bitmaps/dimensionpictures.txt: the option buttons (24 x 22) and the
alignment pictures (40 x 20), normal and disabled (grey)."""

import os

FONT = {
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'V': ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'I': ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
}


class Picture:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [['.'] * w for _ in range(h)]

    def dot(self, x, y, c='#'):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c='#'):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, s, x, y, c='#'):
        for ch in s:
            glyph = FONT[ch]
            for r, row in enumerate(glyph):
                for k, v in enumerate(row):
                    if v == '#':
                        self.dot(x + k, y + r, c)
            x += len(glyph[0]) + 1

    def arrow(self, x, y, dx, c='#'):
        # A filled head pointing along dx (+1 right, -1 left) at (x, y).
        for i in range(4):
            for j in range(-i, i + 1):
                self.dot(x - dx * i, y + j, c)

    def grey(self):
        g = Picture(self.w, self.h)
        g.px = [['o' if v == '#' else v for v in row] for row in self.px]
        return g

    def rows(self):
        return [''.join(r) for r in self.px]


def button(draw):
    p = Picture(24, 22)
    draw(p)
    return p


def pictures():
    out = {}
    # Option buttons.
    def arrowhead(p):
        p.line(5, 11, 18, 11)
        p.arrow(19, 11, 1)
    out[5058] = button(arrowhead)
    out[5059] = out[5058].grey()

    def extension(p):
        p.line(6, 4, 6, 18)
        p.line(17, 4, 17, 18)
        p.line(6, 8, 17, 8)
    out[5060] = button(extension)
    out[5061] = out[5060].grey()
    out[5062] = button(lambda p: p.text('T', 10, 7))
    out[5064] = button(lambda p: p.text('PS', 6, 7))

    def plusminus(p):
        p.line(8, 7, 15, 7)
        p.line(11, 4, 11, 10)
        p.line(12, 4, 12, 10)
        p.line(8, 14, 15, 14)
    out[5066] = button(plusminus)
    out[5067] = out[5066].grey()

    def insert(p):
        p.text('IN', 6, 7)
    out[5417] = button(insert)

    # Alignment pictures of the Dimension Arc box.
    def alignment(letters, draw):
        p = Picture(40, 20)
        draw(p)
        p.text(letters, 22, 11)
        return p

    def horizontal(p):
        p.line(2, 3, 2, 9)
        p.line(18, 3, 18, 9)
        p.line(3, 6, 17, 6)
        p.arrow(3, 6, -1)
        p.arrow(17, 6, 1)

    def vertical(p):
        p.line(4, 1, 12, 1)
        p.line(4, 18, 12, 18)
        p.line(8, 2, 8, 17)
        p.dot(7, 3); p.dot(9, 3); p.dot(7, 16); p.dot(9, 16)

    def aligned(p):
        p.line(2, 17, 17, 2)
        p.dot(3, 15); p.dot(4, 16); p.dot(15, 3); p.dot(16, 4)

    for base, letters, draw in ((5068, 'HOR', horizontal), (5070, 'VER', vertical), (5072, 'ALO', aligned)):
        p = alignment(letters, draw)
        out[base] = p
        out[base + 1] = p.grey()

    # Radial alignment pictures: inside, horizontal, vertical, aligned, for
    # the diameter (5111-5116, 5144) and the radius (5117-5122, 5145).
    def circle(p, cx, cy, r):
        import math
        for i in range(72):
            a = i * math.pi / 36
            p.dot(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))

    def radial(kind, radius):
        p = Picture(40, 20)
        circle(p, 10, 10, 8)
        if kind == 0:
            p.line(2 if not radius else 10, 10, 18, 10)
            p.arrow(17, 10, 1)
            if not radius:
                p.arrow(3, 10, -1)
        elif kind == 1:
            p.line(0, 10, 38, 10)
            p.arrow(1, 10, 1)
            p.line(22, 6, 36, 6)
        elif kind == 2:
            p.line(10, 2, 24, 2)
            p.line(24, 2, 36, 2)
            p.arrow(11, 2, -1)
        else:
            p.line(4, 16, 30, 4)
            p.line(30, 4, 38, 4)
            p.arrow(6, 15, -1)
        return p

    for radius, first, inside in ((False, 5111, 5144), (True, 5117, 5145)):
        out[inside] = radial(0, radius)
        for k in range(1, 4):
            p = radial(k, radius)
            out[first + 2 * (k - 1)] = p.grey()
            out[first + 2 * (k - 1) + 1] = p
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, '..', 'resources', 'bitmaps', 'dimensionpictures.txt')
    lines = ['# The pictures of the text and dimension option boxes, drawn by',
             '# scripts/draw-dimension-bitmaps.py.']
    for pid, p in sorted(pictures().items()):
        lines.append(f'BITMAP {pid} {p.w} {p.h}')
        lines += [f'  "{r}"' for r in p.rows()]
        lines.append('END')
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
