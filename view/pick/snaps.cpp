/*
 * Turns picks into snap points: each snap asks PickEntity for an entity and segment near the
 * point, then computes the crossing, midpoint or centre from them. The one-click intersection
 * marks entities as it goes, and a scope object cleans up on each way out. The two-click snaps
 * keep the first pick in a record of the main frame and use the length of the document's pick list
 * to know which click they are in, so nothing else may change that list between the clicks. Points
 * are changed only on success, apart from what the solid kernel does with its own.
 */
#include "view/pick/snaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/halvapp.h"
#include "commands/solid/solid.h"
#include "commands/solid/solidhost.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "frame/mainframe.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/intersect.h"

namespace {

// Pick classes of the snaps.
constexpr std::int32_t kIntersectFirstPick = kPickVectors | kPickCurves | kPickCircles | kPickGridCells |
                                             kPickWithEnds | kPickAppendList;  // 0x310D
// Still appends to the pick list, whose length bounds the search loop, while passing over entities
// that are listed or marked.
constexpr std::int32_t kIntersectNextPick = kIntersectFirstPick | kPickSkipMarked | kPickExcludeList;  // 0x750D
// The second click excludes the listed entity but does not append, since the list is cleared
// straight after it.
constexpr std::int32_t kIntersectSecondClick =
    (kIntersectFirstPick & ~kPickAppendList) | kPickExcludeList;  // 0x510D
constexpr std::int32_t kMidpointPick = kPickVectors | kPickCircles | kPickGridCells | kPickWithEnds;  // 0x1109
// Appending is what lets the next call see one entry and treat itself as the second click.
constexpr std::int32_t kLinePlaneFirstPick = kPickVectors | kPickWithEnds | kPickAppendList;       // 0x3001
constexpr std::int32_t kLinePlaneSecondPick = kPickGridCells;                                      // 0x100
// Intersect-1 gives up once this many partners were tried.
constexpr std::int32_t kMostPartners = 60;

// One pick with the segment it found: [0] the nearest point, [1] and [2]
// the segment's ends.
struct Pick {
  PointRecord points[3]{};
  std::int32_t entity = -1;
  std::int32_t pointIndex = 0;
  std::int32_t part = 0;
};

bool PickWithEnds(CHALVView& view, const PointRecord& probe, std::int32_t flags, Pick& out) {
  // Slot 0 carries the probe in and the nearest point out. The end slots start at the probe too,
  // so they hold a defined position before the pick writes them.
  out.points[0] = out.points[1] = out.points[2] = probe;
  return PickEntity(PickRequest{view, out.points, &out.entity, &out.pointIndex, &out.part, flags, 0.0, nullptr, -1}) !=
         0;
}

// Copies coordinates only, so the other fields of the caller's record survive the snap.
void SetXYZ(PointRecord& point, const PointRecord& from) {
  point.x = from.x;
  point.y = from.y;
  point.z = from.z;
}

bool IsCircle(const CHALVDoc& doc, std::int32_t entity) { return doc.GetEntityType(entity) == kEntCircleArc; }

// The intersection of two picks: a segment with a circle, two circles, or
// the lines of two segments.
bool IntersectPicks(const CHALVDoc& doc, const CMainFrame::SnapPick& a, const CMainFrame::SnapPick& b,
                    const PointRecord& guessA, const PointRecord& guessB, PointRecord& out) {
  const bool circleA = IsCircle(doc, a.entity), circleB = IsCircle(doc, b.entity);
  // A segment meets a circle in up to two points; the guess passed on is the one that goes with
  // the circle's pick.
  if (!circleA && circleB) return IntersectSegmentWithArc(doc, a.start, a.end, b.entity, guessB, out, 0) != 0;
  if (circleA && !circleB) return IntersectSegmentWithArc(doc, b.start, b.end, a.entity, guessA, out, 0) != 0;
  if (circleA && circleB) return IntersectCurves(doc, a.entity, b.entity, guessA, guessB, out) != 0;
  return IntersectLineSegments(doc, a.start, a.end, b.start, b.end, out) != 0;
}

// Keeps the entity and the segment's ends but drops the nearest point, which the two-click snap
// must therefore replace by another guess.
CMainFrame::SnapPick SnapPickOf(const Pick& pick) { return {pick.entity, pick.points[1], pick.points[2]}; }

// A second pick of the same entity cannot meet the first: a circle or
// ellipse as a whole, a grid row in the same cell edge, another entity on
// the same segment.
bool SamePart(const CHALVDoc& doc, const Pick& first, const Pick& second) {
  // Different entities always count as different parts. Within one entity, two separate segments
  // may still cross, so the index decides below.
  if (first.entity != second.entity) return false;
  const unsigned type = doc.GetEntityType(second.entity);
  if (type == kEntEllipse || type == kEntEllipseArc || type == kEntCircleArc) return true;
  // A grid cell has several edges under one point index, so the part must match as well.
  if (type == kEntGridRow) return first.pointIndex == second.pointIndex && first.part == second.part;
  return first.pointIndex == second.pointIndex;
}

// Intersect-1 clears the work marks and the pick list however it ends.
class IntersectWorkScope {
 public:
  // Clearing at the start matters as much as at the end: leftover marks would hide partners, and
  // leftover list entries would use up the allowed number of tries.
  explicit IntersectWorkScope(CHALVDoc& doc) : doc_(doc) { Clear(); }
  ~IntersectWorkScope() { Clear(); }
  IntersectWorkScope(const IntersectWorkScope&) = delete;
  IntersectWorkScope& operator=(const IntersectWorkScope&) = delete;

