// Curves and Bezier curves: stored as they were entered, or with "Save as a
// Line" as polylines of their expansion, piece by piece. A piece that cannot
// be added fails the command; the completion then drops the pieces before it.

#include <cstring>

#include "commands/create/cmdsave.h"
#include "commands/create/createpoints.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "platform/memory/memory.h"

namespace {

// The expander's point total for a whole curve, shared among its spans.
constexpr int kCurvePointBudget = 200;
// Points of each Bezier segment stored as a polyline.
constexpr int kBezierSegmentPoints = 36;

}  // namespace

int CHALVCmdSave::Curve(PointRecord* points, std::int32_t count) {
  if (!points || count < 2 || AllPointsCoincide(points, count)) return 0;
  if (!CurrentCreationSettings().curveAsLine) return Add(kEntCurve, points, count);
  // Each piece after the first starts with the point the one before ended on.
  int more = 0;
  int n = count;
  do {
    ExpandSplineCurve(points, n, &more, kCurvePointBudget);
    if (!AddPolyline(points, n)) return 0;
  } while (more != 0);
  return 1;
}

int CHALVCmdSave::BezierCurve(PointRecord* points, std::int32_t count) {
  if (!points) return 0;
  // Anchor and handle pairs: a lone last point is dropped.
  count -= count % 2;
  if (count < 4 || AllPointsCoincide(points, count)) return 0;
  if (!CurrentCreationSettings().bezierAsLine) return Add(kEntBezierCurve, points, count);

  // The expander overwrites the buffer with each segment; the entered points
  // come back from a copy before the next one.
  platform::MemBlockOwner saved(
      platform::MemAllocWithRetry(platform::kMemMoveable | platform::kMemZeroInit, PointWorkBuffer::kBytes));
  if (!saved) return 0;
  platform::MemLockGuard<PointRecord> copy(saved.get());
  if (!copy) return 0;
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(PointRecord);
  std::memcpy(copy.get(), points, bytes);

  bool anyAdded = false;
  int more = 0;
  do {
    int n = count;
    if (ExpandNextBezierSegment(points, n, more, kBezierSegmentPoints)) {
      if (!Add(kEntVector, points, n)) return 0;
      anyAdded = true;
    }
    std::memcpy(points, copy.get(), bytes);
  } while (more != 0);
  // Not one segment had a length: nothing to build.
  return anyAdded ? 1 : 0;
}
