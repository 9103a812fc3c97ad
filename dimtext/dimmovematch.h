#pragma once
// The grabbed point of a stored dimension's point move: the point within
// half a drawing unit of the grab on every axis. And the distance of two
// points that the moves measure with.
#include <cmath>

#include "core/records.h"

inline constexpr double kDimMatchReach = 0.5;

inline bool WithinDimMatchReach(const PointRecord& p, const PointRecord& at) {
  return std::fabs(p.x - at.x) <= kDimMatchReach && std::fabs(p.y - at.y) <= kDimMatchReach &&
         std::fabs(p.z - at.z) <= kDimMatchReach;
}

// The lowest index within reach (fromTop: the highest), else 0.
inline int MatchDimensionPoint(const PointRecord* points, int count, const PointRecord& at, bool fromTop = false) {
  if (fromTop) {
    for (int i = count - 1; i >= 0; --i)
      if (WithinDimMatchReach(points[i], at)) return i;
    return 0;
  }
  for (int i = 0; i < count; ++i)
    if (WithinDimMatchReach(points[i], at)) return i;
  return 0;
}

inline double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The distance in the plane of the dimension (x and y only).
inline double Distance2(const PointRecord& a, const PointRecord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Moves p onto `at`, keeping p's other fields.
inline void TakePlace(PointRecord& p, const PointRecord& at) {
  p.x = at.x;
  p.y = at.y;
  p.z = at.z;
}

// The point on the ray from c through `through` at distance r from c (the
// point itself when it lies on c).
inline PointRecord OnRay(const PointRecord& c, const PointRecord& through, double r) {
  const double d = Distance2(c, through);
  PointRecord p = through;
  if (d > 0.0) {
    p.x = c.x + (through.x - c.x) * r / d;
    p.y = c.y + (through.y - c.y) * r / d;
  }
  return p;
}