 private:
  void Clear() {
    doc_.ClearSelection(kMarkSkipDraw);
    doc_.ClearPickList();
  }
  CHALVDoc& doc_;
};

}  // namespace

int SnapToLine(CHALVView* view, PointRecord& point, double aperture) {
  if (!view) return 0;
  std::int32_t entity = -1, index = 0;
  // The pick works on a copy, so the caller's point stays as it was when nothing is within the
  // aperture.
  PointRecord found = point;
  if (!PickEntity(PickRequest{*view, &found, &entity, &index, nullptr, 0, aperture, nullptr, -1})) return 0;
  point = found;
  return 1;
}

int SnapToIntersection(CHALVView* view, PointRecord& point) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return 0;
  // Stands before the first pick so that each return below, found or not, runs the cleanup.
  const IntersectWorkScope work(*doc);
  Pick first;
  if (!PickWithEnds(*view, point, kIntersectFirstPick, first)) return 0;
  PointRecord probe = point;
  // The list holds the first entity as well, so it counts towards the limit.
  while (doc->GetPickListCount() < kMostPartners) {
    Pick second;
    if (!PickWithEnds(*view, probe, kIntersectNextPick, second)) return 0;
    // The next round starts from the point this pick found.
    probe = second.points[0];
    // Picking the first part again ends the search instead of moving on to another partner.
    if (SamePart(*doc, first, second)) return 0;
    PointRecord crossing = point;
    // Each pick's nearest point serves as the guess for its own entity, which steers the choice
    // when curves cross more than once.
    if (IntersectPicks(*doc, SnapPickOf(first), SnapPickOf(second), first.points[0], second.points[0], crossing)) {
      SetXYZ(point, crossing);
      return 1;
    }
    // A partner that does not meet the first entity is marked, so the next pick, which skips
    // marked entities, goes past it.
    doc->OrEntityFlags(second.entity, kMarkSkipDraw);
  }
  return 0;
}

int SnapToIntersectionOfTwoLines(CHALVView* view, PointRecord& point) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  CMainFrame* frame = AppMainFrame();
  if (!doc || !frame) return 0;
  CMainFrame::TwoClickSnapRecord& record = frame->m_intersect2Snap;
  const std::int32_t listed = doc->GetPickListCount();
  if (listed == 0) {
    Pick first;
    if (!PickWithEnds(*view, point, kIntersectFirstPick, first)) return 0;
    record.first = SnapPickOf(first);
    return 1;
  }
  // A list of any other length does not belong to this snap, so it is refused and left alone.
  if (listed != 1) return 0;
  Pick second;
  const bool picked = PickWithEnds(*view, point, kIntersectSecondClick, second);
  // Cleared before the result is looked at, so that a missed second click also starts the pair
  // afresh.
  doc->ClearPickList();
  if (!picked) return 0;
  record.second = SnapPickOf(second);
  // The first click's nearest point was not kept, so the second one guides both entities.
  const PointRecord& guess = second.points[0];
  PointRecord crossing = point;
  if (!IntersectPicks(*doc, record.first, record.second, guess, guess, crossing)) return 0;
  SetXYZ(point, crossing);
  return 1;
}

