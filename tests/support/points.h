#pragma once
// Small builders for point records in tests.

#include <cstdint>

#include "core/records.h"

namespace testsupport {

inline PointRecord Pt(double x, double y, double z = 0.0, double w = 0.0, std::uint8_t flag = 0) {
  PointRecord p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.w = w;
  p.flag = flag;
  return p;
}

}  // namespace testsupport
