#!/usr/bin/env python3
"""An automation client that asks the program for points and, while the
program waits for the user's clicks, closes the drawing through another
member; prints what both calls answered and whether the program still
serves, as key=value lines."""

import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

from halvbus import APP, DOC, PROPERTIES, active_drawing


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    found = active_drawing(sys.argv[1])
    if found is None:
        return 1
    _, app, doc = found
    loop = GLib.MainLoop()
    answers = {}

    def finish():
        if len(answers) == 2:
            loop.quit()

    def got_points(received, xs, ys, zs):
        answers["getpoints"] = "%d" % received
        finish()

    def got_close(status):
        answers["close"] = "%d" % status
        finish()

    def failed(name):
        def handler(error):
            answers[name] = error.get_dbus_name()
            finish()
        return handler

    doc.GetPoints(dbus.Int16(3), dbus_interface=DOC, reply_handler=got_points, error_handler=failed("getpoints"),
                  timeout=120)
    # A second request on the same drawing while the first waits: refused.
    doc.GetPoints(dbus.Int16(2), dbus_interface=DOC, reply_handler=lambda n, *rest: print("second=%d" % n),
                  error_handler=lambda e: print("second=" + e.get_dbus_name()), timeout=120)
    doc.Close(False, "", dbus_interface=DOC, reply_handler=got_close, error_handler=failed("close"), timeout=120)
    GLib.timeout_add_seconds(100, loop.quit)
    loop.run()
    for key in sorted(answers):
        print("%s=%s" % (key, answers[key]))
    # The program still serves, and the closed drawing's object is gone.
    print("alive=%s" % app.Get(APP, "Name", dbus_interface=PROPERTIES))
    try:
        doc.GetPointSetNum(dbus_interface=DOC)
        print("gone=served")
    except dbus.exceptions.DBusException as error:
        print("gone=" + error.get_dbus_name())
    return 0


if __name__ == "__main__":
    sys.exit(main())
