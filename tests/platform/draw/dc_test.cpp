/*
 * Checks the device contexts pixel by pixel on small in-memory images. Most tests draw a shape and
 * compare the result with a pixel count worked out by hand, with a second context that must end up
 * the same by another route, or with a reference computed from the definition. Many draw in
 * not-exclusive-or or exclusive-or mode, where a pixel written twice goes back to its old colour,
 * so that double writes show as well as missing ones. The later parts cover clip regions, origins,
 * block transfers and images still held as one colour.
 */
#include "platform/draw/dc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/draw/image.h"
#include "rasterchecks.h"

#include "platform/draw/bitmap.h"

namespace {

using namespace platform;

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;
// A ColorRef keeps red in its low byte, while an image pixel keeps red in bits 16 to 23 below a
// 0xFF top byte. Red is therefore 0x0000FF here and 0xFF0000 where a test reads the image
// directly.
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;

// Pixels of the context whose colour differs from `background`.
std::set<std::pair<int, int>> Painted(const DeviceContext& dc, ColorRef background = kWhite) {
  std::set<std::pair<int, int>> out;
  const platform::Image& img = *dc.Surface();
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      // The mask drops the top byte, so only colour counts. A pixel painted in the background
      // colour is not reported.
      if (Rgb32ToColorRef(img.Pixel(x, y) & 0xFFFFFF) != background) out.insert({x, y});
    }
  }
  return out;
}

// Images are filled with noise from this seed, a different colour at every
// pixel, so that any wrong write (or a missing restore) shows.
constexpr unsigned kNoiseSeed = 12345;

// ---- Lines ------------------------------------------------------------------

struct LineCase {
  int dx, dy;
};

class DcLineOctants : public ::testing::TestWithParam<LineCase> {};

// LineTo stops one pixel short of its end. For {10, 3} the longer side gives 10 steps, so 10
// pixels are painted from (30, 30) on, and (40, 33) stays white.
TEST_P(DcLineOctants, LeavesOutLastPixelAndPaintsOnePerStep) {
  const LineCase c = GetParam();
  ImageDC dc(64, 64);
  dc.SelectPen(SolidPen(kBlack));
  const int x0 = 30, y0 = 30;
  dc.MoveTo(x0, y0);
  dc.LineTo(x0 + c.dx, y0 + c.dy);
  const auto painted = Painted(dc);
  const int steps = std::max(std::abs(c.dx), std::abs(c.dy));
  EXPECT_EQ(static_cast<int>(painted.size()), steps);
  // The zero-length case {0, 0} paints nothing, not even its start.
  EXPECT_EQ(painted.count({x0, y0}), steps > 0 ? 1u : 0u);
  EXPECT_FALSE(painted.count({x0 + c.dx, y0 + c.dy}));
  // Every pixel lies within half a pixel of the ideal line.
  for (const auto& [x, y] : painted) {
    // The position along the line is taken from the longer side, which cannot be zero once there
    // are steps. For {10, 3}, x = 33 gives t = 0.3 and an ideal y of 30.9, so only row 31 passes.
    const double t = steps ? (std::abs(c.dx) >= std::abs(c.dy) ? double(x - x0) / c.dx : double(y - y0) / c.dy) : 0;
    EXPECT_LE(std::abs(x - (x0 + t * c.dx)), 0.5 + 1e-9);
    // The small tolerance lets an exact tie through: for {10, 3}, x = 35 has the ideal y 31.5, and
    // both 31 and 32 are accepted.
    EXPECT_LE(std::abs(y - (y0 + t * c.dy)), 0.5 + 1e-9);
  }
  // The position moves to the end although that pixel was left out, so a following LineTo paints
  // it as its own first pixel.
  EXPECT_EQ(dc.GetCurrentPosition(), (IntPoint{x0 + c.dx, y0 + c.dy}));
}

// The first eight cases take one direction from each octant; the rest are level, upright and
// diagonal lines, a single step and no step at all.
INSTANTIATE_TEST_SUITE_P(AllOctants, DcLineOctants,
                         ::testing::Values(LineCase{10, 3}, LineCase{3, 10}, LineCase{-3, 10},
                                           LineCase{-10, 3}, LineCase{-10, -3}, LineCase{-3, -10},
                                           LineCase{3, -10}, LineCase{10, -3}, LineCase{12, 0},
                                           LineCase{0, -12}, LineCase{7, 7}, LineCase{-7, 7},
                                           LineCase{1, 0}, LineCase{0, 0}));

