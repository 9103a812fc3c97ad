#!/usr/bin/python3
"""Writes app/main/startorder.txt: the program's own functions that run from
its start until it is idle with an empty window, hottest first, then those
that a small drawing's File > Import, Save As and open from the command line
run besides, by their linker names. The optimised build links them together
at the head of the code (lld's symbol ordering), so the start, and the work
on a drawing after it, fault in a few neighbouring pages of the executable
instead of pages scattered over all of it: each fault maps the kernel's
read-around of 64 KiB, which stays resident (with a large drawing open
that is memory beside its tables).

Run after changes to what the start or the reading, saving and first paint
of a drawing run (a function missing from the list only lands in the
ordinary order again; names that no longer exist are ignored):

  scripts/gen-start-order.py [--program build-rel/halvorine]

The program runs under callgrind (valgrind) on an X server of its own
(Xvfb), with fresh settings folders and its data files beside it, driven by
xdotool as bench/wholeprocess.py drives it, each run until its CPU time
stays flat.
"""

import argparse
import os
import re
import shutil
import signal
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import wholeprocess  # noqa: E402  (the X server, the installed program and its driving)

OUTPUT = os.path.join(ROOT, "app", "main", "startorder.txt")
# Under callgrind the start takes seconds; this long without CPU is idle.
FLAT_SECONDS = 3.0
# The longest any step of a run under callgrind may take.
RUN_SECONDS = 300.0
# The drawings the runs after the start read: lines, and entities of the
# other common kinds, as the whole-process benchmark's large ones. The lines
# are enough for the large drawing's own paths (the read's progress from a
# 4 MiB file, the thin lines drawn in one pass from 20,000 entities).
DRAWINGS = (("lines", wholeprocess.write_lines_dxf, 40000), ("mixed", wholeprocess.write_mixed_dxf, 2000))
HEADER = """\
# The program's functions that run from its start to its first idle, hottest
# first, then those a drawing's import, save and open run besides: the
# optimised build links them together at the head of the code.
# Written by scripts/gen-start-order.py.
"""


def profiled(program, out, args=(), steps=None):
    """Runs the installed program under callgrind until idle, then the
    steps (given its main window) each until idle again; the profile's path."""
    program.prefix = ["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out]
    process, _ = program.start(args)
    try:
        mapped, window = program.screen.wait_mapped(process.pid, timeout=RUN_SECONDS)
        wholeprocess.wait_flat(process.pid, mapped, timeout=RUN_SECONDS, flat_seconds=FLAT_SECONDS)
        if steps:
            steps(window)
            wholeprocess.wait_flat(process.pid, time.monotonic(), timeout=RUN_SECONDS, flat_seconds=FLAT_SECONDS)
    except BaseException:
        process.kill()
        raise
    # Callgrind writes its profile when the program ends by a signal too.
    process.send_signal(signal.SIGTERM)
    process.wait()
    if not os.path.exists(out):
        sys.exit("callgrind wrote no profile")
    return out


def import_and_save(program, files):
    """For each (DXF, native file): File > Import of the DXF, then File >
    Save As the native file."""
    def steps(window):
        for dxf, native in files:
            program.open_file_dialog(window, "m")
            program.xdotool("type", "--delay", "0", dxf)
            program.idle(window, "key", "Return", timeout=RUN_SECONDS)
            program.save_as(window, native, timeout=RUN_SECONDS)
    return steps


def functions_by_cost(path, object_name):
    """The functions of the object that ran, by their own cost, highest first."""
    objects, functions, cost = {}, {}, {}
    current_object = current_function = None
    after_call = False

    def name(table, rest):
        # Names are compressed: "(id) name" the first time, "(id)" after.
        m = re.match(r"\((\d+)\)(?: (.*))?", rest)
        if not m:
            return rest
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table.get(m.group(1))

    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                current_object = name(objects, line[3:])
            elif line.startswith("cob="):
                name(objects, line[4:])
            elif line.startswith("fn="):
                current_function = name(functions, line[3:])
                after_call = False
                if current_object and os.path.basename(current_object) == object_name:
                    cost.setdefault(current_function, 0)
            elif line.startswith("cfn="):
                name(functions, line[4:])
            elif line.startswith("calls="):
                after_call = True
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                if after_call:  # the cost of the call, not the function's own
                    after_call = False
                    continue
                parts = line.split()
                if current_function in cost and len(parts) > 1:
                    cost[current_function] += int(parts[1])
    names = []
    for function, _ in sorted(cost.items(), key=lambda item: (-item[1], item[0])):
        function = re.sub(r"'\d+$", "", function)  # callgrind's recursion depth
        if function.startswith("(") or function.startswith("0x") or function in names:
            continue
        names.append(function)
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(ROOT, "build-rel", "halvorine"))
    parser.add_argument("--output", default=OUTPUT)
    args = parser.parse_args()
    for tool in ("valgrind", "Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit("needs %s (scripts/install-deps.sh installs it)" % tool)
    folder = tempfile.mkdtemp(prefix="halv-startorder-")
    screen = None
    try:
        screen = wholeprocess.Screen()
        program = wholeprocess.Program(args.program, os.path.join(folder, "program"), screen)
        files = []
        for name, write, entities in DRAWINGS:
            files.append((os.path.join(folder, name + ".dxf"), os.path.join(folder, name + ".hv")))
            write(files[-1][0], entities)
        start = profiled(program, os.path.join(folder, "start.out"))
        imports = profiled(program, os.path.join(folder, "import.out"), steps=import_and_save(program, files))
        opens = []
        for _, native in files:
            if not os.path.exists(native):
                sys.exit("the drawing was not saved")
            opens.append(profiled(program, native + ".out", args=[native]))
        # An open's functions before the import's: the import runs most of
        # them too, with its menu and dialog besides.
        runs = [start] + opens + [imports]
        names = []
        for run in runs:
            listed = set(names)
            names += [n for n in functions_by_cost(run, "halvorine") if n not in listed]
        if not names:
            sys.exit("no function of the program ran")
        with open(args.output, "w") as f:
            f.write(HEADER)
            f.write("".join(n + "\n" for n in names))
        print("%d functions written to %s" % (len(names), args.output))
    finally:
        if screen:
            screen.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
