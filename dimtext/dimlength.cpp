// The measure of a stored dimension set from outside (Same As).
#include <cmath>

#include "dimtext/hvdim.h"

void CHVDim::SetMeasuredLength(PointRecord* points, double length) {
  const int n = m_record.pointCount;
  if (!points || n < 2) return;
  const PointRecord& from = points[n - 2];
  PointRecord& to = points[n - 1];
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0.0)) return;
  to.x = from.x + dx / d * length;
  to.y = from.y + dy / d * length;
}
