#!/usr/bin/env python3
"""Checks the include directions of the layers (docs/architecture.md, "Layers").

- A file in platform/ includes no project header outside platform/.
- A file in core/ includes no project header outside core/ and platform/.
- The tests of platform and core include only headers of their own layers
  (shared test helpers count as the highest layer they include).
- No file outside platform/ (tests/platform excepted) includes a Qt header,
  except the files of ALLOWED_QT, each with its reason.
- No file outside platform/ (tests/platform excepted) includes a
  platform-private header (platform/*_qt.h: the bridges between the
  platform's own types and Qt's).

Prints every violation and exits with 1 when there is one.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folders of C++ sources the check walks (build folders and data are left out).
SOURCE_DIRS = ["platform", "core", "render", "document", "app", "frame", "view", "commands", "ui", "files",
               "dimtext", "exchange", "macro", "automation", "tests", "bench", "fuzz"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

# Layers from the bottom up; a layer may include its own and lower ones.
LOWER_LAYERS = {"platform": {"platform"}, "core": {"core", "platform"},
                "render": {"render", "core", "platform"}}
# Subfolders of a lower layer's folder that belong to the upper circle: the
# raster core's glue to the document, the view and the frame.
UPPER_SUBFOLDERS = ("render/host/", "tests/render/host/")
# The macro interpreter (macro/ but its host/ binding) stands on core and
# platform alone; its tests under tests/macro/language likewise.
MACRO_LAYER = {"macro", "core", "platform"}
# The automation server's objects and paths (automation/ but its host/
# binding) stand on core and platform alone; their tests under
# tests/automation (but tests/automation/host) likewise.
AUTOMATION_LAYER = {"automation", "core", "platform"}
# Helpers under tests/ that the lower layers' tests may use.
TEST_HELPER_DIRS = ("support",)

# Files outside platform/ that still include Qt headers, and why. Each entry
# is a path relative to the repository root. The list only shrinks.
ALLOWED_QT = {
    # Tests that look at widgets, window places and picture files through Qt.
    "tests/app/xvfb_windows_test.cpp": "keeps the window places the X server reports as QRects",
    "tests/app/xvfbdriven.h": "keeps the window places of a driven run as QRects",
    "tests/app/xvfb_macro_test.cpp": "crops the pictures at the window places a driven run keeps as QRects",
    "tests/app/xvfb_recorder_test.cpp": "crops the menu picture at the place a driven run keeps as a QRect",
    "tests/files/roundtrip_test.cpp": "writes indexed and true-colour picture files for linked images",
    "tests/frame/toolbar_statusbar_test.cpp": "sends a mouse move to a toolbar's widget",
    "tests/frame/coordbar_test.cpp": "sends keys to a bar field's widget and activates the bar's window",
    "tests/frame/toolboxes_test.cpp": "pulls a toolbox's dock holder out of its dock as a drag does",
}

# Files of platform/ or core/ that still include higher layers, and why; they
# leave their layer with the work named. The list only shrinks.
ALLOWED_UPWARD = {}

# The platform-private headers: they name Qt types for the platform's own
# sources and tests.
PRIVATE_PLATFORM_HEADER = re.compile(r"^platform/(?:[^/]+/)?[^/]*_qt\.h$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z0-9_]*(/|$)|^Qt[A-Za-z]*/")


def project_files():
    for top in SOURCE_DIRS:
        base = os.path.join(ROOT, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = [d for d in dirnames if d != "data"]
            for name in filenames:
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def includes(path):
    """(line number, kind, header) of every include line of the file."""
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def project_header(header):
    """The header's path relative to the root when it is one of ours."""
    for base in ("", "tests"):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def layer_of(path):
    parts = path.split(os.sep)
    if parts[0] in ("macro", "automation") and len(parts) > 2 and parts[1] == "host":
        return parts[0] + "/host"
    return parts[0]


def helper_layers(path, seen=None):
    """The layers a test helper reaches through its own includes."""
    seen = set() if seen is None else seen
    if path in seen:
        return set()
    seen.add(path)
    layers = set()
    for _, kind, header in includes(path):
        target = project_header(header) if kind == '"' else None
        if not target:
            continue
        if target.startswith("tests" + os.sep):
            layers |= helper_layers(target, seen)
        else:
            layers.add(layer_of(target))
    return layers


def main():
    problems = []
    for path in sorted(project_files()):
        parts = path.split(os.sep)
        top = parts[0]
        if top in LOWER_LAYERS:
            layer, allowed = top, LOWER_LAYERS[top]
        elif top == "tests" and len(parts) > 2 and parts[1] in LOWER_LAYERS:
            layer, allowed = "tests/" + parts[1], LOWER_LAYERS[parts[1]]
        elif top == "macro" and len(parts) > 1 and parts[1] != "host":
            layer, allowed = "macro", MACRO_LAYER
        elif parts[:3] == ["tests", "macro", "language"]:
            layer, allowed = "tests/macro/language", MACRO_LAYER
        elif top == "automation" and len(parts) > 1 and parts[1] != "host":
            layer, allowed = "automation", AUTOMATION_LAYER
        elif parts[:2] == ["tests", "automation"] and len(parts) > 2 and parts[2] != "host":
            layer, allowed = "tests/automation", AUTOMATION_LAYER
        else:
            layer, allowed = None, None
        if path.replace(os.sep, "/").startswith(UPPER_SUBFOLDERS):
            layer, allowed = None, None
        platform_side = top == "platform" or path.startswith(os.path.join("tests", "platform") + os.sep)
        qt_allowed = platform_side or path in ALLOWED_QT
        for number, kind, header in includes(path):
            where = f"{path}:{number}"
            if kind == "<" and QT_HEADER.match(header) and not qt_allowed:
                problems.append(f"{where}: includes the Qt header <{header}> outside platform/")
            if kind != '"':
                continue
            target = project_header(header)
            if target and PRIVATE_PLATFORM_HEADER.match(target.replace(os.sep, "/")) and not platform_side:
                problems.append(f'{where}: includes the platform-private header "{header}" outside platform/')
            if layer is None:
                continue
            if not target:
                continue
            if path in ALLOWED_UPWARD:
                continue
            if target.startswith("tests" + os.sep):
                helper_dir = target.split(os.sep)[1]
                if helper_dir in TEST_HELPER_DIRS:
                    above = helper_layers(target) - allowed
                    if above:
                        problems.append(f'{where}: includes "{header}", which reaches '
                                        f'{", ".join(sorted(above))}/ above {layer}')
                elif helper_dir not in allowed:
                    problems.append(f'{where}: includes "{header}", a test helper of {helper_dir}/ above {layer}')
                continue
            if layer_of(target) not in allowed:
                problems.append(f'{where}: {layer} includes "{header}" of {layer_of(target)}/, '
                                f'a higher layer')
    # Entries may name a file under its old and its new name while files are
    # being renamed; only the existing ones count.
    stale = [p for p in ALLOWED_QT if not os.path.isfile(os.path.join(ROOT, p))]
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layer directions "
              f"(see docs/architecture.md, Layers)")
        return 1
    print(f"check-layers: include directions hold ({len(ALLOWED_QT) - len(stale)} files allowed Qt)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
