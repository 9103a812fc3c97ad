#!/usr/bin/env python3
"""Structural check of DWG files of releases AC1012 and AC1014.

Usage: dwgcheck.py FILE...

Checks, for each file: the file header (release, section locators inside the
file, CRC, end sentinel), the header-variable and class sections (sentinels,
sizes, CRCs), the header's current layer and control objects (each an
object of its kind), the object map (section sizes, CRCs, rising handles, locations
inside the file) and every object it lists (size, CRC, the handle it carries,
the bit size of its data). Sections must not overlap. Prints one line per
problem and exits 1 if there was any, 0 otherwise.

Written on its own from the format's public description, so that it shares
no code, and no mistake, with the program's reader and writer.
"""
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
CRC_MASK = {3: 0xA598, 4: 0x8101, 5: 0x3CC4, 6: 0x8461}
MAP_SECTION_MAX = 2032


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
    """Reads bits MSB first, as the objects store them."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def bit(self):
        if self.pos >= len(self.data) * 8:
            raise EOFError
        b = (self.data[self.pos >> 3] >> (7 - (self.pos & 7))) & 1
        self.pos += 1
        return b

    def bits(self, n):
        v = 0
        for _ in range(n):
            v = (v << 1) | self.bit()
        return v

    def rc(self):
        return self.bits(8)

    def rs(self):
        return self.rc() | (self.rc() << 8)

    def rl(self):
        return self.rs() | (self.rs() << 16)

    def bs(self):
        code = self.bits(2)
        return [self.rs, self.rc, lambda: 0, lambda: 256][code]()

    def bl(self):
        code = self.bits(2)
        return [self.rl, self.rc, lambda: 0, lambda: 0][code]()

    def rd(self):
        return struct.unpack("<d", bytes(self.rc() for _ in range(8)))[0]

    def bd(self):
        code = self.bits(2)
        if code == 3:
            raise ValueError("bit double of code 3")
        return [self.rd, lambda: 1.0, lambda: 0.0][code]()

    def tv(self):
        length = self.bs()
        return bytes(self.rc() for _ in range(length))

    def handle(self):
        code = self.bits(4)
        count = self.bits(4)
        v = 0
        for _ in range(count):
            v = (v << 8) | self.rc()
        return code, v


def modular_char(data, at, signed):
    value, shift = 0, 0
    while True:
        if at >= len(data):
            raise EOFError
        b = data[at]
        at += 1
        if b & 0x80:
            value |= (b & 0x7F) << shift
            shift += 7
            continue
        if signed:
            value |= (b & 0x3F) << shift
            if b & 0x40:
                value = -value
        else:
            value |= (b & 0x7F) << shift
        return value, at


def modular_short(data, at):
    value, shift = 0, 0
    while True:
        if at + 2 > len(data):
            raise EOFError
        w = data[at] | (data[at + 1] << 8)
        at += 2
        value |= (w & 0x7FFF) << shift
        shift += 15
        if not w & 0x8000:
            return value, at


def check_framed(data, at, size, begin, end, name, problems):
    if at + size > len(data) or size < 38:
        problems.append(f"{name} section lies outside the file or is too small")
        return
    if data[at:at + 16] != begin:
        problems.append(f"{name} section: start sentinel missing")
    inner = struct.unpack_from("<I", data, at + 16)[0]
    if 16 + 4 + inner + 2 + 16 != size:
        problems.append(f"{name} section: size {inner} does not fit the locator's {size}")
        return
    crc = struct.unpack_from("<H", data, at + 20 + inner)[0]
    if crc16(data[at + 16:at + 20 + inner], 0xC0C1) != crc:
        problems.append(f"{name} section: CRC wrong")
    if data[at + 22 + inner:at + 38 + inner] != end:
        problems.append(f"{name} section: end sentinel missing")


def read_classes(data, at, problems):
    """The class numbers whose objects are entities."""
    size = struct.unpack_from("<I", data, at + 16)[0]
    bits = Bits(data[at + 20:at + 20 + size])
    entities = set()
    try:
        while size * 8 - bits.pos >= 40:
            number = bits.bs()
            bits.bs()
            for _ in range(3):
                length = bits.bs()
                bits.pos += 8 * length
            bits.bit()
            item = bits.bs()
            if number < 500 or item not in (0x1F2, 0x1F3):
                problems.append(f"class {number} of kind {item:X}")
            if item == 0x1F2:
                entities.add(number)
    except EOFError:
        problems.append("class section cut short")
    return entities


# Control objects the header names, in its order, with their types.
CONTROLS = (("block", 0x30), ("layer", 0x32), ("style", 0x34), ("line type", 0x38), ("view", 0x3C),
            ("UCS", 0x3E), ("viewport", 0x40), ("application", 0x42), ("dimension style", 0x44),
            ("viewport entity header", 0x46))
LAYER_TYPE = 0x33


def read_header_handles(data, at, problems):
    """The header variables of releases AC1012 and AC1014, in the order of
    the format's description: the current layer and the control objects."""
    size = struct.unpack_from("<I", data, at + 16)[0]
    b = Bits(data[at + 20:at + 20 + size])
    try:
        for _ in range(4):
            b.bd()
        for _ in range(4):
            b.tv()
        b.bl()
        b.bl()
        b.bs()
        b.handle()                  # current viewport entity header
        b.bits(26)                  # DIMASO ... PELLIPSE
        for _ in range(31):         # PROXYGRAPHICS ... TEXTQLTY
            b.bs()
        for _ in range(21):         # LTSCALE ... CELTSCALE
            b.bd()
        b.tv()                      # MENUNAME
        for _ in range(8):          # TDCREATE TDUPDATE TDINDWG TDUSRTIMER
            b.bl()
        b.bs()                      # CECOLOR
        b.handle()                  # HANDSEED
        _, clayer = b.handle()
        for _ in range(4):          # TEXTSTYLE CELTYPE DIMSTYLE CMLSTYLE
            b.handle()
        for _ in range(2):          # paper space, then model space
            for _ in range(3):      # INSBASE EXTMIN EXTMAX
                b.bd(), b.bd(), b.bd()
            b.rd(), b.rd(), b.rd(), b.rd()      # LIMMIN LIMMAX
            b.bd()                  # ELEVATION
            for _ in range(9):      # UCSORG UCSXDIR UCSYDIR
                b.bd()
            b.handle()              # UCSNAME
        b.bits(11)                  # DIMTOL ... DIMSOXD
        b.rc(), b.rc()              # DIMALTD DIMZIN
        b.bits(2)                   # DIMSD1 DIMSD2
        b.rc(), b.rc(), b.rc()      # DIMTOLJ DIMJUST DIMFIT
        b.bit()                     # DIMUPT
        for _ in range(4):          # DIMTZIN DIMALTZ DIMALTTZ DIMTAD
            b.rc()
        for _ in range(6):          # DIMUNIT ... DIMALTTD
            b.bs()
        b.handle()                  # DIMTXSTY
        for _ in range(17):         # DIMSCALE ... DIMGAP
            b.bd()
        for _ in range(5):          # DIMPOST ... DIMBLK2
            b.tv()
        for _ in range(3):          # DIMCLRD DIMCLRE DIMCLRT
            b.bs()
        controls = [b.handle()[1] for _ in CONTROLS]
    except (EOFError, ValueError) as e:
        problems.append(f"header variables unreadable ({e})")
        return None, []
    return clayer, controls


