/*
 * Checks how a dash pattern is laid along lines, first as plain geometry and then as drawn output.
 * The walk tests feed segments to WalkDashSegment and compare the pieces it hands back; position
 * and carry persist between segments, which lets a dash turn a corner. The drawing tests keep the
 * same two values in the shared drawing state, so a line that should begin with its first dash
 * needs ResetDashWalk beforehand. Numbered line styles go through DrawPatternedPolyline, hatch
 * dash lists through DrawDashedSegment, which adds vectors to the document when it gets no DC.
 */
#include "view/draw/linestyle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "frame/hatchpatterns.h"
#include "patternfixture.h"

namespace {

using patterntest::DrawFixture;
using patterntest::Pt;

// A dash along x as [from, to].
using Piece = std::pair<double, double>;

// Holds a pattern together with its walking state and collects the drawn pieces. The pattern
// points into this object's own entries, so a copied Walker would still refer to the entries of
// the one it was copied from.
struct Walker {
  explicit Walker(std::vector<std::uint8_t> e, double unit = 1.0) : entries(std::move(e)) {
    // Read from the member and not from the parameter, which has been moved from by now.
    pattern.entries = entries.data();
    pattern.count = static_cast<std::int32_t>(entries.size());
    pattern.unit = unit;
  }
  // Walks the x positions as consecutive segments along the x axis.
  void Walk(std::initializer_list<double> xs) {
    std::vector<double> v(xs);
    // Walks one segment fewer than there are positions. Writing i + 1 < size keeps an empty list
    // from wrapping the unsigned count. Position and carry are not reset, so a second Walk goes on
    // where the first stopped.
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
      WalkDashSegment(Pt(v[i], 0), Pt(v[i + 1], 0), pattern, position, carry,
                      [&](const PointRecord& a, const PointRecord& b) { pieces.emplace_back(a.x, b.x); });
  }
  std::vector<std::uint8_t> entries;
  DashPattern pattern;
  std::int32_t position = 0;
  double carry = 0.0;
  std::vector<Piece> pieces;
};

void ExpectPieces(const std::vector<Piece>& got, const std::vector<Piece>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
}

TEST(DashWalk, DashesAndGapsOfStyleOne) {
  // A repetition is 21 drawn and 12 left out, 33 in all, and three of them reach 99. The last unit
  // starts a new dash at entry 0, and carry is what remains of that entry: 21 - 1 = 20.
  Walker w({21, 12});
  w.Walk({0, 100});
  ExpectPieces(w.pieces, {{0, 21}, {33, 54}, {66, 87}, {99, 100}});
  EXPECT_EQ(w.position, 0);
  EXPECT_NEAR(w.carry, 20.0, 1e-9);
}

TEST(DashWalk, PhaseRunsOnAcrossSegments) {
  Walker joined({21, 12});
  // The first segment uses 10 of the 21, leaving 11, which end at x 21. The gap then takes 9 units
  // up to 30 and its last 3 on the third segment, so the next dash starts at 33 as on an unbroken
  // line.
  joined.Walk({0, 10, 30, 100});
  // The dash begun on the first segment continues for exactly its rest.
  ExpectPieces(joined.pieces, {{0, 10}, {10, 21}, {33, 54}, {66, 87}, {99, 100}});
  // Zero-length segments in the middle change nothing.
  Walker withZero({21, 12});
  withZero.Walk({0, 10, 10, 10, 30, 30, 100});
  ExpectPieces(withZero.pieces, joined.pieces);
  EXPECT_EQ(withZero.position, joined.position);
  // Compared exactly: a zero-length segment must not touch the state, not even by a rounding
  // error.
  EXPECT_EQ(withZero.carry, joined.carry);
}

TEST(DashWalk, EntryEndingAtSegmentEndHandsOnTheNextEntry) {
  // The dash's carried rest (11) equals the second segment's length: the
  // gap follows on the third segment, not a second dash.
  Walker w({21, 12});
  w.Walk({0, 10, 21, 40});
  ExpectPieces(w.pieces, {{0, 10}, {10, 21}, {33, 40}});
  EXPECT_EQ(w.position, 0);
  // The last dash starts at 33 and has used 7 of its 21 by x 40.
  EXPECT_NEAR(w.carry, 14.0, 1e-9);

  // The same when an entry ends exactly at the end within the walk.
  Walker exact({21, 12});
  exact.Walk({0, 21, 40});
  ExpectPieces(exact.pieces, {{0, 21}, {33, 40}});

  // A gap carried over a whole segment draws nothing there.
  Walker gap({21, 12});
  // The gap starts at 21 and has 11 left at x 22. The segment from 22 to 30 takes 8 of them, and
  // the last 3 put the next dash at 33.
  gap.Walk({0, 22, 30, 40});
  ExpectPieces(gap.pieces, {{0, 21}, {33, 40}});
}

TEST(DashWalk, UnitScalesEntriesAndWorksIn3D) {
  // Entries times the unit make dashes of 6 and gaps of 3. The segment is 20 long in space, so the
  // third dash, begun at 18, is cut after 2. Its carry of 4 is thus a length in drawing units and
  // not a number of entries.
  Walker w({2, 1}, 3.0);
  std::vector<std::pair<PointRecord, PointRecord>> got;
  const double s = 1.0 / std::sqrt(3.0);
  WalkDashSegment(Pt(0, 0, 0), Pt(20 * s, 20 * s, 20 * s), w.pattern, w.position, w.carry,
                  [&](const PointRecord& a, const PointRecord& b) { got.emplace_back(a, b); });
  ASSERT_EQ(got.size(), 3u);
  const double starts[3] = {0, 9, 18};
  const double ends[3] = {6, 15, 20};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i].first.z, starts[i] * s, 1e-9);
    EXPECT_NEAR(got[i].second.x, ends[i] * s, 1e-9);
    EXPECT_NEAR(got[i].second.y, ends[i] * s, 1e-9);
  }
  EXPECT_NEAR(w.carry, 4.0, 1e-9);
}

