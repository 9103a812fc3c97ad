#pragma once
// Conversions of the macro language's numbers: every double that becomes
// an integer is truncated toward zero and saturates at the integer's limits;
// a value that is not a number becomes 0.

#include <cmath>
#include <cstdint>
#include <limits>

namespace macro {

inline int TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The value as an integer within [low, high] (saturating, NaN as 0).
inline int ClampToInt(double value, int low, int high) {
  const int n = TruncToInt(value);
  return n < low ? low : (n > high ? high : n);
}

}  // namespace macro
