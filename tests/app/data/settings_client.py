#!/usr/bin/env python3
"""An automation client of another library (python3-dbus): puts and reads a
drawing's settings in the program on the bus whose address it is given and
prints what it saw as key=value lines."""

import sys

import dbus

from halvbus import DOC, PROPERTIES, active_drawing


def main():
    found = active_drawing(sys.argv[1])
    if found is None:
        return 1
    _, _, doc = found
    props = dbus.Interface(doc, PROPERTIES)

    props.Set(DOC, "XAngle", dbus.Double(725.0))
    print("xangle=%g" % props.Get(DOC, "XAngle"))
    props.Set(DOC, "nPolygonSide", dbus.Int16(7))
    print("polygon=%d" % props.Get(DOC, "nPolygonSide"))
    props.Set(DOC, "ShowGrid", dbus.Boolean(True))
    print("showgrid=%d" % bool(props.Get(DOC, "ShowGrid")))
    props.Set(DOC, "Prompt", dbus.String("Pick the caf\u00e9 corner"))
    print("prompt=" + props.Get(DOC, "Prompt"))
    all_values = props.GetAll(DOC)
    print("getall_color=%d" % ("Color" in all_values))
    try:
        props.Set(DOC, "PathName", dbus.String("/elsewhere"))
        print("pathname=taken")
    except dbus.exceptions.DBusException as error:
        print("pathname=" + error.get_dbus_name())
    try:
        props.Set(DOC, "DrawingUnit", dbus.Double(0.0))
        print("unit=taken")
    except dbus.exceptions.DBusException as error:
        print("unit=" + error.get_dbus_name())

    print("setname=%d" % doc.SetLayerName(dbus.Int16(4), "M\u00fcller's layer with a long name", dbus_interface=DOC))
    print("getname=" + doc.GetLayerName(dbus.Int16(4), dbus_interface=DOC))
    print("number=%d" % doc.GetLayerNumber("M\u00dcLLER'S LAYER WITH ", dbus_interface=DOC))
    print("badlayer=%d" % doc.SetLayerStatus(dbus.Int16(999), True, True, dbus_interface=DOC))
    doc.SetGridPlane(dbus.Int16(2), dbus_interface=DOC)
    print("gridtype=%d" % props.Get(DOC, "GridType"))
    print("iconstyle=%d" % doc.GetIconStyle(dbus_interface=DOC))
    return 0


if __name__ == "__main__":
    sys.exit(main())
