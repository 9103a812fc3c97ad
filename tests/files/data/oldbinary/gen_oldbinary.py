#!/usr/bin/env python3
"""Writes the old binary drawing fixtures of the reader tests.

Run from anywhere: python3 gen_oldbinary.py (the files land beside it).
Every number is little-endian and unaligned, as the format has it.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Drawing:
    def __init__(self, kind, version, real_size, mode_record=None):
        self.singles = real_size == 4
        self.dims = 2 if kind < 1100 else 3
        self.extended = self.dims == 3 and version >= 6 and not self.singles
        self.data = bytearray(struct.pack("<hhh", kind, version, real_size))
        if self.extended:
            self.data += struct.pack("<hh", 1402, 1 if mode_record else 0)

    def real(self, v):
        return struct.pack("<f" if self.singles else "<d", v)

    def reals(self, values):
        return b"".join(self.real(v) for v in values)

    def record(self, code, payload):
        self.data += struct.pack("<hh", code, len(payload)) + payload

    def extents(self, x0, y0, w, h, z0=0.0, d=0.0):
        vals = [x0, y0, w, h] + ([z0, d] if self.dims == 3 else [])
        self.record(1200, self.reals(vals))

    def unit(self, u):
        self.record(1309, self.real(u))

    def setting(self, code, payload):
        self.record(code, payload)

    def materials(self, items, item_size=32):
        self.data += struct.pack("<hh", 1400, 0) + struct.pack("<hH", item_size, len(items))
        for item in items:
            self.data += item

    def entity(self, etype, words, points=(), flags=None, texture=None, text=None):
        """words: header words h0... (h0 is filled with the point count when None)."""
        words = list(words)
        if words and words[0] is None:
            words[0] = len(points)
        head = b"".join(w if isinstance(w, bytes) else struct.pack("<h", w) for w in words)
        body = bytearray()
        if points:
            body += self.reals(p[0] for p in points)
            body += self.reals(p[1] for p in points)
            if self.dims == 3:
                body += self.reals(p[2] for p in points)
            if self.extended and etype != 0:
                body += bytes(flags if flags is not None else [0] * len(points))
        if self.extended and etype not in (0, 21):
            if texture is None:
                body += struct.pack("<h", 0)
            else:
                flag, descriptor, name = texture
                words16 = [len(name)] + list(descriptor) + [0] * (15 - len(descriptor))
                body += struct.pack("<h", flag) + struct.pack("<16h", *words16) + name
        if text is not None and texture is None:
            body += struct.pack("<H", len(text)) + text
        self.data += struct.pack("<hh", etype, len(head)) + head + body

    def end(self):
        self.data += struct.pack("<hh", -1, -1)

    def write(self, name):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(self.data)


def f32(v):
    return struct.pack("<f", v)


def f64(v):
    return struct.pack("<d", v)


def material(name, ambient=10, red=200):
    name = name.encode()
    return struct.pack("<11B", ambient, 50, 4, 60, 1, 0, red, 100, 50, 3, 4) + name.ljust(17, b"\0") + bytes(4)


def two_d_singles():
    d = Drawing(1000, 4, 4)
    d.extents(0.0, 0.0, 100.0, 50.0)
    # A direct colour (red 255, green 128, blue 0), 11 words: thickness 0.5, scale 2.
    d.entity(1, [None, 255, 128, 0, 0, 0, 3, f32(0.5), f32(2.0)], [(0, 0), (100, 50)])
    # A text of three points: the box completed, turned into type 13.
    d.entity(3, [None, -3], [(10, 10), (20, 20), (10, 30)], text=b"Hello")
    # Old dimensions: linear (8 points) and angular (9 points).
    d.entity(18, [None], [(0, 0), (40, 0), (0, -5), (0, 0), (40, -5), (40, 0), (0, 0), (0, 2)])
    d.entity(19, [None], [(0, 0), (10, 0), (0, 10), (1, 1), (2, 2), (3, 3), (4, 4), (0, 0), (0, 2)])
    # A linear dimension stored as such, with its settings text.
    d.entity(75, [None], [(i, 0) for i in range(12)], text=b"+))()))+,()(+000050")
    d.setting(1306, struct.pack("<h", 3))
    d.setting(1312, f32(1.5707963))
    d.setting(1314, f32(2.6))
    d.end()
    d.write("two_d_singles.hw2")


def three_d_doubles():
    d = Drawing(1100, 5, 8)
    d.materials([material(""), material("Brass", ambient=20)])
    d.extents(10.0, 20.0, 40.0, 20.0, 0.0, 5.0)
    d.setting(1339, struct.pack("<iii", 3, 6, 2))
    d.setting(1340, struct.pack("<h", 3) + b"Walls\0Doors\0")
    d.entity(21, [3])
    # 17 words: colour index -1, solid 0, group 0, line type 1, doubles for
    # thickness and scale, material 1 (Brass), smooth 0.
    d.entity(1, [None, -1, 0, 0, 0, 0, 1, f64(0.25), f64(3.0), 1, 0], [(10, 20, 0), (50, 20, 0)])
    # Two words only: everything but the colour sticks from the line above.
    d.entity(1, [None, -20], [(10, 40, 0), (50, 40, 5)])
    d.entity(1, [None, -80], [(10, 20, 5), (50, 40, 5)])
    d.entity(21, [0])
    d.entity(16, [None, 5], [(30, 30, 0), (40, 30, 0), (30, 41, 0), (30, 30, 1)])
    d.end()
    d.write("three_d_doubles.hw3")


def extended_3d():
    d = Drawing(1150, 6, 8, mode_record=False)
    d.extents(0.0, 0.0, 10.0, 10.0, 0.0, 0.0)
    d.entity(31, [None, 2], [(0, 0, 0), (10, 0, 0), (10, 10, 0)], flags=[1, 0, 1],
             texture=(1, [7, 8, 9], b"wood.bmp"))
    # A grid of two rows, complete.
    d.entity(32, [2, 3])
    d.entity(33, [None], [(0, 0, 1), (5, 0, 1)])
    d.entity(33, [None], [(0, 5, 1), (5, 5, 1)])
    # A grid promising five rows that brings three, then a line: dropped.
    d.entity(32, [5, 4])
    for row in range(3):
        d.entity(33, [None], [(0, row, 2), (5, row, 2)])
    d.entity(1, [None, 4], [(0, 0, 3), (9, 9, 3)])
    d.end()
    d.write("extended_3d.hw3")


def sticky_singles():
    d = Drawing(1100, 4, 4)
    # Material settings make one material: ambient 0.3 (30), named Zincite.
    d.setting(1322, f32(0.3))
    d.setting(1344, b"Zincite".ljust(17, b"\0"))
    d.extents(0.0, 0.0, 10.0, 10.0, 0.0, 0.0)
    # 13 words: thickness 1.5, scale 4, material 0 (Zincite), smooth 0.
    d.entity(1, [None, 2, 0, 0, 7, 8, 1, f32(1.5), f32(4.0), 0, 0], [(0, 0, 0), (1, 1, 1)])
    # 9 words: a new thickness; the scale, material and smooth stay.
    d.entity(1, [None, 2, 0, 0, 7, 8, 1, f32(2.5)], [(0, 0, 0), (2, 2, 2)])
    d.entity(1, [None], [(0, 0, 0), (3, 3, 3)])
    d.end()
    d.write("sticky_singles.hw3")


def merge_source():
    """A drawing without handle points: 20 wide, 10 high, at (5, 5)."""
    d = Drawing(1000, 4, 8)
    d.extents(5.0, 5.0, 20.0, 10.0)
    d.entity(16, [None, 1, 0, 0, 0, 0, 0, f64(1.0), f64(2.0)], [(15, 10), (20, 10), (15, 15)])
    d.entity(1, [None], [(5, 5), (25, 15)])
    d.end()
    d.write("merge_source.hw2")


def merge_handles():
    """The same drawing with one handle point at its centre."""
    d = Drawing(1000, 4, 8)
    d.extents(5.0, 5.0, 20.0, 10.0)
    d.entity(0, [None], [(15, 10), (15, 10)])
    d.entity(1, [None], [(5, 5), (25, 15)])
    d.end()
    d.write("merge_handles.hw2")


def merge_unit():
    """Extents first, then a drawing unit of 10: merged into a document of unit 1 it shrinks tenfold."""
    d = Drawing(1000, 4, 8)
    d.extents(5.0, 5.0, 20.0, 10.0)
    d.unit(10.0)
    d.entity(1, [None], [(5, 5), (25, 15)])
    d.end()
    d.write("merge_unit.hw2")


def thumbnail():
    """Two lines crossing a 40 x 20 box, one red on white paper."""
    d = Drawing(1000, 4, 8)
    d.extents(0.0, 0.0, 40.0, 20.0)
    d.entity(1, [None, 255, 0, 0], [(0, 0), (40, 20)])
    d.entity(1, [None, -4], [(0, 20), (40, 0)])
    d.end()
    d.write("thumbnail.hw2")


if __name__ == "__main__":
    two_d_singles()
    three_d_doubles()
    extended_3d()
    sticky_singles()
    merge_source()
    merge_handles()
    merge_unit()
    thumbnail()
