// The measuring commands: Line Distance, Angle & Distance between points
// and Angle between two lines.

#include <algorithm>
#include <cmath>
#include <string>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editresults.h"
#include "core/format.h"
#include "core/plane.h"
#include "view/pick.h"

namespace {

constexpr double kMeasurePickAperture = 20.0;
// Turned ends closer than this in x and y make the lines parallel.
constexpr double kParallelTolerance = 0.0001;
// Points further than this from the first one's depth leave the plane.
constexpr double kPlaneTolerance = 0.0001;
// A 2-D line shorter than this has no direction.
constexpr double kShortestLine = 1e-8;
// Slightly under the exact 57.29577951308232, as the factor for pi rounded up to 13 decimals; a
// half turn comes out a hair below 180.
constexpr double kDegreesPerRadian = 57.295779513082195;
constexpr double kReadoutDegreesPerRadian = 180.0 / 3.1415926535898;

// Command-failure messages.
constexpr std::int32_t kMsgCannotSelectLine = 594;
constexpr std::int32_t kMsgNoPlaneFromLines = 595;
// This and the next message arise only in a 2-D drawing, where each line's length is tested in x
// and y; a 3-D drawing fails with 595 or 64273 instead.
constexpr std::int32_t kMsgFirstLineNoLength = 596;
constexpr std::int32_t kMsgSecondLineNoLength = 597;
constexpr std::int32_t kMsgLinesNotInOnePlane = 64273;

// One picked line: the entity and the ends of the picked segment.
struct PickedLine {
  std::int32_t entity = -1;
  PointRecord start{};
  PointRecord end{};
};

// PickEntity reads the place from probe[0] and leaves the ends of the hit segment in probe[1] and
// probe[2]. No type list is passed, so a caller that needs straight lines has to test the entity
// type itself. The ends in out are written only on success.
bool PickLine(CHALVView& view, const PointRecord& at, PickedLine& out) {
  PointRecord probe[3] = {at, {}, {}};
  std::int32_t segment = 0;
  const PickRequest request{view, probe, &out.entity, &segment, nullptr, kPickWithEnds, kMeasurePickAperture,
                            nullptr, -1};
  if (!PickEntity(request) || out.entity < 0) return false;
  out.start = probe[1];
  out.end = probe[2];
  return true;
}

double Distance3D(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// The nearer of the segment's ends when the point lies outside its box.
void ClampToSegment(PointRecord& foot, const PointRecord& a, const PointRecord& b) {
  // The box test is enough only for a foot that already lies on the endless line through a and b.
  // When both ends are equally near, a wins.
  if (PointWithinBox(a.x, a.y, a.z, b.x, b.y, b.z, foot.x, foot.y, foot.z)) return;
  foot = Distance3D(foot, a) <= Distance3D(foot, b) ? a : b;
}

// Only records the message; the caller still has to return 0 itself.
void FailWith(std::int32_t messageId) {
  if (CHALVApp* app = HalvApp()) app->m_nExtraMessageId = messageId;
}

// A unit of zero counts as 1, which keeps the divisions below defined. With a unit of 10, a length
// of 25 reads as 2.5.
double DrawingUnitOf(const CHALVDoc& doc) { return doc.m_dDrawingUnit != 0.0 ? doc.m_dDrawingUnit : 1.0; }

}  // namespace

// Turns both lines so that A runs along z. The gap between the endless lines is then the distance
// in x and y from A's single point to line B. The two feet of that perpendicular are turned back
// and measured in the drawing's own coordinates. Failures return 0 without setting a message.
int CHALVCmdExec::ShowLineDistance(std::uint16_t /*commandId*/, PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view || !points || count < 2) return 0;
  PickedLine a;
  PickedLine b;
  if (!PickLine(*view, points[0], a) || !PickLine(*view, points[1], b)) return 0;
  if (doc.GetEntityType(a.entity) != kEntVector || doc.GetEntityType(b.entity) != kEntVector) return 0;

  // In the frame across line A, A is a point in x and y.
  PlaneRotation across{};
  PlaneRotationFromPoints(a.start, a.end, &across, 1);
  PointRecord p[4] = {a.start, a.end, b.start, b.end};
  RotatePointsToPlane(p, 4, across, 1, 0.0);
  const PointRecord& a0 = p[0];
  const PointRecord& b0 = p[2];
  const PointRecord& b1 = p[3];
  PointRecord footA{};
  PointRecord footB{};
  const bool parallel =
      std::fabs(b1.x - b0.x) < kParallelTolerance && std::fabs(b1.y - b0.y) < kParallelTolerance;
  if (!parallel) {
    double fx = 0.0;
    double fy = 0.0;
    ProjectPointOnSegment2D(b0.x, b0.y, b1.x, b1.y, a0.x, a0.y, &fx, &fy);
    double t = 0.0;
    // Finds how far along B the foot lies, to give it its depth. With x running from 2 to 6 and fx
    // at 3, t is 0.25, so depths of 0 and 8 give z = 2. The y branch serves a line that has no
    // extent in x.
    if (b1.x != b0.x) {
      t = (fx - b0.x) / (b1.x - b0.x);
    } else if (b1.y != b0.y) {
      t = (fy - b0.y) / (b1.y - b0.y);
    }
    footB = PointRecord{fx, fy, b0.z + t * (b1.z - b0.z), 0.0, 0};
  } else {
    // For parallel lines every depth gives the same distance, so the middle of B is taken.
    footB = PointRecord{b0.x, b0.y, (b0.z + b1.z) / 2.0, 0.0, 0};
  }
  // The common perpendicular is square to A and so keeps one depth in this frame; A's foot
  // therefore takes the depth of B's.
  footA = PointRecord{a0.x, a0.y, footB.z, 0.0, 0};
  RotatePointFromPlane(&footA, across);
  RotatePointFromPlane(&footB, across);
  // The feet must be back in drawing coordinates here, because the segment ends they are compared
  // with were never turned. Parallel lines skip this and report the gap between the endless lines,
  // even where the segments do not overlap.
  if (!parallel) {
    ClampToSegment(footA, a.start, a.end);
    ClampToSegment(footB, b.start, b.end);
  }
  const double distance = Distance3D(footA, footB) / DrawingUnitOf(doc);
  // Stored in drawing units before formatting, so the precision setting does not round it.
  doc.m_lastMeasurement.distance = distance;
  // Automation callers read the document's last measurement.
  std::string text;
  const CHALVApp* app = HalvApp();
  FormatLength(distance, app ? app->m_nCoordFormat : 0, app ? app->m_nCoordPrec : 2, CurrentNumberSettings(), text);
  CurrentEditResultDialogs().ShowShortestDistance(text);
  return 1;
}

