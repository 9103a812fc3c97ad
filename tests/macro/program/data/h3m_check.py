#!/usr/bin/env python3
"""Checks an H3M command file as the command recorder must write it, with a
reader of its own (it shares no code with the program).

  h3m_check.py COMMAND-INI FILE...

The grammar read: lines end in CR, LF or CR LF; after leading blanks and
tabs a line starting with "'" is a comment, ">" a command line (the name
follows), "{" opens its parameter section, "<" is a parameter line (a name,
one blank, the value), "}" closes the section; anything else is a
statement. Every command line is followed by a section; "<" only inside
one. On top of that, a recorded file must have:
  - LF line ends only, no NUL bytes;
  - every command and parameter name known to the command INI file;
  - the recorder's layout: ">Name", "{", "  <Name value" lines, "  }" and
    an empty line (the empty block of the beginning point has none);
  - point values of three numbers with four decimals;
  - quoted values with no inner double quote and '[' only as [CHR$(n)].
Exit status 0 when every file passes; the faults are printed otherwise.
"""
import re
import sys

MESSAGES = {
    64003: "Missing parameter section of Halvorine command",
    64004: "Missing '{' for Halvorine command parameter section",
    64005: "A Halvorine parameter command is not in a parameter section",
    64006: "'{' should only be used after a Halvorine command",
    64333: "Missing '}' for Halvorine command parameter section",
}

FIXED4 = r"-?\d+\.\d{4}"
POINT = re.compile(r"^%s,%s,%s$" % (FIXED4, FIXED4, FIXED4))
ESCAPE = re.compile(r"\[CHR\$\((\d+)\)\]")


def read_ini_names(path):
    """Names (upper case) of the two name-to-id sections of the INI file."""
    commands, parameters = set(), set()
    section = None
    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("["):
                section = line[1:-1]
                continue
            if "=" not in line or line.startswith(";"):
                continue
            key, value = line.split("=", 1)
            if section in ("Halvorine Command Name", "Halvorine Macro Command Name"):
                commands.add(key.strip().upper())
            elif section in ("Halvorine Command Parameter Name", "Halvorine Macro Command Parameter Name"):
                parameters.add(key.strip().upper())
    return commands, parameters


def split_lines(data):
    return re.split(r"\r\n|\r|\n", data)


def block_check(lines):
    """The loader's check: the first message id, or 0."""
    state = 0
    for raw in lines:
        line = raw.lstrip(" \t")
        if not line:
            continue
        c = line[0]
        if c == ">":
            if state != 0:
                return 64003
            state = 1
        elif c == "{":
            if state != 1:
                return 64006
            state = 2
        elif c == "<":
            if state != 2:
                return 64005
        elif c == "}":
            if state != 2:
                return 64004
            state = 0
    return {0: 0, 1: 64003, 2: 64333}[state]


def check_value(name, value, faults, where):
    if name.upper() == "POINTS" and not POINT.match(value):
        faults.append("%s: point value %r is not three numbers of four decimals" % (where, value))
    if value.startswith('"'):
        if len(value) < 2 or not value.endswith('"') or '"' in value[1:-1]:
            faults.append("%s: quoted value %r is not one quoted text" % (where, value))
    if "[" in ESCAPE.sub("", value):
        faults.append("%s: value %r holds a bracket that is no escape" % (where, value))
    for code in ESCAPE.findall(value):
        if int(code) not in (10, 13, 34, 91):
            faults.append("%s: escape of %s, which needs none" % (where, code))


def check_file(path, commands, parameters):
    faults = []
    data = open(path, "rb").read()
    if b"\r" in data:
        faults.append("%s: CR in a recorded file" % path)
    if b"\0" in data:
        faults.append("%s: NUL byte" % path)
    text = data.decode("latin-1")
    lines = split_lines(text)
    message = block_check(lines)
    if message:
        faults.append("%s: %s" % (path, MESSAGES[message]))
        return faults, 0
    if text and not text.endswith("\n"):
        faults.append("%s: the last line has no end" % path)
    if lines and lines[-1] == "":
        lines = lines[:-1]
    i = 0
    blocks = 0
    while i < len(lines):
        where = "%s:%d" % (path, i + 1)
        line = lines[i]
        if not line.startswith(">"):
            faults.append("%s: %r where a command line belongs" % (where, line))
            i += 1
            continue
        name = line[1:]
        if name.upper() not in commands:
            faults.append("%s: unknown command %r" % (where, name))
        blocks += 1
        if i + 1 >= len(lines) or lines[i + 1] != "{":
            faults.append("%s: the section does not open on the next line" % where)
            return faults, blocks
        i += 2
        while i < len(lines) and lines[i].startswith("  <"):
            body = lines[i][3:]
            pname, _, value = body.partition(" ")
            if pname.upper() not in parameters:
                faults.append("%s:%d: unknown parameter %r" % (path, i + 1, pname))
            check_value(pname, value, faults, "%s:%d" % (path, i + 1))
            i += 1
        if i >= len(lines) or lines[i] != "  }":
            faults.append("%s:%d: the section does not close with '  }'" % (path, i + 1))
            return faults, blocks
        i += 1
        # Every block but the empty one of the beginning point ends in an
        # empty line.
        if i < len(lines) and lines[i] == "":
            i += 1
        elif name.upper() != "SETBEGINNINGPOINT":
            faults.append("%s:%d: no empty line after the block" % (path, i + 1))
    return faults, blocks


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    commands, parameters = read_ini_names(argv[1])
    all_faults = []
    for path in argv[2:]:
        faults, blocks = check_file(path, commands, parameters)
        all_faults += faults
        print("%s: %d blocks" % (path, blocks))
    for f in all_faults:
        print(f)
    return 1 if all_faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
