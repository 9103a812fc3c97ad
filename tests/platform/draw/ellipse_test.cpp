#include <gtest/gtest.h>

#include <utility>

#include "platform/draw/dc.h"
#include "platform/draw/image.h"

namespace {

using namespace platform;

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;

ColorRef At(const ImageDC& dc, int x, int y) { return Rgb32ToColorRef(dc.Surface()->Pixel(x, y) & 0xFFFFFF); }

// Counts of pixels of the pen colour, the brush colour and any other colour
// than the paper.
struct Counts {
  int pen = 0;
  int brush = 0;
  int changed = 0;
};

Counts Count(const ImageDC& dc) {
  Counts c;
  for (int y = 0; y < dc.Surface()->Height(); ++y)
    for (int x = 0; x < dc.Surface()->Width(); ++x) {
      const ColorRef p = At(dc, x, y);
      c.pen += p == kRed;
      c.brush += p == kBlue;
      c.changed += p != kWhite;
    }
  return c;
}

// An 11-pixel circle as the selection markers draw it: a one-pixel ring in
// the pen, the inside in the brush, nothing outside its box.
TEST(Ellipse, RingInThePenInsideInTheBrushWithinTheBox) {
  ImageDC dc(40, 40, kWhite);
  dc.SelectPen(SolidPen(kRed));
  dc.SelectBrush(SolidBrush(kBlue));
  ASSERT_TRUE(dc.Ellipse(15, 15, 26, 26));
  EXPECT_EQ(At(dc, 15, 20), kRed);   // leftmost pixel of the middle row
  EXPECT_EQ(At(dc, 25, 20), kRed);   // rightmost: the box's right edge is exclusive
  EXPECT_EQ(At(dc, 26, 20), kWhite);
  EXPECT_EQ(At(dc, 20, 15), kRed);
  EXPECT_EQ(At(dc, 20, 20), kBlue);  // centre
  EXPECT_EQ(At(dc, 15, 15), kWhite); // corners of the box stay paper
  EXPECT_EQ(At(dc, 25, 25), kWhite);
  const Counts c = Count(dc);
  EXPECT_GT(c.pen, 20);
  EXPECT_GT(c.brush, 40);
  EXPECT_EQ(c.pen + c.brush, c.changed);
  // Symmetric about the centre of the box.
  for (int y = 15; y < 26; ++y)
    for (int x = 15; x < 26; ++x) EXPECT_EQ(At(dc, x, y), At(dc, 40 - x, 40 - y)) << x << "," << y;
}

TEST(Ellipse, TwiceWithTheInvertingPenRestoresAndNullPenFillsTheWholeShape) {
  ImageDC dc(40, 40, kWhite);
  dc.SetROP2(kR2NotXorPen);
  dc.SelectPen(SolidPen(kRed));
  dc.SelectBrush(SolidBrush(kBlue));
  dc.Ellipse(5, 8, 30, 20);
  EXPECT_GT(Count(dc).changed, 0);
  dc.Ellipse(5, 8, 30, 20);
  EXPECT_EQ(Count(dc).changed, 0);

  dc.SetROP2(kR2CopyPen);
  dc.Ellipse(15, 15, 26, 26);
  const int withPen = Count(dc).changed;
  ImageDC fillOnly(40, 40, kWhite);
  fillOnly.SelectPen(NullPen());
  fillOnly.SelectBrush(SolidBrush(kBlue));
  fillOnly.Ellipse(15, 15, 26, 26);
  EXPECT_EQ(Count(fillOnly).brush, withPen);
  EXPECT_EQ(Count(fillOnly).pen, 0);
  // An empty box draws nothing.
  ImageDC empty(10, 10, kWhite);
  empty.Ellipse(5, 5, 5, 9);
  EXPECT_EQ(Count(empty).changed, 0);
}

}  // namespace
