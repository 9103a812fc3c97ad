/*
 * Reads point-selection marks and refits ellipses after a point moved. The marked-point test
 * checks entity, type and point index before it reads the point. The refit works on a copy, so the
 * caller's points change only once the whole result has proved finite.
 */
#include "document/pointmoves.h"

#include <algorithm>
#include <cmath>

#include "core/arcdefs.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

bool IsMarkedPoint(const PointRecord& p) {
  constexpr double kLargestWhole = 9.0e18;
  // Converting a double that long long cannot hold is undefined, so NaN, infinities and huge
  // values leave first. The fraction is cut off: 1.9 counts as 1 and is marked, 2.0 is not.
  if (!std::isfinite(p.w) || std::fabs(p.w) >= kLargestWhole) return false;
  return (static_cast<long long>(p.w) & 1) != 0;
}

bool IsGrabbedPointMarked(const CHALVDoc& doc) {
  const DragEditBlock& grabbed = doc.m_dragPick.edit;
  if (grabbed.entity < 0 || grabbed.entity >= doc.GetEntityCount()) return false;
  const unsigned type = doc.GetEntityType(grabbed.entity);
  if (type == kEntText2D || type == kEntBitmap) return false;
  if (grabbed.index < 0 || grabbed.index >= doc.GetEntityPointCount(grabbed.entity)) return false;
  PointRecord p{};
  doc.GetEntityPoint(grabbed.entity, grabbed.index, p);
  return IsMarkedPoint(p);
}

bool RebuildMovedEllipse(unsigned type, PointRecord* points, std::int32_t count) {
  constexpr int kEllipseDefinition = 3;
  constexpr int kArcDefinition = 7;
  const bool arc = type == kEntEllipseArc;
  if (!arc && type != kEntEllipse) return false;
  const int definition = arc ? kArcDefinition : kEllipseDefinition;
  if (!points || count < definition) return false;
  PointWorkBuffer work;
  if (!work.IsValid()) return false;
  std::copy(points, points + definition, work.data());
  int n = definition;
  if (!DefineEllipse(arc ? kCmdEllipticalArc : kCmdEllipse, work.data(), n)) return false;
  // DefineEllipse may change n; the caller's array holds only count points.
  n = std::min(n, count);
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(work[i].x) || !std::isfinite(work[i].y) || !std::isfinite(work[i].z)) return false;
  }
  for (int i = 0; i < n; ++i) {
    points[i].x = work[i].x;
    points[i].y = work[i].y;
    points[i].z = work[i].z;
  }
  return true;
}
