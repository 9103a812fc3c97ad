// The number forms of the text exports against the C formats they stand
// for, on random and edge values; the IGES number form and the buffered
// writer's pieces on a file.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "exchange/igeswriter.h"
#include "exchange/textout.h"
#include "platform/storage/outputfile.h"
#include "support/tempdir.h"

namespace {

// Compares number formatting with the C library, IGES numbers and colours with tables, and packed
// parameter text with expected lines. C and Fixed print the same value through snprintf and
// AppendFixed, so the tests can compare whole strings over edge values and repeatable random ones.
// The writer test sends mixed pieces through TextOut and compares the committed file with a string
// built alongside. The last tests fill IgesParameters and collect the lines that Pack hands to a
// callback.
std::string C(const char* format, double v) {
  // Room for the longest case: the largest double with 8 decimals takes a sign, 309 digits, the
  // point and 8 more digits, 319 characters in all.
  char text[512];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string Fixed(double v, int precision) {
  std::string s;
  AppendFixed(s, v, precision);
  return s;
}

TEST(TextOut, FixedMatchesTheCFormatOnEdgeAndRandomValues) {
  // Includes negative values that round to zero yet keep their sign, exact ties such as 0.5 and
  // 2.5 that go to the even digit at precision 0, and infinities and NaNs, which have no digits at
  // all.
  const double edges[] = {0.0,
                          -0.0,
                          -1e-9,
                          1e-9,
                          0.5,
                          -0.5,
                          0.05,
                          0.15,
                          0.25,
                          2.5,
                          -2.5,
                          0.000005,
                          0.0000049999999,
                          0.00005,
                          1.0 / 3.0,
                          123456789.987654321,
                          -999999.9999995,
                          1e15,
                          1e22,
                          1e300,
                          -1.7976931348623157e308,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::quiet_NaN()};
  const int precisions[] = {0, 1, 3, 4, 5, 6, 8};
  for (int p : precisions) {
    const std::string format = "%." + std::to_string(p) + "f";
    for (double v : edges) EXPECT_EQ(Fixed(v, p), C(format.c_str(), v)) << v << " at " << p;
  }
  // A fixed seed, so a failing value comes up again on the next run.
  std::mt19937_64 random(20261218);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    const double scaled = unit(random) * std::pow(10.0, exponent(random));
    double raw = 0;
    const std::uint64_t b = bits(random);
    // Random bits reach tiny and huge magnitudes that the scaled values miss. They can also form
    // an infinity or a NaN, hence the test for a finite value below.
    std::memcpy(&raw, &b, sizeof raw);
    // Values half way between two printed forms (x.xxxx5) are where a
    // rounding of its own would differ.
    const double half = (std::floor(unit(random) * 1e6) + 0.5) / 1e5;
    // A floor of 123456 gives 1.234565, a tie at five decimals. Most such values have no exact
    // binary form, so the correct last digit depends on which side of the tie the stored value
    // lies.
    for (int p : precisions) {
      const std::string format = "%." + std::to_string(p) + "f";
      // ASSERT stops at the first difference, where EXPECT could print thousands.
      ASSERT_EQ(Fixed(scaled, p), C(format.c_str(), scaled)) << scaled;
      ASSERT_EQ(Fixed(half, p), C(format.c_str(), half)) << half;
      if (std::isfinite(raw) && std::fabs(raw) < 1e30) {
        ASSERT_EQ(Fixed(raw, p), C(format.c_str(), raw)) << raw;
      }
    }
  }
}

TEST(TextOut, IntegersMatchTheCFormats) {
  // The values lie around the widths of 7 and 8: 9999999 just fills seven columns, and 12345678
  // goes beyond them and must be widened, not cut. LLONG_MIN has no positive counterpart in its
  // type, so it can't simply be negated.
  const long long values[] = {0,        1,         -1,         7,          9999999,        10000000,
                              12345678, 99999999,  100000000,  123456789,  -1234567,       -12345678,
                              2147483647LL, -2147483648LL, LLONG_MAX, LLONG_MIN};
  for (long long v : values) {
    char d[32], w8[32], w7[32];
    std::snprintf(d, sizeof d, "%lld", v);
    std::snprintf(w8, sizeof w8, "%8lld", v);
    std::snprintf(w7, sizeof w7, "%7lld", v);
    std::string a, b, c;
    AppendInt(a, v);
    AppendIntRight(b, v, 8);
    AppendIntRight(c, v, 7);
    EXPECT_EQ(a, d);
    EXPECT_EQ(b, w8);
    EXPECT_EQ(c, w7);
  }
}

TEST(TextOut, IgesRealDropsTrailingZerosButKeepsOneDigit) {
  // Eight decimals are kept before trimming, so 0.000000004 becomes "0.0" and 1e-8 survives. 1e20
  // is still written in full, while 2e50 takes the exponent form.
  struct Row {
    double value;
    const char* text;
  } rows[] = {{1.0, "1.0"},          {0.5, "0.5"},        {-12.25, "-12.25"},    {0.000000004, "0.0"},
              {-0.000000004, "-0.0"}, {0.0, "0.0"},        {1e-8, "0.00000001"},  {123.456789012, "123.45678901"},
              {100.0, "100.0"},      {-3.0, "-3.0"},      {1e20, "100000000000000000000.0"},
              {2e50, "2.000000000000000E+50"}, {-1.5e60, "-1.500000000000000E+60"}};
  for (const Row& r : rows) {
    std::string s;
    FormatIgesReal(s, r.value);
    EXPECT_EQ(s, r.text) << r.value;
  }
  // Below the exponent form it is the C form with its zeros trimmed.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 5000; ++i) {
    // The powers run from -10 to 19, so the values stay below 1e20 and in the plain form.
    const double v = unit(random) * std::pow(10.0, i % 30 - 10);
    // Zeros are cut until one digit is left after the point: "2.50000000" becomes "2.5" and
    // "3.00000000" becomes "3.0".
    std::string c = C("%1.8lf", v);
    while (c.size() > c.find('.') + 2 && c.back() == '0') c.pop_back();
    std::string s;
    FormatIgesReal(s, v);
    ASSERT_EQ(s, c);
  }
}