TEST(DcLine, PolylineVertexPaintedOnceAndFarEndsClipped) {
  ImageDC copy(40, 40), inverted(40, 40);
  const IntPoint pts[] = {{5, 5}, {30, 5}, {30, 30}, {5, 30}, {5, 5}};
  copy.SelectPen(SolidPen(kBlack));
  copy.Polyline(pts, 5);
  inverted.SelectPen(SolidPen(kBlack));
  inverted.SetROP2(kR2NotXorPen);  // black pen: each write inverts
  // On white, each write by the black pen flips the pixel: one write gives black, two give white
  // again. The images match only if no vertex is painted twice, the closing one at (5, 5)
  // included.
  inverted.Polyline(pts, 5);
  EXPECT_EQ(copy.Image(), inverted.Image());
  // Four sides of 25 steps each. The end point left out by the last side is the start already
  // painted by the first.
  EXPECT_EQ(Painted(copy).size(), 100u);

  // Ends far outside the surface give the same pixels as a short line.
  ImageDC far(40, 40), near(40, 40);
  far.SelectPen(SolidPen(kBlack));
  near.SelectPen(SolidPen(kBlack));
  far.MoveTo(-100000000, 10);
  // The line is 200 million steps long but crosses only columns 0 to 39 of the surface. The short
  // line ends at 40, just outside, so both must fill row 10 from edge to edge.
  far.LineTo(100000000, 10);
  near.MoveTo(0, 10);
  near.LineTo(40, 10);
  EXPECT_EQ(far.Image(), near.Image());
}

TEST(DcLine, NullPenAndShortListsDrawNothing) {
  ImageDC dc(20, 20);
  const IntPoint pts[] = {{1, 1}, {10, 10}};
  // One point makes no segment and is refused, whereas a null pen is a valid choice: the call
  // succeeds and paints nothing.
  EXPECT_FALSE(dc.Polyline(pts, 1));
  dc.SelectPen(NullPen());
  EXPECT_TRUE(dc.Polyline(pts, 2));
  EXPECT_TRUE(Painted(dc).empty());
}

TEST(DcLine, WidePolylineCoversEachPixelOncePerCall) {
  // Back and forth over the same stretch: an inverting pen must still show
  // the band, not cancel where the two passes overlap.
  ImageDC once(60, 40), twice(60, 40);
  const IntPoint single[] = {{10, 20}, {50, 20}};
  const IntPoint folded[] = {{10, 20}, {50, 20}, {10, 20}};
  once.SelectPen(SolidPen(kBlack, 5));
  once.Polyline(single, 2);
  twice.SelectPen(SolidPen(kBlack, 5));
  twice.SetROP2(kR2NotXorPen);
  // The band must be inverted as one area. If each of the two passes inverted it separately, the
  // second would turn it white again and the images would differ.
  twice.Polyline(folded, 3);
  EXPECT_EQ(once.Image(), twice.Image());
  // The band is 5 pixels thick across its middle.
  int column = 0;
  // Column 30 lies midway between the ends at 10 and 50, so the form of the line ends has no
  // effect on the count.
  for (int y = 0; y < 40; ++y) column += once.GetPixel(30, y) == kBlack;
  EXPECT_EQ(column, 5);
}

// ---- Not-exclusive-or restores ---------------------------------------------

enum class Shape { kLine, kPolyline, kPolygonAlt, kPolygonWind, kPolyPolygon, kPixel, kRectangle, kWideLine, kWidePolygon, kInsideFrameRect };

class DcNotXorTwice : public ::testing::TestWithParam<Shape> {};

