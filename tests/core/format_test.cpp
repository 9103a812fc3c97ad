/*
 * Pins down the exact text that number formatting writes for lengths, angles, bearings and plain
 * decimals. Lengths and angles are driven by tables: a row carries the inputs with the expected
 * text, and one parameterized body formats and compares it. Separate tests cover huge values,
 * values that are not numbers, rounding and carrying. The output string often starts with known
 * text, because the formatters differ in whether they replace it, append to it or leave it
 * untouched.
 */
#include "core/format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>


namespace {

// The settings the length texts depend on.
struct Switches {
  // The constants below fill these members by position, so {1, 0, 0} turns on the dash before the
  // fraction. Reordering the members would silently change what the table tests.
  int dashBeforeFraction = 0;
  int dashAfterFeet = 0;
  int geographicAngle = 0;
};

// Starts from default settings and overrides just the three switches, so rows also depend on the
// defaults of the remaining settings.
NumberSettings SettingsWith(const Switches& s) {
  NumberSettings settings;
  settings.dashBeforeFraction = s.dashBeforeFraction;
  settings.dashAfterFeet = s.dashAfterFeet;
  settings.geographicAngle = s.geographicAngle;
  return settings;
}

// The meaning of precision follows the format. In format 0 it counts decimals, and a negative
// value rounds to tens or hundreds. In formats 1 and 3 it is a power of two for the denominator: 3
// gives eighths, and 3.5 at precision 4 is 8/16, reduced to 1/2.
struct LengthCase {
  double value;
  int format;
  int precision;
  Switches switches;
  const char* text;
};

class FormatLengthTable : public ::testing::TestWithParam<LengthCase> {};

TEST_P(FormatLengthTable, WritesText) {
  const LengthCase& c = GetParam();
  // The old text must be gone afterwards, which proves that FormatLength replaces rather than
  // appends.
  std::string out = "old";
  FormatLength(c.value, c.format, c.precision, SettingsWith(c.switches), out);
  EXPECT_EQ(out, c.text) << c.value << " format " << c.format << " precision " << c.precision;
}

constexpr Switches kOff{};
constexpr Switches kDashFraction{1, 0, 0};
constexpr Switches kDashFeet{0, 1, 0};
constexpr Switches kBoth{1, 1, 0};

// Formats 2 and 3 take the value in feet: 5.2916667 leaves 0.2916667 * 12 = 3.5 inches. Rounding
// can carry upwards, as 0.999 feet is 11.988 inches, which rounds to 12 and reads 1' 0". With zero
// inches the dash after the feet is not written, even when switched on. Format 7 reads like format
// 3.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatLengthTable,
    ::testing::Values(
        LengthCase{12.3456, 0, 2, kOff, "12.35"}, LengthCase{12.3456, 0, 0, kOff, "12"},
        LengthCase{1234.5, 0, -2, kOff, "1200"}, LengthCase{1250, 0, -2, kOff, "1300"},
        LengthCase{0.5, 0, 3, kOff, "0.500"}, LengthCase{-3.25, 0, 2, kOff, "-3.25"},
        LengthCase{-0.001, 0, 2, kOff, "-0.00"}, LengthCase{0, 0, 2, kOff, "0.00"},
        LengthCase{3.375, 1, 3, kOff, "3 3/8"}, LengthCase{3.375, 1, 3, kDashFraction, "3-3/8"},
        LengthCase{0.375, 1, 3, kOff, "3/8"}, LengthCase{0.375, 1, 3, kDashFraction, "3/8"},
        LengthCase{2.999, 1, 3, kOff, "3"}, LengthCase{3.375, 1, 0, kOff, "3"},
        LengthCase{3.5, 1, 4, kOff, "3 1/2"}, LengthCase{0, 1, 3, kOff, "0"},
        LengthCase{-0.25, 1, 3, kOff, "-1/4"},
        LengthCase{5.2916667, 2, 2, kOff, "5' 3.50\""}, LengthCase{5.2916667, 2, 2, kDashFeet, "5'-3.50\""},
        LengthCase{5.5, 2, 0, kOff, "5' 6\""}, LengthCase{0.5, 2, 1, kOff, "6.0\""},
        LengthCase{5.2916667, 3, 3, kOff, "5' 3 1/2\""}, LengthCase{5.2916667, 3, 3, kBoth, "5'-3-1/2\""},
        LengthCase{0.2916667, 3, 3, kOff, "3 1/2\""}, LengthCase{0.2916667, 3, 3, kBoth, "3-1/2\""},
        LengthCase{5.5, 3, 3, kOff, "5' 6\""}, LengthCase{5, 3, 3, kOff, "5' 0\""},
        LengthCase{5, 3, 3, kBoth, "5' 0\""}, LengthCase{0, 3, 3, kOff, "0\""},
        LengthCase{-5.5, 3, 3, kOff, "-5' 6\""}, LengthCase{5.5, 7, 3, kOff, "5' 6\""},
        LengthCase{1.0 / 96.0, 3, 3, kOff, "1/8\""}, LengthCase{5.0 + 1.0 / 96.0, 3, 3, kOff, "5' 1/8\""},
        // Exact whole inches whose twelfths are inexact must not read as 8/8.
        LengthCase{1.0 / 12.0, 3, 3, kOff, "1\""}, LengthCase{11.0 / 12.0, 3, 3, kOff, "11\""},
        LengthCase{2.0 + 7.0 / 12.0, 3, 3, kOff, "2' 7\""}, LengthCase{0.999, 3, 3, kOff, "1' 0\""},
        LengthCase{5.25, 3, 0, kOff, "5' 3\""}));