TEST(TextOut, WriterBuffersAcrossItsBlockAndKeepsOrder) {
  testsupport::TempDir dir;
  const std::string path = dir.File("out.txt");
  std::string expected;
  {
    platform::OutputFile file;
    ASSERT_TRUE(file.Open(path));
    {
      // The inner scope ends the writer before Commit. Nothing flushes it explicitly, so its end
      // has to hand the rest of the buffer to the file.
      TextOut out(file);
      const std::string big(100000, 'x');
      for (int i = 0; i < 3000; ++i) {
        out.Fixed(i * 0.125, 3);
        out.Put(' ');
        out.Int(-i);
        // No separator stands between the integer and the triple: for i = 2 the line reads "0.250
        // -22.0 -2.0 0.5,".
        out.Triple(i, -i, 0.5, 1, ' ', ",\n");
        expected += C("%.3f", i * 0.125) + " " + std::to_string(-i) + C("%.1f", i) + " " + C("%.1f", -i) + " 0.5,\n";
        // One long piece in the middle of short ones; it must neither overtake what was buffered
        // before it nor be overtaken.
        if (i == 1500) {
          out.Put(big);
          expected += big;
        }
      }
    }
    ASSERT_TRUE(file.Commit());
  }
  std::ifstream in(path, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, expected);
}

TEST(IgesLayout, ColourNumbersAreTheStandardsBothWays) {
  struct Row {
    std::int32_t color;
    int number;
  } rows[] = {{0x02000000, 1}, {0x020000FF, 2}, {0x0200FF00, 3}, {0x02FF0000, 4}, {0x0200FFFF, 5},
              {0x02FF00FF, 6}, {0x02FFFF00, 7}, {0x02FFFFFF, 8}, {0x02404040, 1}, {0x02C8C8C8, 8},
              {0x020000C0, 2}};
  for (const Row& r : rows) {
    EXPECT_EQ(IgesColorNumber(r.color), r.number) << std::hex << r.color;
    // The last three rows are shades that share a number with a pure colour, so the way back can't
    // return them.
    const bool pure = r.color != 0x02404040 && r.color != 0x02C8C8C8 && r.color != 0x020000C0;
    if (pure) {
      EXPECT_EQ(IgesColorFromNumber(r.number), r.color) << r.number;
    }
  }
  // Numbers outside 1 to 8 give the same colour as number 1.
  EXPECT_EQ(IgesColorFromNumber(0), 0x02000000);
  EXPECT_EQ(IgesColorFromNumber(9), 0x02000000);
  EXPECT_EQ(IgesColorFromNumber(-3), 0x02000000);
}

TEST(IgesLayout, PackingBreaksBetweenNumbersAndInsideStringTextOnly) {
  IgesParameters p;
  p.Raw("110,");
  for (int i = 0; i < 6; ++i) p.Real(123456789.125 + i, ',');
  p.Real(1.0, ';');
  std::vector<std::string> lines;
  p.Pack(64, [&](std::string_view s) { lines.emplace_back(s); });
  // Each number takes 14 characters with its comma. After "110," four of them reach column 60 and
  // a fifth would need 74, so it starts the second line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "110,123456789.125,123456790.125,123456791.125,123456792.125,");
  EXPECT_EQ(lines[1], "123456793.125,123456794.125,1.0;");

  // A long string: its count stays with its first characters, the text
  // fills each line to its last column.
  const std::string text(150, 'a');
  IgesParameters note;
  note.Raw("212,");
  // Leaves "212," alone on the first line, so the string begins at the start of the second.
  note.NewLine();
  note.Hollerith(text, ';');
  lines.clear();
  note.Pack(64, [&](std::string_view s) { lines.emplace_back(s); });
  // "150H" leaves 60 of the 64 columns, so the text splits into 60, 64 and 26 characters after the
  // first line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "150H" + std::string(60, 'a'));
  EXPECT_EQ(lines[2], std::string(64, 'a'));
  EXPECT_EQ(lines[3], std::string(26, 'a') + ";");

  // A count that would not fit after what the line holds starts a line.
  IgesParameters tight;
  // One column is left, too few for "3H" and a first character, so the whole string moves to the
  // next line.
  tight.Raw(std::string(63, 'x'));
  tight.Hollerith("abc", ';');
  lines.clear();
  tight.Pack(64, [&](std::string_view s) { lines.emplace_back(s); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "3Habc;");
}

}  // namespace
