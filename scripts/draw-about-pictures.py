#!/usr/bin/env python3
"""Draws the About picture (5005.png, 89 x 85) and the two splash pictures
(5056.png and its 16-colour form 5057.png, 600 x 350) into resources/bitmaps/.

The artwork is plain geometry: a sheet of drafting paper with a grid, a
drawn part and the program's name in block letters."""

import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "resources", "bitmaps")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# 5 x 7 block letters of the name.
FONT = {
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def text_mask(text, scale):
    cells = {}
    for i, ch in enumerate(text):
        for row, line in enumerate(FONT[ch]):
            for col, c in enumerate(line):
                if c == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            cells[((i * 6 + col) * scale + dx, row * scale + dy)] = True
    return cells, len(text) * 6 * scale, 7 * scale


def picture(width, height, title_scale, palette16):
    paper = (235, 242, 250) if not palette16 else (255, 255, 255)
    grid = (190, 210, 235) if not palette16 else (192, 192, 192)
    ink = (20, 40, 110) if not palette16 else (0, 0, 128)
    part = (200, 60, 40) if not palette16 else (128, 0, 0)
    mask, tw, th = text_mask("HALVORINE 97", title_scale) if title_scale else ({}, 0, 0)
    tx, ty = (width - tw) // 2, height - th - height // 10
    cx, cy, r = width // 2, height * 2 // 5, min(width, height) // 4

    def pixel(x, y):
        if mask.get((x - tx, y - ty)):
            return ink
        dx, dy = x - cx, y - cy
        d2 = dx * dx + dy * dy
        if abs(d2 - r * r) < 2 * r or abs(d2 - (r // 2) ** 2) < r:
            return part
        if abs(dy) < 1 and abs(dx) < r + r // 3 or abs(dx) < 1 and abs(dy) < r + r // 3:
            return ink
        if x % 10 == 0 or y % 10 == 0:
            return grid
        return paper

    return pixel


write_png(os.path.join(OUT, "5005.png"), 89, 85, picture(89, 85, 0, False))
write_png(os.path.join(OUT, "5056.png"), 600, 350, picture(600, 350, 6, False))
write_png(os.path.join(OUT, "5057.png"), 600, 350, picture(600, 350, 6, True))
