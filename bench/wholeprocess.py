#!/usr/bin/python3
"""Whole-process figures of large drawings, as a user meets them, each beside
its limit measured in the same run. Run by hand (the test command never runs
it); it prints the median of the runs (5 unless --runs says otherwise).

  start -> mapped window    the program started with no drawing, until its
                            main window maps; beside a bare Qt window with
                            the same menu bar and MDI area, which opens the
                            same way (maximised on the same screen: the
                            program's first start asks for that). The idle
                            memory of both follows (resident set once the
                            CPU is flat).
  open -> interactive       `halvorine lines.hv` (400,000 lines); beside a
                            page-cache read of the file (cat).
  first pick                once that is interactive, a click in its view
                            (the drawing's first pick, which makes its pick
                            index): the CPU time from the click until the
                            program is idle again, and the peak after it.
  import -> interactive     File > Import of the 400,000-line DXF and of a
                            DXF of 100,000 mixed entities, from the Return in
                            the file dialog; beside a page-cache read and a
                            from_chars pass over every group of the same file.
  past the table            the import of a DXF of more entities than the
                            drawing holds, until its message is up and the
                            CPU is flat; beside the from_chars pass over the
                            entities the drawing holds.
  memcpy                    the native file's bytes copied into memory
                            already touched (the limit of the in-process save).

"Interactive" is the moment the process's CPU time (all its threads) stops
growing, once it has stayed flat for 0.5 s after the picture appears (after
the window maps, or after the Return that starts the import); the figure is
that moment less the start. Peak memory is the process's high-water mark of
its resident set at that moment. Beside each import its CPU time from the
Return to that moment follows (all threads), which a busy machine inflates
less than the time itself.

Every run gets an X server of its own for the whole run (Xvfb, no window
manager), its own settings folders, and the program copied beside an empty
hatch file as the window tests start it. Needs Xvfb, xdotool, python3-xlib
and a C++ compiler with Qt 6 (scripts/install-deps.sh installs them).

  bench/wholeprocess.py [--program build-rel/halvorine] [--program OTHER] [--runs 5]
                        [--only start,open,pick,lines,mixed,full] [--profile FOLDER]

With several --program options each is measured in every round, in turn
(A B A B ...), so that two builds compare in the same run. --only measures
the named figures alone (start: start and idle memory, the bare window;
open: lines.hv; pick: its first pick; lines, mixed, full: the three
imports), with their limits.
--profile records a cpu-clock profile (perf record, DWARF call graphs) of each import from
its Return until the CPU is flat, into FOLDER (one file per program, figure
and run), for `perf report -i`.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay

FLAT_SECONDS = 0.5
# CPU time a flat process may still take in FLAT_SECONDS (timers, the X
# connection's thread): far below any work of the program's own.
FLAT_NOISE_NS = 3_000_000
SAMPLE_SECONDS = 0.004
TABLE_ENTITIES = 409_600
# The data files the build lays out beside the program, copied with it.
DATA_FILES = ("HV97CMD.INI", "adinit.dat", "adinit.dwg")

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# ---- The limits: a bare Qt window with the program's menus, and the floors --

BARE_WINDOW_SOURCE = r"""
// A bare Qt 6 main window: the menu bar of the given menu resource file
// (MENU / POPUP / ITEM / SEPARATOR / END lines) over an MDI area, opened
// the way the program opens its own: the primary screen's whole rectangle
// as its normal place, maximised.
#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QTextStream>
#include <vector>

