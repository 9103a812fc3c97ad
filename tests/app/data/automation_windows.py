#!/usr/bin/env python3
"""A client of another bus library (python3-dbus) that works the active
drawing's window, bar and menu members of the program on the bus whose
address it is given, and prints what it saw as key=value lines.
  toolbar-off, toolbar-on   SetToolbarOn, then the switch as it reads
  lock-hide-leave           one connection locks the menus, hides the
                            window and leaves the bus; a second waits until
                            the window is visible again and prints it"""

import sys
import time

from halvbus import DOC, PROPERTIES, active_drawing


# The program is up before the window test starts its clients.
START_SECONDS = 60


def main():
    address, action = sys.argv[1], sys.argv[2]
    found = active_drawing(address, action + ".started", START_SECONDS)
    if found is None:
        return 1
    bus, _, doc = found
    if action in ("toolbar-off", "toolbar-on"):
        doc.SetToolbarOn(action == "toolbar-on", dbus_interface=DOC)
        print("%s.switch=%d" % (action, bool(doc.IsToolbarOn(dbus_interface=DOC))))
    elif action == "lock-hide-leave":
        print("locked=%d" % doc.DisableMenu(dbus_interface=DOC))
        print("hidden=%d" % doc.Hide(dbus_interface=DOC))
        print("visible.hidden=%d" % bool(doc.Get(DOC, "Visible", dbus_interface=PROPERTIES)))
        bus.close()
        # The program hears of the leaving from the bus: the second client
        # waits for what it does then, up to a limit.
        bus, _, doc = active_drawing(address, None, START_SECONDS)
        deadline = time.monotonic() + 20
        visible = False
        while not visible and time.monotonic() < deadline:
            visible = bool(doc.Get(DOC, "Visible", dbus_interface=PROPERTIES))
            if not visible:
                time.sleep(0.05)
        print("visible.after=%d" % visible)
    bus.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
