// Numbers typed into edit fields and the expression evaluator behind them.
// The first bytes choose the entry's flags, range, scale and precision; the
// rest is the typed text. An accepted entry lies inside its range (after
// the scale), and an evaluated expression is a finite number.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/dataconvert.h"
#include "app/coresettings.h"
#include "core/numentry.h"
#include "fuzzsupport.h"

namespace {

struct Range {
  double minimum;
  double maximum;
};
constexpr Range kRanges[] = {{0.0, 100.0}, {-1e6, 1e6}, {0.0, 360.0}, {-360.0, 360.0},
                             {1.0, 1.0},   {-1e300, 1e300}, {0.0, 1e-3}, {-90.0, 90.0}};
constexpr double kScales[] = {1.0, 25.4, 0.001, 12.0};
constexpr int kPrecisions[] = {0, 1, 2, 3, 6, 10, kEntryCoordPrecision, kEntryAnglePrecision};
constexpr std::size_t kChoiceBytes = 4;

// Whether value lies in [minimum, maximum] multiplied by scale, allowing for
// the rounding of the multiplication.
bool InScaledRange(double value, const Range& range, double scale) {
  const double low = range.minimum * scale, high = range.maximum * scale;
  const double slack = 1e-9 * std::max({std::fabs(low), std::fabs(high), 1.0});
  return value >= low - slack && value <= high + slack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  if (size < kChoiceBytes) return 0;
  const unsigned flags = data[0] & (kEntryPlainNumber | kEntryFeetInches | kEntryAngle | kEntryAngleAlt |
                                    kEntryWriteText | kEntryShowRange);
  const int wrap = data[1] & 1;
  const Range& range = kRanges[(data[1] >> 1) % std::size(kRanges)];
  const double scale = kScales[data[2] % std::size(kScales)];
  const int precision = kPrecisions[data[3] % std::size(kPrecisions)];
  const std::string typed(reinterpret_cast<const char*>(data + kChoiceBytes), size - kChoiceBytes);

  std::string text = typed;
  const double defaultValue = range.minimum - 1.0;  // outside: stored limited to the range
  double value = std::nan("");
  const int accepted =
      ParseNumericEntry(nullptr, range.minimum, range.maximum, &value, defaultValue, wrap, scale, precision, flags, &text);
  if (accepted && std::isnan(value)) {
    // Only a text of "." (after blanks, case and a "name:" prefix) leaves the value alone.
  } else if (accepted) {
    FUZZ_CHECK(std::isfinite(value));
    FUZZ_CHECK(InScaledRange(value, range, scale));
  } else {
    // A rejected entry stores the default, limited to the range.
    FUZZ_CHECK(value == std::clamp(defaultValue, range.minimum, range.maximum));
  }

  CDataConvert convert;
  double result = 0.0;
  int error = 0;
  if (convert.Evaluate(typed, &result, 0, &error) == 0) {
    FUZZ_CHECK(error == 0);
    FUZZ_CHECK(std::isfinite(result));
  }
  std::string bracketed = typed;
  convert.EvaluateBrackets(bracketed);
  FUZZ_CHECK(bracketed.size() <= std::max(typed.size(), CDataConvert::kMaxBracketText));

  double plain = 0.0;
  ParsePlainNumber(typed, &plain);
  double unit = 0.0;
  ParseAngleOrLength(typed, &unit, flags);
  return 0;
}
