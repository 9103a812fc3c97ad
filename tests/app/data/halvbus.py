"""What the python3-dbus peer clients share: the program's bus names and
finding its active drawing once it is on the bus. The clients are run by
path, so their folder is on the module path and `import halvbus` finds
this file."""

import time

import dbus

PROPERTIES = "org.freedesktop.DBus.Properties"
APP = "Halvorine.Application"
APP_PATH = "/Halvorine/Application"
DOC = "Halvorine.Document"

# The program's start-up under the sanitizers can take a while.
START_SECONDS = 120


def active_drawing(address, report="started", seconds=START_SECONDS):
    """Connects to the bus at address and waits until the program owns its
    name there. Gives (bus, application, active drawing) as proxies, or
    None when the program did not come up within seconds; prints report=1
    or report=0 as a result line unless report is None."""
    bus = dbus.bus.BusConnection(address)
    deadline = time.monotonic() + seconds
    while not bus.name_has_owner(APP):
        if time.monotonic() > deadline:
            bus.close()
            if report is not None:
                print(report + "=0")
            return None
        time.sleep(0.05)
    if report is not None:
        print(report + "=1")
    app = bus.get_object(APP, APP_PATH)
    path = app.Get(APP, "ActiveDocument", dbus_interface=PROPERTIES)
    return bus, app, bus.get_object(APP, path)
