// Wide lines: the offset joins and the two forms of the band.

#include "view/draw/wideline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using platform::IntPoint;

// The z argument lets a test build points that agree in x and y and differ in z alone, which is
// how the repeated-point test disguises its duplicates.
PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// ---- OffsetSegmentWithJoin ------------------------------------------------------

struct JoinCase {
  const char* name;
  // The segment runs from p to q, and r is the end of the next one. Setting r equal to q says that
  // no segment follows, so only the two offset ends come back.
  PointRecord p, q, r;
  // Signed distance: positive lies to the left of the direction of travel, negative to the right.
  // Going from (0, 0) to (10, 0), 1.0 gives y = 1 and -1.0 gives y = -1.
  double d;
  int count;
  std::vector<std::pair<double, double>> expected;  // empty: checked separately
};

TEST(WideLineJoin, OffsetsAndJoins) {
  // A joined corner is where the two offset lines meet. For the right angle at (10, 0) with
  // distance 1 the lines are y = 1 and x = 9, which meet at (9, 1); with -1 they are y = -1 and x
  // = 11, which meet at (11, -1). Travelling toward -y the left side is +x, hence x = 1 in the
  // sixth case.
  const JoinCase cases[] = {
      {"no next segment", P(0, 0), P(10, 0), P(10, 0), 1.0, 2, {{0, 1}, {10, 1}}},
      {"inner side of a right angle", P(0, 0), P(10, 0), P(10, 10), 1.0, 3, {{0, 1}, {9, 1}, {9, 10}}},
      {"outer side of a right angle: mitre one distance beyond each end", P(0, 0), P(10, 0), P(10, 10), -1.0, 3,
       {{0, -1}, {11, -1}, {11, 10}}},
      {"straight on", P(0, 0), P(10, 0), P(20, 0), 1.0, 3, {{0, 1}, {10, 1}, {20, 1}}},
      {"vertical segment is offset exactly", P(0, 0), P(0, 10), P(0, 10), 2.0, 2, {{-2, 0}, {-2, 10}}},
      {"heading down, then left: the left side is inside", P(0, 10), P(0, 0), P(10, 0), 1.0, 3,
       {{1, 10}, {1, 1}, {10, 1}}},
      {"heading down, then left: the right side is outside", P(0, 10), P(0, 0), P(10, 0), -1.0, 3,
       {{-1, 10}, {-1, -1}, {10, -1}}},
  };
  for (const JoinCase& c : cases) {
    // Four points are the largest result a call gives here: both outer ends plus the two points of
    // a cut corner.
    PointRecord out[4];
    int n = 0;
    EXPECT_EQ(OffsetSegmentWithJoin(c.p, c.q, c.r, out, c.d, n), 1) << c.name;
    // This has to stop the test on a mismatch, because the loop below uses n to index both the
    // output and the expected list.
    ASSERT_EQ(n, c.count) << c.name;
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(out[i].x, c.expected[static_cast<std::size_t>(i)].first, 1e-9) << c.name << " point " << i;
      EXPECT_NEAR(out[i].y, c.expected[static_cast<std::size_t>(i)].second, 1e-9) << c.name << " point " << i;
    }
  }
}

// A mitre reaches d * tan(turn / 2) beyond each unjoined end, and the cut starts where that passes
// 1.5 d. For 110 degrees tan 55 is about 1.43, so the corner stays one point; for 115 degrees tan
// 57.5 is about 1.57, so it becomes two. The limit itself is 2 * atan(1.5), about 112.6 degrees.
TEST(WideLineJoin, SharpCornersAreCutOneAndAHalfDistancesFromTheirEnds) {
  // Turns of 110 degrees still mitre; 115 degrees are cut (the limit lies
  // near 112.6 degrees).
  struct Case {
    double turnDegrees;
    int count;
  };
  for (const Case c : {Case{110.0, 3}, Case{115.0, 4}, Case{170.0, 4}}) {
    const double a = c.turnDegrees * M_PI / 180.0;
    // The second segment is also 10 long and is turned left by a from the x axis, so the
    // right-hand side, at distance -1, is the outside of the corner.
    const PointRecord p = P(0, 0), q = P(10, 0), r = P(10 + 10 * std::cos(a), 10 * std::sin(a));
    PointRecord out[4];
    int n = 0;
    OffsetSegmentWithJoin(p, q, r, out, -1.0, n);  // the outer side of a left turn
    ASSERT_EQ(n, c.count) << c.turnDegrees;
    // Mitred corners are checked by their point count alone; the distances below exist only for a
    // cut corner.
    if (n != 4) continue;
    // Q' slides along the first offset line, Q'' along the second, each 1.5
    // from its unjoined end.
    EXPECT_NEAR(out[1].y, -1.0, 1e-9);
    EXPECT_NEAR(Dist(out[1].x, out[1].y, 10, -1), 1.5, 1e-9);
    // The second segment runs along (cos a, sin a), so its right-hand normal is (sin a, -cos a).
    // Added to q this gives the place where the second offset line would start without a join, and
    // added to r it gives the last output point.
    const double q2x = 10 + std::sin(a), q2y = -std::cos(a);  // unjoined start of the second offset
    EXPECT_NEAR(Dist(out[2].x, out[2].y, q2x, q2y), 1.5, 1e-9);
    EXPECT_NEAR(Dist(out[3].x, out[3].y, r.x + std::sin(a), r.y - std::cos(a)), 0.0, 1e-9);
  }
}

