/*
 * Converts doubles to integers of several widths and expects truncation toward zero in range, the
 * nearest end of the type outside it, and 0 for NaN.
 */
#include "core/saturate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

TEST(Saturate, Int32EndsNaNAndTruncation) {
  struct Case {
    double in;
    std::int32_t out;
  };
  // 2147483647.9 still truncates to the maximum, while 2147483648.0 is the first value that has to
  // be clamped.
  const Case cases[] = {{0.0, 0},           {2.9, 2},          {-2.9, -2},         {2147483647.0, kMax32},
                        {2147483647.9, kMax32}, {2147483648.0, kMax32}, {1e300, kMax32}, {kInf, kMax32},
                        {-2147483648.0, kMin32}, {-2147483648.9, kMin32}, {-1e300, kMin32}, {-kInf, kMin32},
                        {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(SaturateToInt32(c.in), c.out) << c.in;
}

TEST(Saturate, OtherWidths) {
  EXPECT_EQ(SaturatingCast<std::int16_t>(40000.0), 32767);
  EXPECT_EQ(SaturatingCast<std::int16_t>(-40000.0), -32768);
  EXPECT_EQ(SaturatingCast<std::uint8_t>(-5.0), 0);
  EXPECT_EQ(SaturatingCast<std::uint8_t>(300.0), 255);
  // 1e19 lies above 2^63, about 9.22e18.
  EXPECT_EQ(SaturatingCast<std::int64_t>(1e19), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(SaturatingCast<std::int64_t>(-1e19), std::numeric_limits<std::int64_t>::min());
  // Too large for 32 bits, so a detour through int32 would show.
  EXPECT_EQ(SaturatingCast<std::int64_t>(-12345678901.0), -12345678901LL);
  // Compiles only if the conversion works in a constant expression.
  static_assert(SaturateToInt32(1e10) == kMax32);
}

}  // namespace
