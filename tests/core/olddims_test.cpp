// Old dimension descriptions rebuilt, and texts of old files cleaned.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/olddims.h"

namespace {

// Feeds hand-made old records to the text cleaner and the two dimension rebuilders and checks what
// they leave behind. All three work in place, so results are read from the variables that held the
// input. A rebuilder returns 1 when it has converted the record and 0 when it refuses.
TEST(TidyReadTextLine, JoinsFontPartsAndDropsLineEnds) {
  struct Case {
    std::string stored;  // may hold zero bytes
    std::string expected;
    int joins;
  };
  const Case cases[] = {
      {"plain", "plain", 0},
      {"line\r\n", "line", 0},
      {std::string("text\0Arial", 10), std::string("text\x14" "Arial"), 1},
      {std::string("a\0b\0c", 5), std::string("a\x14" "b\x14" "c"), 2},
      {std::string("a\0b\0c\0d", 7), std::string("a\x14" "b\x14" "c"), 2},  // a third join is not made
  };
  for (const Case& c : cases) {
    // The length passed covers the first added zero but not the second: "plain" goes in as 6 of 7
    // bytes, and its closing zero is not counted as a join.
    std::string buffer = c.stored + std::string(2, '\0');
    const int joins = TidyReadTextLine(buffer.data(), static_cast<int>(c.stored.size()) + 1);
    EXPECT_EQ(joins, c.joins) << c.expected;
    EXPECT_EQ(std::string(buffer.c_str()), c.expected);
  }
}

TEST(RebuildLinearDimension, TwelvePointsFromTheOldEight) {
  // Dimension line (0, 0)-(40, 0); extension lines down from its ends;
  // size 2.
  double x[12] = {0, 40, 0, 0, 40, 40, 0, 0};
  double y[12] = {0, 0, -5, 0, -5, 0, 0, 2};
  double z[12] = {};
  int type = 18, count = 8;
  std::string settings;
  ASSERT_EQ(RebuildLinearDimension(type, x, y, z, count, settings, "|font"), 1);
  EXPECT_EQ(type, 75);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(settings, OldLinearDimensionSettings() + "|font");
  EXPECT_DOUBLE_EQ(x[7], 0.0);   // P0
  EXPECT_DOUBLE_EQ(x[9], 40.0);  // P1
  EXPECT_DOUBLE_EQ(y[0], -13.0) << "8 beyond the first extension line's start";
  // Measured from the middle of the 40 long dimension line, back by 2.3 sizes: 20 - 4.6 = 15.4.
  EXPECT_DOUBLE_EQ(x[6], 20.0 - 2.3 * 2.0);
  EXPECT_DOUBLE_EQ(y[10], -1.0);
}

TEST(RebuildLinearDimension, SidesOfNoLengthGiveFinitePoints) {
  // With every point at the origin, dividing by a side's length would give NaN or infinity.
  double x[12] = {};
  double y[12] = {};
  double z[12] = {};
  int type = 18, count = 8;
  std::string settings;
  RebuildLinearDimension(type, x, y, z, count, settings, "");
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(z[i])) << i;
}

TEST(RebuildAngularDimension, TextPointsOnTheBisectorOrRefused) {
  double x[9] = {0, 10, 0, 1, 2, 3, 4, 0, 0};
  double y[9] = {0, 0, 10, 1, 2, 3, 4, 0, 2};
  double z[9] = {};
  int type = 19;
  std::string settings;
  ASSERT_EQ(RebuildAngularDimension(type, x, y, z, 9, settings, ""), 1);
  EXPECT_EQ(type, 74);
  EXPECT_EQ(settings, OldAngularDimensionSettings());
  // Radius 10, size 2: at 11 and 13 along 45 degrees.
  EXPECT_NEAR(std::hypot(x[7], y[7]), 11.0, 1e-9);
  EXPECT_NEAR(std::hypot(x[8], y[8]), 13.0, 1e-9);
  // The distances alone leave the direction open; equal x and y put the point on the 45 degree
  // line.
  EXPECT_NEAR(x[7], y[7], 1e-9);

  double cx[9] = {0, 1, 2, 0, 0, 0, 0, 0, 0};
  double cy[9] = {};
  double cz[9] = {};
  // The first rebuild left 74 here, so the old type is set again; a refusal must keep it.
  type = 19;
  EXPECT_EQ(RebuildAngularDimension(type, cx, cy, cz, 9, settings, ""), 0) << "collinear legs span no plane";
  EXPECT_EQ(type, 19);
}

}  // namespace