// The wide and inside-frame shapes select their own pen and leave it selected, so a caller drawing
// twice must select its pen again in between.
void DrawShape(DeviceContext& dc, Shape s) {
  const IntPoint star[] = {{30, 2}, {42, 55}, {2, 20}, {58, 20}, {18, 55}};
  const IntPoint rings[] = {{5, 5}, {55, 5}, {55, 55}, {5, 55}, {15, 15}, {45, 15}, {45, 45}, {15, 45}};
  const int ringCounts[] = {4, 4};
  const IntPoint zig[] = {{3, 3}, {50, 10}, {10, 50}, {57, 57}, {3, 3}};
  switch (s) {
    case Shape::kLine: dc.MoveTo(2, 7); dc.LineTo(57, 41); break;
    case Shape::kPolyline: dc.Polyline(zig, 5); break;
    case Shape::kPolygonAlt: dc.SetPolyFillMode(kAlternate); dc.Polygon(star, 5); break;
    case Shape::kPolygonWind: dc.SetPolyFillMode(kWinding); dc.Polygon(star, 5); break;
    case Shape::kPolyPolygon: dc.PolyPolygon(rings, ringCounts, 2); break;
    // Two different colours on one pixel do not cancel: in not-exclusive-or mode the pixel ends up
    // changed by 0x123456 ^ 0x654321 = 0x777777, and a second round changes it back.
    case Shape::kPixel: dc.SetPixel(10, 11, 0x123456); dc.SetPixelV(10, 11, 0x654321); break;
    case Shape::kRectangle: dc.Rectangle(4, 6, 50, 40); break;
    case Shape::kWideLine: dc.SelectPen(SolidPen(0x00FF00, 7)); dc.MoveTo(5, 50); dc.LineTo(50, 8); break;
    case Shape::kWidePolygon: dc.SelectPen(SolidPen(0x00FF00, 4)); dc.Polygon(star, 5); break;
    case Shape::kInsideFrameRect: dc.SelectPen(Pen{kPenInsideFrame, 3, 0x808080}); dc.Rectangle(4, 6, 50, 40); break;
  }
}

// The mode is its own inverse: with pen 0x0F on 0x33 the first pass gives 0xC3 and the second
// gives 0x33 again. This holds only if both passes write the same pixels the same number of times.
TEST_P(DcNotXorTwice, RestoresImageBitForBit) {
  platform::Image img(60, 60);
  rasterchecks::FillNoise(img, kNoiseSeed);
  const platform::Image before = img;
  // Built on a pointer, the context draws into this image itself, so comparing the image shows
  // what was drawn.
  ImageDC dc(&img);
  dc.SetROP2(kR2NotXorPen);
  dc.SelectPen(SolidPen(0x3366CC));
  dc.SelectBrush(SolidBrush(0xC0FFEE));
  DrawShape(dc, GetParam());
  // Without this check a shape that drew nothing would pass the restore test.
  EXPECT_NE(img, before);
  // Some shapes replaced the pen in the first pass. The second must start from the same state or
  // it would not undo the first.
  dc.SelectPen(SolidPen(0x3366CC));
  DrawShape(dc, GetParam());
  EXPECT_EQ(img, before);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DcNotXorTwice,
                         ::testing::Values(Shape::kLine, Shape::kPolyline, Shape::kPolygonAlt,
                                           Shape::kPolygonWind, Shape::kPolyPolygon, Shape::kPixel,
                                           Shape::kRectangle, Shape::kWideLine, Shape::kWidePolygon,
                                           Shape::kInsideFrameRect));

TEST(DcRop, NotXorPenFormulaAndAllModes) {
  struct Case {
    int rop;
    std::uint32_t expect;  // for pen 0x0F0F0F on destination 0x00FF33
  };
  // Between them the two values hold all four pairings of pen bit and destination bit (the last
  // byte, 0x0F on 0x33, has them all), so each of the sixteen modes gives a different result.
  const std::uint32_t p = 0x0F0F0F, d = 0x00FF33;
  const Case cases[] = {
      {kR2Black, 0}, {kR2NotMergePen, ~(p | d)}, {kR2MaskNotPen, ~p & d}, {kR2NotCopyPen, ~p},
      {kR2MaskPenNot, p & ~d}, {kR2Not, ~d}, {kR2XorPen, p ^ d}, {kR2NotMaskPen, ~(p & d)},
      {kR2MaskPen, p & d}, {kR2NotXorPen, ~(p ^ d)}, {kR2Nop, d}, {kR2MergeNotPen, ~p | d},
      {kR2CopyPen, p}, {kR2MergePenNot, p | ~d}, {kR2MergePen, p | d}, {kR2White, 0xFFFFFF}};
  for (const Case& c : cases) {
    ImageDC dc(4, 4, Rgb32ToColorRef(d));
    dc.SetROP2(c.rop);
    dc.SetPixel(1, 1, Rgb32ToColorRef(p));
    // The complements in the table also set bits above the colour, so these are masked off. The
    // top byte of the pixel must stay 0xFF in every mode.
    EXPECT_EQ(dc.Image().Pixel(1, 1), 0xFF000000u | (c.expect & 0xFFFFFF)) << "rop " << c.rop;
  }
  ImageDC dc(2, 2);
  // Values just outside the modes are refused with 0, and the mode in force stays as it was.
  EXPECT_EQ(dc.SetROP2(0), 0);
  EXPECT_EQ(dc.SetROP2(17), 0);
  EXPECT_EQ(dc.GetROP2(), kR2CopyPen);
}

