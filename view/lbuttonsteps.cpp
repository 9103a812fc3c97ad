/*
 * Sorts command ids by how they use mouse clicks and does the small geometry that goes with a
 * click. ClickStepOf names the kind of step, first from fixed ids and then from a table of ranges,
 * while two further tables tell which commands finish on release and which drag a handle.
 * OrthoLinePoint and IsButtonDrag work only on the coordinates passed in, and FindPendingSnap
 * leads from a snap command to the function that moves the point. Nothing here keeps state between
 * calls, but the id tables are searched by halving and must stay in ascending order.
 */
#include "view/lbuttonsteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "view/pick.h"
#include "view/pick/snapgrid.h"
#include "view/pick/snaps.h"

namespace {

// Both ends are included, so a single id has the same first and last. Ranges in a table must
// ascend without overlapping, or InRanges can miss an id.
struct IdRange {
  std::uint16_t first;
  std::uint16_t last;
};

// The commands that take their clicks as plain entered points; sorted.
constexpr IdRange kGenericEntry[] = {
    {10010, 10010}, {10018, 10018}, {10025, 10025}, {10028, 10030}, {10038, 10039}, {10041, 10041},
    {10043, 10043}, {10062, 10062}, {10064, 10065}, {10067, 10069}, {10074, 10080}, {10086, 10086},
    {10103, 10104}, {10108, 10110}, {10113, 10114}, {10120, 10121}, {10127, 10127}, {10131, 10131},
    {10134, 10135}, {10137, 10137}, {10151, 10151}, {10155, 10156}, {10161, 10161}, {10166, 10170},
    {10178, 10179}, {10185, 10185}, {10194, 10196}, {10202, 10205}, {10208, 10209}, {10219, 10220},
    {10223, 10223}, {10229, 10229}, {10295, 10297}, {10305, 10305}, {10307, 10313}, {10316, 10316},
    {10318, 10319}, {10323, 10329}, {10334, 10334}, {10337, 10339}, {10341, 10342}, {10362, 10362},
    {10370, 10370}, {10373, 10373}, {10382, 10382}, {10388, 10388}, {10392, 10393}, {10412, 10412},
    {10417, 10418}, {10431, 10434}, {10440, 10444}, {10449, 10458}, {10460, 10462}, {10465, 10465},
    {10468, 10469}, {10471, 10476}, {10480, 10483}, {10487, 10487}, {10490, 10491}, {10501, 10502},
    {10518, 10519}, {10522, 10522}, {10527, 10528}, {10531, 10531}, {10538, 10542}, {10550, 10557},
    {10600, 10600}, {10602, 10603}, {10605, 10607}, {10619, 10622}, {10628, 10629}, {10634, 10634},
    {10652, 10656}, {10658, 10658}, {10663, 10664}, {10673, 10673}, {10708, 10708}, {10729, 10729},
    {57637, 57637},
};

// The commands whose release completes a press (sorted).
constexpr IdRange kPressDragRelease[] = {
    {10029, 10029}, {10041, 10041}, {10062, 10062}, {10079, 10080}, {10131, 10131}, {10161, 10161},
    {10195, 10196}, {10208, 10209}, {10229, 10229}, {10295, 10297}, {10329, 10329}, {10341, 10342},
    {10382, 10382}, {10388, 10388}, {10417, 10418}, {10501, 10502}, {10522, 10522}, {10607, 10607},
    {10628, 10629}, {10634, 10634}, {10652, 10652}, {10658, 10658}, {10729, 10729},
};

// Sorted, as IsHandleDragCommand needs. Each of these ids also appears in kPressDragRelease.
constexpr std::uint16_t kHandleDrag[] = {10341, 10342, 10382, 10388, 10501, 10502, 10628, 10629, 10634};

template <std::size_t N>
bool InRanges(const IdRange (&ranges)[N], std::uint16_t id) {
  // Finds the first range that does not end below the id; the id is in the table only if that
  // range also starts at or before it. For 10066 the search stops at 10067 to 10069, which starts
  // too late, so the answer is no; 10068 stops there too and is found.
  const auto it = std::lower_bound(std::begin(ranges), std::end(ranges), id,
                                   [](const IdRange& r, std::uint16_t key) { return r.last < key; });
  return it != std::end(ranges) && id >= it->first;
}

// Distances in pixels along one axis. The larger one applies when IsButtonDrag is told of a recent
// point.
constexpr int kDragPixels = 3;
constexpr int kRecentDragPixels = 51;

}  // namespace

