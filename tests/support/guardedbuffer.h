#pragma once
// Point helpers for the geometry tests: a 5000-point buffer followed by
// guard records that no routine may touch, and small comparisons.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/curves.h"
#include "core/records.h"

namespace testsupport {

inline PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

inline double Dist(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

inline bool SameRecord(const PointRecord& a, const PointRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Unused records carry w = 42 and flag 7, which generated points must keep.
class GuardedPointBuffer {
 public:
  static constexpr int kGuard = 64;
  GuardedPointBuffer() : points_(kCurveBufferPoints + kGuard) {
    for (auto& p : points_) p = PointRecord{0.0, 0.0, 0.0, 42.0, 7};
    for (int i = 0; i < kGuard; ++i) points_[kCurveBufferPoints + i] = Guard(i);
  }
  PointRecord* data() { return points_.data(); }
  PointRecord& operator[](int i) { return points_[static_cast<std::size_t>(i)]; }
  // Sets the first points and returns their number.
  int Set(std::initializer_list<PointRecord> pts) {
    int i = 0;
    for (const auto& p : pts) points_[static_cast<std::size_t>(i++)] = p;
    return i;
  }
  bool GuardIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (!SameRecord(points_[kCurveBufferPoints + i], Guard(i))) return false;
    return true;
  }

 private:
  static PointRecord Guard(int i) { return PointRecord{-1.0 * i, 1234.5, 99.0, -7.0, 0xAB}; }
  std::vector<PointRecord> points_;
};

}  // namespace testsupport

#define EXPECT_POINT_NEAR(p, ex, ey, ez, tol) \
  do {                                        \
    EXPECT_NEAR((p).x, (ex), (tol));          \
    EXPECT_NEAR((p).y, (ey), (tol));          \
    EXPECT_NEAR((p).z, (ez), (tol));          \
  } while (0)
