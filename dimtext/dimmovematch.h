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
