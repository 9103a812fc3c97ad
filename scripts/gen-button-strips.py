#!/usr/bin/env python3
"""Draws the button image strips of the bars and writes them as PNG files
under resources/bitmaps/, one file per bitmap id ("<id>.png").

A strip holds one image per button that is not a separator, image i at
column i, over the light grey (192, 192, 192) that the bars turn into the
button face. Large strips are 24 x 23 per image, small ones 16 x 15; colour
strips draw in colour, monochrome ones in black. The commands of each strip
come from the string table (resources/strings/*.txt), so the strips follow
the button lists; the pictogram of a command is chosen from its name.

Run from the repository root: python3 scripts/gen-button-strips.py
"""

import math
import os
import re
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # the check runs on the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import buttondesigns  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "bitmaps")
GREY = (192, 192, 192)
BLACK = (0, 0, 0)
LARGE = (24, 23)
SMALL = (16, 15)


def read_strings():
    table = {}
    folder = os.path.join(ROOT, "resources", "strings")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"^(\d+)\t(.*)$", line.rstrip("\n"))
                if m:
                    table[int(m.group(1))] = m.group(2)
    return table


def command_list(table, base):
    count = int(table.get(base, "0"))
    return [int(table.get(base + i, "0")) for i in range(1, count + 1)]


# ---- Pixels -------------------------------------------------------------------------------

class Picture:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[GREY] * width for _ in range(height)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def rect(self, x0, y0, x1, y1, c, fill=None):
        if fill:
            for y in range(int(y0), int(y1) + 1):
                for x in range(int(x0), int(x1) + 1):
                    self.dot(x, y, fill)
        self.line(x0, y0, x1, y0, c)
        self.line(x1, y0, x1, y1, c)
        self.line(x1, y1, x0, y1, c)
        self.line(x0, y1, x0, y0, c)

    def arc(self, cx, cy, rx, ry, a0, a1, c):
        steps = int(max(rx, ry) * abs(a1 - a0) / 20) + 8
        pts = [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy - ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            self.line(xa, ya, xb, yb, c)

    def poly(self, pts, c, closed=True):
        seq = pts + ([pts[0]] if closed else [])
        for (xa, ya), (xb, yb) in zip(seq, seq[1:]):
            self.line(xa, ya, xb, yb, c)


# Small capitals, 3 x 5 pixels, for the letters some pictures carry (file
# formats, "2D" and "3D", ...); drawn pixel for pixel at every size.
LETTERS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "A": "010101111101101", "B": "110101110101110",
    "C": "011100100100011", "D": "110101101101110", "E": "111100110100111", "F": "111100110100100",
    "G": "011100101101011", "H": "101101111101101", "I": "111010010010111", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "P": "110101110100100", "R": "110101110101101",
    "S": "011100010001110", "T": "111010010010010", "V": "101101101101010", "W": "101101111111101",
    "X": "101101010101101", "Y": "101101010010010", "Z": "111001010100111", "+": "000010111010000",
    "-": "000000111000000", ".": "000000000000010", ":": "000010000010000", "?": "111001011000010",
}


