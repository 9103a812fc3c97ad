#!/usr/bin/env python3
"""Draws the image strips of the custom toolboxes, the macro toolbox and the
material bar as PNG files under resources/bitmaps/, one file per strip
named by its id.

Image i of a strip is column i; light grey (192, 192, 192) is the
background that the bars turn into the button face. Each strip comes in
four modes: large (24 x 23) and small (16 x 15), colour and monochrome.

Run from the repository's root: python3 scripts/draw-toolbox-bitmaps.py
"""

import os
import struct
import sys
import zlib

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
DARK = (128, 128, 128)

LARGE = (24, 23)
SMALL = (16, 15)

# Strip ids by mode: large colour, large monochrome, small colour, small monochrome.
USER_BUTTON_STRIPS = (5299, 5300, 5051, 5298)
MACRO_TOOLBOX_STRIPS = (5254, 5269, 5044, 5284)
# The material bar has one strip per size, for colour and monochrome alike.
MATERIAL_BAR_STRIPS = (5327, 5327, 5004, 5004)

# The library images a user can give a button of his own: simple shapes
# in colours that stay apart in monochrome (drawn in black there).
LIBRARY_COLOURS = [
    (255, 0, 0), (0, 128, 0), (0, 0, 255), (128, 0, 128), (0, 128, 128), (128, 128, 0),
    (255, 128, 0), (0, 0, 128), (128, 0, 0), (0, 255, 0), (255, 0, 255), (0, 255, 255),
]
LIBRARY_SHAPES = ["square", "disc", "triangle", "diamond", "cross", "bar"]


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def inside(shape, u, v):
    """Whether the point (u, v), both in [-1, 1], lies in the shape."""
    if shape == "square":
        return abs(u) <= 0.7 and abs(v) <= 0.7
    if shape == "disc":
        return u * u + v * v <= 0.6
    if shape == "triangle":
        return v >= -0.7 and v <= 0.7 and abs(u) <= (v + 0.7) / 2
    if shape == "diamond":
        return abs(u) + abs(v) <= 0.9
    if shape == "cross":
        return (abs(u) <= 0.2 and abs(v) <= 0.8) or (abs(v) <= 0.2 and abs(u) <= 0.8)
    return abs(v) <= 0.3 and abs(u) <= 0.85  # bar


def library_image(index, mono):
    colour = BLACK if mono else LIBRARY_COLOURS[index % len(LIBRARY_COLOURS)]
    shape = LIBRARY_SHAPES[index % len(LIBRARY_SHAPES)]
    return lambda u, v: colour if inside(shape, u, v) else None


def macro_image(index, mono):
    """Continue (a dot), pause (two bars), options (lines), stop (a square)."""
    red = BLACK if mono else (255, 0, 0)
    def draw(u, v):
        if index == 0:
            return red if u * u + v * v <= 0.4 else None
        if index == 1:
            return BLACK if 0.15 <= abs(u) <= 0.45 and abs(v) <= 0.6 else None
        if index == 2:
            return BLACK if abs(u) <= 0.7 and any(abs(v - r) <= 0.08 for r in (-0.5, 0.0, 0.5)) else None
        return BLACK if abs(u) <= 0.55 and abs(v) <= 0.55 else None
    return draw


def material_image(index, mono):
    """New Material (a ball with a plus), Material... (a ball), Apply Material
    to Selection (a ball over a square), Same Material As (two balls)."""
    ball = BLACK if mono else (0, 0, 192)
    def in_ball(u, v, cu, cv, r):
        return (u - cu) ** 2 + (v - cv) ** 2 <= r * r
    def draw(u, v):
        if index == 0:
            if abs(u - 0.55) <= 0.08 and abs(v + 0.55) <= 0.35 or abs(v + 0.55) <= 0.08 and abs(u - 0.55) <= 0.35:
                return BLACK
            return ball if in_ball(u, v, -0.15, 0.15, 0.6) else None
        if index == 1:
            return ball if in_ball(u, v, 0.0, 0.0, 0.7) else None
        if index == 2:
            if in_ball(u, v, -0.25, -0.25, 0.45):
                return ball
            return DARK if abs(u - 0.3) <= 0.45 and abs(v - 0.3) <= 0.45 else None
        if in_ball(u, v, -0.4, 0.0, 0.38) or in_ball(u, v, 0.4, 0.0, 0.38):
            return ball
        return None
    return draw


def strip(path, size, count, image_of, mono):
    width, height = size
    def pixel(x, y):
        column, cx = divmod(x, width)
        u = (cx + 0.5) / width * 2 - 1
        v = (y + 0.5) / height * 2 - 1
        colour = image_of(column, mono)(u, v)
        return colour if colour is not None else GREY
    png(path, width * count, height, pixel)


def main():
    out = os.path.join("resources", "bitmaps")
    if not os.path.isdir(out):
        sys.exit("run from the repository's root")
    modes = ((LARGE, False), (LARGE, True), (SMALL, False), (SMALL, True))
    for ids, count, image_of in ((USER_BUTTON_STRIPS, 12, library_image), (MACRO_TOOLBOX_STRIPS, 4, macro_image),
                                 (MATERIAL_BAR_STRIPS, 4, material_image)):
        for strip_id, (size, mono) in zip(ids, modes):
            # A strip serving colour and monochrome is drawn in colour.
            if mono and strip_id in ids[: modes.index((size, mono))]:
                continue
            strip(os.path.join(out, "%d.png" % strip_id), size, count, image_of, mono)


if __name__ == "__main__":
    main()