// ---- Polygon fill rules -----------------------------------------------------

TEST(DcPolygon, SquareFillsPixelsOfItsInterior) {
  ImageDC dc(20, 20);
  // Without a pen there is no outline, so the count shows the fill alone. Columns 2 to 11 and rows
  // 3 to 12 are filled, the right and bottom edges being left out: 10 x 10 pixels.
  dc.SelectPen(NullPen());
  dc.SelectBrush(SolidBrush(kBlack));
  const IntPoint sq[] = {{2, 3}, {12, 3}, {12, 13}, {2, 13}};
  dc.Polygon(sq, 4);
  const auto painted = Painted(dc);
  EXPECT_EQ(painted.size(), 100u);
  EXPECT_TRUE(painted.count({2, 3}));
  EXPECT_TRUE(painted.count({11, 12}));
  EXPECT_FALSE(painted.count({12, 12}));
  EXPECT_FALSE(painted.count({11, 13}));
}

TEST(DcPolygon, FillModesDifferOnOverlaps) {
  struct Case {
    int mode;
    bool centreFilled;
    bool ringFilled;
  };
  // A pentagram (its centre is wound twice) and two nested squares of the
  // same orientation.
  const IntPoint star[] = {{30, 2}, {42, 55}, {2, 20}, {58, 20}, {18, 55}};
  const IntPoint rings[] = {{5, 5}, {55, 5}, {55, 55}, {5, 55}, {15, 15}, {45, 15}, {45, 45}, {15, 45}};
  const int counts[] = {4, 4};
  for (const Case c : {Case{kAlternate, false, true}, Case{kWinding, true, true}}) {
    ImageDC a(60, 60), b(60, 60);
    for (ImageDC* dc : {&a, &b}) {
      dc->SelectPen(NullPen());
      dc->SelectBrush(SolidBrush(kBlack));
      dc->SetPolyFillMode(c.mode);
    }
    a.Polygon(star, 5);
    // Both squares must be judged together. At (30, 30) the winding is 2, so alternate mode leaves
    // a hole and winding mode fills it; at (8, 30) only the outer square counts and both modes
    // fill. Filling each square by itself would always fill the centre.
    b.PolyPolygon(rings, counts, 2);
    EXPECT_EQ(a.GetPixel(30, 30) == kBlack, c.centreFilled) << c.mode;
    EXPECT_EQ(a.GetPixel(30, 8), kBlack);  // a point of the star
    EXPECT_EQ(b.GetPixel(30, 30) == kBlack, c.centreFilled) << c.mode;
    EXPECT_EQ(b.GetPixel(8, 30) == kBlack, c.ringFilled);
  }
}

