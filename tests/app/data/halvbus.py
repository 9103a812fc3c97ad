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


def active_drawing(address, seconds=START_SECONDS):
    """Connects to the bus at address and waits until the program owns its
    name there. Gives (bus, application, active drawing) as proxies, or
    None when the program did not come up within seconds."""
    bus = dbus.bus.BusConnection(address)
    deadline = time.monotonic() + seconds
    while not bus.name_has_owner(APP):
        if time.monotonic() > deadline:
            bus.close()
            return None
        time.sleep(0.05)
    app = bus.get_object(APP, APP_PATH)
    path = app.Get(APP, "ActiveDocument", dbus_interface=PROPERTIES)
    return bus, app, bus.get_object(APP, path)
