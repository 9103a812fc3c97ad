#!/usr/bin/python3
"""Lists a compound file with olefile and extracts its streams.

Usage: olefile_list.py FILE OUTDIR
Prints one line per element: "D<TAB>path" for a storage and
"S<TAB>path<TAB>size<TAB>extracted file" for a stream (paths joined by '/').
Exits with 2 when olefile is missing and 1 when it rejects the file.
"""
import os
import sys

try:
    import olefile
except ImportError:
    sys.exit(2)


def main():
    path, outdir = sys.argv[1], sys.argv[2]
    try:
        # Strict: anything olefile considers incorrect is an error.
        ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    except Exception as exc:  # noqa: BLE001 - any rejection fails the check
        print("ERROR", exc, file=sys.stderr)
        sys.exit(1)
    count = 0
    for entry in ole.listdir(streams=True, storages=True):
        name = "/".join(entry)
        kind = ole.get_type(entry)
        if kind == olefile.STGTY_STORAGE:
            print("D\t" + name)
        elif kind == olefile.STGTY_STREAM:
            out = os.path.join(outdir, "stream%d.bin" % count)
            count += 1
            with open(out, "wb") as f:
                f.write(ole.openstream(entry).read())
            print("S\t%s\t%d\t%s" % (name, ole.get_size(entry), out))
    ole.close()


if __name__ == "__main__":
    main()