def letters(p, text, x, y, c):
    for k, ch in enumerate(text):
        for i, b in enumerate(LETTERS[ch]):
            if b == "1":
                p.dot(x + k * 4 + i % 3, y + i // 3, c)


class Scale:
    """Design coordinates (16 x 15) to the pixels of an image at x0."""
    def __init__(self, size, x0):
        self.kx = (size[0] - 1) / 15.0
        self.ky = (size[1] - 1) / 14.0
        self.x0 = x0

    def __call__(self, x, y):
        return (self.x0 + x * self.kx, y * self.ky)


INK = (0, 0, 0)
ACCENT = (192, 0, 0)
FILL = (255, 255, 255)


def fill_polygon(p, pts, c):
    ys = [y for _, y in pts]
    for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
        xs = []
        for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
            if (ya <= y < yb) or (yb <= y < ya):
                xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
        xs.sort()
        for xa, xb in zip(xs[0::2], xs[1::2]):
            for x in range(int(math.ceil(xa - 0.01)), int(math.floor(xb + 0.01)) + 1):
                p.dot(x, y, c)


def draw_design(p, x0, size, design, colour):
    """Draws one picture in the design language of scripts/buttondesigns.py."""
    s = Scale(size, x0)
    accent = ACCENT if colour else BLACK
    for step in design.split(";"):
        words = step.split()
        if not words:
            continue
        op, args = words[0], words[1:]
        c = accent if op.isupper() or op == "a" else INK
        kind = "l" if op in ("a", "A") else op.lower()
        if kind == "t":
            x, y = s(float(args[0]), float(args[1]))
            letters(p, args[2], int(round(x)), int(round(y)), c)
            continue
        v = [float(a) for a in args]
        pts = [s(v[i], v[i + 1]) for i in range(0, len(v) - 1, 2)]
        if kind == "l":
            p.poly(pts, c, closed=False)
        elif kind == "q":
            p.poly(pts, c)
        elif kind == "p":
            fill_polygon(p, pts, c if op.isupper() else FILL)
            p.poly(pts, c)
        elif kind == "r":
            p.rect(*pts[0], *pts[1], c)
        elif kind == "f":
            p.rect(*pts[0], *pts[1], c, fill=c if op.isupper() else FILL)
        elif kind == "c":
            cx, cy = pts[0]
            p.arc(cx, cy, v[2] * s.kx, v[2] * s.ky, 0, 360, c)
        elif kind == "o":
            cx, cy = pts[0]
            p.arc(cx, cy, v[2] * s.kx, v[3] * s.ky, v[4], v[5], c)
        elif kind == "h":
            (xa, ya), (xb, yb) = pts[0], pts[1]
            n = max(1, int(round(max(abs(xb - xa), abs(yb - ya)))))
            for i in range(n + 1):
                if (i // 2) % 2 == 0:
                    p.dot(xa + (xb - xa) * i / n, ya + (yb - ya) * i / n, c)
        elif kind == "d":
            x, y = pts[0]
            for dx, dy in ((0, 0), (1, 0), (0, 1), (1, 1)) if size[0] > 16 else ((0, 0),):
                p.dot(x + dx, y + dy, c)
        else:
            raise SystemExit("unknown step %r in a button design" % step)


# The user-button library: shapes in colours a user can give his own
# buttons (picked by their place in the strip).
LIBRARY_COLOURS = [(192, 0, 0), (0, 128, 0), (0, 0, 192), (128, 0, 128), (0, 128, 128), (160, 96, 0),
                   (255, 128, 0)]
LIBRARY_SHAPES = ["f 3 3 12 11", "p 8 1 14 7 8 13 2 7", "p 8 1 14 12 2 12", "c 8 7 5.5",
                  "p 2 5 6 5 6 1 10 1 10 5 14 5 14 9 10 9 10 13 6 13 6 9 2 9", "p 8 1 10 5 15 5 11 8 13 13 8 10 "
                  "3 13 5 8 1 5 6 5"]


def draw_library_image(p, x0, size, index, colour):
    shape = LIBRARY_SHAPES[index % len(LIBRARY_SHAPES)]
    ink = LIBRARY_COLOURS[(index // len(LIBRARY_SHAPES)) % len(LIBRARY_COLOURS)] if colour else BLACK
    global ACCENT
    saved = ACCENT
    ACCENT = ink
    try:
        draw_design(p, x0, size, shape.upper() if colour else shape, colour)
    finally:
        ACCENT = saved
    if not colour:
        # Without colours the shapes repeat: dots along the foot tell them apart.
        s = Scale(size, x0)
        for k in range(index // len(LIBRARY_SHAPES)):
            p.dot(*s(1 + 2 * k, 14), BLACK)


def draw_image(p, x0, size, command, colour):
    if command < 0:
        draw_library_image(p, x0, size, -command - 1, colour)
        return
    if 10230 <= command <= 10293:
        # A palette colour: the bar paints the colour into the frame.
        s = Scale(size, x0)
        p.rect(*s(2, 2), *s(13, 12), BLACK, fill=(255, 255, 255) if not colour else GREY)
        return
    design = buttondesigns.design_of(command)
    if design is None:
        raise SystemExit("no picture for command %d: add one to scripts/buttondesigns.py" % command)
    draw_design(p, x0, size, design, colour)


def png_bytes(p, strip_id):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in p.px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", p.w, p.h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def command_groups():
    """The ten built-in command groups as frame/mainframe.cpp builds them."""
    with open(os.path.join(ROOT, "frame", "mainframe.cpp"), encoding="utf-8") as f:
        source = f.read()
    body = source[source.index("BuiltInCommandGroups()"):]
    body = body[:body.index("return g;")]
    groups = [[] for _ in range(10)]
    ids = lambda text: [int(v) for v in re.findall(r"\d+", text)]
    for m in re.finditer(r"g\[(\d)\] = \{([^}]*)\};", body):
        groups[int(m.group(1))] = ids(m.group(2))
    for m in re.finditer(r"for \(std::int32_t id = (\d+); id <= (\d+); \+\+id\) g\[(\d)\]", body):
        groups[int(m.group(3))] += list(range(int(m.group(1)), int(m.group(2)) + 1))
    for m in re.finditer(r"for \(std::int32_t id : \{([^}]*)\}\) g\[(\d)\]", body):
        groups[int(m.group(2))] += ids(m.group(1))
    return groups


def strips(table):
    """(id, size, colour, commands) of every strip drawn here."""
    main = [c for c in command_list(table, 1000) if c]
    snap = [c for c in command_list(table, 1080) if c]
    colour = [c for c in command_list(table, 1120) if c]
    command = [c for c in command_list(table, 1200) if c]
    view = [10044, 10045, 10046, 10047, 10084, 10085, 10048, 10049, 10086, 10301]
    user = [-(i + 1) for i in range(40)]  # the user-button library: picture i at -(i + 1)
    out = []

    def four(ids, commands):
        lc, lm, sc, sm = ids
        for sid, size, col in ((lc, LARGE, True), (lm, LARGE, False), (sc, SMALL, True), (sm, SMALL, False)):
            if sid is not None:
                out.append((sid, size, col, commands))

    four((4144, 4142, 2, 4140), main)
    four((5252, 5267, 5001, 5282), command)
    four((5326, None, 5000, None), view)
    four((5253, 5268, 5003, 5283), colour)
    four((5255, 5270, 5019, 5285), snap)
    four((5303, 5311, 5054, 5307), user)
    # The Info Box bar: the layer list's image first (the bar skips it).
    four((5403, 5404, 5401, 5402), [10674, 10671, 10665, 10672, 10667, 10666, 10668, 10670, 10669, 10673, 10675])
    for r in range(18):
        ids = [table.get(base + r) for base in (2040, 2120, 2080, 2160)]
        if not all(i and i.isdigit() for i in ids):
            continue
        group = [c for c in command_list(table, 1240 + 40 * r) if c]
        four(tuple(int(i) for i in ids), group)
    # The built-in command groups k = 1 to 10: 5346 + 4k to 5349 + 4k.
    for k, group in enumerate(command_groups(), start=1):
        four(tuple(5346 + 4 * k + kind for kind in range(4)), group)
    return out


def main():
    # --check: draw every strip and compare it with the file beside the
    # program's resources instead of writing it (the tests run this).
    check = "--check" in sys.argv[1:]
    table = read_strings()
    os.makedirs(OUT, exist_ok=True)
    seen = set()
    stale = []
    alike = []
    for sid, size, colour, commands in strips(table):
        if sid in seen:
            continue
        seen.add(sid)
        count = max(1, len(commands))
        p = Picture(size[0] * count, size[1])
        for i, command in enumerate(commands):
            draw_image(p, i * size[0], size, command, colour)
        # Two commands of one strip must not look alike.
        cells = {}
        for i, command in enumerate(commands):
            if 10230 <= command <= 10293:
                continue  # palette colours: the bar paints each its colour
            cell = tuple(tuple(row[i * size[0]:(i + 1) * size[0]]) for row in p.px)
            if cell in cells and cells[cell] != command:
                alike.append((sid, cells[cell], command))
            cells[cell] = command
        path = os.path.join(OUT, "%d.png" % sid)
        data = png_bytes(p, sid)
        if check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(sid)
            continue
        with open(path, "wb") as f:
            f.write(data)
    if alike:
        for sid, a, b in alike:
            print("strip %d: commands %d and %d have the same picture" % (sid, a, b), file=sys.stderr)
        sys.exit(1)
    if check:
        if stale:
            print("strips that differ from what scripts/gen-button-strips.py draws: %s"
                  % " ".join(str(s) for s in sorted(stale)), file=sys.stderr)
            sys.exit(1)
        return
    print("wrote %d strips to %s" % (len(seen), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
