#pragma once
// Boxes of points: a box grown to take in another one, coordinate by
// coordinate (std::min and std::max in this order, so a NaN in the box
// taken in is passed over as it always was).

#include <algorithm>

#include "core/records.h"

inline void WidenBox(PointRecord& min, PointRecord& max, const PointRecord& lo, const PointRecord& hi) {
  min.x = std::min(min.x, lo.x);
  min.y = std::min(min.y, lo.y);
  min.z = std::min(min.z, lo.z);
  max.x = std::max(max.x, hi.x);
  max.y = std::max(max.y, hi.y);
  max.z = std::max(max.z, hi.z);
}