// The fill against its definition: a pixel is inside when its centre is,
// a centre on an edge counting as right of it, by each fill mode. Random
// contours of several pieces (ends beyond the surface, level edges, crossing
// and repeated edges), one-piece and holed clip regions; in XOR mode on a
// noisy image, so that a pixel written twice or outside the region shows.
TEST(DcPolygon, FillMatchesPixelCentreDefinitionForRandomContours) {
  constexpr int kSize = 64;
  constexpr std::uint32_t kInk = 0x3366CC;
  const std::vector<rasterchecks::ClipSetup> clips = {
      {"whole surface", {}, {}},
      {"one rectangle", {{7, 5, 50, 57}}, {}},
      {"holed", {}, {{10, 20, 40, 30}}},
  };
  // A fixed start value gives the same contours on every run, so a failure named by its shape
  // number can be repeated.
  unsigned seed = 99;
  // Returns a number from lo up to hi - 1; hi must be greater than lo. The low 8 bits are dropped
  // because in a generator of this kind they repeat after short cycles.
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(hi - lo));
  };
  for (int shape = 0; shape < 60; ++shape) {
    std::vector<IntPoint> points;
    std::vector<int> counts;
    const int contours = next(1, 4);
    for (int c = 0; c < contours; ++c) {
      // Two to eight vertices. A contour of two runs along one edge and back, so its crossings
      // cancel in both modes and it must fill nothing.
      const int n = next(2, 9);
      for (int i = 0; i < n; ++i) {
        // Some vertices share a row with the one before: level edges.
        const int y = (i > 0 && next(0, 4) == 0) ? points.back().y : next(-12, kSize + 12);
        points.push_back({next(-12, kSize + 12), y});
      }
      counts.push_back(n);
    }
    for (const rasterchecks::ClipSetup& clip : clips) {
      for (const int mode : {kAlternate, kWinding}) {
        SCOPED_TRACE(testing::Message() << "shape " << shape << ", " << clip.name << ", mode " << mode);
        ImageDC dc(kSize, kSize);
        rasterchecks::FillNoise(dc.Image(), kNoiseSeed);
        // Copied after the noise and before any drawing, so pixels the polygon should not reach
        // keep their noise in the reference.
        platform::Image expected = dc.Image();
        clip.ApplyTo(dc);
        dc.SetROP2(kR2XorPen);
        dc.SetPolyFillMode(mode);
        dc.SelectPen(NullPen());
        dc.SelectBrush(SolidBrush(Rgb32ToColorRef(kInk)));
        dc.PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));

        for (int y = 0; y < kSize; ++y) {
          for (int x = 0; x < kSize; ++x) {
            // Edges crossing the row's centre line (y0 <= y < y1) that lie at
            // or left of the pixel's centre, as the exact rational compare.
            int winding = 0, crossings = 0;
            // Start of the current contour within the shared point list; it moves on by each
            // contour's count.
            std::size_t at = 0;
            for (const int n : counts) {
              for (int i = 0; i < n; ++i) {
                IntPoint u = points[at + static_cast<std::size_t>(i)];
                // The remainder joins the last vertex to the first of the same contour, not to the
                // next contour.
                IntPoint v = points[at + static_cast<std::size_t>((i + 1) % n)];
                // A level edge lies on a whole row and never meets a centre line at y + 0.5. It
                // would also make the height used as a factor below zero in size.
                if (u.y == v.y) continue;
                int dir = 1;
                if (u.y > v.y) {
                  // With the upper end first, the height is positive and the comparison keeps its
                  // direction. The original direction is kept in dir for the winding sum.
                  std::swap(u, v);
                  dir = -1;
                }
                // The lower end is left out so that a vertex shared by two edges counts once: an
                // edge from y = 3 to y = 8 crosses rows 3 to 7.
                if (y < u.y || y >= v.y) continue;
                // Crossing X = u.x + (y + 0.5 - u.y) (v.x - u.x) / (v.y - u.y);
                // X <= x + 0.5, times 2 (v.y - u.y) > 0.
                const std::int64_t lhs = 2LL * u.x * (v.y - u.y) + (2LL * y + 1 - 2LL * u.y) * (v.x - u.x);
                const std::int64_t rhs = (2LL * x + 1) * (v.y - u.y);
                if (lhs <= rhs) {
                  winding += dir;
                  ++crossings;
                }
              }
              at += static_cast<std::size_t>(n);
            }
            const bool inside = mode == kWinding ? winding != 0 : (crossings % 2) == 1;
            // Only the 24 colour bits are combined with the ink; the top byte is expected to be
            // 0xFF.
            if (inside && clip.Contains(x, y)) expected.Row(y)[x] = 0xFF000000u | ((expected.Row(y)[x] ^ kInk) & 0xFFFFFFu);
          }
        }
        EXPECT_TRUE(dc.Image() == expected);
      }
    }
  }
}

TEST(DcPolygon, OutlineWithOnePixelPenTracesEdgesWithoutEnds) {
  ImageDC dc(20, 20);
  dc.SelectBrush(NullBrush());
  dc.SelectPen(SolidPen(kRed));
  const IntPoint tri[] = {{2, 2}, {12, 2}, {2, 12}};
  // Three points give three edges, as Polygon closes the contour from (2, 12) back to (2, 2). Each
  // edge leaves its end to the next, so every corner is painted once.
  dc.Polygon(tri, 3);
  const auto painted = Painted(dc);
  EXPECT_EQ(painted.size(), 30u);  // three edges of 10 steps each
  EXPECT_EQ(dc.GetPixel(2, 2), kRed);
  // A single point is refused.
  EXPECT_FALSE(dc.Polygon(tri, 1));
}

// ---- Rectangles -------------------------------------------------------------

