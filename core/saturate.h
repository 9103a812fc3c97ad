#pragma once

// Conversions of floating-point values to integers that never leave the
// target's range: values beyond it give the nearest end, NaN gives 0. A plain
// cast of an out-of-range or NaN value is undefined, and drawers convert
// projected coordinates of any size.

#include <cstdint>
#include <limits>
#include <type_traits>

// Truncates toward zero into Int's range.
template <typename Int>
constexpr Int SaturatingCast(double x) {
  static_assert(std::is_integral_v<Int>, "SaturatingCast converts to an integer type");
  if (!(x == x)) return 0;
  constexpr double kLowest = static_cast<double>(std::numeric_limits<Int>::lowest());
  // The largest value plus one is a power of two, exact in a double.
  constexpr double kPastHighest = (static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1)) * 2.0;
  if (x <= kLowest) return std::numeric_limits<Int>::lowest();
  if (x >= kPastHighest) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

// Truncates toward zero into a 32-bit int.
constexpr std::int32_t SaturateToInt32(double x) { return SaturatingCast<std::int32_t>(x); }
