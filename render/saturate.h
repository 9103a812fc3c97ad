#pragma once
// Float to integer conversions of the raster core. Every coordinate, band
// size and darkness that a drawing's numbers reach is cut toward zero and
// held inside the int32 range (a value that is not a number gives 0), so a
// huge or broken point can make a loop short or empty, never undefined.

#include <cmath>
#include <cstdint>
#include <limits>

namespace render {

inline std::int32_t Trunc(double v) {
  constexpr double kHigh = 2147483647.0;
  constexpr double kLow = -2147483648.0;
  if (!(v == v)) return 0;
  if (v >= kHigh) return std::numeric_limits<std::int32_t>::max();
  if (v <= kLow) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

inline bool IsFinite3(double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

// A coordinate of the raster's own arithmetic: far outside every buffer,
// yet small enough that sums of a few never overflow.
inline constexpr double kCoordinateLimit = 1.0e8;

}  // namespace render