TEST(DcRectangle, OutlineAndFillFollowTheFrameRules) {
  ImageDC dc(20, 20);
  dc.SelectPen(SolidPen(kRed));
  dc.SelectBrush(SolidBrush(kBlack));
  dc.Rectangle(2, 2, 7, 6);
  EXPECT_EQ(dc.GetPixel(2, 2), kRed);
  EXPECT_EQ(dc.GetPixel(6, 5), kRed);
  EXPECT_EQ(dc.GetPixel(7, 5), kWhite);
  EXPECT_EQ(dc.GetPixel(3, 3), kBlack);
  // Right and bottom are exclusive: columns 2 to 6 and rows 2 to 5 make 20 pixels, 14 of them red
  // outline and 6 black inside.
  EXPECT_EQ(Painted(dc).size(), 20u);

  ImageDC nopen(20, 20);
  nopen.SelectPen(NullPen());
  nopen.SelectBrush(SolidBrush(kBlack));
  nopen.Rectangle(2, 2, 7, 6);
  EXPECT_EQ(Painted(nopen).size(), 12u);  // 4 x 3: one less each way

  ImageDC fill(20, 20);
  fill.SetROP2(kR2NotXorPen);  // FillRect copies whatever the raster mode
  fill.FillRect(IntRect{1, 1, 4, 3}, SolidBrush(kRed));
  // Columns 1 to 3 of rows 1 and 2.
  EXPECT_EQ(Painted(fill).size(), 6u);
  EXPECT_EQ(fill.GetPixel(1, 1), kRed);
}

// ---- Clipping and origins ---------------------------------------------------

TEST(DcClip, ExcludedHoleAndIntersectedBoxLimitDrawing) {
  ImageDC dc(30, 30);
  IntRect box;
  EXPECT_EQ(dc.GetClipBox(&box), kSimpleRegion);
  EXPECT_EQ(box, (IntRect{0, 0, 30, 30}));
  EXPECT_EQ(dc.ExcludeClipRect(10, 10, 20, 20), kComplexRegion);
  dc.FillRect(IntRect{0, 0, 30, 30}, SolidBrush(kBlack));
  // The whole 900 pixels less the hole of 10 x 10.
  EXPECT_EQ(Painted(dc).size(), 800u);
  // A pixel outside the clip region cannot be read either, although it lies on the surface.
  EXPECT_EQ(dc.GetPixel(15, 15), kClrInvalid);
  EXPECT_EQ(dc.GetPixel(9, 15), kBlack);

  // The new box still overlaps the hole in rows 10 and 11, so the region stays complex, while its
  // bounds are those of the full box.
  EXPECT_EQ(dc.IntersectClipRect(5, 5, 25, 12), kComplexRegion);
  dc.GetClipBox(&box);
  EXPECT_EQ(box, (IntRect{5, 5, 25, 12}));
  EXPECT_FALSE(dc.PtVisible(15, 11));
  EXPECT_TRUE(dc.PtVisible(9, 11));
  // This box does not touch what is left, which starts at (5, 5), so the region becomes empty.
  // Further intersections could only keep it so; the reset below brings back the surface, hole
  // included.
  EXPECT_EQ(dc.IntersectClipRect(0, 0, 3, 3), kNullRegion);
  EXPECT_EQ(dc.GetClipBox(&box), kNullRegion);
  EXPECT_EQ(dc.ResetClipRegion(), kSimpleRegion);
  EXPECT_TRUE(dc.PtVisible(15, 15));
}

TEST(DcClip, NotXorLineAcrossHoleRestoresOutsideAndSkipsInside) {
  platform::Image img(30, 30);
  rasterchecks::FillNoise(img, kNoiseSeed);
  const platform::Image before = img;
  ImageDC dc(&img);
  dc.ExcludeClipRect(10, 0, 20, 30);
  dc.SetROP2(kR2NotXorPen);
  dc.MoveTo(0, 15);
  dc.LineTo(30, 15);
  EXPECT_EQ(img.Pixel(15, 15), before.Pixel(15, 15));
  EXPECT_NE(img.Pixel(5, 15), before.Pixel(5, 15));
  // The first LineTo left the position at (30, 15), so the start has to be set again for the
  // second pass to cover the same pixels.
  dc.MoveTo(0, 15);
  dc.LineTo(30, 15);
  EXPECT_EQ(img, before);
}