TEST(DashWalk, PatternsWithoutLengthDrawTheSegmentWhole) {
  // A pattern adding up to zero would never move the walk forward, so the segment comes out as one
  // piece and the position is left as it was. A unit of zero, tried below, has the same effect.
  for (auto entries : {std::vector<std::uint8_t>{0, 0, 0}, std::vector<std::uint8_t>{}}) {
    Walker w(entries);
    w.position = 1;
    w.Walk({0, 50});
    ExpectPieces(w.pieces, {{0, 50}});
    EXPECT_EQ(w.position, 1);
  }
  Walker noUnit({21, 12}, 0.0);
  noUnit.Walk({0, 50});
  ExpectPieces(noUnit.pieces, {{0, 50}});
}

TEST(DashWalk, ZeroEntriesDrawDotsAndPositionOutOfRangeRestarts) {
  // A zero entry at a dash place gives a piece whose two ends coincide; with gaps of 5 such dots
  // fall at 0, 5 and 10.
  Walker w({0, 5});
  w.position = 7;  // outside the pattern: starts from its first entry
  w.Walk({0, 12});
  ExpectPieces(w.pieces, {{0, 0}, {5, 5}, {10, 10}});
}

TEST(DashWalk, SegmentsWithoutFiniteLengthAreLeftOut) {
  Walker w({21, 12});
  w.Walk({0, 10});
  // Makes two bad segments, one ending and one starting at the NaN. Neither they nor the infinite
  // one below may alter the state, so the carry is still the 11 left from the first segment.
  w.Walk({10, std::nan(""), 20});
  w.Walk({10, std::numeric_limits<double>::infinity()});
  ExpectPieces(w.pieces, {{0, 10}});
  EXPECT_EQ(w.position, 0);
  EXPECT_NEAR(w.carry, 11.0, 1e-9);
}

TEST(DashWalk, StopsAtTheWalkLimit) {
  // The segment would need a million entries. The walk gives up after 29999, of which the
  // even-numbered ones, 0 to 29998, are dashes: 15000 in all. The last one ends at 0.029999, just
  // below the bound checked at the end.
  Walker w({1, 1}, 1e-6);
  w.Walk({0, 1});
  EXPECT_EQ(w.pieces.size(), 15000u);  // 29999 entries: every other one drawn
  EXPECT_EQ(w.position, 29999 % 2);
  EXPECT_EQ(w.carry, 0.0);
  EXPECT_LT(w.pieces.back().second, 0.03);
}

class LineStyleDraw : public DrawFixture {
 protected:
  // Pixel lengths of the recorded dashes.
  std::vector<int> DashLengths() const {
    std::vector<int> out;
    for (const auto& call : dc.CallsNamed("Polyline")) out.push_back(patterntest::PixelLength(call));
    return out;
  }
};

