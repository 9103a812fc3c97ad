// The perpendiculars: a line from a free point to its foot on a picked line,
// a line of the set length standing on a picked line, and a square plane
// at right angles to a picked line, curve or circle. The previews call the
// same computations as the builders.

#include <cstring>
#include <string>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/arcdefs.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr double kPickAperture = 20.0;
// Lines, curves and Beziers, circles and arcs.
constexpr std::int32_t kPerpendicularPickFlags = kPickVectors | kPickCurves | kPickCircles;
constexpr int kSquarePoints = 5;
constexpr std::int32_t kPerpendicularLinePoints = 2;
// Slots of the pick memory in the top command-stack entry.
constexpr int kFreeEndItem = 0;
constexpr int kLineItem = 1;
constexpr int kPickedLineItem = 0;

// Only lines, and only selected ones while "Selected Entities Only" is on
// and there is a selection.
std::int32_t LinePickFlags(const CHALVDoc& doc) {
  const CHALVApp* app = HalvApp();
  std::int32_t flags = kPickVectors;
  if (app && app->m_inputSettings.applyToSelection && doc.HasSelection()) flags |= kPickSelectedOnly;
  return flags;
}

double PerpendicularLineLength() {
  const CHALVApp* app = HalvApp();
  return app ? app->m_staged.perpendicularLength : StagedSettings{}.perpendicularLength;
}

CHALVDoc::CommandItem MakeItem(std::int32_t entity, const PointRecord& point, std::int32_t segment) {
  CHALVDoc::CommandItem item{};
  item.entity = entity;
  item.point = point;
  std::memcpy(item.extra, &segment, sizeof segment);
  return item;
}

std::int32_t ItemSegment(const CHALVDoc::CommandItem& item) {
  std::int32_t segment = 0;
  std::memcpy(&segment, item.extra, sizeof segment);
  return segment;
}

// The line under probe; probe is moved onto it. False when none is there.
bool PickLine(CHALVDoc& doc, CHALVView& view, PointRecord& probe, std::int32_t& entity, std::int32_t& segment) {
  PointRecord at[3] = {probe, probe, probe};
  entity = -1;
  segment = 0;
  if (!PickEntity({view, at, &entity, &segment, nullptr, LinePickFlags(doc), kPickAperture, nullptr, -1}) ||
      entity < 0)
    return false;
  probe = at[0];
  return true;
}

// The frame the construction is worked in: in a 3-D drawing the plane of
// points[0..2] (with the orient flag), in a 2-D drawing none.
struct WorkFrame {
  bool turned = false;
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  double depth = 0.0;
};

}  // namespace

int CHALVCmdSave::ComputePerpendicularTo(PointRecord* points, std::int32_t count) {
  if (count < 2 || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view || SamePointXYZ(points[0], points[1])) return 0;
  const PointRecord freeEnd = points[0];
  PointRecord onLine = points[1];

  CHALVDoc::CommandItem items[CHALVDoc::kCommandMaxItems]{};
  const int itemCount = doc.GetCommandItems(items, CHALVDoc::kCommandMaxItems);
  if (itemCount == 0) doc.SetCommandItem(MakeItem(-1, freeEnd, 0), kFreeEndItem);

  std::int32_t entity = -1;
  std::int32_t segment = 0;
  if (!PickLine(doc, *view, onLine, entity, segment)) return 0;
  // The same segment as last time: the same line, already worked out.
  if (itemCount > kLineItem && items[kLineItem].entity == entity && ItemSegment(items[kLineItem]) == segment) {
    points[0] = items[kFreeEndItem].point;
    points[1] = items[kLineItem].point;
    return 1;
  }

  doc.GetEntityPointRange(entity, segment, 2, points);
  points[2] = freeEnd;
  WorkFrame frame;
  if (DocumentIs2D(doc)) {
    frame.depth = view->snapDepth2D;
  } else {
    // The free end on the line's extension gives no plane: no line either.
    if (!PolygonPlaneRotation(points, 3, &frame.rotation, 1)) return 0;
    frame.turned = true;
    RotatePointsToPlane(points, 3, frame.rotation, 1, 0.0);
    frame.depth = points[0].z;
  }
  double footX = 0.0;
  double footY = 0.0;
  ProjectPointOnSegment2D(points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y, &footX,
                          &footY);
  PointRecord foot = freeEnd;
  foot.x = footX;
  foot.y = footY;
  foot.z = frame.depth;
  if (frame.turned) RotatePointFromPlane(&foot, frame.rotation);
  points[0] = freeEnd;
  if (!frame.turned) points[0].z = frame.depth;
  points[1] = foot;
  // A free end on the line itself makes no line.
  if (SamePointXYZ(points[0], points[1])) return 0;

  doc.SetCommandItem(MakeItem(-1, points[0], 0), kFreeEndItem);
  doc.SetCommandItem(MakeItem(entity, points[1], segment), kLineItem);
  return 1;
}