TEST(DcOrigin, WindowAndViewportOriginsMapLogicalToDevice) {
  ImageDC dc(40, 40);
  dc.SetWindowOrg(100, 200);
  dc.SetViewportOrg(5, 6);
  IntPoint p{100, 200};
  dc.LPtoDP(&p, 1);
  EXPECT_EQ(p, (IntPoint{5, 6}));
  dc.DPtoLP(&p, 1);
  EXPECT_EQ(p, (IntPoint{100, 200}));
  // Device = logical - window origin + viewport origin, so (101, 202) becomes (101 - 100 + 5, 202
  // - 200 + 6) = (6, 8).
  dc.SetPixel(101, 202, kBlack);
  EXPECT_EQ(dc.Image().Pixel(6, 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(dc.GetPixel(101, 202), kBlack);
  IntRect box;
  dc.GetClipBox(&box);
  // The surface corners mapped back: 0 - 5 + 100 = 95 and 0 - 6 + 200 = 194, then 40 further each
  // way.
  EXPECT_EQ(box, (IntRect{95, 194, 135, 234}));
  // Clip rectangles are given in logical units too.
  dc.ExcludeClipRect(100, 200, 110, 210);
  EXPECT_FALSE(dc.PtVisible(100, 200));
  EXPECT_TRUE(dc.PtVisible(110, 200));
  // Writing to a clipped pixel is reported as an invalid colour.
  EXPECT_EQ(dc.SetPixel(100, 200, kBlack), kClrInvalid);
}

// ---- Colours ----------------------------------------------------------------

TEST(DcColor, PaletteRelativeColoursDrawTheirRgb) {
  ImageDC dc(4, 4);
  // The colour returned is the plain one, without the palette mark that was passed in.
  EXPECT_EQ(dc.SetPixel(1, 1, PaletteRgb(10, 20, 30)), Rgb(10, 20, 30));
  EXPECT_EQ(dc.Image().Pixel(1, 1), 0xFF0A141Eu);
  EXPECT_EQ(dc.GetNearestColor(PaletteRgb(1, 2, 3)), Rgb(1, 2, 3));
}

// ---- Block transfers --------------------------------------------------------

TEST(DcBitBlt, CopiesBetweenMemoryBitmapAndImage) {
  Bitmap bmp(10, 10, kWhite);
  MemoryDC mem;
  // Selecting returns the bitmap selected before, here none. The context draws into the selected
  // bitmap itself, so the red line below ends up in it.
  EXPECT_EQ(mem.SelectBitmap(&bmp), nullptr);
  EXPECT_EQ(mem.SurfaceWidth(), 10);
  mem.SelectPen(SolidPen(kRed));
  mem.MoveTo(0, 0);
  mem.LineTo(10, 0);

  ImageDC screen(20, 20);
  screen.SetWindowOrg(-5, -5);  // logical (0, 0) is device (5, 5)
  EXPECT_TRUE(screen.BitBlt(0, 0, 10, 10, &mem, 0, 0, kSrcCopy));
  EXPECT_EQ(screen.Image().Pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(screen.Image().Pixel(14, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(screen.Image().Pixel(15, 5) & 0xFFFFFF, 0xFFFFFFu);

  // Source parts outside the bitmap leave the destination alone.
  ImageDC dst(20, 20, kBlack);
  dst.BitBlt(0, 0, 20, 20, &mem, 5, 5, kSrcCopy);
  // From (5, 5) the bitmap has only 5 x 5 pixels left, so the copy covers destination columns and
  // rows 0 to 4 and (5, 5) stays black.
  EXPECT_EQ(dst.GetPixel(4, 4), kWhite);
  EXPECT_EQ(dst.GetPixel(5, 5), kBlack);

  EXPECT_EQ(mem.SelectBitmap(nullptr), &bmp);
  // With no bitmap selected the context reports a surface one pixel wide.
  EXPECT_EQ(mem.SurfaceWidth(), 1);
}

TEST(DcBitBlt, RasterCodesCombineSourceAndDestination) {
  struct Case {
    std::uint32_t rop;
    std::uint32_t expect;  // source 0x00F0F0 on destination 0x0FFF00
  };
  // These two values also hold all four pairings of bits, so no two of the raster codes below give
  // the same colour.
  const std::uint32_t s = 0x00F0F0, d = 0x0FFF00;
  for (const Case c : {Case{kSrcCopy, s}, Case{kSrcPaint, s | d}, Case{kSrcAnd, s & d},
                       Case{kSrcInvert, s ^ d}, Case{kNotSrcCopy, ~s & 0xFFFFFF},
                       Case{kDstInvert, ~d & 0xFFFFFF}, Case{kBlackness, 0}, Case{kWhiteness, 0xFFFFFF}}) {
    ImageDC src(2, 2, Rgb32ToColorRef(s));
    ImageDC dst(2, 2, Rgb32ToColorRef(d));
    EXPECT_TRUE(dst.BitBlt(0, 0, 2, 2, &src, 0, 0, c.rop));
    EXPECT_EQ(dst.Image().Pixel(1, 1) & 0xFFFFFF, c.expect) << std::hex << c.rop;
  }
  ImageDC dst(2, 2);
  // A code that reads the source fails without one; blackness needs none and succeeds.
  EXPECT_FALSE(dst.BitBlt(0, 0, 2, 2, nullptr, 0, 0, kSrcCopy));
  EXPECT_TRUE(dst.BitBlt(0, 0, 2, 2, nullptr, 0, 0, kBlackness));
}

TEST(DcBitBlt, OverlappingCopyWithinOneSurfaceReadsOriginalPixels) {
  ImageDC dc(10, 1);
  for (int x = 0; x < 10; ++x) dc.SetPixel(x, 0, Rgb(x, 0, 0));
  // Source and destination overlap by one pixel's shift. Copying in place from left to right would
  // spread pixel 0 over the whole row.
  dc.BitBlt(1, 0, 9, 1, &dc, 0, 0, kSrcCopy);
  for (int x = 1; x < 10; ++x) EXPECT_EQ(dc.GetPixel(x, 0), Rgb(x - 1, 0, 0));
}

TEST(DcBitBlt, CompatibleBitmapIsBlackAndEmptySizeFails) {
  ImageDC screen(4, 4);
  auto bmp = Bitmap::CreateCompatibleBitmap(&screen, 3, 2);
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Width(), 3);
  EXPECT_EQ(bmp->Image().Pixel(2, 1), 0xFF000000u);
  // A zero width gives no bitmap at all rather than an empty one.
  EXPECT_EQ(Bitmap::CreateCompatibleBitmap(&screen, 0, 2), nullptr);
  screen.SetPrinting(true);
  // The memory context takes over the printing state of the context it is made from, which is why
  // the flag is set first.
  MemoryDC mem(&screen);
  EXPECT_TRUE(mem.IsPrinting());
}

// ---- Images of one colour not yet reached -------------------------------------

// Fills and copies on a fresh image (one colour, pixels not reached) give the
// same pixels as on one whose pixels were reached.
TEST(DcUnreachedImages, FillsAndCopiesGiveTheReachedImagesPixels) {
  constexpr int kW = 24, kH = 16;
  const struct {
    const char* name;
    IntRect clip;  // empty: none
    IntRect area;
    bool copy;  // BitBlt from a fresh blue image, else FillRect with red
    bool staysUnreached;
  } cases[] = {
      {"fill of all", {}, {0, 0, kW, kH}, false, true},
      {"fill past the edges", {}, {-3, -3, kW + 5, kH + 5}, false, true},
      {"fill of a part", {}, {2, 3, 10, 9}, false, false},
      {"fill of all inside a clip", {1, 1, 8, 8}, {0, 0, kW, kH}, false, false},
      {"copy of all", {}, {0, 0, kW, kH}, true, true},
      {"copy of a part", {}, {5, 2, 17, 30}, true, false},
      {"copy inside a clip", {4, 4, 20, 12}, {0, 0, kW, kH}, true, false},
  };
  for (const auto& c : cases) {
    // An Image is given its colour in pixel order with the top byte, a Bitmap a ColorRef; both
    // start as one colour without pixels of their own.
    Image fresh(kW, kH, 0xFF00FF00u);
    Image reached(kW, kH, 0xFF00FF00u);
    // Called only for its effect: asking for the pixels makes the image hold them, unlike the
    // fresh one.
    reached.Bits();
    Bitmap source(kW, kH, kBlue);
    MemoryDC from;
    from.SelectBitmap(&source);
    for (Image* image : {&fresh, &reached}) {
      ImageDC dc(image);
      // An empty rectangle stands for no clip here. Intersecting with it would shut out all
      // drawing.
      if (!c.clip.IsEmpty()) dc.IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
      if (c.copy)
        dc.BitBlt(c.area.left, c.area.top, c.area.Width(), c.area.Height(), &from, c.area.left, c.area.top, kSrcCopy);
      else
        dc.FillRect(c.area, SolidBrush(kRed));
    }
    // An image can stay one colour only if the call covers all of it with no clip in the way;
    // otherwise old and new colours stand side by side and real pixels are needed.
    EXPECT_EQ(fresh.IsUniform(), c.staysUnreached) << c.name;
    EXPECT_EQ(fresh, reached) << c.name;
    EXPECT_TRUE(source.Image().IsUniform()) << c.name << ": the source is read as its colour";
  }
}

}  // namespace
