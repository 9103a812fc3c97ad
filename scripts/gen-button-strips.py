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


# 3 x 5 digits, for commands without a pictogram of their own.
DIGITS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111",
}


def digits(p, text, x, y, c):
    for k, ch in enumerate(text):
        bits = DIGITS[ch]
        for i, b in enumerate(bits):
            if b == "1":
                p.dot(x + k * 4 + i % 3, y + i // 3, c)


# ---- Pictograms (drawn in a 16 x 15 design box, scaled) ----------------------------------

def glyph_for(name):
    n = name.lower()
    keys = [
        ("select", "arrow"), ("pan", "hand"), ("zoom", "lens"), ("print", "printer"), ("save", "disk"),
        ("open", "folder"), ("new", "page"), ("cut", "scissors"), ("copy", "pages"), ("paste", "clipboard"),
        ("undo", "undo"), ("redo", "redo"), ("ellip", "ellipse"), ("circle", "circle"), ("arc", "arc"),
        ("box", "box"), ("rect", "box"), ("polygon", "polygon"), ("curve", "curve"), ("spline", "curve"),
        ("bezier", "curve"), ("text", "text"), ("dimension", "dimension"), ("hatch", "hatch"),
        ("fillet", "fillet"), ("chamfer", "chamfer"), ("trim", "trim"), ("mirror", "mirror"),
        ("rotate", "rotate"), ("move", "move"), ("scale", "scale"), ("snap", "snap"), ("grid", "grid"),
        ("point", "point"), ("sphere", "circle"), ("cylinder", "cylinder"), ("cone", "cone"),
        ("torus", "ellipse"), ("parallel", "parallel"), ("perpend", "perpendicular"), ("tangent", "tangent"),
        ("line", "line"), ("arrow", "arrowline"), ("view", "eye"), ("help", "question"), ("color", "swatch"),
        ("layer", "layers"), ("erase", "erase"), ("delete", "erase"),
    ]
    for key, glyph in keys:
        if key in n:
            return glyph
    return None


def draw_glyph(p, glyph, s, c, c2):
    """s(x, y) maps design coordinates to pixels."""
    L = lambda x0, y0, x1, y1, col=c: p.line(*s(x0, y0), *s(x1, y1), col)
    if glyph == "arrow":
        p.poly([s(4, 2), s(4, 12), s(7, 9), s(9, 13), s(10, 12), s(8, 8), s(12, 8)], c)
    elif glyph == "hand":
        for x in (5, 7, 9, 11):
            L(x, 3, x, 9)
        p.arc(*s(8, 10), 4 * s.k, 3 * s.k, 180, 360, c)
    elif glyph == "lens":
        p.arc(*s(7, 6), 4 * s.k, 4 * s.k, 0, 360, c)
        L(10, 9, 14, 13, c2)
    elif glyph == "printer":
        p.rect(*s(2, 6), *s(13, 11), c)
        p.rect(*s(4, 2), *s(11, 6), c)
        L(4, 13, 11, 13)
    elif glyph == "disk":
        p.rect(*s(2, 2), *s(13, 13), c)
        p.rect(*s(5, 2), *s(10, 6), c2)
    elif glyph == "folder":
        p.poly([s(1, 4), s(6, 4), s(7, 6), s(14, 6), s(14, 13), s(1, 13)], c)
    elif glyph in ("page", "pages", "clipboard"):
        p.rect(*s(4, 2), *s(11, 13), c)
        if glyph != "page":
            p.rect(*s(6, 4), *s(13, 14), c2)
    elif glyph == "scissors":
        p.arc(*s(4, 11), 2 * s.k, 2 * s.k, 0, 360, c)
        p.arc(*s(11, 11), 2 * s.k, 2 * s.k, 0, 360, c)
        L(5, 9, 11, 2)
        L(10, 9, 4, 2)
    elif glyph in ("undo", "redo", "rotate"):
        p.arc(*s(8, 8), 5 * s.k, 4 * s.k, 20, 250 if glyph != "redo" else 160, c)
        L(3, 3, 3, 7, c2)
    elif glyph == "ellipse":
        p.arc(*s(8, 7), 6 * s.k, 3.5 * s.k, 0, 360, c)
    elif glyph == "circle":
        p.arc(*s(8, 7), 5 * s.k, 5 * s.k, 0, 360, c)
        p.dot(*s(8, 7), c2)
    elif glyph == "arc":
        p.arc(*s(8, 11), 6 * s.k, 7 * s.k, 10, 170, c)
    elif glyph == "box":
        p.rect(*s(2, 3), *s(13, 11), c)
    elif glyph == "polygon":
        p.poly([s(8 + 6 * math.cos(math.radians(a)), 7 - 6 * math.sin(math.radians(a))) for a in range(30, 390, 60)], c)
    elif glyph == "curve":
        pts = [s(1 + i, 7 - 5 * math.sin(i / 14 * 2 * math.pi)) for i in range(15)]
        p.poly(pts, c, closed=False)
    elif glyph == "text":
        L(3, 2, 12, 2)
        L(7.5, 2, 7.5, 13)
    elif glyph == "dimension":
        L(2, 3, 2, 12)
        L(13, 3, 13, 12)
        L(2, 8, 13, 8, c2)
    elif glyph == "hatch":
        p.rect(*s(2, 2), *s(13, 12), c)
        for k in range(0, 20, 4):
            L(2 + k, 2, 2 + k - 10, 12, c2)
    elif glyph in ("fillet", "chamfer"):
        L(2, 2, 2, 8)
        L(8, 13, 14, 13)
        if glyph == "fillet":
            p.arc(*s(8, 8), 6 * s.k, 5 * s.k, 180, 270, c2)
        else:
            L(2, 8, 8, 13, c2)
    elif glyph == "trim":
        L(2, 7, 14, 7)
        L(8, 1, 8, 13, c2)
    elif glyph == "mirror":
        L(8, 1, 8, 14, c2)
        p.poly([s(2, 4), s(6, 7), s(2, 10)], c)
        p.poly([s(14, 4), s(10, 7), s(14, 10)], c)
    elif glyph in ("move", "scale"):
        L(2, 7, 14, 7)
        L(8, 1, 8, 13)
        p.rect(*s(6, 5), *s(10, 9), c2)
    elif glyph == "snap":
        L(8, 1, 8, 13)
        L(2, 7, 14, 7)
        p.rect(*s(5, 4), *s(11, 10), c2)
    elif glyph == "grid":
        for k in range(2, 15, 4):
            for j in range(2, 14, 4):
                p.dot(*s(k, j), c)
    elif glyph == "point":
        L(5, 7, 11, 7)
        L(8, 4, 8, 10)
        p.dot(*s(8, 7), c2)
    elif glyph in ("cylinder", "cone"):
        p.arc(*s(8, 3), 5 * s.k, 1.5 * s.k, 0, 360, c)
        if glyph == "cylinder":
            L(3, 3, 3, 12)
            L(13, 3, 13, 12)
            p.arc(*s(8, 12), 5 * s.k, 1.5 * s.k, 180, 360, c)
        else:
            L(3, 3, 8, 13)
            L(13, 3, 8, 13)
    elif glyph in ("parallel", "perpendicular", "tangent"):
        L(2, 11, 14, 11)
        if glyph == "parallel":
            L(2, 5, 14, 5, c2)
        elif glyph == "perpendicular":
            L(8, 2, 8, 11, c2)
        else:
            p.arc(*s(8, 7), 4 * s.k, 4 * s.k, 0, 360, c2)
    elif glyph in ("line", "arrowline"):
        L(2, 12, 13, 2)
        if glyph == "arrowline":
            L(13, 2, 9, 3, c2)
            L(13, 2, 12, 6, c2)
    elif glyph == "eye":
        p.arc(*s(8, 10), 6 * s.k, 5 * s.k, 20, 160, c)
        p.arc(*s(8, 4), 6 * s.k, 5 * s.k, 200, 340, c)
        p.arc(*s(8, 7), 1.5 * s.k, 1.5 * s.k, 0, 360, c2)
    elif glyph == "question":
        p.arc(*s(8, 5), 3 * s.k, 3 * s.k, -60, 180, c)
        L(8, 8, 8, 10)
        p.dot(*s(8, 13), c)
    elif glyph == "swatch":
        p.rect(*s(3, 3), *s(12, 11), c, fill=c2)
    elif glyph == "layers":
        for k in (3, 6, 9):
            p.poly([s(2, k + 2), s(8, k), s(14, k + 2), s(8, k + 4)], c)
    elif glyph == "erase":
        L(3, 3, 12, 12, c2)
        L(12, 3, 3, 12, c2)
    else:
        return False
    return True


class Scale:
    def __init__(self, size):
        self.k = (size[0] - 1) / 15.0
        self.ky = (size[1] - 1) / 14.0

    def __call__(self, x, y):
        return (x * self.k, y * self.ky)


INKS = [(0, 0, 128), (128, 0, 0), (0, 128, 0), (128, 0, 128), (0, 128, 128), (128, 64, 0)]


def draw_image(p, x0, size, command, name, colour, index):
    s0 = Scale(size)
    s = lambda x, y: (x0 + s0(x, y)[0], s0(x, y)[1])
    s.k = s0.k
    ink = INKS[command % len(INKS)] if colour else BLACK
    accent = (255, 0, 0) if colour else BLACK
    if command and 10230 <= command <= 10293:
        p.rect(*s(2, 2), *s(13, 12), BLACK, fill=(255, 255, 255) if not colour else GREY)
        return
    if draw_glyph(p, glyph_for(name), s, ink, accent):
        return
    # No pictogram: a framed tile with the last digits of the command.
    p.rect(*s(1, 1), *s(14, 13), ink)
    text = str(command % 1000).zfill(3) if command else str(index % 1000)
    digits(p, text[-3:], x0 + (size[0] - 11) // 2, (size[1] - 5) // 2, accent if colour else BLACK)


def png_bytes(p, strip_id):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in p.px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", p.w, p.h, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


# Names of commands the string table gives no name (the standard file and
# edit commands among them).
EXTRA_NAMES = {57600: "New", 57601: "Open", 57603: "Save", 57634: "Copy", 57635: "Cut", 57637: "Paste",
               57643: "Undo", 57644: "Redo", 57669: "Help", 10029: "Box",
               # The Info Box bar's style buttons.
               10674: "Layer", 10665: "Line Style", 10672: "Material", 10667: "Text Options",
               10666: "Arrow Style", 10668: "Dimension Style", 10670: "Point-mark Style",
               10669: "Hatch Style", 10675: "Show Info Box"}


def name_of(table, command):
    text = table.get(command, EXTRA_NAMES.get(command, ""))
    # "prompt\ntip": the tip (the last part) names the command.
    return text.split("\\n")[-1]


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
    user = [0] * 40  # the user-button library: numbered tiles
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
    table = read_strings()
    os.makedirs(OUT, exist_ok=True)
    seen = set()
    for sid, size, colour, commands in strips(table):
        if sid in seen:
            continue
        seen.add(sid)
        count = max(1, len(commands))
        p = Picture(size[0] * count, size[1])
        for i, command in enumerate(commands):
            draw_image(p, i * size[0], size, command, name_of(table, command), colour, i)
        with open(os.path.join(OUT, "%d.png" % sid), "wb") as f:
            f.write(png_bytes(p, sid))
    print("wrote %d strips to %s" % (len(seen), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