static QString Quoted(const QString& line) {
  const qsizetype a = line.indexOf('"'), b = line.lastIndexOf('"');
  return a >= 0 && b > a ? line.mid(a + 1, b - a - 1) : QString();
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Halvorine");
  window.setCentralWidget(new QMdiArea);
  QFile file(argv[1]);
  if (!file.open(QIODevice::ReadOnly)) return 2;
  QTextStream in(&file);
  std::vector<QMenu*> open;
  bool inMain = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith("MENU ")) { inMain = line.mid(5).trimmed() == "IDR_MAINFRAME"; continue; }
    if (!inMain) continue;
    if (line.startsWith("POPUP")) {
      QMenu* menu = open.empty() ? window.menuBar()->addMenu(Quoted(line)) : open.back()->addMenu(Quoted(line));
      open.push_back(menu);
    } else if (line.startsWith("ITEM") && !open.empty()) {
      open.back()->addAction(Quoted(line).split("\\t").front());
    } else if (line == "SEPARATOR" && !open.empty()) {
      open.back()->addSeparator();
    } else if (line == "END") {
      if (open.empty()) inMain = false; else open.pop_back();
    }
  }
  window.setGeometry(QGuiApplication::primaryScreen()->geometry());
  window.setWindowState(Qt::WindowMaximized);
  window.show();
  return app.exec();
}
"""

FLOOR_SOURCE = r"""
// The floors: `parse FILE [ENTITIES]` maps the file and parses every group
// code and value with from_chars (reals and integers by their code; with
// ENTITIES, up to that many entities of the entities section);
// `memcpy FILE` copies the file's size of bytes into memory already
// touched and prints the seconds of the copy alone.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

static bool RealCode(int c) {
  return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 1010 && c <= 1059);
}
static bool IntegerCode(int c) {
  return (c >= 60 && c <= 99) || (c >= 160 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389) ||
         (c >= 400 && c <= 409) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int fd = open(argv[2], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) return 2;
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  const char* text = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  if (text == MAP_FAILED) return 2;
  if (std::strcmp(argv[1], "memcpy") == 0) {
    std::vector<char> out(size, 1);  // touched
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(out.data(), text, size);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f %d\n", seconds, out[size / 2]);
    return 0;
  }
  const long most = argc > 3 ? std::atol(argv[3]) : -1;
  long entities = 0;
  double sum = 0.0;
  const char* p = text;
  const char* end = text + size;
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    int code = 0;
    p = std::from_chars(p, end, code).ptr;
    while (p < end && *p != '\n') ++p;
    ++p;
    const char* value = p;
    while (p < end && *p != '\n') ++p;
    if (code == 0 && most >= 0 && ++entities > most + 4) break;  // the section heads count too
    if (RealCode(code)) {
      double v = 0.0;
      std::from_chars(value, p, v);
      sum += v;
    } else if (IntegerCode(code)) {
      const char* q = value;
      while (q < p && *q == ' ') ++q;
      long v = 0;
      std::from_chars(q, p, v);
      sum += static_cast<double>(v);
    }
    ++p;
  }
  std::printf("%g\n", sum);
  return 0;
}
"""


def compile_limits(folder):
    bare = os.path.join(folder, "bare_window")
    floor = os.path.join(folder, "floor")
    with open(bare + ".cpp", "w") as f:
        f.write(BARE_WINDOW_SOURCE)
    with open(floor + ".cpp", "w") as f:
        f.write(FLOOR_SOURCE)
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True, capture_output=True,
                           text=True).stdout.split()
    subprocess.run(["c++", "-std=c++20", "-O2", "-fPIC", bare + ".cpp", "-o", bare] + flags, check=True)
    subprocess.run(["c++", "-std=c++20", "-O2", floor + ".cpp", "-o", floor], check=True)
    return bare, floor


# ---- The files --------------------------------------------------------------

def write_lines_dxf(path, lines):
    """The R2000 file of lines the in-process DXF benchmark writes."""
    parts = ["  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n",
             "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n",
             "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\nWALLS\n 70\n0\n"
             " 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n",
             "  0\nSECTION\n  2\nENTITIES\n"]
    for i in range(lines):
        x = (i % 1000) * 3.0 + 0.123456789
        y = (i // 1000) * 3.0
        parts.append("  0\nLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\nWALLS\n 62\n     256\n"
                     "370\n    -1\n100\nAcDbLine\n 10\n%.15g\n 20\n%.15g\n 30\n0.0\n 11\n%.15g\n 21\n"
                     "%.15g\n 31\n0.0\n" % (0x100 + i, x, y, x + 2.5123456789, y + 1.5123456789))
    parts.append("  0\nENDSEC\n  0\nEOF\n")
    with open(path, "w") as f:
        f.write("".join(parts))


def write_mixed_dxf(path, entities):
    """Arcs, circles, bulged polylines, texts and inserts of a small block, in turn."""
    parts = ["  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n",
             "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nMARK\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n"
             "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n"
             "  0\nCIRCLE\n  8\n0\n 10\n0.5\n 20\n0.5\n 30\n0\n 40\n0.25\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n",
             "  0\nSECTION\n  2\nENTITIES\n"]
    for i in range(entities):
        x = (i % 300) * 4.0
        y = (i // 300) * 4.0
        kind = i % 5
        if kind == 0:
            parts.append("  0\nARC\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 40\n1.5\n 50\n%d\n 51\n%d\n" %
                         (x, y, i % 90, 180 + i % 90))
        elif kind == 1:
            parts.append("  0\nCIRCLE\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 40\n%g\n" % (x, y, 0.5 + (i % 7) * 0.2))
        elif kind == 2:
            parts.append("  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0\n 20\n0\n 30\n0\n"
                         "  0\nVERTEX\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 42\n0.4\n"
                         "  0\nVERTEX\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 42\n-0.6\n"
                         "  0\nVERTEX\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n"
                         "  0\nSEQEND\n  8\n0\n" % (x, y, x + 2, y, x + 2, y + 2))
        elif kind == 3:
            parts.append("  0\nTEXT\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 40\n0.8\n  1\nT%d\n" % (x, y, i))
        else:
            parts.append("  0\nINSERT\n  8\n0\n  2\nMARK\n 10\n%g\n 20\n%g\n 30\n0\n" % (x, y))
    parts.append("  0\nENDSEC\n  0\nEOF\n")
    with open(path, "w") as f:
        f.write("".join(parts))


# ---- Watching a process -------------------------------------------------------

def cpu_ns(pid):
    """CPU time of all the process's threads, in nanoseconds."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    except OSError:
        return None
    return total


