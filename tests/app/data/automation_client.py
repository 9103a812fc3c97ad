#!/usr/bin/env python3
"""An automation client of another library (python3-dbus): drives the
program on the bus whose address it is given and prints what it saw as
key=value lines."""

import sys

import dbus

from halvbus import APP, DOC, PROPERTIES, active_drawing


def main():
    found = active_drawing(sys.argv[1])
    if found is None:
        return 1
    bus, app, doc = found
    print("version=" + str(app.Get(APP, "ProgramVersion", dbus_interface=PROPERTIES)))
    print("document=" + doc.object_path)
    print("nosuch=%d" % doc.Command("nosuch", dbus.ObjectPath("/"), dbus_interface=DOC))
    entered = doc.SetPoints(dbus.Int16(2), dbus.Array([0.0, 10.0], signature="d"),
                            dbus.Array([0.0, 5.0], signature="d"), dbus.Array([0.0, 0.0], signature="d"),
                            dbus_interface=DOC)
    print("setpoints=%d" % entered)
    print("lines=%d" % doc.Lines(False, dbus_interface=DOC))
    print("entities=%d" % doc.GetEntityCount(dbus_interface=DOC))
    print("changed=%d" % bool(doc.IsDrawingChanged(dbus_interface=DOC)))
    parameter = doc.AutoParameter(dbus_interface=DOC)
    item = bus.get_object(APP, parameter)
    item.Set("Halvorine.AutoParameter", "radius", dbus.Double(2.5), dbus_interface=PROPERTIES)
    print("radius=%g" % item.Get("Halvorine.AutoParameter", "radius", dbus_interface=PROPERTIES))
    try:
        doc.SetPoint(float("inf"), 0.0, 0.0, dbus_interface=DOC)
        print("infinite=taken")
    except dbus.exceptions.DBusException as error:
        print("infinite=" + error.get_dbus_name())
    return 0


if __name__ == "__main__":
    sys.exit(main())