TEST_F(LineStyleDraw, EveryStyleDrawsItsEntries) {
  const LineStyleTable table = BuildLineStyleTable();
  for (int style = 1; style <= 12; ++style) {
    const LineStyleRecord& r = table.styles[style];
    // Styles count from 1. The line is two repetitions long, so each dash should appear twice, at
    // its entry's own length in pixels.
    State().lineStyle = style;
    State().lineScale = r.sum;  // one unit per entry: one pixel at scale 1
    State().ResetDashWalk();
    dc.Clear();
    DrawPatternedPolyline(ProgramDrawContext(), &dc, &view, Load({Pt(-150, 0), Pt(-150 + 2 * r.sum, 0)}), 2);
    std::vector<int> want;
    // Entries at even places are dashes and the odd ones are gaps.
    for (int rep = 0; rep < 2; ++rep)
      for (int i = 0; i < r.entryCount; i += 2) want.push_back(r.entries[i]);
    EXPECT_EQ(DashLengths(), want) << "style " << style;
    EXPECT_EQ(dc.CountOf("SetPixelV") + dc.CountOf("SetPixel"), 0) << style;
  }
}

TEST_F(LineStyleDraw, ScaleSetsTheRepetitionLength) {
  State().lineStyle = 1;
  State().lineScale = 33;
  // The line scale is the length of one repetition in units: 33 keeps the 21 and 12 of style 1 at
  // one unit each, and the zoom of 2 doubles them. On 100 units the fourth dash has one unit left,
  // drawn as 2 pixels.
  SetScale(2.0);
  DrawPatternedPolyline(ProgramDrawContext(), &dc, &view, Load({Pt(-50, 0), Pt(50, 0)}), 2);
  EXPECT_EQ(DashLengths(), (std::vector<int>{42, 42, 42, 2}));
}

TEST_F(LineStyleDraw, FinePatternsAndUnknownStylesAreSolid) {
  struct Case {
    int style;
    double lineScale;
    double zoom;
    std::size_t polylines;
  };
  // The deciding size is the line scale times the zoom, with dashes from 5 pixels upwards. On 200
  // units, repetitions of 33 start seven dashes, the last at 198, and repetitions of 40 start
  // five. 0.125 is exact in binary, so that case really sits on the limit.
  const Case cases[] = {
      {1, 33, 0.1, 1},    // 3.3 pixels a repetition: solid
      {1, 33, 0.15, 1},   // 4.95: solid
      {1, 33, 0.16, 7},   // 5.28: dashed
      {1, 40, 0.125, 5},  // exactly 5 pixels: dashed
      {0, 33, 1.0, 1},    {13, 33, 1.0, 1}, {-1, 33, 1.0, 1},
  };
  for (const Case& c : cases) {
    SetScale(c.zoom);
    State().lineStyle = c.style;
    State().lineScale = c.lineScale;
    State().ResetDashWalk();
    dc.Clear();
    DrawPatternedPolyline(ProgramDrawContext(), &dc, &view, Load({Pt(-100, 0), Pt(100, 0)}), 2);
    if (c.polylines == 1) {
      ASSERT_EQ(dc.CountOf("Polyline"), 1) << c.style << " " << c.zoom;
      EXPECT_EQ(dc.CallsNamed("Polyline")[0].points.size(), 2u);
    } else {
      EXPECT_EQ(static_cast<std::size_t>(dc.CountOf("Polyline")), c.polylines) << c.style << " " << c.zoom;
    }
  }
}

TEST_F(LineStyleDraw, PhaseCarriesAcrossCallsAndEntitiesReset) {
  State().lineStyle = 1;
  State().lineScale = 33;
  // Leaves 11 of the first dash in the drawing state. The second call draws those up to x 21,
  // skips to 33 and draws 7 more, leaving 14.
  DrawPatternedPolyline(ProgramDrawContext(), &dc, &view, Load({Pt(0, 0), Pt(10, 0)}), 2);
  DrawPatternedPolyline(ProgramDrawContext(), &dc, &view, Load({Pt(10, 0), Pt(40, 0)}), 2);
  EXPECT_EQ(DashLengths(), (std::vector<int>{10, 11, 7}));
  EXPECT_EQ(State().patternPosition, 0);
  EXPECT_NEAR(State().patternCarry, 14.0, 1e-9);
}

TEST_F(LineStyleDraw, WideLinesDrawEachDashWide) {
  State().lineStyle = 1;
  State().lineScale = 33;
  State().lineWidth = 6.0;
  State().filled = 1;
  // The line holds three full dashes and the start of a fourth, each filled as a polygon of its
  // own.
  DrawPatternedPolyline(ProgramDrawContext(), &dc, &view, Load({Pt(-50, 0), Pt(50, 0)}), 2);
  EXPECT_EQ(dc.CountOf("Polygon"), 4);
}