ClickStep ClickStepOf(std::uint16_t id) {
  switch (id) {
    case 10000:
    case 10001: return ClickStep::kSelection;
    case 10026: return ClickStep::kCurve;
    case 10211: return ClickStep::kOrthoLine;
    case 10301:
    case 10317:
    case 10657: return ClickStep::kViewDrag;
    case 10426: return ClickStep::kEnterOnly;
    case 10427: return ClickStep::kTracePoints;
    case 10604: return ClickStep::kSketch;
    case 10707: return ClickStep::kAutoTracePick;
    default: break;
  }
  // None of the ids named above or in this range occur in kGenericEntry, so the table lookup can't
  // give a second answer. An id found nowhere gives kNone.
  if (id >= 10171 && id <= 10177) return ClickStep::kRotation;
  return InRanges(kGenericEntry, id) ? ClickStep::kGeneric : ClickStep::kNone;
}

// Keeps the point's coordinate on the axis where it moved furthest from the last point and takes
// the other two from the last point: from the origin, (3, 7, 2) becomes (0, 7, 0). The comparisons
// are strict, so a tie for the furthest falls to the x branch and (4, 4, 0) becomes (4, 0, 0).
PointRecord OrthoLinePoint(const PointRecord& last, const PointRecord& point) {
  const double dx = std::fabs(point.x - last.x), dy = std::fabs(point.y - last.y), dz = std::fabs(point.z - last.z);
  PointRecord out = point;
  if (dy > dx && dy > dz) {
    out.x = last.x;
    out.z = last.z;
  } else if (dz > dx && dz > dy) {
    out.x = last.x;
    out.y = last.y;
  } else {
    out.y = last.y;
    out.z = last.z;
  }
  return out;
}

// Tells a drag from a click with a shaky hand. After a recent point, 51 pixels on either axis are
// needed, whatever the kind. Otherwise a move needs 3 pixels on one axis and the other kinds need
// 3 on both, so a travel of (5, 0) is a drag only for kMove.
bool IsButtonDrag(int pressX, int pressY, int releaseX, int releaseY, bool recentPoint, DragKind kind) {
  const int dx = std::abs(releaseX - pressX), dy = std::abs(releaseY - pressY);
  if (dx < kDragPixels && dy < kDragPixels) return false;
  if (recentPoint) return dx >= kRecentDragPixels || dy >= kRecentDragPixels;
  return kind == DragKind::kMove || (dx >= kDragPixels && dy >= kDragPixels);
}

bool IsPressDragReleaseCommand(std::uint16_t id) { return InRanges(kPressDragRelease, id); }

bool IsHandleDragCommand(std::uint16_t id) { return std::ranges::binary_search(kHandleDrag, id); }

namespace {

// A click's line snap takes the nearest line anywhere.
int LineSnap(CHALVView* view, PointRecord& point) { return SnapToLine(view, point, 0.0); }

// Gives the plane search the two-argument form the table below calls for; the entity and distance
// it reports are dropped.
int PlaneSnap(CHALVView* view, PointRecord& point) {
  std::int32_t entity = -1;
  double distance = -1.0;
  return SnapToNearestPlane(*view, point, entity, distance, 0);
}

// Each row ties two command ids to one snap function. The rows are searched one by one, so their
// order is free as long as no id appears twice.
constexpr PendingSnapKind kPendingSnaps[] = {
    {10071, 10374, SnapToNearestPoint, false},            // Gravity
    {10072, 10375, LineSnap, false},                      // Line Snap
    {10163, 10376, SnapToIntersection, false},            // Intersect-1
    {10164, 10377, SnapToIntersectionOfTwoLines, true},   // Intersect-2
    {10207, 10379, SnapToMidpoint, false},                // Midpoint
    {10221, 10381, PlaneSnap, false},                     // Plane Snap
    {10315, 10380, SnapToCenterOfGravity, false},         // Center of Gravity
    {10319, 10378, SnapToLinePlane, true},                // Line Plane
};

}  // namespace

// Either id of a row finds it: 10164 and 10377 both give the Intersect-2 row. The result points
// into the constant table, so it stays valid and must not be deleted; id 0 and unknown ids give
// null.
const PendingSnapKind* FindPendingSnap(std::uint16_t id) {
  if (id == 0) return nullptr;
  for (const PendingSnapKind& k : kPendingSnaps)
    if (k.oneShotId == id || k.moveId == id) return &k;
  return nullptr;
}