TEST(FormatLength, HugeValuesAndPrecisionsStayWellFormed) {
  std::string out;
  FormatLength(1e300, 0, 2, NumberSettings{}, out);
  // 1e300 has 301 digits before the point; the point and two decimals add 3.
  EXPECT_EQ(out.size(), 301u + 3u);
  FormatLength(1e300, 3, 3, NumberSettings{}, out);
  EXPECT_EQ(out.back(), '"');
  FormatLength(1.5, 1, 1000, NumberSettings{}, out);  // the denominator is capped, no overflow
  EXPECT_EQ(out, "1 1/2");
  FormatLength(1.5, 0, -10000, NumberSettings{}, out);
  EXPECT_EQ(out, "0");
}

TEST(FormatLength, ValuesThatAreNotNumbersReadAsTheDecimalFormDoes) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (int format : {kLengthDecimal, kLengthFraction, kLengthFeetInches, kLengthFeetFraction}) {
    std::string out;
    FormatLength(infinity, format, 3, NumberSettings{}, out);
    EXPECT_EQ(out, "inf") << format;
    FormatLength(-infinity, format, 3, NumberSettings{}, out);
    EXPECT_EQ(out, "-inf") << format;
    FormatLength(std::numeric_limits<double>::quiet_NaN(), format, 3, NumberSettings{}, out);
    // Searches for "nan" instead of comparing, since the C library may print a sign with it.
    EXPECT_NE(out.find("nan"), std::string::npos) << format;
  }
}

struct AngleCase {
  double value;
  int mode;
  int precision;
  int geographic;
  const char* text;
};

class FormatAngleTable : public ::testing::TestWithParam<AngleCase> {};

TEST_P(FormatAngleTable, WritesText) {
  const AngleCase& c = GetParam();
  NumberSettings settings;
  settings.geographicAngle = c.geographic;
  std::string out = "old";
  FormatAngle(out, c.value, c.mode, c.precision, settings);
  EXPECT_EQ(out, c.text) << c.value << " mode " << c.mode;
}

