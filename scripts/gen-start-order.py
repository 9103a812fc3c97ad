#!/usr/bin/python3
"""Writes app/main/startorder.txt: the program's own functions that run from
its start until it is idle with an empty window, hottest first, by their
linker names. The optimised build links them together at the head of the
code (lld's symbol ordering), so the start faults in a few neighbouring
pages of the executable instead of pages scattered over all of it: each
fault maps the kernel's read-around of 64 KiB, which stays resident.

Run after changes to what the start runs (a function missing from the list
only lands in the ordinary order again; names that no longer exist are
ignored):

  scripts/gen-start-order.py [--program build-rel/halvorine]

The program runs under callgrind (valgrind) on an X server of its own
(Xvfb), with fresh settings folders and its data files beside it, until its
CPU time stays flat.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "app", "main", "startorder.txt")
DATA_FILES = ("HV97CMD.INI", "adinit.dat", "adinit.dwg")
# Under callgrind the start takes seconds; this long without CPU is idle.
FLAT_SECONDS = 3.0
HEADER = """\
# The program's functions that run from its start to its first idle, hottest
# first: the optimised build links them together at the head of the code.
# Written by scripts/gen-start-order.py.
"""


def start_server():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def profile(program, folder, display):
    """Runs the program under callgrind until idle; the profile's path."""
    installed = os.path.join(folder, "halvorine")
    shutil.copy2(program, installed)
    built = os.path.dirname(os.path.abspath(program))
    for name in DATA_FILES:
        shutil.copy2(os.path.join(built, name), folder)
    open(os.path.join(folder, "HVHATCH.SYS"), "w").close()
    out = os.path.join(folder, "callgrind.out")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_DATA_HOME=os.path.join(folder, "data"))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    process = subprocess.Popen(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out,
                                installed], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    last, flat_since = -1, time.monotonic()
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        time.sleep(0.2)
        used = cpu_ticks(process.pid)
        if used != last:
            last, flat_since = used, time.monotonic()
        elif time.monotonic() - flat_since >= FLAT_SECONDS:
            break
    else:
        process.kill()
        sys.exit("the program never went idle")
    # Callgrind writes its profile when the program ends by a signal too.
    process.send_signal(signal.SIGTERM)
    process.wait()
    if not os.path.exists(out):
        sys.exit("callgrind wrote no profile")
    return out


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
    for tool in ("valgrind", "Xvfb"):
        if not shutil.which(tool):
            sys.exit("needs %s (scripts/install-deps.sh installs it)" % tool)
    folder = tempfile.mkdtemp(prefix="halv-startorder-")
    server = None
    try:
        server, display = start_server()
        names = functions_by_cost(profile(args.program, folder, display), "halvorine")
        if not names:
            sys.exit("no function of the program ran")
        with open(args.output, "w") as f:
            f.write(HEADER)
            f.write("".join(n + "\n" for n in names))
        print("%d functions written to %s" % (len(names), args.output))
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
