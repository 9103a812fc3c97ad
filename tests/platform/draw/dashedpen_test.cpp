// The one-pixel dashed pen: its pattern along the line, carried on through
// the segments of one polyline, and each pixel painted once.

#include <gtest/gtest.h>

#include <vector>

#include "platform/draw/dc.h"
#include "platform/draw/image.h"

namespace {

using namespace platform;

constexpr ColorRef kWhite = 0xFFFFFF;

// Whether each pixel of row y from x0 (to x1, exclusive) is painted.
std::vector<bool> RowInk(const ImageDC& dc, int y, int x0, int x1) {
  std::vector<bool> out;
  for (int x = x0; x < x1; ++x) out.push_back((dc.Surface()->Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF);
  return out;
}

std::vector<bool> Pattern(int phase, int length) {
  std::vector<bool> out;
  for (int i = 0; i < length; ++i) out.push_back((phase + i) % (kPenDashOn + kPenDashOff) < kPenDashOn);
  return out;
}

TEST(DashedPen, RunsItsPatternAndCarriesItAcrossVertices) {
  ImageDC dc(200, 40, kWhite);
  dc.SelectPen(DashedPen(0));
  // A level line of 40 pixels, then one of 60 on down a row at its end: the
  // second starts in the middle of the pattern.
  const IntPoint path[] = {{10, 10}, {50, 10}, {50, 11}, {110, 11}};
  dc.Polyline(path, 4);
  EXPECT_EQ(RowInk(dc, 10, 10, 50), Pattern(0, 40));
  EXPECT_EQ(RowInk(dc, 10, 50, 51), Pattern(40, 1));
  EXPECT_EQ(RowInk(dc, 11, 50, 110), Pattern(41, 60));
  EXPECT_EQ(RowInk(dc, 12, 0, 200), std::vector<bool>(200, false));
}

TEST(DashedPen, NotXorTwiceRestoresTheImage) {
  ImageDC dc(120, 120, kWhite);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) dc.SetPixelV(x, y, static_cast<ColorRef>((x * 2113 + y * 7919) & 0xFFFFFF));
  const Image before = *dc.Surface();
  dc.SelectPen(DashedPen(0x00C800));
  dc.SetROP2(kR2NotXorPen);
  const IntPoint path[] = {{3, 3}, {117, 40}, {20, 110}, {100, 90}, {3, 3}};
  dc.Polyline(path, 5);
  int changed = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) changed += dc.Surface()->Pixel(x, y) != before.Pixel(x, y);
  EXPECT_GT(changed, 0);
  dc.Polyline(path, 5);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(dc.Surface()->Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
}

}  // namespace
