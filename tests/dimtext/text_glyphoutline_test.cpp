/*
 * Checks the glyph source on its own, without a document: a face cache makes fonts from a spec,
 * and a font yields metrics and outlines, which are flattened into rings of points. The tests
 * compare the flattened rings with the metrics of the same glyph and compare fonts that differ in
 * size, weight or slant, so few fixed font measurements are needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/draw/glyphoutline.h"

namespace {

using platform::GlyphFaceCache;
using platform::GlyphFont;
using platform::GlyphFontSpec;

// A negative height asks for the em size, so the default gives an em of 1000, while a positive one
// asks for the height of the cell.
GlyphFontSpec Spec(const std::string& face, int height = -1000) {
  GlyphFontSpec spec;
  spec.faceName = face;
  spec.height = height;
  return spec;
}

// Sums the cross products of neighbouring points and halves the total; the sign tells the winding.
// The ring must repeat its first point at the end, or its last side is left out. The square (0,0),
// (1,0), (1,1), (0,1), (0,0) gives (0 + 1 + 1 + 0) / 2 = 1, and -1 when walked the other way.
double SignedArea(const std::vector<platform::GlyphPoint>& ring) {
  double a = 0.0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) a += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
  return a / 2;
}

TEST(GlyphOutline, ContoursOfLettersAreClosedWithPlausibleCounts) {
  GlyphFaceCache cache;
  const GlyphFont font = cache.CreateFont(Spec("Liberation Sans"));
  ASSERT_TRUE(font.IsValid());
  EXPECT_EQ(font.Family(), "Liberation Sans");
  struct Case {
    char c;
    std::size_t contours;
  };
  // Holes and separate parts count as contours of their own: O is a rim and a hole, B has two
  // holes, and i is a stem and a dot.
  for (const Case& c : {Case{'L', 1}, Case{'O', 2}, Case{'B', 3}, Case{'i', 2}, Case{'8', 3}}) {
    SCOPED_TRACE(c.c);
    const auto outline = font.Outline(static_cast<unsigned char>(c.c));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->polygons.size(), c.contours);
    for (const auto& ring : platform::FlattenGlyphOutline(*outline, 8)) {
      ASSERT_GE(ring.size(), 4u);
      EXPECT_EQ(ring.front().x, ring.back().x);
      EXPECT_EQ(ring.front().y, ring.back().y);
    }
  }
  // A blank is a valid glyph without contours, not a failure: the outline is present and its
  // advance still moves the pen.
  const auto blank = font.Outline(' ');
  ASSERT_TRUE(blank);
  EXPECT_TRUE(blank->polygons.empty());
  EXPECT_GT(blank->metrics.advanceX, 0.0);
}

TEST(GlyphOutline, RingOfOHasOppositeWindingAndFillsTheBlackBox) {
  GlyphFaceCache cache;
  const GlyphFont font = cache.CreateFont(Spec("Liberation Sans"));
  const auto outline = font.Outline('O');
  ASSERT_TRUE(outline);
  const auto rings = platform::FlattenGlyphOutline(*outline, 16);
  ASSERT_EQ(rings.size(), 2u);
  const double a0 = SignedArea(rings[0]), a1 = SignedArea(rings[1]);
  EXPECT_LT(a0 * a1, 0.0);
  // The curves, closing piece included, reach the black box and stay inside it.
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& ring : rings) {
    for (const auto& p : ring) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  const auto& m = outline->metrics;
  const double tol = 0.01 * m.blackBoxY;
  EXPECT_NEAR(minX, m.originX, tol);
  EXPECT_NEAR(maxX, m.originX + m.blackBoxX, tol);
  EXPECT_NEAR(maxY, m.originY, tol);
  // originY is the top of the black box and y points up, so the bottom lies blackBoxY below it.
  EXPECT_NEAR(minY, m.originY - m.blackBoxY, tol);
}

TEST(GlyphOutline, SizesScaleMetricsAndMatrixTurnsOutlines) {
  GlyphFaceCache cache;
  const GlyphFont small = cache.CreateFont(Spec("Liberation Sans", -500));
  const GlyphFont large = cache.CreateFont(Spec("Liberation Sans", -1000));
  const auto a = small.Metrics('W'), b = large.Metrics('W');
  ASSERT_TRUE(a && b);
  EXPECT_GT(b->advanceX, a->advanceX);
  EXPECT_NEAR(b->advanceX, 2 * a->advanceX, 1e-9);
  const auto h = large.Metrics('H');
  ASSERT_TRUE(h);
  EXPECT_GT(h->blackBoxY, 600.0);  // cap height of a sans face at a 1000 em
  EXPECT_LT(h->blackBoxY, 800.0);
  const auto tm = large.TextMetrics();
  EXPECT_NEAR(tm.emHeight, 1000.0, 1e-9);
  EXPECT_GT(tm.cellHeight, tm.emHeight);
  // A positive height asks for the cell height.
  EXPECT_NEAR(cache.CreateFont(Spec("Liberation Sans", 1000)).TextMetrics().cellHeight, 1000.0, 1e-6);
  // A quarter turn: advance along +y.
  const auto turned = large.Metrics('W', platform::GlyphMatrix{0.0, 1.0, -1.0, 0.0});
  ASSERT_TRUE(turned);
  // The matrix sends (1, 0) to (0, 1), so the whole advance moves from x to y.
  EXPECT_NEAR(turned->advanceY, b->advanceX, 1e-9);
  EXPECT_NEAR(turned->advanceX, 0.0, 1e-9);
}

TEST(GlyphOutline, UnknownFaceIsSubstitutedOrInvalidOnRequest) {
  GlyphFaceCache cache;
  GlyphFontSpec spec = Spec("No Such Face At All");
  const GlyphFont substituted = cache.CreateFont(spec);
  ASSERT_TRUE(substituted.IsValid());
  EXPECT_EQ(substituted.Family(), "Liberation Sans");
  spec.substitute = false;
  const GlyphFont none = cache.CreateFont(spec);
  EXPECT_FALSE(none.IsValid());
  // A font that is not valid can still be asked for glyphs; it answers with an empty result.
  EXPECT_FALSE(none.Outline('A'));
  EXPECT_FALSE(none.Metrics('A'));
}

TEST(GlyphOutline, BoldAndItalicChangeTheOutline) {
  GlyphFaceCache cache;
  GlyphFontSpec spec = Spec("Liberation Sans");
  const auto regular = cache.CreateFont(spec).Metrics('l');
  spec.weight = 700;
  const auto bold = cache.CreateFont(spec).Metrics('l');
  // The weight goes back to 400 so that the slant is the one difference from the regular face.
  spec.weight = 400;
  spec.italic = true;
  const auto italic = cache.CreateFont(spec).Metrics('l');
  ASSERT_TRUE(regular && bold && italic);
  EXPECT_GT(bold->blackBoxX, regular->blackBoxX);
  EXPECT_GT(italic->blackBoxX, regular->blackBoxX * 1.5);  // the slant widens a stem
  EXPECT_NEAR(italic->advanceX, regular->advanceX, 1e-9);
}

}  // namespace
