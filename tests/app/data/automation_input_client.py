#!/usr/bin/env python3
"""An automation client of another library (python3-dbus) that hands the
program points, draws a box and a circle of a given radius through it and
measures the box, printing what it saw as key=value lines."""

import sys

import dbus

from halvbus import APP, DOC, PROPERTIES, active_drawing

PARAMETER = "Halvorine.AutoParameter"


def doubles(values):
    return dbus.Array([float(v) for v in values], signature="d")


def main():
    found = active_drawing(sys.argv[1])
    if found is None:
        return 1
    bus, _, doc = found

    # A new drawing is 2-D; the box and its volume want 3-D: the mode toggles.
    print("toggled=%d" % doc.DraftingMode2D(dbus_interface=DOC))
    # A count past the arrays enters nothing.
    print("setpoints_short=%d" % doc.SetPoints(dbus.Int16(3), doubles([0, 1]), doubles([0, 1]), doubles([0, 1]),
                                               dbus_interface=DOC))
    print("given_after_short=%d" % doc.GetPointSetNum(dbus_interface=DOC))
    print("setpoints=%d" % doc.SetPoints(dbus.Int16(2), doubles([0, 10]), doubles([0, 10]), doubles([0, 10]),
                                         dbus_interface=DOC))
    print("box=%d" % doc.Box(dbus_interface=DOC))
    print("entities_box=%d" % doc.GetEntityCount(dbus_interface=DOC))
    for axis in "XYZ":
        print("box_min%s=%g" % (axis, doc.get_dbus_method("GetMin" + axis, DOC)()))
        print("box_max%s=%g" % (axis, doc.get_dbus_method("GetMax" + axis, DOC)()))

    # The volume of the solid picked at one of its corners.
    print("setpoint=%d" % doc.SetPoint(0.0, 0.0, 0.0, dbus_interface=DOC))
    print("volume=%g" % doc.Volume(dbus_interface=DOC))

    # A circle by its centre and a radius given on the parameter object:
    # no option box asks for it.
    parameter = bus.get_object(APP, doc.AutoParameter(dbus_interface=DOC))
    parameter.Set(PARAMETER, "radius", dbus.Double(2.5), dbus_interface=PROPERTIES)
    print("centre=%d" % doc.SetPoint(30.0, 40.0, 0.0, dbus_interface=DOC))
    print("circle4=%d" % doc.Circle4(parameter.object_path, False, dbus_interface=DOC))
    print("entities_circle=%d" % doc.GetEntityCount(dbus_interface=DOC))
    print("circle_maxX=%g" % doc.GetMaxX(dbus_interface=DOC))
    print("circle_maxY=%g" % doc.GetMaxY(dbus_interface=DOC))
    # Past the scale table: refused before the extrusion starts.
    print("extrude_past=%d" % doc.ExtrudeVaried(doubles([1.0] * 1000), False, dbus_interface=DOC))
    # A non-point object for the snap: -1.
    print("snap_wrong=%d" % doc.GravitySnap(parameter.object_path, True, dbus_interface=DOC))
    return 0


if __name__ == "__main__":
    sys.exit(main())
