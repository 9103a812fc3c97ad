// The creation executor: its settings, the shared adds and the builders'
// registration with the completion.

#include "commands/create/cmdsave.h"

#include "commands/create/createpoints.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/pointbuffer.h"
#include "core/primitives.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"

// Takes a snapshot of the options, so a builder works with one set of values even if they change
// later. Without an application object the defaults of CreationSettings are returned.
CreationSettings CurrentCreationSettings() {
  CreationSettings s;
  const CHALVApp* app = HalvApp();
  if (!app) return s;
  const CommandOptionValues& o = app->m_cmdOptions;
  // The switches are stored as numbers; any value other than 0 counts as on.
  s.circleAsPlane = o.circleSwitch[kCircleAsPlaneSlot] != 0;
  s.circleAsLine = o.circleSwitch[kCircleAsLineSlot] != 0;
  s.arcAsLine = o.circleSwitch[kArcAsLineSlot] != 0;
  s.curveAsLine = o.curveSwitch != 0;
  s.bezierAsLine = o.bezierSwitch != 0;
  s.shapeNotAsLine = app->GetSaveAsLineMode();
  s.polygonSides = o.polygonSides;
  s.polygonSideMiddle = o.polygonType;
  s.arcAngleDegrees = o.circle[kArcAngleSlot];
  s.arcRadius = o.circle[kArcRadiusSlot];
  s.circleRadius = o.circle[kCircleRadiusSlot];
  s.textHeight = app->m_dTextSize;
  s.arrowSize = o.arrowSize;
  s.arrowheadType = app->m_dimStyle.m_nDimArrowType;
  s.pointMarkSize = o.pointMarkSize;
  s.pointMarkKind = o.pointMarkType;
  return s;
}

// The view is looked up once, here, so an object should not outlive the command it serves. A null
// document gives a null view, but Add and AddPolyline use the document unchecked and need a real
// one.
CHALVCmdSave::CHALVCmdSave(CHALVDoc* document)
    : m_pDocument(document), m_pView(document ? document->ActiveDrawingView() : nullptr) {}

int CHALVCmdSave::Add(unsigned type, PointRecord* points, std::int32_t count) {
  return m_pDocument->AddEntity(type, points, count, std::string(), 1);
}

int CHALVCmdSave::AddPolyline(PointRecord* points, std::int32_t count) {
  return m_pDocument->AddPolyline(points, count);
}

// ---- Registration ------------------------------------------------------------------

void RegisterCreationBuilders() {
  // Makes a fresh CHALVCmdSave for each completion, so the active view is the one at that moment.
  // The id is passed on because one builder serves many commands.
  const auto circle = [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Circle(id, points, count, 0);
  };
  // Holds every id that DefineArcOfCommand handles, and also kCmdEllipse and kCmdEllipticalArc,
  // for which that function has no case and returns 0. A new circle or arc command needs an entry
  // both here and there.
  for (std::uint16_t id : {kCmdCircleCenterOutside, kCmdArcByAngle, kCmdCircleDiameter, kCmdCircle3Point, kCmdArc3Point,
                           kCmdArcRadiusBeginEnd, kCmdArcCenterBeginEnd, kCmdEllipse, kCmdEllipticalArc,
                           kCmdCircleCenterRadius, kCmdArcEndsAndRadius, kCmdQuarterCircle,
                           kCmdSemiCircle, kCmdTangentArcThrough})
    SetCompletionBuilder(id, circle);

  // Both polygon commands share this builder, and the id tells it which of them supplied the
  // points.
  const auto polygon = [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Polygon(id, points, count);
  };
  SetCompletionBuilder(kCmdPolygonEdge, polygon);
  SetCompletionBuilder(kCmdPolygonCenterVertex, polygon);

  // The id is dropped because this builder serves a single command.
  SetCompletionBuilder(kCmdCurveLine, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Curve(points, count);
  });
  SetCompletionBuilder(kCmdBezierLine, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).BezierCurve(points, count);
  });
  SetCompletionBuilder(kCmdPlaneByPoints, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Plane(points, count);
  });
  SetCompletionBuilder(kCmdArrowLine, [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Arrow(id, points, count);
  });
  // The completion calls it only when a point was entered.
  SetCompletionBuilder(kCmdPointMarkAt, [](CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t) {
    // Uses the first point alone and ignores the count, so it depends on at least one point being
    // present.
    return CHALVCmdSave(&doc).PointMark(points[0]);
  });
  RegisterTextCompletion();
}

// ---- Shared tests on points ----------------------------------------------------------

bool AllPointsCoincide(const PointRecord* points, std::int32_t count) {
  // Compares every later point with points[0] and stops at the first that differs. With a count of
  // 0 or 1 there is nothing to compare and the result is true, so a lone point counts as
  // coinciding.
  for (std::int32_t i = 1; i < count; ++i)
    if (!SamePointXYZ(points[0], points[i])) return false;
  return true;
}
