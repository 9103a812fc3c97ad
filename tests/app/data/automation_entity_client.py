#!/usr/bin/env python3
"""An automation client of another library (python3-dbus): draws a line,
writes its colour through an entity object, regenerates and reads the
colour back from a fresh entity object; prints key=value lines."""

import sys

import dbus

from halvbus import APP, DOC, PROPERTIES, active_drawing

ENTITY = "Halvorine.AutoEntity"
GREEN = 0x0200FF00


def main():
    found = active_drawing(sys.argv[1])
    if found is None:
        return 1
    bus, _, doc = found
    doc.SetPoint(0.0, 0.0, 0.0, dbus_interface=DOC)
    doc.SetPoint(10.0, 5.0, 0.0, dbus_interface=DOC)
    print("lines=%d" % doc.Lines(False, dbus_interface=DOC))

    entity = bus.get_object(APP, doc.AutoEntity(dbus.Int32(0), dbus_interface=DOC))
    everything = entity.GetAll(ENTITY, dbus_interface=PROPERTIES)
    print("id=%d" % everything["ID"])
    print("allHasColor=%d" % ("Color" in everything and "Dummy30" in everything))
    entity.Set(ENTITY, "Color", dbus.Int32(GREEN), dbus_interface=PROPERTIES)
    try:
        entity.Set(ENTITY, "Layer", dbus.Int16(300), dbus_interface=PROPERTIES)
        print("badLayer=taken")
    except dbus.exceptions.DBusException as error:
        print("badLayer=" + error.get_dbus_name())
    entity.Release(dbus_interface="Halvorine.Object")
    try:
        entity.Get(ENTITY, "Color", dbus_interface=PROPERTIES)
        print("released=kept")
    except dbus.exceptions.DBusException:
        print("released=gone")

    print("regenerate=%d" % doc.Regenerate(dbus_interface=DOC))
    fresh = bus.get_object(APP, doc.AutoEntity(dbus.Int32(0), dbus_interface=DOC))
    print("colorAfter=%d" % fresh.Get(ENTITY, "Color", dbus_interface=PROPERTIES))
    past = bus.get_object(APP, doc.AutoEntity(dbus.Int32(5), dbus_interface=DOC))
    print("past=%d" % past.Get(ENTITY, "ID", dbus_interface=PROPERTIES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