int SnapToMidpoint(CHALVView* view, PointRecord& point) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return 0;
  Pick pick;
  if (!PickWithEnds(*view, point, kMidpointPick, pick)) return 0;
  PointRecord mid{};
  if (IsCircle(*doc, pick.entity)) {
    PointRecord arc[5]{};
    std::int32_t n = 0;
    doc->GetEntityPoints(pick.entity, arc, n, 4);
    // The arc is read as stored, so the animation matrix is applied here to bring it to its
    // displayed place.
    doc->ApplyAnimatedMatrix(pick.entity, arc, n);
    if (n < 2) return 0;
    // With only a centre and one rim point the end is taken equal to the start, which leads into
    // the full circle case below.
    if (n < 3) arc[2] = arc[1];
    const PointRecord &centre = arc[0], &start = arc[1], &end = arc[2];
    if (start.x == end.x && start.y == end.y && start.z == end.z) {
      mid = centre;
      // Mirrors the start through the centre: centre (5, 5) and start (8, 5) give (2, 5).
      mid.x = 2.0 * centre.x - start.x;
      mid.y = 2.0 * centre.y - start.y;
      mid.z = 2.0 * centre.z - start.z;
    } else {
      PlaneRotation r;
      PolygonPlaneRotation(arc, std::max<int>(n, 3), &r, 1);
      // Brings the arc into a plane of constant z, so plain x and y angles describe it. centre,
      // start and end are references into arc, so from here on they read the rotated points.
      RotatePointsToPlane(arc, std::max<int>(n, 3), r, 1, 0.0);
      const double radius = std::sqrt((start.x - centre.x) * (start.x - centre.x) +
                                      (start.y - centre.y) * (start.y - centre.y) +
                                      (start.z - centre.z) * (start.z - centre.z));
      const double a1 = VectorAngle(start.x - centre.x, start.y - centre.y, nullptr);
      const double a2 = VectorAngle(end.x - centre.x, end.y - centre.y, nullptr);
      // The mean angle lies on the sweep only when the end angle is the larger: 30 and 90 degrees
      // give 60. From 350 to 10 the mean is 180, on the far side, and the half turn brings it to
      // 360.
      double angle = (a1 + a2) / 2.0;
      if (a2 <= a1) angle += kHalfTurn;
      double x = centre.x + radius * std::cos(angle), y = centre.y + radius * std::sin(angle), z = centre.z;
      // Undoes the rotation with the same r, since the midpoint was computed in the arc's plane.
      RotateXYZFromPlane(&x, &y, &z, r);
      mid.x = x;
      mid.y = y;
      mid.z = z;
    }
  } else {
    mid.x = (pick.points[1].x + pick.points[2].x) / 2.0;
    mid.y = (pick.points[1].y + pick.points[2].y) / 2.0;
    mid.z = (pick.points[1].z + pick.points[2].z) / 2.0;
  }
  SetXYZ(point, mid);
  return 1;
}

int SnapToLinePlane(CHALVView* view, PointRecord& point) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  CMainFrame* frame = AppMainFrame();
  if (!doc || !frame) return 0;
  CMainFrame::TwoClickSnapRecord& record = frame->m_linePlaneSnap;
  const std::int32_t listed = doc->GetPickListCount();
  if (listed == 0) {
    Pick line;
    if (!PickWithEnds(*view, point, kLinePlaneFirstPick, line)) return 0;
    record.first = SnapPickOf(line);
    return 1;
  }
  if (listed != 1) return 0;
  Pick face;
  PointRecord probe = point;
  // One point is enough here: the flags ask for no segment ends, so the pick gets a single slot.
  const bool picked = PickEntity(PickRequest{*view, &probe, &face.entity, &face.pointIndex, &face.part,
                                             kLinePlaneSecondPick, 0.0, nullptr, -1}) != 0;
  doc->ClearPickList();
  if (!picked) return 0;
  // A face has no ends to keep, so the picked point fills both places. The crossing below uses
  // only the first record.
  record.second = CMainFrame::SnapPick{face.entity, probe, probe};
  PointWorkBuffer polygon;
  if (!polygon.IsValid()) return 0;
  std::int32_t count = 0;
  const unsigned type = doc->GetEntityType(face.entity);
  if (type == kEntPlane) {
    // Room for the closing copy the inside test may write.
    doc->GetEntityPoints(face.entity, polygon.data(), count, PointWorkBuffer::kCapacity - 1);
  } else if (type == kEntGridRow) {
    doc->GetGridCellPolygon(polygon.data(), count, face.entity, face.pointIndex);
  } else {
    // Only planes and grid rows give a polygon to cross; another kind of entity ends the snap,
    // with the list already cleared.
    return 0;
  }
  doc->ApplyAnimatedMatrix(face.entity, polygon.data(), count);
  // Fewer than three corners span no plane.
  if (count < 3) return 0;
  double crossing[3];
  // The line comes from the ends saved at the first click, while the polygon is read now.
  const int code = IntersectSegmentPolygon(polygon.data(), count, record.first.start, record.first.end, crossing, 1,
                                           1, 1);
  // Inside (1 to 3) or on the boundary (0); 100 and -1 are no crossing.
  if (code < 0 || code > 3) return 0;
  point.x = crossing[0];
  point.y = crossing[1];
  point.z = crossing[2];
  return 1;
}

// ---- The centre of gravity ---------------------------------------------------------

int SnapToCenterOfGravity(CHALVView* view, PointRecord& point) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return 0;
  // The solid kernel measures; it picks in this view.
  auto host = MakeProgramSolidHost(*doc, view);
  // The solid holds a plain pointer to the host. Declaring the host first makes it outlive the
  // solid, because locals are destroyed in reverse order.
  CHALVSolid solid(doc, host.get());
  return solid.CenterOfGravity(point);
}
