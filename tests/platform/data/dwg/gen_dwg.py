#!/usr/bin/env python3
"""Writes the hand-made DWG fixtures of the reader's tests.

Usage: gen_dwg.py [OUTDIR]   (default: the folder of this script)

small_ac1012.dwg and small_ac1014.dwg hold the same small drawing, laid out
by hand from the format's public description with no code of the program:
two layers besides "0" (red "Walls", blue "Notes" that is off), the line
types BYBLOCK/BYLAYER/CONTINUOUS, the STANDARD text style, a block "Mark"
with a circle, and in model space a LINE, a CIRCLE, an ARC, a POINT, a
TEXT, an INSERT of "Mark", a 2-D POLYLINE of three vertices, a SOLID and a
3DFACE. The AC1014 file adds an LWPOLYLINE, numbered through its class, and
gives its objects in the object map in a different order from their handles.
linebreak_text.dwg and nan_point.dwg are the AC1012 file with a text that
holds a line break and a point whose x is not a number.
"""
import math
import os
import struct
import sys

FILE_HEADER_END = bytes([0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                         0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00])
HEADER_BEGIN = bytes([0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                      0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F])
HEADER_END = bytes([0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                    0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0])
CLASSES_BEGIN = bytes([0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                       0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A])
CLASSES_END = bytes([0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                     0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75])


def _crc_table():
    table = []
    for i in range(256):
        crc = i
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
        table.append(crc)
    return table


CRC_TABLE = _crc_table()


def crc16(data, seed):
    """CRC-16 (polynomial 0xA001, reflected) from the given seed."""
    crc = seed
    for b in data:
        crc = (crc >> 8) ^ CRC_TABLE[(crc ^ b) & 0xFF]
    return crc


class Bits:
    def __init__(self):
        self.bits = []

    def b(self, v):
        self.bits.append(1 if v else 0)

    def n(self, v, count):
        for i in range(count - 1, -1, -1):
            self.b((v >> i) & 1)

    def bb(self, v):
        self.n(v, 2)

    def rc(self, v):
        self.n(v & 0xFF, 8)

    def raw(self, data):
        for c in data:
            self.rc(c)

    def rs(self, v):
        self.raw(struct.pack("<H", v & 0xFFFF))

    def rl(self, v):
        self.raw(struct.pack("<I", v))

    def rd(self, v):
        self.raw(struct.pack("<d", v))

    def bs(self, v):
        v &= 0xFFFF
        if v == 0:
            self.bb(2)
        elif v == 256:
            self.bb(3)
        elif v < 256:
            self.bb(1)
            self.rc(v)
        else:
            self.bb(0)
            self.rs(v)

    def bl(self, v):
        if v == 0:
            self.bb(2)
        elif v < 256:
            self.bb(1)
            self.rc(v)
        else:
            self.bb(0)
            self.rl(v)

    def bd(self, v):
        if v == 1.0:
            self.bb(1)
        elif v == 0.0:
            self.bb(2)
        else:
            self.bb(0)
            self.rd(v)

    def bd3(self, p):
        for c in p:
            self.bd(c)

    def h(self, code, value):
        body = []
        while value:
            body.insert(0, value & 0xFF)
            value >>= 8
        self.n(code, 4)
        self.n(len(body), 4)
        self.raw(body)

    def tv(self, text):
        data = text.encode("latin-1") + b"\0" if text else b""
        self.bs(len(data))
        self.raw(data)

    def pos(self):
        return len(self.bits)

    def patch_rl(self, at, v):
        b = Bits()
        b.rl(v)
        self.bits[at:at + 32] = b.bits

    def bytes(self):
        padded = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, padded[i:i + 8])), 2) for i in range(0, len(padded), 8))


def modular_short(v):
    out = b""
    while True:
        low = v & 0x7FFF
        v >>= 15
        out += struct.pack("<H", low | (0x8000 if v else 0))
        if not v:
            return out


def modular_char(v, signed):
    neg = signed and v < 0
    m = -v if neg else v
    out = bytearray()
    limit = 0x40 if signed else 0x80
    while m >= limit:
        out.append((m & 0x7F) | 0x80)
        m >>= 7
    out.append(m | (0x40 if neg else 0))
    return bytes(out)


