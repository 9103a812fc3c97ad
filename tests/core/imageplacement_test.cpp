// Where a placed picture goes: the corners from one or two points in any
// order, the fall-back to one point, the kept proportions and the save
// dialog's types by filter.

#include <gtest/gtest.h>

#include <cmath>

#include "core/imageplacement.h"

namespace {

using core::ViewXY;

void ExpectCorners(const std::array<ViewXY, 4>& c, double xMin, double yMin, double xMax, double yMax) {
  const ViewXY want[4] = {{xMin, yMax}, {xMax, yMax}, {xMax, yMin}, {xMin, yMin}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(c[static_cast<std::size_t>(i)].x, want[i].x) << "corner " << i;
    EXPECT_DOUBLE_EQ(c[static_cast<std::size_t>(i)].y, want[i].y) << "corner " << i;
  }
}

TEST(ImageCorners, TwoPointsInAnyOrderGiveTheSameRectangle) {
  const ViewXY pairs[][2] = {{{1, 2}, {11, 7}}, {{11, 7}, {1, 2}}, {{1, 7}, {11, 2}}, {{11, 2}, {1, 7}}};
  for (const auto& p : pairs) ExpectCorners(core::ImageCorners(p[0], p[1], 2, 640, 480), 1, 2, 11, 7);
}

TEST(ImageCorners, OnePointIsTheTopLeftAtOneUnitAPixel) {
  // The second point is ignored, whatever it holds.
  ExpectCorners(core::ImageCorners({5, 20}, {100, -100}, 1, 30, 12), 5, 8, 35, 20);
}

TEST(ImagePointCount, ASecondPointTooCloseInXOrYCountsAsOne) {
  struct Case {
    ViewXY second;
    int given, expected;
  } cases[] = {
      {{10, 10}, 2, 2},      {{0.005, 10}, 2, 1},  {{10, -0.009}, 2, 1}, {{0.01, 0.01}, 2, 2},
      {{0, 0}, 2, 1},        {{10, 10}, 1, 1},     {{10, 10}, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::ImagePointCount({0, 0}, c.second, c.given), c.expected) << c.second.x << "," << c.second.y;
}

TEST(KeepImageRatio, TheSideThatWouldStretchMoreIsShortened) {
  struct Case {
    ViewXY second;
    int width, height;
    ViewXY expected;
  } cases[] = {
      // 200 x 100 picture: a box 100 by 100 keeps its width, loses height.
      {{100, 100}, 200, 100, {100, 50}},
      // A wide box keeps its height.
      {{400, 20}, 200, 100, {40, 20}},
      // Dragged to the lower left: the signs follow the drag.
      {{-100, -100}, 200, 100, {-100, -50}},
      {{-400, 20}, 200, 100, {-40, 20}},
      // Already in proportion: unchanged.
      {{60, 30}, 200, 100, {60, 30}},
      // A picture without a size leaves the point alone.
      {{7, 9}, 0, 100, {7, 9}},
  };
  for (const Case& c : cases) {
    const ViewXY kept = core::KeepImageRatio({0, 0}, c.second, c.width, c.height);
    EXPECT_NEAR(kept.x, c.expected.x, 1e-9) << c.second.x << "," << c.second.y;
    EXPECT_NEAR(kept.y, c.expected.y, 1e-9) << c.second.x << "," << c.second.y;
    if (c.width && c.height && kept.y != 0) {
      EXPECT_NEAR(std::fabs(kept.x / kept.y), double(c.width) / c.height, 1e-9);
    }
  }
}

TEST(KeepImageRatio, WorksFromAnyFirstPoint) {
  const ViewXY kept = core::KeepImageRatio({10, 20}, {110, 120}, 200, 100);
  EXPECT_DOUBLE_EQ(kept.x, 110);
  EXPECT_DOUBLE_EQ(kept.y, 70);
}

TEST(ImageSaveType, FilterIndexChoosesFormatAndExtension) {
  EXPECT_EQ(core::ImageSaveTypeOfFilter(0).extension, "bmp");
  EXPECT_EQ(core::ImageSaveTypeOfFilter(1).extension, "jpg");
  EXPECT_EQ(core::ImageSaveTypeOfFilter(7).extension, "wmf");
  // The "All files" entry and anything out of range save a bitmap.
  EXPECT_EQ(core::ImageSaveTypeOfFilter(8).extension, "bmp");
  EXPECT_EQ(core::ImageSaveTypeOfFilter(-1).extension, "bmp");
  for (const core::ImageSaveType& t : core::kImageSaveTypes) EXPECT_EQ(t.extension.size(), 3u);
}

}  // namespace