// All three inputs carry the same z, w and flag, so the test demands that these fields survive in
// computed points such as the corner, without settling which input they are taken from.
TEST(WideLineJoin, JoinKeepsTheOtherFieldsOfItsPoints) {
  PointRecord p{0, 0, 7, 3, 1}, q{10, 0, 7, 3, 1}, r{10, 10, 7, 3, 1};
  PointRecord out[4];
  int n = 0;
  OffsetSegmentWithJoin(p, q, r, out, 1.0, n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(out[i].z, 7.0);
    EXPECT_EQ(out[i].w, 3.0);
    EXPECT_EQ(out[i].flag, 1);
  }
}

TEST(WideLineJoin, PointInBox2D) {
  struct Case {
    double x1, y1, x2, y2, x, y;
    int inside;
  };
  // The corners may come in either order, the border counts as inside, and a box shrunk to one
  // point still contains that point.
  const Case cases[] = {
      {0, 0, 10, 10, 5, 5, 1}, {0, 0, 10, 10, 10, 0, 1},  {10, 10, 0, 0, 3, 7, 1},
      {0, 0, 10, 10, 11, 5, 0}, {0, 0, 10, 10, 5, -0.1, 0}, {5, 5, 5, 5, 5, 5, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInBox2D(c.x1, c.y1, c.x2, c.y2, c.x, c.y), c.inside);
}

// ---- DrawWidePolyline ---------------------------------------------------------------

class WideLineTest : public ::testing::Test {
 protected:
  WideLineTest() {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(800, 600);
    view.InitialiseViewParameters();
    // The drawing state belongs to the application's frame and is reached through a global getter,
    // so each test starts from a default state before setting what it needs.
    state() = EntityDrawState{};
    // Half of this lies on each side of the line, so the edges expected below are 10 units away
    // from it.
    state().lineWidth = 20.0;
  }
  static EntityDrawState& state() { return *GetEntityDrawState(); }

  int Draw(std::initializer_list<PointRecord> pts) {
    int n = 0;
    for (const PointRecord& p : pts) buffer[n++] = p;
    return DrawWidePolyline(ProgramDrawContext(), &dc, &view, buffer.data(), n);
  }

  IntPoint Client(const PointRecord& world) const {
    IntPoint out;
    view.WorldToClient(world, out);
    return out;
  }
  // World points are rounded to whole pixels on both sides of a comparison, so one pixel of
  // difference on each axis is allowed.
  static bool Near(IntPoint a, IntPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

  // Finds the end caps by their two points. This works only for paths with a corner, whose
  // outlines have more points; the outlines of a single straight segment would be counted as caps
  // too.
  std::vector<platform::DcCall> TwoPointLines() const {
    std::vector<platform::DcCall> out;
    for (const platform::DcCall& call : dc.CallsNamed("Polyline"))
      if (call.points.size() == 2) out.push_back(call);
    return out;
  }

  // Declared first so that the application and its frame exist before the document and view are
  // built and outlive them.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  platform::RecordingDC dc{800, 600};
  PointWorkBuffer buffer;
};

TEST_F(WideLineTest, ThinWhereWideLinesDoNotExist) {
  // A 3-D drawing draws every line thin, and so does a 2-D line narrower
  // than two pixels.
  doc.m_n2DDrawing = 0;
  // In a 2-D drawing this width would give a band, so the thin result comes from the drawing being
  // 3-D. The second line tests the other condition with 1.9, just under the limit of two pixels.
  state().lineWidth = 5.0;
  Draw({P(-100, 0), P(100, 0)});
  doc.m_n2DDrawing = 1;
  state().lineWidth = 1.9;
  Draw({P(-100, 50), P(100, 50)});
  const std::vector<platform::DcCall> lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(Near(lines[0].points.front(), Client(P(-100, 0))));
  EXPECT_TRUE(Near(lines[1].points.front(), Client(P(-100, 50))));
  EXPECT_EQ(dc.CountOf("Polygon"), 0);
}

TEST_F(WideLineTest, OutlineCapsFollowTheEndCapBits) {
  struct Case {
    int caps;
    bool start;
    bool end;
  };
  for (const Case c : {Case{kCapBoth, true, true}, Case{kCapStart, true, false}, Case{kCapEnd, false, true},
                       Case{0, false, false}}) {
    // The recording keeps growing over the loop, so the calls of the previous case must go before
    // the counts are taken.
    dc.Clear();
    state().endCaps = c.caps;
    Draw({P(-100, 0), P(100, 0), P(100, 100)});
    const std::vector<platform::DcCall> caps = TwoPointLines();
    ASSERT_EQ(caps.size(), (c.start ? 1u : 0u) + (c.end ? 1u : 0u)) << c.caps;
    std::size_t k = 0;
    if (c.start) {
      // When both caps are present the start cap is recorded first. Each cap runs from the left
      // edge to the right one: from y = 10 to y = -10 at the start, and from x = 90 to x = 110 at
      // the end, where the path heads toward +y.
      const platform::DcCall& cap = caps[k++];
      EXPECT_TRUE(Near(cap.points[0], Client(P(-100, 10))));
      EXPECT_TRUE(Near(cap.points[1], Client(P(-100, -10))));
    }
    if (c.end) {
      const platform::DcCall& cap = caps[k];
      EXPECT_TRUE(Near(cap.points[0], Client(P(90, 100))));
      EXPECT_TRUE(Near(cap.points[1], Client(P(110, 100))));
    }
    // The two outlines, each joined at the corner: the outer one mitred at
    // (110, -10), the inner one at (90, 10).
    const std::vector<platform::DcCall> lines = dc.CallsNamed("Polyline");
    ASSERT_EQ(lines.size(), caps.size() + 2);
    // The outlines follow the caps in the recording, left before right, so they are found from the
    // back whatever number of caps was drawn.
    const platform::DcCall& left = lines[lines.size() - 2];
    const platform::DcCall& right = lines.back();
    auto has = [&](const platform::DcCall& call, IntPoint p) {
      for (const IntPoint& q : call.points)
        if (Near(q, p)) return true;
      return false;
    };
    EXPECT_TRUE(has(left, Client(P(90, 10))));
    EXPECT_TRUE(has(right, Client(P(110, -10))));
  }
}

TEST_F(WideLineTest, FilledBandIsOnePolygonWithTheWindingRule) {
  state().filled = 1;
  Draw({P(-100, 0), P(100, 0)});
  const std::vector<platform::DcCall>& calls = dc.Calls();
  // The recording is replayed in order so that the fill mode compared at the polygon is the one in
  // force at that moment, not the one left at the end.
  int fillMode = platform::kAlternate;
  int polygons = 0;
  for (const platform::DcCall& call : calls) {
    if (call.name == "SetPolyFillMode") fillMode = static_cast<int>(call.args.at(0));
    if (call.name != "Polygon") continue;
    ++polygons;
    EXPECT_EQ(fillMode, platform::kWinding);
    // Left list, right list reversed, back to the start.
    ASSERT_EQ(call.points.size(), 5u);
    EXPECT_EQ(call.points.front(), call.points.back());
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (const IntPoint& p : call.points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(maxX - minX, 200, 1);
    EXPECT_NEAR(maxY - minY, 20, 1);
  }
  EXPECT_EQ(polygons, 1);
  // The fill mode must be put back, since later drawing on the same context would otherwise fill
  // with the winding rule.
  EXPECT_EQ(dc.GetPolyFillMode(), platform::kAlternate);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(WideLineTest, FilledBandIsMirroredIntoTheBackBufferShiftedByTheOrigin) {
  platform::RecordingDC back(1600, 1200);
  state().filled = 1;
  state().backBufferDC = &back;
  // The two offsets differ in size and sign, so swapped axes or a wrong sign show up. The origin
  // is subtracted: x becomes x - 5 and y becomes y + 7.
  state().originX = 5;
  state().originY = -7;
  Draw({P(-100, 0), P(100, 0)});
  const std::vector<platform::DcCall> front = dc.CallsNamed("Polygon");
  const std::vector<platform::DcCall> mirrored = back.CallsNamed("Polygon");
  ASSERT_EQ(front.size(), 1u);
  ASSERT_EQ(mirrored.size(), 1u);
  ASSERT_EQ(front[0].points.size(), mirrored[0].points.size());
  for (std::size_t i = 0; i < front[0].points.size(); ++i) {
    EXPECT_EQ(mirrored[0].points[i].x, front[0].points[i].x - 5);
    EXPECT_EQ(mirrored[0].points[i].y, front[0].points[i].y + 7);
  }
}

// The path repeats its first point, which makes it closed. With 10 units on each side the outer
// ring runs from -10 to 110 and the inner one from 10 to 90, and the corners at the closing vertex
// (0, 0) must be mitred like the others.
TEST_F(WideLineTest, ClosedSquareRingsAreMitredAllRound) {
  state().filled = 1;
  Draw({P(0, 0), P(100, 0), P(100, 100), P(0, 100), P(0, 0)});
  const std::vector<platform::DcCall> polygons = dc.CallsNamed("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  // Two closed rings of five points and the return to the start.
  EXPECT_EQ(polygons[0].points.size(), 11u);
  auto has = [&](IntPoint p) {
    for (const IntPoint& q : polygons[0].points)
      if (Near(q, p)) return true;
    return false;
  };
  for (const PointRecord& corner : {P(-10, -10), P(110, -10), P(110, 110), P(-10, 110), P(10, 10), P(90, 90)})
    EXPECT_TRUE(has(Client(corner))) << corner.x << "," << corner.y;
}

// At (0, 0) the two long sides are only about 7.6 degrees apart, a turn of about 172 degrees and
// far beyond the mitre limit. The other two corners turn by about 94 degrees and are mitred.
TEST_F(WideLineTest, ClosedOutlineWithACutClosingJoinIsAnUntwistedRing) {
  // A thin triangle whose closing vertex is sharp: the join there is cut, and
  // each outline still closes on its own first point, without caps.
  Draw({P(0, 0), P(300, 20), P(300, -20), P(0, 0)});
  const std::vector<platform::DcCall> lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 2u);
  for (const platform::DcCall& ring : lines) {
    EXPECT_EQ(ring.points.front(), ring.points.back());
    // No edge of the ring crosses another (an untwisted ring).
    std::vector<IntPoint> v;
    // Repeated vertices are dropped first. Otherwise the edges before and after a zero-length edge
    // would share a point without being neighbours in the list, and would be reported as crossing.
    for (const IntPoint& p : ring.points)
      if (v.empty() || !(v.back() == p)) v.push_back(p);
    // The sign tells on which side of the line through a and b the point c lies; zero means on the
    // line.
    auto cross = [](IntPoint a, IntPoint b, IntPoint c) {
      return static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x);
    };
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
      for (std::size_t j = i + 2; j + 1 < v.size(); ++j) {
        if (i == 0 && j + 2 == v.size()) continue;  // neighbours across the closure
        // Two edges are apart when both ends of one lie strictly on the same side of the other's
        // line. Edges that merely touch give a product of zero and do not pass on that ground.
        const bool apart = cross(v[i], v[i + 1], v[j]) * cross(v[i], v[i + 1], v[j + 1]) > 0 ||
                           cross(v[j], v[j + 1], v[i]) * cross(v[j], v[j + 1], v[i + 1]) > 0;
        EXPECT_TRUE(apart) << "edges " << i << " and " << j;
      }
  }
}

TEST_F(WideLineTest, RepeatedPointsAreIgnoredAndASinglePointDrawsNothing) {
  // The last point differs from the one before only in z, and in a 2-D drawing it still counts as
  // a repeat. What remains is one segment with its default caps.
  Draw({P(-100, 0), P(-100, 0), P(100, 0), P(100, 0, 5)});
  EXPECT_EQ(dc.CountOf("Polyline"), 4);  // two caps and two outlines
  dc.Clear();
  Draw({P(3, 3), P(3, 3), P(3, 3, 1)});
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(WideLineTest, NoWorkingBlockDrawsNothing) {
  // Allocations fail from here to the end of the test. The call must then return 0 with nothing
  // recorded, so no part of the band may be drawn before its memory is obtained.
  platform::ScopedAllocFailure failing;
  EXPECT_EQ(Draw({P(-100, 0), P(100, 0)}), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(WideLineTest, LongLinesAreDrawnInPiecesWithCapsOnlyAtTheirEnds) {
  const int n = 4000;  // more than one piece of outline
  // A zigzag between y = -40 and y = 40 with x advancing about 0.15 per point. Nearly every step
  // reverses direction, so the corners are sharp and the outlines grow well beyond the path's own
  // points.
  for (int i = 0; i < n; ++i) buffer[i] = P(-300 + 600.0 * i / (n - 1), (i % 2) ? 40.0 : -40.0);
  EXPECT_EQ(DrawWidePolyline(ProgramDrawContext(), &dc, &view, buffer.data(), n), 1);
  // Exactly two caps means that the seams between pieces get none.
  EXPECT_EQ(TwoPointLines().size(), 2u);
  EXPECT_GE(dc.CountOf("Polyline"), 6);  // two pieces with two outlines each, and the caps
}

}  // namespace
