#!/usr/bin/env python3
"""An automation client that asks the program for three points the user
clicks (GetPoints), draws lines through them and saves the drawing. It
writes <folder>/asked once its request is on the bus, the points it got as
key=value lines into <folder>/points.txt, and <folder>/drawn at the end.
Usage: getpoints_client.py <bus address> <folder> <drawing to save>"""

import os
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

from halvbus import DOC, active_drawing


def touch(path):
    with open(path, "w") as f:
        f.write("1\n")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    folder, drawing = sys.argv[2], sys.argv[3]
    found = active_drawing(sys.argv[1], report=None)
    if found is None:
        return 1
    bus, _, doc = found
    loop = GLib.MainLoop()
    status = {"code": 1}

    def got(received, xs, ys, zs):
        with open(os.path.join(folder, "points.txt"), "w") as out:
            out.write("received=%d\n" % received)
            for i in range(int(received)):
                out.write("p%d=%.9g %.9g %.9g\n" % (i, xs[i], ys[i], zs[i]))
            entered = doc.SetPoints(dbus.Int16(received), xs, ys, zs, dbus_interface=DOC)
            out.write("setpoints=%d\n" % entered)
            out.write("lines=%d\n" % doc.Lines(False, dbus_interface=DOC))
            out.write("saveas=%d\n" % doc.SaveAs(drawing, dbus_interface=DOC))
        status["code"] = 0
        touch(os.path.join(folder, "drawn"))
        loop.quit()

    def failed(error):
        with open(os.path.join(folder, "points.txt"), "w") as out:
            out.write("error=%s\n" % error.get_dbus_name())
        touch(os.path.join(folder, "drawn"))
        loop.quit()

    doc.GetPoints(dbus.Int16(3), dbus_interface=DOC, reply_handler=got, error_handler=failed, timeout=600)
    bus.flush()
    touch(os.path.join(folder, "asked"))
    loop.run()
    return status["code"]


if __name__ == "__main__":
    sys.exit(main())
