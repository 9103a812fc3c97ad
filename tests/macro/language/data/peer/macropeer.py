#!/usr/bin/env python3
"""Checks the macro language's results against Python's own.

  macropeer.py expressions FILE   each line: an expression, a tab, the
                                  evaluator's result (%.17g) or ERROR
  macropeer.py files FOLDER       SEQ.TXT and REC.DAT as peer_test's program
                                  writes them, MKS.DAT as struct.pack("<d")

Prints one line per disagreement and exits 1 when there is any."""

import math
import re
import struct
import sys

PI = 3.1415926535898  # the language's own value of pi


def sind(x):
    return math.sin(x * PI / 180.0)


def cosd(x):
    return math.cos(x * PI / 180.0)


def tand(x):
    return math.tan(x * PI / 180.0)


FUNCTIONS = {
    "ABS": "abs",
    "INT": "trunc",
    "SQRT": "math.sqrt",
    "SQR": "sqr",
    "SIN": "sind",
    "COS": "cosd",
    "TAN": "tand",
}


def trunc(x):
    return float(math.trunc(x))


def sqr(x):
    return x * x


def python_text(expression):
    text = re.sub(r"(\d)[Dd]", r"\1e", expression)
    return re.sub(r"\b(ABS|INT|SQRT|SQR|SIN|COS|TAN)\(", lambda m: FUNCTIONS[m.group(1)] + "(", text)


def agree(a, b):
    if a == b:
        return True
    return abs(a - b) <= 1e-12 * max(abs(a), abs(b))


def check_expressions(path):
    bad = 0
    names = {"math": math, "trunc": trunc, "sqr": sqr, "sind": sind, "cosd": cosd, "tand": tand, "abs": abs}
    with open(path, encoding="latin-1") as f:
        for line in f:
            expression, ours = line.rstrip("\n").split("\t")
            try:
                theirs = float(eval(python_text(expression), {"__builtins__": {}}, names))
            except (ZeroDivisionError, ValueError):
                theirs = None
            if ours == "ERROR" or theirs is None:
                if not (ours == "ERROR" and theirs is None):
                    print(f"{expression}: ours {ours}, python {theirs}")
                    bad += 1
                continue
            if not agree(float(ours), theirs):
                print(f"{expression}: ours {ours}, python {theirs!r}")
                bad += 1
    return bad


def check_files(folder):
    bad = 0
    with open(folder + "/SEQ.TXT", "rb") as f:
        lines = f.read().decode("latin-1").split("\n")
    if lines[-1] != "":
        print("SEQ.TXT does not end with a line break")
        bad += 1
    for i in range(1, 21):
        fields = lines[i - 1].split(" ")
        if len(fields) != 2 or float(fields[0]) != i * 1.25 or fields[1] != "T" + chr(64 + i):
            print(f"SEQ.TXT line {i}: {lines[i - 1]!r}")
            bad += 1
    with open(folder + "/REC.DAT", "rb") as f:
        records = f.read()
    if len(records) != 10 * 16:
        print(f"REC.DAT holds {len(records)} bytes")
        bad += 1
    for i in range(1, 11):
        got = struct.unpack("<dd", records[(i - 1) * 16:i * 16])
        if got != (i / 3, -i * 1e10):
            print(f"REC.DAT record {i}: {got}")
            bad += 1
    values = [0.1, -2.5, 1e300, 1e-300, 123456789.125, 0.0, 1.0 / 3.0]
    with open(folder + "/MKS.DAT", "rb") as f:
        mks = f.read()
    if mks != b"".join(struct.pack("<d", v) for v in values):
        print(f"MKS.DAT: {mks.hex()}")
        bad += 1
    return bad


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("expressions", "files"):
        print(__doc__)
        return 2
    bad = check_expressions(sys.argv[2]) if sys.argv[1] == "expressions" else check_files(sys.argv[2])
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
