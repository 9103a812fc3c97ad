// Circles, arcs and ellipses from their entered points, and regular
// polygons: the definition routines of core turn the points into the
// stored form; the Draw As settings choose the entity.

#include <string>

#include "app/coresettings.h"
#include "commands/create/arcdefinition.h"
#include "commands/create/cmdsave.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/primitives.h"
#include "document/halvdoc.h"

namespace {

// Steps per half turn of a circle or ellipse stored as a polyline or plane.
constexpr int kStepsPerHalfTurn = 18;

bool IsFullCircle(std::uint16_t id) {
  return id == kCmdCircleCenterOutside || id == kCmdCircleDiameter || id == kCmdCircle3Point ||
         id == kCmdCircleCenterRadius;
}

// Turns the entered points into the stored definition; 0 for degenerate
// input. An ellipse whose definition comes back as three points is a
// circle or an arc, and id becomes the command that stores it.
int Define(std::uint16_t& id, PointRecord* points, int& count, const CreationSettings& s) {
  if (id != kCmdEllipse && id != kCmdEllipticalArc)
    return DefineArcOfCommand(id, points, count, ArcCommandValues{s.arcAngleDegrees, s.arcRadius, s.circleRadius});
  if (!DefineEllipse(id, points, count)) return 0;
  if (count != 3) return 1;
  if (SamePointXYZ(points[1], points[2])) {
    count = 2;
    id = kCmdCircleCenterOutside;
    return DefineCircleCenterOutside(points, count);
  }
  id = kCmdArcCenterBeginEnd;
  return DefineArcCenterBeginEnd(points, count);
}

}  // namespace

int CHALVCmdSave::Circle(std::uint16_t commandId, PointRecord* points, std::int32_t count, int keepCircle) {
  if (!points || count < 1) return 0;
  const CreationSettings s = CurrentCreationSettings();
  std::uint16_t shape = commandId;
  int n = count;
  if (!Define(shape, points, n, s)) return 0;

  if (shape == kCmdEllipticalArc) {
    if (!s.arcAsLine) return Add(kEntEllipseArc, points, n);
    if (!ExpandEllipse(kEntEllipseArc, points, n, kStepsPerHalfTurn)) return 0;
    return Add(kEntVector, points, n);
  }
  if (shape == kCmdEllipse) {
    if (!s.circleAsPlane && !s.circleAsLine) return Add(kEntEllipse, points, n);
    if (!ExpandEllipse(kEntEllipse, points, n, kStepsPerHalfTurn)) return 0;
    return Add(s.circleAsPlane ? kEntPlane : kEntVector, points, n);
  }
  if (IsFullCircle(shape)) {
    if (keepCircle || (!s.circleAsPlane && !s.circleAsLine)) return Add(kEntCircleArc, points, n);
    ExpandArc(points, n, kStepsPerHalfTurn);
    return Add(s.circleAsPlane ? kEntPlane : kEntVector, points, n);
  }
  if (!s.arcAsLine) return Add(kEntCircleArc, points, n);
  ExpandArc(points, n, kStepsPerHalfTurn);
  return Add(kEntVector, points, n);
}

int CHALVCmdSave::Polygon(std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  if (!points || count < 2) return 0;
  const CreationSettings s = CurrentCreationSettings();
  const std::uint8_t sideMiddle = commandId == kCmdPolygonCenterVertex ? s.polygonSideMiddle : 0;
  int n = count;
  if (!DefineRegularPolygon(commandId, points, n, s.polygonSides, sideMiddle)) return 0;
  return Add(s.shapeNotAsLine != 0 ? kEntPlane : kEntVector, points, n);
}