int CHALVCmdSave::ComputePerpendicularFrom(PointRecord* points, std::int32_t count) {
  if (count < 2 || !m_pDocument) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view || SamePointXYZ(points[0], points[1])) return 0;
  PointRecord onLine = points[0];
  PointRecord side = points[1];

  std::int32_t entity = -1;
  std::int32_t segment = 0;
  CHALVDoc::CommandItem items[CHALVDoc::kCommandMaxItems]{};
  if (doc.GetCommandItems(items, CHALVDoc::kCommandMaxItems) > kPickedLineItem &&
      items[kPickedLineItem].entity >= 0 && items[kPickedLineItem].entity < doc.GetEntityCount()) {
    entity = items[kPickedLineItem].entity;
    onLine = items[kPickedLineItem].point;
    segment = ItemSegment(items[kPickedLineItem]);
  } else {
    if (!PickLine(doc, *view, onLine, entity, segment)) return 0;
    doc.SetCommandItem(MakeItem(entity, onLine, segment), kPickedLineItem);
  }

  doc.GetEntityPointRange(entity, segment, 2, points);
  points[2] = side;
  WorkFrame frame;
  if (DocumentIs2D(doc)) {
    frame.depth = view->snapDepth2D;
  } else {
    // A side point on the line's extension chooses no side.
    if (!PolygonPlaneRotation(points, 3, &frame.rotation, 1)) return 0;
    frame.turned = true;
    RotatePointsToPlane(points, 3, frame.rotation, 1, 0.0);
    RotatePointToPlane(&onLine, frame.rotation);
    RotatePointToPlane(&side, frame.rotation);
    frame.depth = points[0].z;
  }
  double endX = 0.0;
  double endY = 0.0;
  OffsetPointFromLine(points[0].x, points[0].y, points[1].x, points[1].y, onLine.x, onLine.y, side.x, side.y,
                      PerpendicularLineLength(), &endX, &endY);
  PointRecord end = onLine;
  end.x = endX;
  end.y = endY;
  end.z = frame.depth;
  onLine.z = frame.depth;
  if (frame.turned) {
    RotatePointFromPlane(&onLine, frame.rotation);
    RotatePointFromPlane(&end, frame.rotation);
  }
  points[0] = onLine;
  points[1] = end;
  return 1;
}

int CHALVCmdSave::PerpendicularLine(std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  const int computed = commandId == kCmdPerpendicularFromLine ? ComputePerpendicularFrom(points, count)
                                                              : ComputePerpendicularTo(points, count);
  if (!computed) return 0;
  // A refused add fails the command: the completion then drops the rest.
  return Add(kEntVector, points, kPerpendicularLinePoints) == 1 ? 1 : 0;
}

int CHALVCmdSave::ComputePerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t& count) {
  (void)commandId;
  if (count < 2 || !m_pDocument) return 0;
  CHALVView* view = ActiveViewOf(*m_pDocument);
  if (!view) return 0;

  PointRecord first[3] = {points[0], points[0], points[0]};
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  if (!PickEntity({*view, first, &entity, &segment, nullptr, kPerpendicularPickFlags, kPickAperture, nullptr, -1}) ||
      entity < 0)
    return 0;

  // The second point on that entity, with the ends of its segment there.
  PointRecord second[3] = {points[1], points[1], points[1]};
  std::int32_t onEntity = -1;
  if (!PickEntity({*view, second, &onEntity, &segment, nullptr, kPerpendicularPickFlags | kPickWithEnds,
                   kPickAperture, nullptr, entity}) ||
      onEntity != entity)
    return 0;

  PlaneRotation rotation{};
  PlaneRotationFromPoints(second[1], second[2], &rotation, 1);
  PointRecord centre = second[0];
  RotatePointToPlane(&centre, rotation);
  const CHALVApp* app = HalvApp();
  const double half = (app ? app->m_cmdOptions.perpendicularPlaneWidth : CommandOptionValues{}.perpendicularPlaneWidth) / 2.0;
  const double corners[kSquarePoints][2] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}, {-half, half}};
  for (int i = 0; i < kSquarePoints; ++i) {
    PointRecord p = points[0];
    p.x = centre.x + corners[i][0];
    p.y = centre.y + corners[i][1];
    p.z = centre.z;
    points[i] = p;
  }
  RotatePointsFromPlane(points, kSquarePoints, rotation, 1, 0.0);
  count = kSquarePoints;
  return 1;
}

int CHALVCmdSave::PerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  std::int32_t n = count;
  if (!ComputePerpendicularPlane(commandId, points, n)) return 0;
  return Add(kEntPlane, points, n) == 1 ? 1 : 0;
}