class Drawing:
    """Objects by handle; each built as bits by the helpers below."""

    def __init__(self, release):
        self.release = release
        self.objects = {}

    def frame(self, handle, bits):
        data = bits.bytes()
        head = modular_short(len(data))
        self.objects[handle] = head + data + struct.pack("<H", crc16(head + data, 0xC0C1))

    def non_entity(self, kind, handle, owner, body, refs=()):
        w = Bits()
        w.bs(kind)
        w.h(0, handle)
        w.bs(0)          # no extended data
        size_at = w.pos()
        w.rl(0)
        w.bl(0)          # reactors
        body(w)
        w.patch_rl(size_at, w.pos())
        w.h(4, owner)
        w.h(3, 0)        # no extension dictionary
        for code, value in refs:
            w.h(code, value)
        self.frame(handle, w)

    def control(self, kind, handle, entries, extras=()):
        self.non_entity(kind, handle, 0, lambda w: w.bl(len(entries)),
                        [(2, e) for e in entries] + [(3, e) for e in extras])

    def entry(self, w, name):
        w.tv(name)
        w.b(0)     # not referenced (64)
        w.bs(0)    # xref index
        w.b(0)     # not xref-dependent

    def entity(self, kind, handle, layer, body, mode=2, owner=0, color=256, refs=(), ltype=None):
        w = Bits()
        w.bs(kind)
        w.h(0, handle)
        w.bs(0)
        w.b(0)       # no picture
        size_at = w.pos()
        w.rl(0)
        w.bb(mode)
        w.bl(0)
        w.b(ltype is None)
        w.b(1)       # no links: previous and next are the neighbours' handles
        w.bs(color)
        w.bd(1.0)
        w.bs(0)
        body(w)
        w.patch_rl(size_at, w.pos())
        if mode == 0:
            w.h(4, owner)
        w.h(3, 0)
        w.h(5, layer)
        if ltype is not None:
            w.h(5, ltype)
        for code, value in refs:
            w.h(code, value)
        self.frame(handle, w)


def header_variables(h):
    w = Bits()
    for v in (412148564080.0, 1.0, 1.0, 1.0):
        w.bd(v)
    for _ in range(4):
        w.tv("")
    w.bl(24)
    w.bl(0)
    w.bs(0)
    w.h(5, 0)
    for v in [1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0]:
        w.b(v)
    for v in [1, 2, 3020, 2, 4, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 8, 6, 6, 6, 6, 6, 6, 3, 70, 0, 64, 4, 0, 50]:
        w.bs(v)
    for v in [1.0, 0.2, 0.05, 0.1] + [0.0] * 14 + [0.5, 1.0, 1.0]:
        w.bd(v)
    w.tv("acad")
    for v in (2451545, 0, 2451545, 0, 0, 0, 0, 0):
        w.bl(v)
    w.bs(256)
    w.h(0, h["seed"])
    w.h(5, h["layer0"])
    w.h(5, h["standard"])
    w.h(5, h["bylayer"])
    w.h(5, 0)
    w.h(5, 0)
    for space in range(2):
        w.bd3((0, 0, 0))  # INSBASE, of paper space and of model space
        w.bd3((0, 0, 0))
        w.bd3((0, 0, 0))
        w.rd(0.0)
        w.rd(0.0)
        w.rd(12.0)
        w.rd(9.0)
        w.bd(0.0)
        w.bd3((0, 0, 0))
        w.bd3((1, 0, 0))
        w.bd3((0, 1, 0))
        w.h(5, 0)
    for v in [0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0]:
        w.b(v)
    w.rc(2)
    w.rc(0)
    w.b(0)
    w.b(0)
    w.rc(1)
    w.rc(0)
    w.rc(3)
    w.b(0)
    for _ in range(4):
        w.rc(0)
    for v in (2, 0, 4, 4, 2, 2):
        w.bs(v)
    w.h(5, h["standard"])
    for v in (1.0, 0.18, 0.0625, 0.38, 0.18, 0, 0, 0, 0, 0.18, 0.09, 0, 25.4, 1.0, 0, 1.0, 0.09):
        w.bd(float(v))
    for _ in range(5):
        w.tv("")
    for _ in range(3):
        w.bs(0)
    for name in ("block_ctl", "layer_ctl", "style_ctl", "ltype_ctl", "view_ctl", "ucs_ctl",
                 "vport_ctl", "appid_ctl", "dimstyle_ctl", "vpent_ctl"):
        w.h(3, h[name])
    for name in ("group_dict", "mline_dict", "named_dict", "paper", "model", "bylayer", "byblock", "continuous"):
        w.h(5, h[name])
    return w.bytes()