// The geographic switch shows 90 minus the angle, so 30 reads 60.0, but a bearing is built from
// the unswitched angle and stays N 60 E. Bearings measure from north or south: 200 is 270 - 200 =
// 70 degrees from south towards west.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatAngleTable,
    ::testing::Values(
        AngleCase{45.5, 0, 2, 0, "45.50°"}, AngleCase{45.5, 1, 2, 0, "50.56g"},
        AngleCase{45.5, 2, 4, 0, "0.7941rad"}, AngleCase{45.5, 3, 0, 0, "45°30'00\""},
        AngleCase{12.5125, 3, 2, 0, "12°30'45.00\""}, AngleCase{45.5, 4, 0, 0, "N 44°30'00\" E"},
        AngleCase{135, 4, 0, 0, "N 45°0'00\" W"}, AngleCase{200, 4, 1, 0, "S 70°0'0.0\" W"},
        AngleCase{300, 4, 0, 0, "S 30°0'00\" E"}, AngleCase{90, 4, 0, 0, "N 0°0'00\" E"},
        AngleCase{180, 4, 0, 0, "S 90°0'00\" W"}, AngleCase{-30, 0, 0, 0, "330°"},
        AngleCase{370, 0, 0, 0, "10°"}, AngleCase{359.9999999, 3, 0, 0, "360°0'00\""},
        AngleCase{30, 0, 1, 1, "60.0°"}, AngleCase{30, 4, 0, 1, "N 60°0'00\" E"},
        AngleCase{10, -1, 2, 1, "10.00°"}, AngleCase{10, -2, 2, 1, "11.11g"},
        AngleCase{10.5, -9, 0, 1, "10°30'00\""},  // limited to degrees-minutes-seconds
        AngleCase{10.5, -2147483647 - 1, 0, 0, "10°30'00\""},
        // One turn at most: still outside [0, 360), so no bearing is written.
        AngleCase{-400, 4, 0, 0, "old"}, AngleCase{800, 4, 0, 0, "old"}));

TEST(FormatTrimmed, RemovesTrailingZeros) {
  NumberSettings settings;
  struct Case {
    double value;
    int precision;
    int coordPrec;
    const char* text;
  };
  // Zeros are trimmed only behind the decimal point, so 100 keeps its own. Precision 100 selects
  // coordPrec instead of a digit count.
  const Case cases[] = {
      {12.3456, 2, 2, "12.35"}, {1.0, 2, 2, "1"},       {100.0, 2, 2, "100"},
      {0.0, 2, 2, "0"},         {-0.5, 2, 2, "-0.5"},   {12.3456, 100, 0, "12.35"},  // raised to 2
      {12.3456, 100, 3, "12.346"}, {100.0, 0, 2, "100"}, {0.0, 0, 2, "0"},
  };
  for (const Case& c : cases) {
    settings.coordPrec = c.coordPrec;
    std::string out;
    FormatTrimmed(out, c.value, c.precision, settings);
    EXPECT_EQ(out, c.text) << c.value << " precision " << c.precision;
  }
}

TEST(FormatFixed, WidthAndNegativePrecision) {
  std::string out;
  FormatFixed(out, 3.14159, 8, 2);
  EXPECT_EQ(out, "    3.14");
  // A negative precision rounds left of the point: 123.45 tens become 1230, while 123.5 tens
  // become 1240.
  FormatFixed(out, 1234.5, 1, -1);
  EXPECT_EQ(out, "1230");
  FormatFixed(out, 1235, 1, -1);
  EXPECT_EQ(out, "1240");
  FormatFixed(out, 2.5, 1, 0);
  EXPECT_EQ(out, "2");  // printf rounds half to even
}

TEST(FormatDegMinSec, AppendsToExistingText) {
  std::string out = "A=";
  FormatDegMinSec(out, 10.25, 0);
  EXPECT_EQ(out, "A=10°15'00\"");
  out.clear();
  // This is 59°59' and 59.999964 seconds, which would print as 60 seconds without the carry.
  FormatDegMinSec(out, 59.99999999, 0);  // seconds, then minutes, carry
  EXPECT_EQ(out, "60°0'00\"");
}

TEST(FormatBearing, LeavesBufferAloneOutsideOneTurn) {
  std::string out = "keep";
  // The accepted range is 0 up to but not including 360, so a full turn is refused while 0 is
  // written.
  FormatBearing(out, 360.0, 0);
  EXPECT_EQ(out, "keep");
  FormatBearing(out, -0.001, 0);
  EXPECT_EQ(out, "keep");
  FormatBearing(out, 0.0, 0);
  EXPECT_EQ(out, "N 90°0'00\" E");
}

TEST(FormatSettings, DefaultsHoldWithoutSettingsOfTheirOwn) {
  const NumberSettings s;
  EXPECT_EQ(s.coordPrec, 2);
  EXPECT_EQ(s.anglePrec, 0);
  EXPECT_EQ(s.geographicAngle, 0);
  std::string out;
  FormatLength(3.375, 1, 3, s, out);
  EXPECT_EQ(out, "3 3/8");
}

}  // namespace