def status_kib(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def wait_flat(pid, since, timeout=120.0, flat_seconds=FLAT_SECONDS):
    """The moment after `since` from which the CPU time stays flat for
    `flat_seconds` (measured when it has)."""
    samples = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = time.monotonic()
        used = cpu_ns(pid)
        if used is None:
            raise RuntimeError("the process ended")
        samples.append((now, used))
        if now - since >= flat_seconds:
            window = [s for s in samples if s[0] >= now - flat_seconds]
            if used - window[0][1] <= FLAT_NOISE_NS:
                # The first sample from which the rest is flat.
                for t, c in samples:
                    if t >= since and used - c <= FLAT_NOISE_NS:
                        return t
        time.sleep(SAMPLE_SECONDS)
    raise RuntimeError("the process never went flat")


class Screen:
    """An X server of the run's own, watched for windows that map."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24",
                                        "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.display = xdisplay.Display(self.name)
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def wait_mapped(self, pid, timeout=60.0):
        """The time the process's main window maps, and its id."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.display.pending_events():
                time.sleep(0.0005)
                continue
            event = self.display.next_event()
            if event.type != X.MapNotify:
                continue
            at = time.monotonic()
            try:
                prop = event.window.get_full_property(self.pid_atom, X.AnyPropertyType)
            except Exception:
                continue
            # The main window by its title: the program maps and drops
            # other windows of its own first (its start-up picture).
            if prop and prop.value and int(prop.value[0]) == pid and event.window.get_wm_name() == "Halvorine":
                return at, event.window.id
        raise RuntimeError("no window mapped")

    def close(self):
        self.display.close()
        self.server.terminate()
        self.server.wait()


class Program:
    """A copy of the program in a folder of its own, with its own settings."""

    def __init__(self, executable, folder, screen):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        self.path = os.path.join(folder, "halvorine")
        shutil.copy2(executable, self.path)
        # Its data files beside it, as the build lays them out (the DXF
        # import reads the defaults of a new drawing from adinit.dat); the
        # hatch file empty, as the window tests start it.
        built = os.path.dirname(os.path.abspath(executable))
        for name in DATA_FILES:
            shutil.copy2(os.path.join(built, name), folder)
        open(os.path.join(folder, "HVHATCH.SYS"), "w").close()
        self.screen = screen
        self.beacon = os.path.join(folder, "idle")
        self.tokens = 0
        # A command the program runs under (a profiler), none by default.
        self.prefix = []

    def env(self):
        env = dict(os.environ)
        env.update(DISPLAY=self.screen.name, QT_QPA_PLATFORM="xcb", HALV_IDLE_BEACON=self.beacon,
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_DATA_HOME=os.path.join(self.folder, "data"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return env

    def start(self, args=()):
        # A fresh settings folder every run: no run starts from another's state.
        for sub in ("config", "data"):
            shutil.rmtree(os.path.join(self.folder, sub), ignore_errors=True)
        self.screen.drain()
        started = time.monotonic()
        process = subprocess.Popen(self.prefix + [self.path] + list(args), cwd=self.folder, env=self.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return process, started

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env(), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def idle(self, window, *args, timeout=120.0):
        """Runs the xdotool commands, then waits for the program's idle signal."""
        self.tokens += 1
        token = "halv-idle-%d" % self.tokens
        self.xdotool(*(list(args) + ["set_window", "--role", token, str(window)]))
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self.beacon) as f:
                    if f.read().strip() == token:
                        return
            except OSError:
                pass
            time.sleep(0.002)
        raise RuntimeError("the program did not get idle")

    def focus(self, window):
        """Gives the window the focus (without a window manager nothing else
        does), then waits for the program's idle signal."""
        try:
            self.xdotool("windowfocus", "--sync", str(window))
        except subprocess.CalledProcessError:
            self.xdotool("windowfocus", str(window))
        self.idle(window)

    def open_file_dialog(self, window, item_key):
        """File (its menu at the bar's start), then the item by its key."""
        self.focus(window)
        self.idle(window, "mousemove", "--window", str(window), "20", "8")
        self.idle(window, "click", "1")
        self.idle(window, "key", item_key)

    def save_as(self, window, path, timeout=120.0):
        """File > Save As the path, until the file is there and the program
        is idle."""
        self.open_file_dialog(window, "a")
        self.xdotool("type", "--delay", "0", path)
        self.idle(window, "key", "Return", timeout=timeout)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.idle(window, timeout=timeout)


def end(process):
    process.send_signal(signal.SIGKILL)
    process.wait()


# ---- The measurements -----------------------------------------------------------

def measure_start(program):
    process, started = program.start()
    try:
        mapped, _ = program.screen.wait_mapped(process.pid)
        wait_flat(process.pid, mapped)
        return mapped - started, status_kib(process.pid, "VmRSS") / 1024.0
    finally:
        end(process)


def measure_bare(screen, bare, menus):
    screen.drain()
    env = dict(os.environ, DISPLAY=screen.name, QT_QPA_PLATFORM="xcb")
    started = time.monotonic()
    process = subprocess.Popen([bare, menus], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mapped, _ = screen.wait_mapped(process.pid)
        wait_flat(process.pid, mapped)
        return mapped - started, status_kib(process.pid, "VmRSS") / 1024.0
    finally:
        end(process)


def measure_open(program, drawing):
    process, started = program.start([drawing])
    try:
        mapped, _ = program.screen.wait_mapped(process.pid)
        ready = wait_flat(process.pid, mapped)
        return ready - started, status_kib(process.pid, "VmHWM") / 1024.0
    finally:
        end(process)


# A point of the main window inside the view of the drawing it opens first
# (its child window's place as the program lays the first one out).
VIEW_POINT = ("700", "500")


def measure_first_pick(program, drawing):
    """The CPU time of the first click in the opened drawing's view, until
    the program is idle again, and the peak after it."""
    process, started = program.start([drawing])
    try:
        mapped, window = program.screen.wait_mapped(process.pid)
        wait_flat(process.pid, mapped)
        program.focus(window)
        program.idle(window, "mousemove", "--window", str(window), *VIEW_POINT)
        before = cpu_ns(process.pid)
        program.idle(window, "click", "1")
        return (cpu_ns(process.pid) - before) / 1e9, status_kib(process.pid, "VmHWM") / 1024.0
    finally:
        end(process)


def measure_import(program, dxf, save_as=None, profile=None):
    """From the Return that starts File > Import to interactive; saved as
    `save_as` afterwards when given. With `profile` (a file name) the
    process is profiled from the Return until then."""
    process, started = program.start()
    try:
        mapped, window = program.screen.wait_mapped(process.pid)
        wait_flat(process.pid, mapped)
        program.open_file_dialog(window, "m")
        program.xdotool("type", "--delay", "0", dxf)
        program.idle(window)
        before = status_kib(process.pid, "VmHWM")
        recorder = None
        if profile:
            recorder = subprocess.Popen(["perf", "record", "-q", "-e", "cpu-clock", "-F", "2000", "--call-graph",
                                         "dwarf,32768", "-o", profile, "-p", str(process.pid)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.3)  # perf attaches to every thread before the Return
        pressed = time.monotonic()
        cpu_before = cpu_ns(process.pid)
        program.xdotool("key", "Return")
        ready = wait_flat(process.pid, pressed)
        cpu_used = (cpu_ns(process.pid) - cpu_before) / 1e9
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait()
        peak = status_kib(process.pid, "VmHWM") / 1024.0
        if save_as:
            program.idle(window)
            program.save_as(window, save_as)
        return ready - pressed, peak, before / 1024.0, cpu_used
    finally:
        end(process)


def measure_command(command):
    started = time.monotonic()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    return time.monotonic() - started, result.stdout


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", action="append", help="a built halvorine (default build-rel/halvorine)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="the figures to measure, by comma: start, open, pick, lines, mixed, full")
    parser.add_argument("--profile", help="a folder for a cpu-clock profile of each import")
    args = parser.parse_args()
    kinds = {"start", "open", "pick", "lines", "mixed", "full"}
    wanted = set(args.only.split(",")) if args.only else kinds
    if not wanted <= kinds:
        sys.exit("--only takes " + ", ".join(sorted(kinds)))
    if args.profile:
        os.makedirs(args.profile, exist_ok=True)
    programs = args.program or [os.path.join(REPO, "build-rel", "halvorine")]
    for p in programs:
        if not os.access(p, os.X_OK):
            sys.exit("no program at " + p)
        # Without its data files the program refuses every import at once,
        # and the figures would time nothing.
        missing = [n for n in DATA_FILES if not os.path.exists(os.path.join(os.path.dirname(os.path.abspath(p)), n))]
        if missing:
            sys.exit("%s has no %s beside it (copy them from the build folder)" % (p, ", ".join(missing)))

    work = tempfile.mkdtemp(prefix="halv-wholeprocess-")
    screen = None
    try:
        bare, floor = compile_limits(work)
        menus = os.path.join(REPO, "resources", "menus", "mainmenu.txt")
        lines_dxf = os.path.join(work, "lines.dxf")
        mixed_dxf = os.path.join(work, "mixed.dxf")
        full_dxf = os.path.join(work, "full.dxf")
        if wanted & {"open", "pick", "lines"}:
            write_lines_dxf(lines_dxf, 400_000)
        if "mixed" in wanted:
            write_mixed_dxf(mixed_dxf, 100_000)
        if "full" in wanted:
            write_lines_dxf(full_dxf, 4 * TABLE_ENTITIES)
        screen = Screen()
        installed = [Program(p, os.path.join(work, "program-%d" % i), screen) for i, p in enumerate(programs)]
        # The native file of the same lines, saved by the first program.
        native = os.path.join(work, "lines.hv")
        if wanted & {"open", "pick"}:
            measure_import(installed[0], lines_dxf, save_as=native)
            if not os.path.exists(native):
                sys.exit("the drawing could not be saved")

        figures = {}

        def add(name, value):
            figures.setdefault(name, []).append(value)

        def profile(i, name, run):
            return os.path.join(args.profile, "%s-%d-%d.data" % (name, i, run)) if args.profile else None

        # Each import: its figures' names, what it runs until, and the name
        # of the peak before it (the mixed import's peaks are not shown).
        imports = [
            ("lines", lines_dxf, "import 400k-line DXF", "interactive", "the import"),
            ("mixed", mixed_dxf, "import 100k mixed DXF", "interactive", None),
            ("full", full_dxf, "import past the table", "message", "the import past the table"),
        ]
        for run in range(args.runs):
            for i, program in enumerate(installed):
                tag = "[%d] " % i if len(installed) > 1 else ""
                if "start" in wanted:
                    seconds, idle = measure_start(program)
                    # In milliseconds: the figure is a few hundredths of a second.
                    add(tag + "start -> mapped window (ms)", seconds * 1000)
                    add(tag + "idle memory (MiB)", idle)
                if "open" in wanted:
                    seconds, peak = measure_open(program, native)
                    add(tag + "open lines.hv -> interactive (s)", seconds)
                    add(tag + "open lines.hv peak (MiB)", peak)
                if "pick" in wanted:
                    cpu, peak = measure_first_pick(program, native)
                    add(tag + "first pick in lines.hv, CPU time to idle (s)", cpu)
                    add(tag + "first pick in lines.hv, peak after it (MiB)", peak)
                for key, dxf, what, until, before_name in imports:
                    if key not in wanted:
                        continue
                    seconds, peak, before, cpu = measure_import(program, dxf, profile=profile(i, key, run))
                    add(tag + "%s -> %s (s)" % (what, until), seconds)
                    add(tag + "%s CPU time, all threads (s)" % what, cpu)
                    if before_name:
                        add(tag + "%s peak (MiB)" % what, peak)
                        add(tag + "  peak before %s (MiB)" % before_name, before)
            if "start" in wanted:
                seconds, idle = measure_bare(screen, bare, menus)
                add("limit: bare Qt window -> mapped (ms)", seconds * 1000)
                add("limit: bare Qt window idle memory (MiB)", idle)
            if "open" in wanted:
                add("limit: cat lines.hv (s)", measure_command(["cat", native])[0])
                copied = measure_command([floor, "memcpy", native])[1].split()[0]
                add("limit: memcpy of lines.hv into touched memory (s)", float(copied))
            if "lines" in wanted:
                add("limit: cat lines.dxf (s)", measure_command(["cat", lines_dxf])[0])
                add("limit: from_chars pass, lines.dxf (s)", measure_command([floor, "parse", lines_dxf])[0])
            if "mixed" in wanted:
                add("limit: from_chars pass, mixed.dxf (s)", measure_command([floor, "parse", mixed_dxf])[0])
            if "full" in wanted:
                add("limit: from_chars pass, the entities the table holds (s)",
                    measure_command([floor, "parse", full_dxf, str(TABLE_ENTITIES)])[0])

        sizes = ["%s %.1f MB" % (os.path.basename(f), os.path.getsize(f) / 1e6)
                 for f in (lines_dxf, mixed_dxf, full_dxf, native) if os.path.exists(f)]
        print("median of %d runs; files: %s" % (args.runs, ", ".join(sizes)))
        for i, p in enumerate(programs):
            if len(programs) > 1:
                print("[%d] %s" % (i, p))
        width = max(len(name) for name in figures)
        for name, values in figures.items():
            print("%-*s %9.3f   (min %.3f, max %.3f)" % (width, name, median(values), min(values), max(values)))
        # Each program's start and idle memory as a multiple of the bare window's.
        bare_figures = {"ms": figures.get("limit: bare Qt window -> mapped (ms)"),
                        "MiB": figures.get("limit: bare Qt window idle memory (MiB)")}
        for name, values in figures.items():
            for unit, limit in bare_figures.items():
                if limit and not name.startswith("limit") and ("start" in name or "idle" in name) and name.endswith("(%s)" % unit):
                    print("%-*s %9.3f" % (width, name.replace("(%s)" % unit, "/ bare"), median(values) / median(limit)))
    finally:
        if screen:
            screen.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