TEST_F(LineStyleDraw, DrawnTwiceInNotXorLeavesTheImage) {
  platform::Image image(kSize, kSize);
  image.Fill(0xFFFFFFFF);
  platform::ImageDC target(&image);
  // Combining the same pen twice by not-xor gives back the old pixel, but only where both passes
  // touch the same pixels. That is why the dash walk is reset before each pass.
  target.SetROP2(platform::kR2NotXorPen);
  target.SelectPen(platform::SolidPen(0x000000));
  const platform::Image before = image;
  State().lineStyle = 9;
  State().lineScale = 52;
  for (int pass = 0; pass < 2; ++pass) {
    State().ResetDashWalk();
    DrawPatternedPolyline(ProgramDrawContext(), &target, &view,
                          Load({Pt(-100, -50), Pt(30, -50), Pt(30, 80), Pt(-90, 10)}), 4);
    if (pass == 0) {
      // Without this check the test would also pass if nothing had been drawn.
      EXPECT_NE(image, before);
    }
  }
  EXPECT_EQ(image, before);
}

class DashedSegment : public DrawFixture {
 protected:
  // Here the line scale is the length of one entry unit, so {2, 1} at 3.0 means dashes of 6 and
  // gaps of 3. For numbered styles it is the length of the whole repetition.
  void SetHatchDashes(std::initializer_list<std::uint8_t> entries, double scale) {
    State().hatchDashCount = static_cast<std::int32_t>(entries.size());
    int i = 0;
    for (std::uint8_t e : entries) State().hatchDashes[static_cast<std::size_t>(i++)] = e;
    State().lineScale = scale;
    State().ResetDashWalk();
  }
};

TEST_F(DashedSegment, DrawsHatchDashesThin) {
  SetHatchDashes({2, 1}, 3.0);
  State().lineWidth = 50.0;  // hatch dashes are always thin
  // The return value counts the dashes: 0 to 6, 9 to 15 and 18 to 20. With a DC given, no entity
  // is added.
  EXPECT_EQ(DrawDashedSegment(ProgramDrawContext(), &dc, &view, Pt(0, 0), Pt(20, 0)), 3);
  ASSERT_EQ(dc.CountOf("Polyline"), 3);
  std::vector<int> lengths;
  for (const auto& c : dc.CallsNamed("Polyline")) lengths.push_back(patterntest::PixelLength(c));
  EXPECT_EQ(lengths, (std::vector<int>{6, 6, 2}));
  EXPECT_EQ(dc.CountOf("Polygon"), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

TEST_F(DashedSegment, ExplodeAddsOneVectorPerDash) {
  SetHatchDashes({2, 1}, 3.0);
  // A null DC switches from drawing to storing, and each dash becomes a two-point vector with the
  // ends that would have been drawn.
  EXPECT_EQ(DrawDashedSegment(ProgramDrawContext(), nullptr, &view, Pt(0, 0), Pt(20, 0)), 3);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  const double ends[3][2] = {{0, 6}, {9, 15}, {18, 20}};
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(doc.GetEntityType(e), kEntVector);
    ASSERT_EQ(doc.GetEntityPointCount(e), 2);
    PointRecord p[2];
    doc.GetEntityPoint(e, 0, p[0]);
    doc.GetEntityPoint(e, 1, p[1]);
    EXPECT_NEAR(p[0].x, ends[e][0], 1e-9);
    EXPECT_NEAR(p[1].x, ends[e][1], 1e-9);
  }
  EXPECT_EQ(doc.GetEntityStringId(0), 0);
}

TEST_F(DashedSegment, AllZeroListAddsTheSegmentOnce) {
  SetHatchDashes({0, 0}, 3.0);
  // With no dash length to step by, the whole segment counts as one dash, both when storing and,
  // below, when drawing with an empty list.
  EXPECT_EQ(DrawDashedSegment(ProgramDrawContext(), nullptr, &view, Pt(0, 0), Pt(20, 0)), 1);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  SetHatchDashes({}, 3.0);
  EXPECT_EQ(DrawDashedSegment(ProgramDrawContext(), &dc, &view, Pt(0, 0), Pt(20, 0)), 1);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
}

TEST_F(DashedSegment, ExplodeWithoutMemoryAddsNothing) {
  SetHatchDashes({2, 1}, 3.0);
  // Declared after the setup, so the failing allocations hit only the call under test. It must
  // report 0 and leave no partial set of vectors behind.
  platform::ScopedAllocFailure fail;
  EXPECT_EQ(DrawDashedSegment(ProgramDrawContext(), nullptr, &view, Pt(0, 0), Pt(20, 0)), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

}  // namespace