// Works from the two points alone, with no view or pick. A 2-D drawing gets only the distance and
// xAngle, and the other angle fields keep their earlier values.
int CHALVCmdExec::ShowAngleAndDistance(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (!points || count < 2) return 0;
  const double dx = points[1].x - points[0].x;
  const double dy = points[1].y - points[0].y;
  const double dz = points[1].z - points[0].z;
  CHALVDoc::LastMeasurement& m = doc.m_lastMeasurement;
  auto degrees = [](double x, double y) { return VectorAngle(x, y, nullptr) * kReadoutDegreesPerRadian; };
  if (doc.m_n2DDrawing) {
    m.distance = std::sqrt(dx * dx + dy * dy) / DrawingUnitOf(doc);
    m.xAngle = degrees(dx, dy);
  } else {
    const double planar = std::sqrt(dx * dx + dy * dy);
    m.distance = std::sqrt(dx * dx + dy * dy + dz * dz) / DrawingUnitOf(doc);
    // A direction straight along z, or two equal points, has no angle in the xy plane; 90 is
    // reported by convention.
    m.xyAngle = dx == 0.0 && dy == 0.0 ? 90.0 : degrees(dx, dy);
    // Each axis angle pairs the part along the axis with the length of the rest. For (3, 4, 0) the
    // distance is 5 before the unit, zAngle 90, xAngle about 53.13 and yAngle about 36.87.
    m.zAngle = degrees(dz, planar);
    m.xAngle = degrees(dx, std::sqrt(dy * dy + dz * dz));
    m.yAngle = degrees(dy, std::sqrt(dx * dx + dz * dz));
  }
  CurrentEditResultDialogs().ShowAngleAndDistance(doc);
  return 1;
}

int CHALVCmdExec::ShowAngleBetweenLines(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!points || count < 2) return 0;
  PickedLine first;
  PickedLine second;
  if (!view || !PickLine(*view, points[0], first) || !PickLine(*view, points[1], second)) {
    FailWith(kMsgCannotSelectLine);
    return 0;
  }
  PointRecord p[4] = {first.start, first.end, second.start, second.end};
  if (!doc.m_n2DDrawing) {
    PlaneRotation plane{};
    if (!PolygonPlaneRotation(p, 4, &plane, 1)) {
      FailWith(kMsgNoPlaneFromLines);
      return 0;
    }
    RotatePointsToPlane(p, 4, plane, 1, 0.0);
    // Lines that do not share a plane have no angle: the command fails.
    for (int i = 1; i < 4; ++i) {
      // After the turn, points of one plane share a depth, so comparing z with the first point is
      // enough.
      if (std::fabs(p[i].z - p[0].z) > kPlaneTolerance) {
        FailWith(kMsgLinesNotInOnePlane);
        return 0;
      }
    }
  } else {
    if (std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) < kShortestLine) {
      FailWith(kMsgFirstLineNoLength);
      return 0;
    }
    if (std::hypot(p[3].x - p[2].x, p[3].y - p[2].y) < kShortestLine) {
      FailWith(kMsgSecondLineNoLength);
      return 0;
    }
  }
  // Stays 0 when IntersectLines2D returns -1, and the command still succeeds with that angle.
  double angle = 0.0;
  double x = 0.0;
  double y = 0.0;
  if (IntersectLines2D(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, &x, &y, 0) != -1) {
    const double from = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
    const double to = VectorAngle(p[3].x - p[2].x, p[3].y - p[2].y, nullptr);
    angle = SweepAngle(from, to, nullptr) * kDegreesPerRadian;
    // The sweep from the first direction to the second may exceed a half turn, so 270 becomes 90.
    // An angle of 120 stays 120, since the directions follow the picked start and end points.
    if (angle > 180.0) angle = 360.0 - angle;
  }
  // Recorded even when the result dialog is switched off.
  doc.m_lastMeasurement.angleBetweenLines = angle;
  if (doc.m_bShowAngleResult) CurrentEditResultDialogs().ShowAngleBetweenLines(angle);
  return 1;
}