def object_type(data, location):
    size, start = modular_short(data, location)
    return Bits(data[start:start + size]).bs()


def check(data):
    problems = []
    if len(data) < 0x19 or data[:6] not in (b"AC1012", b"AC1014"):
        return ["not an AC1012/AC1014 file"]
    count = struct.unpack_from("<I", data, 0x15)[0]
    if count not in CRC_MASK:
        return [f"{count} section locators"]
    end = 0x19 + 9 * count
    if len(data) < end + 18:
        return ["file header cut short"]
    crc = struct.unpack_from("<H", data, end)[0]
    if crc16(data[:end], 0) ^ CRC_MASK[count] != crc:
        problems.append("file header CRC wrong")
    if data[end + 2:end + 18] != FILE_HEADER_END:
        problems.append("file header end sentinel missing")
    sections = {}
    for i in range(count):
        number, seeker, size = struct.unpack_from("<BII", data, 0x19 + 9 * i)
        if seeker + size > len(data) or seeker < end + 18:
            problems.append(f"section {number} outside the file")
        sections[number] = (seeker, size)
    for need in (0, 1, 2):
        if need not in sections:
            problems.append(f"section {need} missing")
    if problems:
        return problems
    spans = sorted(sections.values())
    for (a, sa), (b, _) in zip(spans, spans[1:]):
        if a + sa > b:
            problems.append("sections overlap")
    check_framed(data, *sections[0], HEADER_BEGIN, HEADER_END, "header", problems)
    check_framed(data, *sections[1], CLASSES_BEGIN, CLASSES_END, "class", problems)
    entity_classes = read_classes(data, sections[1][0], problems)

    # The object map.
    at, map_end = sections[2][0], sections[2][0] + sections[2][1]
    objects = {}
    while True:
        if at + 4 > map_end:
            problems.append("object map cut short")
            break
        size = (data[at] << 8) | data[at + 1]
        if size < 2 or size > MAP_SECTION_MAX or at + size + 2 > map_end:
            problems.append(f"object map section of size {size}")
            break
        crc = (data[at + size] << 8) | data[at + size + 1]
        if crc16(data[at:at + size], 0xC0C1) != crc:
            problems.append("object map section CRC wrong")
        if size == 2:
            at += 4
            break
        body = data[at + 2:at + size]
        pos, handle, location = 0, 0, 0
        try:
            while pos < len(body):
                step, pos = modular_char(body, pos, False)
                move, pos = modular_char(body, pos, True)
                if step <= 0 and objects:
                    problems.append("object map handles do not rise")
                handle += step
                location += move
                if handle in objects:
                    problems.append(f"handle {handle:X} listed twice")
                objects[handle] = location
        except EOFError:
            problems.append("object map entry cut short")
        at += size + 2
    if at != map_end:
        problems.append("object map does not fill its section")

    # Every object.
    for handle, location in objects.items():
        if location < 0 or location >= len(data):
            problems.append(f"object {handle:X} outside the file")
            continue
        try:
            size, start = modular_short(data, location)
        except EOFError:
            problems.append(f"object {handle:X}: size cut short")
            continue
        if start + size + 2 > len(data):
            problems.append(f"object {handle:X} runs past the end")
            continue
        crc = struct.unpack_from("<H", data, start + size)[0]
        if crc16(data[location:start + size], 0xC0C1) != crc:
            problems.append(f"object {handle:X}: CRC wrong")
        bits = Bits(data[start:start + size])
        kind = "?"
        try:
            kind = bits.bs()
            _, own = bits.handle()
            if own != handle:
                problems.append(f"object {handle:X} carries handle {own:X}")
            extended = bits.bs()
            while extended:
                bits.handle()
                bits.pos += 8 * extended
                extended = bits.bs()
            entity = 1 <= kind <= 41 or kind in (44, 45, 46, 47, 77) or kind in entity_classes
            if entity and bits.bit():
                picture = bits.rl()
                bits.pos += 8 * picture
            data_bits = bits.rl()
            if data_bits > size * 8 or data_bits < bits.pos:
                problems.append(f"object {handle:X}: data size of {data_bits} bits does not fit")
        except EOFError:
            problems.append(f"object {handle:X} (type {kind}) cut short")
    # The header's handles name objects of their kinds.
    clayer, controls = read_header_handles(data, sections[0][0], problems)
    named = [("current layer", LAYER_TYPE, clayer)] if clayer is not None else []
    named += [(name + " control", kind, h) for (name, kind), h in zip(CONTROLS, controls)]
    for name, kind, h in named:
        if h not in objects:
            problems.append(f"the header's {name} {h:X} is no object")
            continue
        try:
            got = object_type(data, objects[h])
        except EOFError:
            continue  # reported with the objects
        if got != kind:
            problems.append(f"the header's {name} {h:X} is an object of type {got:X}, not {kind:X}")
    return problems


def main(paths):
    failed = False
    for path in paths:
        with open(path, "rb") as f:
            problems = check(f.read())
        for p in problems:
            print(f"{path}: {p}")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