def framed(begin, data, end):
    body = struct.pack("<I", len(data)) + data
    return begin + body + struct.pack("<H", crc16(body, 0xC0C1)) + end


def build(release, text_value="Hello", point_x=7.0):
    d = Drawing(release)
    names = ["block_ctl", "layer_ctl", "style_ctl", "ltype_ctl", "view_ctl", "ucs_ctl", "vport_ctl",
             "appid_ctl", "dimstyle_ctl", "vpent_ctl", "named_dict", "group_dict", "mline_dict",
             "byblock", "bylayer", "continuous", "layer0", "walls", "notes", "standard", "acad",
             "model", "model_begin", "model_end", "paper", "paper_begin", "paper_end",
             "mark", "mark_begin", "mark_circle", "mark_end",
             "line", "circle", "arc", "point", "text", "insert", "pline", "v1", "v2", "v3", "seqend",
             "solid", "face", "lwpline"]
    h = {n: i + 1 for i, n in enumerate(names)}
    h["seed"] = len(names) + 1
    is14 = release == "AC1014"

    d.control(48, h["block_ctl"], [h["mark"]], [h["model"], h["paper"]])
    d.control(50, h["layer_ctl"], [h["layer0"], h["walls"], h["notes"]])
    d.control(52, h["style_ctl"], [h["standard"]])
    d.control(56, h["ltype_ctl"], [h["continuous"]], [h["byblock"], h["bylayer"]])
    for kind, name in ((60, "view_ctl"), (62, "ucs_ctl"), (64, "vport_ctl"), (68, "dimstyle_ctl"), (70, "vpent_ctl")):
        d.control(kind, h[name], [])
    d.control(66, h["appid_ctl"], [h["acad"]])

    def dictionary(handle, owner, items):
        def body(w):
            w.bl(len(items))
            if is14:
                w.rc(0)
            for name, _ in items:
                w.tv(name)
        d.non_entity(42, handle, owner, body, [(2, v) for _, v in items])
    dictionary(h["named_dict"], 0, [("ACAD_GROUP", h["group_dict"]), ("ACAD_MLINESTYLE", h["mline_dict"])])
    dictionary(h["group_dict"], h["named_dict"], [])
    dictionary(h["mline_dict"], h["named_dict"], [])

    def ltype(handle, name, description):
        def body(w):
            d.entry(w, name)
            w.tv(description)
            w.bd(0.0)
            w.rc(ord("A"))
            w.rc(0)
            w.raw(bytes(256))
        d.non_entity(57, handle, h["ltype_ctl"], body, [(5, 0)])
    ltype(h["byblock"], "BYBLOCK", "")
    ltype(h["bylayer"], "BYLAYER", "")
    ltype(h["continuous"], "CONTINUOUS", "Solid line")

    def layer(handle, name, color, on):
        def body(w):
            d.entry(w, name)
            w.b(0)           # frozen
            w.b(on)
            w.b(0)           # frozen in new viewports
            w.b(0)           # locked
            w.bs(color if on else -color)
        d.non_entity(51, handle, h["layer_ctl"], body, [(5, 0), (5, h["continuous"])])
    layer(h["layer0"], "0", 7, True)
    layer(h["walls"], "Walls", 1, True)
    layer(h["notes"], "Notes", 5, False)

    def style(w):
        d.entry(w, "STANDARD")
        w.b(0)
        w.b(0)
        w.bd(0.0)
        w.bd(1.0)
        w.bd(0.0)
        w.rc(0)
        w.bd(0.2)
        w.tv("txt")
        w.tv("")
    d.non_entity(53, h["standard"], h["style_ctl"], style, [(5, 0)])
    d.non_entity(67, h["acad"], h["appid_ctl"], lambda w: (d.entry(w, "ACAD"), w.rc(0)), [(5, 0)])

    def block_header(handle, name, begin, end, first, last, base=(0.0, 0.0, 0.0)):
        def body(w):
            d.entry(w, name)
            for _ in range(4):
                w.b(0)       # anonymous, has attributes, xref, overlaid
            w.bd3(base)
            w.tv("")
        d.non_entity(49, handle, h["block_ctl"], body,
                     [(5, 0), (3, begin), (4, first), (4, last), (3, end)])
    block_header(h["model"], "*Model_Space", h["model_begin"], h["model_end"], h["line"],
                 h["lwpline"] if is14 else h["face"])
    block_header(h["paper"], "*Paper_Space", h["paper_begin"], h["paper_end"], 0, 0)
    block_header(h["mark"], "Mark", h["mark_begin"], h["mark_end"], h["mark_circle"], h["mark_circle"],
                 (0.5, 0.5, 0.0))
    for space in ("model", "paper", "mark"):
        d.entity(4, h[space + "_begin"], h["layer0"],
                 lambda w, s=space: w.tv({"model": "*Model_Space", "paper": "*Paper_Space"}.get(s, "Mark")),
                 mode=0, owner=h[space])
        d.entity(5, h[space + "_end"], h["layer0"], lambda w: None, mode=0, owner=h[space])

    def circle(center, radius):
        def body(w):
            w.bd3(center)
            w.bd(radius)
            w.bd(0.0)
            w.bd3((0, 0, 1))
        return body
    d.entity(18, h["mark_circle"], h["walls"], circle((0.5, 0.5, 0.0), 0.5), mode=0, owner=h["mark"], color=0)

    def line(w):
        w.bd3((1.0, 2.0, 0.0))
        w.bd3((11.0, 12.5, 0.0))
        w.bd(0.0)
        w.bd3((0, 0, 1))
    d.entity(19, h["line"], h["walls"], line, color=3)
    d.entity(18, h["circle"], h["notes"], circle((5.0, 5.0, 0.0), 2.5))

    def arc(w):
        circle((-3.0, 4.0, 0.0), 1.5)(w)
        w.bd(math.radians(45.0))
        w.bd(math.radians(180.0))
    d.entity(17, h["arc"], h["layer0"], arc, color=1, ltype=h["continuous"])

    def point(w):
        w.bd(point_x)
        w.bd(8.0)
        w.bd(9.0)
        w.bd(0.0)
        w.bd3((0, 0, 1))
        w.bd(0.0)
    d.entity(27, h["point"], h["layer0"], point)

    def text(w):
        w.bd(0.0)                 # elevation
        w.rd(2.0)
        w.rd(3.0)                 # insertion
        w.rd(0.0)
        w.rd(0.0)                 # alignment
        w.bd3((0, 0, 1))
        w.bd(0.0)                 # thickness
        w.bd(0.0)                 # oblique
        w.bd(math.radians(30.0))  # rotation
        w.bd(0.5)                 # height
        w.bd(1.0)                 # width factor
        w.tv(text_value)
        w.bs(0)
        w.bs(0)
        w.bs(0)
    d.entity(1, h["text"], h["layer0"], text, refs=[(5, h["standard"])])

    def insert(w):
        w.bd3((20.0, 10.0, 0.0))
        w.bd3((2.0, 2.0, 1.0))
        w.bd(math.radians(90.0))
        w.bd3((0, 0, 1))
        w.b(0)                    # no attributes
    d.entity(7, h["insert"], h["walls"], insert, refs=[(5, h["mark"])])

    def pline(w):
        w.bs(1)                   # closed
        w.bs(0)
        w.bd(0.0)
        w.bd(0.0)
        w.bd(0.0)
        w.bd(0.0)
        w.bd3((0, 0, 1))
    d.entity(15, h["pline"], h["layer0"], pline,
             refs=[(4, h["v1"]), (4, h["v3"]), (3, h["seqend"])])
    for name, p in (("v1", (0.0, 0.0)), ("v2", (4.0, 0.0)), ("v3", (4.0, 3.0))):
        def vertex(w, p=p):
            w.rc(0)
            w.bd3((p[0], p[1], 0.0))
            w.bd(0.0)
            w.bd(0.0)
            w.bd(0.5 if p == (4.0, 0.0) else 0.0)   # bulge
            w.bd(0.0)
        d.entity(10, h[name], h["layer0"], vertex, mode=0, owner=h["pline"])
    d.entity(6, h["seqend"], h["layer0"], lambda w: None, mode=0, owner=h["pline"])

    def solid(w):
        w.bd(0.0)
        w.bd(1.0)                 # elevation
        for p in ((0, 0), (1, 0), (0, 1), (1, 1)):
            w.rd(float(p[0]))
            w.rd(float(p[1]))
        w.bd3((0, 0, 1))
    d.entity(31, h["solid"], h["walls"], solid, color=2)

    def face(w):
        for p in ((0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)):
            w.bd3(tuple(float(c) for c in p))
        w.bs(0)
    d.entity(28, h["face"], h["layer0"], face, color=4)

    classes = b""
    if is14:
        c = Bits()
        c.bs(500)
        c.bs(0)
        c.tv("ObjectDBX Classes")
        c.tv("AcDbPolyline")
        c.tv("LWPOLYLINE")
        c.b(0)
        c.bs(0x1F2)
        classes = c.bytes()

        def lwpline(w):
            w.bs(512 | 16)        # closed, with bulges
            w.bl(3)
            w.bl(3)
            for p in ((10.0, 0.0), (12.0, 0.0), (12.0, 2.0)):
                w.rd(p[0])
                w.rd(p[1])
            for b in (0.0, 1.0, 0.0):
                w.bd(b)
        d.entity(500, h["lwpline"], h["walls"], lwpline)

    header = framed(HEADER_BEGIN, header_variables(h), HEADER_END)
    class_section = framed(CLASSES_BEGIN, classes, CLASSES_END)
    head_size = 0x19 + 9 * 3 + 2 + 16
    body = bytearray(header + class_section)
    locations = {}
    order = sorted(d.objects)
    if is14:
        order.reverse()           # the object map, not the file order, says where an object is
    for handle in order:
        locations[handle] = head_size + len(body)
        body += d.objects[handle]
    map_at = head_size + len(body)
    object_map = bytearray()
    pairs = sorted(locations.items())
    chunk = 40 if is14 else len(pairs)   # AC1014: several map sections
    for start in range(0, len(pairs), chunk):
        data = bytearray()
        last_h, last_loc = 0, 0
        for handle, loc in pairs[start:start + chunk]:
            data += modular_char(handle - last_h, False) + modular_char(loc - last_loc, True)
            last_h, last_loc = handle, loc
        section = struct.pack(">H", len(data) + 2) + data
        object_map += section + struct.pack(">H", crc16(section, 0xC0C1))
    empty = struct.pack(">H", 2)
    object_map += empty + struct.pack(">H", crc16(empty, 0xC0C1))

    out = bytearray(release.encode() + bytes(5) + bytes([0, 1]) + struct.pack("<I", 0) + bytes(2)
                    + struct.pack("<H", 30) + struct.pack("<I", 3))
    for number, (at, size) in enumerate(((head_size, len(header)), (head_size + len(header), len(class_section)),
                                         (map_at, len(object_map)))):
        out += struct.pack("<BII", number, at, size)
    out += struct.pack("<H", crc16(out, 0) ^ 0xA598) + FILE_HEADER_END
    assert len(out) == head_size
    return bytes(out + body + object_map)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for release in ("AC1012", "AC1014"):
        with open(os.path.join(folder, f"small_{release.lower()}.dwg"), "wb") as f:
            f.write(build(release))
    # Sound in every CRC, wrong in what they hold: a text with a line break
    # that would start a record of its own, and a point that is not a number.
    with open(os.path.join(folder, "linebreak_text.dwg"), "wb") as f:
        f.write(build("AC1012", text_value="Hi\n  0\nLINE"))
    with open(os.path.join(folder, "nan_point.dwg"), "wb") as f:
        f.write(build("AC1012", point_x=float("nan")))


if __name__ == "__main__":
    main()
