// Intersections of picked geometry: segments, a line with circles, arcs and
// ellipses, two circles in one plane and in crossing planes, two planes,
// and the ellipse frame.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../viewcmd_fixture.h"
#include "core/arcdefs.h"
#include "core/plane.h"
#include "view/pick/intersect.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// Feeds small drawings of known geometry to the intersection functions and compares the results
// with positions that follow from simple figures. AddArc, AddCircle and AddEllipse turn centres,
// radii and angles into stored points and return the entity index that the functions take. Outputs
// start as the guess where the choice between two crossings is tested, or as a marker such as -99
// where a failed call must leave them alone. A Drawing made with true is 2-D and takes depth from
// the view; one made with false is 3-D, where the shapes' planes matter.
constexpr double kNear = 1e-9;
// What the 3-D answers are held to: the plane and matching tolerances.
constexpr double kNear3D = 1e-6;
constexpr double kDepth2D = 7.0;
// Turns the degrees used in the tables into the radians that std::cos and std::sin take.
constexpr double kDegree = kHalfTurn / 180.0;
constexpr int kWholeLine = 1;
constexpr int kSegmentOnly = 0;

struct V3 {
  double x, y, z;
};
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(V3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
PointRecord At(V3 v) { return P(v.x, v.y, v.z); }

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

::testing::AssertionResult PointNear(const PointRecord& actual, const PointRecord& expected, double tolerance) {
  // A tolerance of 0.0 is allowed and asks for exact equality. A NaN coordinate makes the
  // comparison false, so it is reported as a failure.
  if (Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ") for ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
// A macro, so that a failure is reported at the line of the check and not inside a helper.
#define EXPECT_POINT_NEAR(actual, expected, tolerance) EXPECT_TRUE(PointNear((actual), (expected), (tolerance)))

// Returns the index of the last entity, so the first add to an empty drawing gives 0. The points
// go through a work buffer, while the count passed is that of the list.
int AddEntity(CHALVDoc& doc, unsigned type, std::vector<PointRecord> points) {
  PointWorkBuffer buffer;
  for (std::size_t i = 0; i < points.size(); ++i) buffer[static_cast<int>(i)] = points[i];
  EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<std::int32_t>(points.size()), std::string(), 0), 1);
  return doc.GetEntityCount() - 1;
}

// A circle or arc (counter-clockwise from `from` to `to` degrees; equal
// angles make a full circle) of radius r about c in the plane spanned by
// the unit vectors u and v.
int AddArc(CHALVDoc& doc, V3 c, double r, double from, double to, V3 u = {1, 0, 0}, V3 v = {0, 1, 0}) {
  // A point at angle t is c + r cos(t) u + r sin(t) v, which holds for a tilted plane as long as u
  // and v are perpendicular unit vectors.
  auto on = [&](double degrees) {
    const double t = degrees * kDegree;
    return At(Add(c, Add(Scale(u, r * std::cos(t)), Scale(v, r * std::sin(t)))));
  };
  const PointRecord start = on(from);
  const PointRecord end = from == to ? start : on(to);
  // The fourth point lies 90 degrees past the start whatever the sweep, so with the centre and the
  // start it fixes the plane even for a full circle. For 300 to 60 degrees it is at 390, that is
  // 30.
  return AddEntity(doc, kEntCircleArc, {At(c), start, end, on(from + 90.0)});
}
int AddCircle(CHALVDoc& doc, V3 c, double r, V3 u = {1, 0, 0}, V3 v = {0, 1, 0}) {
  // Equal angles make the end a copy of the start, which is how a full circle is stored.
  return AddArc(doc, c, r, 0.0, 0.0, u, v);
}

// An ellipse-like entity of its seven stored points: centre, start, end,
// the two axis points and the two semi-axis ends, the major semi-axis a
// turned by `turn` degrees, the minor one a * ratio; start and end at the
// given eccentric angles.
int AddEllipse(CHALVDoc& doc, unsigned type, double a, double ratio, double turn, double from = 0.0,
               double to = 90.0) {
  const double t = turn * kDegree;
  // Takes an eccentric angle, not the direction seen from the centre: with a = 10 and ratio 0.5,
  // 45 degrees gives (7.07, 3.54) in the ellipse's own axes.
  auto on = [&](double degrees) {
    const double e = degrees * kDegree;
    const double u = a * std::cos(e), w = a * ratio * std::sin(e);
    return P(u * std::cos(t) - w * std::sin(t), u * std::sin(t) + w * std::cos(t));
  };
  const PointRecord major = on(0.0), minor = on(90.0);
  return AddEntity(doc, type, {P(0, 0), on(from), on(to), major, minor, major, minor});
}

// Takes a point from the axes of an ellipse turned about the origin to drawing coordinates: (8, 3)
// turned by 30 degrees becomes about (5.43, 6.60).
PointRecord Turned(double x, double y, double degrees) {
  const double t = degrees * kDegree;
  return P(x * std::cos(t) - y * std::sin(t), x * std::sin(t) + y * std::cos(t));
}

// ---- segments ---------------------------------------------------------------

TEST(IntersectSegments, TwoDCrossingsOfTheLines) {
  Drawing d(true);
  d.view().snapDepth2D = kDepth2D;
  struct Case {
    const char* what;
    PointRecord a1, a2, b1, b2;
    int result;
    PointRecord expected;
    int kind;  // crossing code; -2 when only the sign is checked
  };
  // The lines are crossed, not the segments: (0, 0)-(1, 1) and (10, 0)-(9, 1) stop far short, yet
  // y = x and y = 10 - x give (5, 5) with result 1. The kind tells them apart: 1 inside both, 0
  // beyond the segments, above 1 at an end, -1 without a crossing.
  const Case cases[] = {
      {"crossing inside both", P(0, 0), P(10, 10), P(0, 10), P(10, 0), 1, P(5, 5, kDepth2D), 1},
      {"not reaching each other", P(0, 0), P(1, 1), P(10, 0), P(9, 1), 1, P(5, 5, kDepth2D), 0},
      {"meeting at an end", P(0, 0), P(5, 5), P(5, 5), P(10, 0), 1, P(5, 5, kDepth2D), -2},
      {"parallel", P(0, 0), P(10, 0), P(0, 1), P(10, 1), 0, P(0, 0), -1},
      {"collinear and overlapping", P(0, 0), P(10, 0), P(5, 0), P(15, 0), 0, P(0, 0), -1},
      {"degenerate first segment", P(3, 3), P(3, 3), P(0, 10), P(10, 0), 0, P(0, 0), -1},
      // The points' own z plays no part in a 2-D drawing.
      {"depths ignored", P(0, 0, 3), P(10, 10, -4), P(0, 10, 9), P(10, 0, 1), 1, P(5, 5, kDepth2D), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PointRecord untouched = P(-99, -99, -99);
    PointRecord out = untouched;
    EXPECT_EQ(IntersectLineSegments(d.doc, c.a1, c.a2, c.b1, c.b2, out), c.result);
    // Where no crossing is expected the marker must still be there, so this also checks that a
    // failed call writes nothing.
    EXPECT_POINT_NEAR(out, c.result ? c.expected : untouched, kNear);

    PointRecord a1 = c.a1, a2 = c.a2, b1 = c.b1, b2 = c.b2;
    PointRecord classified = untouched;
    int kind = -99;
    EXPECT_EQ(ClassifySegmentIntersection(d.doc, a1, a2, b1, b2, classified, kind), c.result);
    if (c.kind == -2) {
      EXPECT_GT(kind, 1) << "an end bit is set";
    } else {
      EXPECT_EQ(kind, c.kind);
    }
    EXPECT_POINT_NEAR(classified, c.result ? c.expected : untouched, kNear);
  }
}

TEST(IntersectSegments, TwoDWithoutAnActiveViewLiesAtZeroDepth) {
  Drawing d(true);
  d.view().snapDepth2D = kDepth2D;
  // The view still holds a depth of 7, but with no active child view the depth falls back to 0.
  d.app.frame.SetActiveChildView(nullptr);
  PointRecord out{};
  ASSERT_EQ(IntersectLineSegments(d.doc, P(0, 0), P(10, 10), P(0, 10), P(10, 0), out), 1);
  EXPECT_POINT_NEAR(out, P(5, 5, 0), kNear);
}

TEST(IntersectSegments, ThreeDNeedsOnePlane) {
  Drawing d(false);
  struct Case {
    const char* what;
    PointRecord a1, a2, b1, b2;
    int result;
    PointRecord expected;
  };
  const Case cases[] = {
      {"in the plane x = 5", P(5, 0, 0), P(5, 10, 10), P(5, 0, 10), P(5, 10, 0), 1, P(5, 5, 5)},
      {"in a slanted plane, beyond the segments", P(0, 0, 0), P(1, 1, 1), P(10, 0, 0), P(9, 1, 1), 1,
       P(5, 5, 5)},
      {"in the plane z = 3", P(0, 0, 3), P(10, 10, 3), P(0, 10, 3), P(10, 0, 3), 1, P(5, 5, 3)},
      {"0.005 apart: within the plane tolerance", P(0, 0, 0), P(10, 10, 0), P(0, 10, 0.005), P(10, 0, 0.005), 1,
       P(5, 5, 0)},
      {"0.02 apart in depth", P(0, 0, 0), P(10, 10, 0), P(0, 10, 0.02), P(10, 0, 0.02), 0, P(0, 0)},
      {"skew", P(0, 0, 0), P(10, 0, 0), P(5, -5, 1), P(5, 5, 3), 0, P(0, 0)},
      {"parallel in one plane", P(0, 0, 0), P(10, 0, 10), P(0, 5, 0), P(10, 5, 10), 0, P(0, 0)},
      {"all on one line", P(0, 0, 0), P(1, 1, 1), P(2, 2, 2), P(3, 3, 3), 0, P(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PointRecord untouched = P(-99, -99, -99);
    PointRecord out = untouched;
    EXPECT_EQ(IntersectLineSegments(d.doc, c.a1, c.a2, c.b1, c.b2, out), c.result);
    EXPECT_POINT_NEAR(out, c.result ? c.expected : untouched, kNear3D);
  }
}

TEST(IntersectSegments, ClassifyReportsTheKindInThreeD) {
  Drawing d(false);
  PointRecord a1 = P(5, 0, 0), a2 = P(5, 10, 10), b1 = P(5, 0, 10), b2 = P(5, 10, 0);
  PointRecord out{};
  int kind = -99;
  EXPECT_EQ(ClassifySegmentIntersection(d.doc, a1, a2, b1, b2, out, kind), 1);
  EXPECT_EQ(kind, 1) << "inside both segments, at no end";
  EXPECT_POINT_NEAR(a1, P(5, 0, 0), 0.0) << "the caller's points stay as they were";

  // In the plane y = 0 the lines (t, 0, t) and (10 - t, 0, t) meet at t = 5, while each segment
  // ends at t = 1.
  PointRecord c1 = P(0, 0, 0), c2 = P(1, 0, 1), e1 = P(10, 0, 0), e2 = P(9, 0, 1);
  EXPECT_EQ(ClassifySegmentIntersection(d.doc, c1, c2, e1, e2, out, kind), 1);
  EXPECT_EQ(kind, 0) << "the crossing lies beyond both segments";
  EXPECT_POINT_NEAR(out, P(5, 0, 5), kNear3D);

  // Out of one plane: no crossing code is obtained at all.
  PointRecord f1 = P(0, 0, 0), f2 = P(10, 10, 0), g1 = P(0, 10, 0.02), g2 = P(10, 0, 0.02);
  // Reset because the call before left 0 in it. Here the marker must survive, unlike the parallel
  // lines of a 2-D drawing, which report -1.
  kind = -99;
  EXPECT_EQ(ClassifySegmentIntersection(d.doc, f1, f2, g1, g2, out, kind), 0);
  EXPECT_EQ(kind, -99);
}

// ---- a line with a circle or arc ---------------------------------------------------

struct LineCase {
  // One line against a curve. The first pair expected is the preferred crossing, the second the
  // other one, which is given even when it lies outside an arc's sweep.
  const char* what;
  PointRecord a, b;
  PointRecord guess;
  int wholeLine;
  int result;
  PointRecord first, second;  // expected pairs (x, y)
};

void CheckLineCases(const CHALVDoc& doc, std::int32_t entity, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PointRecord line[2] = {c.a, c.b};
    // The pairs carry values both ways: they go in as the guess and come out as crossings, so they
    // must be filled anew for each case.
    double x1 = c.guess.x, y1 = c.guess.y, x2 = c.guess.x, y2 = c.guess.y;
    EXPECT_EQ(IntersectLineWithArc(doc, line, entity, x1, y1, x2, y2, c.wholeLine), c.result);
    // On a miss just the result is compared here; that the pairs stay unwritten is tested
    // separately.
    if (c.result) {
      EXPECT_POINT_NEAR(P(x1, y1), c.first, 1e-7);
      EXPECT_POINT_NEAR(P(x2, y2), c.second, 1e-7);
    }
  }
}

TEST(IntersectLineWithArc, FullCircle) {
  Drawing d(true);
  const int circle = AddCircle(d.doc, {0, 0, 0}, 5.0);
  // The segment's limits count in one row and not in another: from x = 6 to 10 it falls short of
  // the crossing at x = 4 and fails, but the tangent at (0, 5) is accepted from a segment running
  // from x = 20 to 30.
  CheckLineCases(
      d.doc, circle,
      {
          {"both crossings inside, nearer the guess first", P(-10, 3), P(10, 3), P(3, 3), kSegmentOnly, 1, P(4, 3),
           P(-4, 3)},
          {"the other guess", P(-10, 3), P(10, 3), P(-3, 3), kSegmentOnly, 1, P(-4, 3), P(4, 3)},
          {"below the centre", P(10, -3), P(-10, -3), P(-3, -3), kSegmentOnly, 1, P(-4, -3), P(4, -3)},
          {"a vertical line", P(3, 10), P(3, -10), P(3, -3), kSegmentOnly, 1, P(3, -4), P(3, 4)},
          {"through the centre", P(-10, -10), P(10, 10), P(1, 1), kSegmentOnly, 1,
           P(5 / std::sqrt(2.0), 5 / std::sqrt(2.0)), P(-5 / std::sqrt(2.0), -5 / std::sqrt(2.0))},
          // One crossing inside the segment's box makes both valid on a full
          // circle: the one nearer the guess comes first even off the segment.
          {"once inside the box", P(0, 3), P(10, 3), P(-3, 3), kSegmentOnly, 1, P(-4, 3), P(4, 3)},
          {"segment short of the circle", P(6, 3), P(10, 3), P(4, 3), kSegmentOnly, 0, P(0, 0), P(0, 0)},
          {"its whole line reaches it", P(6, 3), P(10, 3), P(-3, 3), kWholeLine, 1, P(-4, 3), P(4, 3)},
          {"tangent: one point in both pairs", P(-10, 5), P(10, 5), P(3, 5), kSegmentOnly, 1, P(0, 5), P(0, 5)},
          {"tangent beyond the segment", P(20, 5), P(30, 5), P(3, 5), kSegmentOnly, 1, P(0, 5), P(0, 5)},
      });
}

TEST(IntersectLineWithArc, MissesAndBadEntitiesLeaveThePairs) {
  Drawing d(true);
  const int circle = AddCircle(d.doc, {0, 0, 0}, 5.0);
  const int line = AddEntity(d.doc, kEntVector, {P(0, 0), P(1, 1)});
  struct Case {
    const char* what;
    PointRecord a, b;
    std::int32_t entity;
  };
  // The whole line is allowed in these calls, so a 0 cannot come from a segment being too short.
  // The point (2, 2) lies 2.83 from the centre, well off the circle of radius 5.
  const Case cases[] = {
      {"passing by", P(-10, 6), P(10, 6), circle},
      {"a zero-length line off the circle", P(2, 2), P(2, 2), circle},
      {"not a curve", P(-10, 0), P(10, 0), line},
      {"no such entity", P(-10, 0), P(10, 0), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PointRecord points[2] = {c.a, c.b};
    // Four different values, so that a swap of the pairs would show as well as a write.
    double x1 = 1, y1 = 2, x2 = 3, y2 = 4;
    EXPECT_EQ(IntersectLineWithArc(d.doc, points, c.entity, x1, y1, x2, y2, kWholeLine), 0);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(x2, 3);
    EXPECT_EQ(y2, 4);
  }
}

TEST(IntersectLineWithArc, EveryDirectionMeetsTheCircleOnTheLine) {
  // The two solutions come from the line's angle and the side of the
  // centre: every direction and side must give points on both.
  Drawing d(true);
  const double r = 5.0;
  const int circle = AddCircle(d.doc, {1, 2, 0}, r);
  for (int degrees = 0; degrees < 360; degrees += 15) {
    // Signed distances of the line from the centre, covering both sides and a line through the
    // centre. With 24 directions this makes 72 lines.
    for (double offset : {-3.0, 0.0, 2.5}) {
      const double t = degrees * kDegree;
      // The foot of the perpendicular from the centre (1, 2) to the line. The ends lie 20 to
      // either side of it, so both crossings are inside the segment for a radius of 5.
      const PointRecord across = P(1 - offset * std::sin(t), 2 + offset * std::cos(t));
      const PointRecord a = P(across.x - 20 * std::cos(t), across.y - 20 * std::sin(t));
      const PointRecord b = P(across.x + 20 * std::cos(t), across.y + 20 * std::sin(t));
      const PointRecord line[2] = {a, b};
      // The guess is the line's start, which is why the crossing nearer to a is expected in the
      // first pair.
      double x1 = a.x, y1 = a.y, x2 = a.x, y2 = a.y;
      ASSERT_EQ(IntersectLineWithArc(d.doc, line, circle, x1, y1, x2, y2, kSegmentOnly), 1)
          << degrees << " " << offset;
      for (const PointRecord& q : {P(x1, y1), P(x2, y2)}) {
        EXPECT_NEAR(std::hypot(q.x - 1, q.y - 2), r, 1e-9) << degrees << " " << offset;
        // Distance from the line.
        EXPECT_NEAR(-(q.x - across.x) * std::sin(t) + (q.y - across.y) * std::cos(t), 0.0, 1e-9)
            << degrees << " " << offset;
      }
      // The chord length proves that the two points are different crossings and not one given
      // twice: offset -3 gives 2 * sqrt(25 - 9) = 8.
      EXPECT_NEAR(std::hypot(x1 - x2, y1 - y2), 2 * std::sqrt(r * r - offset * offset), 1e-9);
      EXPECT_LE(std::hypot(x1 - a.x, y1 - a.y), std::hypot(x2 - a.x, y2 - a.y)) << "the nearer one first";
    }
  }
}

TEST(IntersectLineWithArc, ArcKeepsOnlyItsSweep) {
  Drawing d(true);
  const int quarter = AddArc(d.doc, {0, 0, 0}, 5.0, 0.0, 90.0);
  // The sweep outranks the guess: on y = 3 the crossing (4, 3) at about 37 degrees is in the
  // quarter and comes first, though the guess is beside (-4, 3) at about 143 degrees. With the
  // whole line allowed the sweep no longer counts and the guess decides again.
  CheckLineCases(
      d.doc, quarter,
      {
          {"the crossing outside the sweep is dropped", P(-10, 3), P(10, 3), P(-4, 3), kSegmentOnly, 1, P(4, 3),
           P(-4, 3)},
          {"both outside the sweep", P(-10, -3), P(10, -3), P(4, -3), kSegmentOnly, 0, P(0, 0), P(0, 0)},
          {"the whole line takes the circle", P(-10, 3), P(10, 3), P(-4, 3), kWholeLine, 1, P(-4, 3), P(4, 3)},
          // The segment stops just short of the arc's start: the point
          // within 0.001 of the start is kept all the same.
          {"rescued at the start", P(-10, 0), P(4.998, 0), P(-5, 0), kSegmentOnly, 1, P(5, 0), P(-5, 0)},
          {"the chord: both ends", P(5, 0), P(0, 5), P(0.1, 4.9), kSegmentOnly, 1, P(0, 5), P(5, 0)},
      });
  // An arc across 0 degrees: from 300 to 60.
  const int wrapped = AddArc(d.doc, {0, 0, 0}, 5.0, 300.0, 60.0);
  // The crossings at x = 3 are at about 53 and 307 degrees, one on each side of 0, and both belong
  // to the sweep. Those at x = -3, about 127 and 233 degrees, do not.
  CheckLineCases(d.doc, wrapped,
                 {
                     {"both sides of 0 degrees", P(3, -10), P(3, 10), P(3, 3), kSegmentOnly, 1, P(3, 4), P(3, -4)},
                     {"the far side is no part of it", P(-3, -10), P(-3, 10), P(-3, 3), kSegmentOnly, 0, P(0, 0),
                      P(0, 0)},
                 });
}

TEST(IntersectLineWithArc, EllipseThroughItsFrame) {
  // a = 10, b = 5 turned by 30 degrees; in its own axes the line v = 3
  // meets it at u = +-8.
  Drawing d(true);
  const double turn = 30.0;
  // In the ellipse's own axes u * u / 100 + 9 / 25 = 1 gives u = 8 or -8.
  const int ellipse = AddEllipse(d.doc, kEntEllipse, 10.0, 0.5, turn);
  // The point (8, 3) has the eccentric angle with cosine 0.8 and sine 0.6, about 37 degrees, and
  // so lies in the sweep from 0 to 90; (-8, 3), at about 143, lies outside.
  const int ccwArc = AddEllipse(d.doc, kEntEllipseArc, 10.0, 0.5, turn, 0.0, 90.0);
  const int cwArc = AddEllipse(d.doc, kEntEllipseArc5, 10.0, 0.5, turn, 0.0, 90.0);
  const PointRecord a = Turned(-20, 3, turn), b = Turned(20, 3, turn);
  const PointRecord right = Turned(8, 3, turn), left = Turned(-8, 3, turn);
  const PointRecord nearLeft = Turned(-7, 3, turn);
  // The guess sits beside the left crossing, so the full ellipse puts left first. The two arcs
  // below get a guess on the side they do not cover and must still put their own crossing first.
  CheckLineCases(d.doc, ellipse, {{"full ellipse", a, b, nearLeft, kSegmentOnly, 1, left, right}});
  // Counter-clockwise from the major axis to the minor one: only u = 8.
  CheckLineCases(d.doc, ccwArc, {{"counter-clockwise arc", a, b, nearLeft, kSegmentOnly, 1, right, left}});
  // The same ends stored clockwise: the other three quarters, only u = -8.
  CheckLineCases(d.doc, cwArc, {{"clockwise arc", a, b, Turned(7, 3, turn), kSegmentOnly, 1, left, right}});
}

TEST(IntersectSegmentWithArc, TwoDTakesTheViewDepthAndTheGuess) {
  Drawing d(true);
  d.view().snapDepth2D = kDepth2D;
  const int circle = AddCircle(d.doc, {0, 0, 0}, 5.0);
  const int quarter = AddArc(d.doc, {0, 0, 0}, 5.0, 0.0, 90.0);
  struct Case {
    const char* what;
    std::int32_t entity;
    PointRecord guess;
    int wholeLine;
    int result;
    PointRecord expected;
  };
  // One point comes back instead of two pairs, so the guess alone picks it where both crossings
  // are valid. Its z is the view's depth of 7, although the segment and the circles are stored at
  // 0.
  const Case cases[] = {
      {"circle, guess right", circle, P(3, 3), kSegmentOnly, 1, P(4, 3, kDepth2D)},
      {"circle, guess left", circle, P(-3, 3), kSegmentOnly, 1, P(-4, 3, kDepth2D)},
      {"arc: only its own crossing", quarter, P(-3, 3), kSegmentOnly, 1, P(4, 3, kDepth2D)},
      {"arc, whole line", quarter, P(-3, 3), kWholeLine, 1, P(-4, 3, kDepth2D)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PointRecord out = P(-99, -99, -99);
    EXPECT_EQ(IntersectSegmentWithArc(d.doc, P(-10, 3), P(10, 3), c.entity, c.guess, out, c.wholeLine), c.result);
    EXPECT_POINT_NEAR(out, c.expected, 1e-7);
  }
  PointRecord out = P(-99, -99, -99);
  // Both crossings of y = -3 are outside the quarter from 0 to 90 degrees, so there is no answer
  // however near the guess is.
  EXPECT_EQ(IntersectSegmentWithArc(d.doc, P(-10, -3), P(10, -3), quarter, P(4, -3), out, kSegmentOnly), 0);
  EXPECT_POINT_NEAR(out, P(-99, -99, -99), 0.0) << "written only on success";
}

TEST(IntersectSegmentWithArc, ThreeDInTheCurvesPlane) {
  Drawing d(false);
  // A circle of 5 in the plane y = 2 (x and z span it).
  const int upright = AddCircle(d.doc, {0, 2, 0}, 5.0, {1, 0, 0}, {0, 0, 1});
  // A quarter arc of 5 about the origin in z = 0.
  const int quarter = AddArc(d.doc, {0, 0, 0}, 5.0, 0.0, 90.0);
  // The ellipse a = 10, b = 5 in z = 0.
  const int ellipse = AddEllipse(d.doc, kEntEllipse, 10.0, 0.5, 0.0);
  struct Case {
    const char* what;
    std::int32_t entity;
    PointRecord s1, s2, guess;
    int wholeLine;
    int result;
    PointRecord expected;
  };
  // Each piercing segment is halved by the curve's plane, so its midpoint is the piercing point:
  // (3, 0, 3)-(5, 4, 3) gives (4, 2, 3), at distance 5 from the centre (0, 2, 0). The segment (2,
  // 0, 3)-(4, 4, 3) gives (3, 2, 3), only 4.24 away, and fails. Rows with result 0 expect the -99
  // marker, which shows that nothing was written.
  const Case cases[] = {
      {"segment in the circle's plane", upright, P(-10, 2, 3), P(10, 2, 3), P(3, 2, 3), kSegmentOnly, 1,
       P(4, 2, 3)},
      {"the other crossing by the guess", upright, P(-10, 2, 3), P(10, 2, 3), P(-3, 2, 3), kSegmentOnly, 1,
       P(-4, 2, 3)},
      // Crossing the plane y = 2 at (4, 2, 3): the crossing nearer the
      // guess lies off the line, the other one is taken.
      {"piercing the plane on the circle", upright, P(3, 0, 3), P(5, 4, 3), P(-4, 2, 3), kSegmentOnly, 1,
       P(4, 2, 3)},
      {"piercing the plane off the circle", upright, P(2, 0, 3), P(4, 4, 3), P(-4, 2, 3), kSegmentOnly, 0,
       P(-99, -99, -99)},
      // Crossing z = 0 at (-4, 3, 0), on the circle but off the quarter arc;
      // the arc's own crossing (4, 3) lies off the segment's line.
      {"piercing the arc's plane off the arc", quarter, P(-14, 3, -1), P(6, 3, 1), P(4, 3, 0), kSegmentOnly, 0,
       P(-99, -99, -99)},
      {"the whole line takes the circle there", quarter, P(-14, 3, -1), P(6, 3, 1), P(4, 3, 0), kWholeLine, 1,
       P(-4, 3, 0)},
      {"ellipse in its plane", ellipse, P(-20, 3, 0), P(20, 3, 0), P(7, 3, 0), kSegmentOnly, 1, P(8, 3, 0)},
      {"ellipse pierced at (-8, 3)", ellipse, P(-10, 3, -1), P(-6, 3, 1), P(7, 3, 0), kSegmentOnly, 1,
       P(-8, 3, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PointRecord out = P(-99, -99, -99);
    EXPECT_EQ(IntersectSegmentWithArc(d.doc, c.s1, c.s2, c.entity, c.guess, out, c.wholeLine), c.result);
    EXPECT_POINT_NEAR(out, c.expected, kNear3D);
  }
}

// ---- two circles ------------------------------------------------------------------

TEST(IntersectCircles, InCircleOnesPlane) {
  struct Case {
    const char* what;
    V3 c2;
    double r2;
    PointRecord guess;
    int result;
    PointRecord first, second;
  };
  // Centres 8 apart with radii of 5 meet halfway, at x = 4, and sqrt(25 - 16) = 3 to either side.
  // Tangent circles, at distance 5 + 5 = 10 or 5 - 3 = 2, fill both pairs with the one point.
  // Coinciding circles have no single answer and count as a miss.
  const Case cases[] = {
      {"two points, guess above", {8, 0, 0}, 5, P(4, 2), 1, P(4, 3), P(4, -3)},
      {"two points, guess below", {8, 0, 0}, 5, P(4, -2), 1, P(4, -3), P(4, 3)},
      {"second circle to the left", {-8, 0, 0}, 5, P(-4, 2), 1, P(-4, 3), P(-4, -3)},
      {"second circle above", {0, 8, 0}, 5, P(-2, 4), 1, P(-3, 4), P(3, 4)},
      {"second circle below", {0, -8, 0}, 5, P(2, -4), 1, P(3, -4), P(-3, -4)},
      {"slanted centre line", {5, 5, 0}, 5, P(0, 4), 1, P(0, 5), P(5, 0)},
      {"tangent outside", {10, 0, 0}, 5, P(0, 0), 1, P(5, 0), P(5, 0)},
      {"tangent inside", {2, 0, 0}, 3, P(0, 0), 1, P(5, 0), P(5, 0)},
      {"apart", {11, 0, 0}, 5, P(0, 0), 0, P(0, 0), P(0, 0)},
      {"concentric", {0, 0, 0}, 3, P(0, 0), 0, P(0, 0), P(0, 0)},
      {"concentric, same radius", {0, 0, 0}, 5, P(0, 0), 0, P(0, 0), P(0, 0)},
      {"one inside the other", {1, 0, 0}, 2, P(0, 0), 0, P(0, 0), P(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d(true);
    const int circle1 = AddCircle(d.doc, {0, 0, 0}, 5.0);
    const int circle2 = AddCircle(d.doc, c.c2, c.r2);
    // The guess goes in through both pairs, and the crossing nearer to it must come out in the
    // first.
    double x1 = c.guess.x, y1 = c.guess.y, x2 = c.guess.x, y2 = c.guess.y;
    EXPECT_EQ(IntersectCircles(d.doc, circle1, circle2, x1, y1, x2, y2), c.result);
    if (c.result) {
      EXPECT_POINT_NEAR(P(x1, y1), c.first, 1e-9);
      EXPECT_POINT_NEAR(P(x2, y2), c.second, 1e-9);
    } else {
      EXPECT_EQ(x1, c.guess.x) << "the pairs are written only on success";
      EXPECT_EQ(y2, c.guess.y);
    }
  }
}

TEST(IntersectCircles, ArcsCountAsCirclesAndOtherTypesFail) {
  Drawing d(true);
  // Both arcs cover 90 to 180 degrees about their centres, which keeps them at y = 0 or above, so
  // the expected (4, -3) belongs to neither.
  const int arc1 = AddArc(d.doc, {0, 0, 0}, 5.0, 90.0, 180.0);
  const int arc2 = AddArc(d.doc, {8, 0, 0}, 5.0, 90.0, 180.0);
  double x1 = 4, y1 = -2, x2 = 4, y2 = -2;
  ASSERT_EQ(IntersectCircles(d.doc, arc1, arc2, x1, y1, x2, y2), 1);
  EXPECT_POINT_NEAR(P(x1, y1), P(4, -3), 1e-9) << "off both arcs, still given";

  const int ellipse = AddEllipse(d.doc, kEntEllipse, 10.0, 0.5, 0.0);
  // An ellipse is refused even though the other entity is an arc, and so is an index below zero in
  // the next call.
  EXPECT_EQ(IntersectCircles(d.doc, arc1, ellipse, x1, y1, x2, y2), 0);
  EXPECT_EQ(IntersectCircles(d.doc, arc1, -1, x1, y1, x2, y2), 0);
}

TEST(IntersectCurves, TwoDAndCoplanarThreeD) {
  {
    Drawing d(true);
    d.view().snapDepth2D = kDepth2D;
    const int c1 = AddCircle(d.doc, {0, 0, 0}, 5.0);
    const int c2 = AddCircle(d.doc, {8, 0, 0}, 5.0);
    PointRecord out{};
    // The two guesses lie on opposite sides of the centre line, so the answer shows which of them
    // counts.
    ASSERT_EQ(IntersectCurves(d.doc, c1, c2, P(4, -2), P(4, 2), out), 1);
    EXPECT_POINT_NEAR(out, P(4, -3, kDepth2D), 1e-9) << "chosen by the first guess";
  }
  // Both circles in the slanted plane spanned by u and v through (1, 2, 3).
  Drawing d(false);
  const double s = 1 / std::sqrt(2.0);
  // The vectors u and v are perpendicular unit vectors, so plane coordinates keep their lengths.
  // The second centre lies 8 along u, which repeats the 2-D figure: crossings at (4, 3) and (4,
  // -3) in the plane.
  const V3 u{s, 0, s}, v{0, 1, 0}, o{1, 2, 3};
  const int c1 = AddCircle(d.doc, o, 5.0, u, v);
  const int c2 = AddCircle(d.doc, Add(o, Scale(u, 8)), 5.0, u, v);
  // Places plane coordinates (a, b) in space, so guesses and answers below can be read like 2-D
  // ones.
  auto inPlane = [&](double a, double b) { return At(Add(o, Add(Scale(u, a), Scale(v, b)))); };
  PointRecord out{};
  ASSERT_EQ(IntersectCurves(d.doc, c1, c2, inPlane(4, 2), inPlane(4, 2), out), 1);
  EXPECT_POINT_NEAR(out, inPlane(4, 3), kNear3D);
  // Here too the first guess decides when the two disagree.
  ASSERT_EQ(IntersectCurves(d.doc, c1, c2, inPlane(4, -2), inPlane(4, 2), out), 1);
  EXPECT_POINT_NEAR(out, inPlane(4, -3), kNear3D);
  // A guess taken off the plane still gives the point in it.
  PointRecord lifted = inPlane(4, 2);
  lifted.x -= 2 * s;  // two units along the plane's normal (-s, 0, s)
  lifted.z += 2 * s;
  ASSERT_EQ(IntersectCurves(d.doc, c1, c2, lifted, lifted, out), 1);
  EXPECT_POINT_NEAR(out, inPlane(4, 3), kNear3D);
}

TEST(IntersectCurves, CirclesInCrossingPlanes) {
  // In all rows but the last, circle 2 stands upright, so its plane cuts z = 0 in a line parallel
  // to x. An answer needs a point of that line which both circles share: centre (10, 0, 0) with
  // radius 5 cuts it at x = 5 and 15, circle 1 at -5 and 5, so (5, 0, 0) is the answer. With
  // centre x = 20 the cuts are 15 and 25, and nothing is shared.
  struct Case {
    const char* what;
    V3 c2, u2, v2;
    double r2;
    PointRecord guess;
    int result;
    PointRecord expected;
  };
  // Circle 1: radius 5 about the origin in z = 0.
  const Case cases[] = {
      {"touching at one point", {5, 0, 5}, {1, 0, 0}, {0, 0, 1}, 5, P(0, 0), 1, P(5, 0, 0)},
      {"two crossings, one shared", {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5, P(0, 0), 1, P(5, 0, 0)},
      {"both shared, by the guess", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5, P(-4, 0, 1), 1, P(-5, 0, 0)},
      {"both shared, other guess", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5, P(4, 0, 1), 1, P(5, 0, 0)},
      {"circle 1 touches their line", {0, 5, 4}, {1, 0, 0}, {0, 0, 1}, 4, P(0, 5, 0), 1, P(0, 5, 0)},
      {"they pass each other", {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5, P(0, 0), 0, P(-99, -99, -99)},
      {"the line misses circle 2", {0, 0, 9}, {1, 0, 0}, {0, 0, 1}, 5, P(0, 0), 0, P(-99, -99, -99)},
      {"parallel planes", {0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 5, P(0, 0), 0, P(-99, -99, -99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d(false);
    const int c1 = AddCircle(d.doc, {0, 0, 0}, 5.0);
    const int c2 = AddCircle(d.doc, c.c2, c.r2, c.u2, c.v2);
    PointRecord out = P(-99, -99, -99);
    EXPECT_EQ(IntersectCurves(d.doc, c1, c2, c.guess, c.guess, out), c.result);
    EXPECT_POINT_NEAR(out, c.expected, 0.01);
  }
}

// ---- two planes -----------------------------------------------------------------

TEST(IntersectPlanes, LineOfTwoPlanes) {
  // A plane is nx * x + ny * y + nz * z + d = 0, so {0, 0, 1, -2} means z = 2.
  struct Case {
    const char* what;
    IntersectPlane p1, p2;
    int result;
    PointRecord direction, point;  // point checked exactly when given
    bool exactPoint;
  };
  const double s = 1 / std::sqrt(2.0);
  // The expected direction is the cross product of the normals, turned round if it points down:
  // (0, 0, 1) x (0, 1, 0) = (-1, 0, 0) is level and stays, while y = 2 with x = 1 gives (0, 0,
  // -1), which becomes (0, 0, 1). The slanted row leaves its exact values out and relies on the
  // general checks below.
  const Case cases[] = {
      {"z = 0 and y = 0", {0, 0, 1, 0}, {0, 1, 0, 0}, 1, P(-1, 0, 0), P(0, 0, 0), true},
      {"z = 2 and x = 3", {0, 0, 1, -2}, {1, 0, 0, -3}, 1, P(0, 1, 0), P(3, 0, 2), true},
      {"x = 1 and y = 2: up", {1, 0, 0, -1}, {0, 1, 0, -2}, 1, P(0, 0, 1), P(1, 2, 0), true},
      {"y = 2 and x = 1: turned up", {0, 1, 0, -2}, {1, 0, 0, -1}, 1, P(0, 0, 1), P(1, 2, 0), true},
      {"slanted", {s, 0, s, -1}, {0, s, s, 2}, 1, P(0, 0, 0), P(0, 0, 0), false},
      {"parallel", {0, 0, 1, 0}, {0, 0, -1, 5}, 0, P(0, 0, 0), P(0, 0, 0), false},
      {"the same plane", {s, s, 0, 1}, {s, s, 0, 1}, 0, P(0, 0, 0), P(0, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PointRecord direction = P(-99, -99, -99), point = P(-99, -99, -99);
    // Fatal, because after a wrong result the direction and point would not be worth checking.
    ASSERT_EQ(IntersectPlanes(c.p1, c.p2, direction, point), c.result);
    if (!c.result) continue;
    if (c.exactPoint) {
      EXPECT_POINT_NEAR(direction, c.direction, 1e-12);
      EXPECT_POINT_NEAR(point, c.point, 1e-12);
    }
    // On both planes, along both, a unit vector not pointing down.
    for (const IntersectPlane& p : {c.p1, c.p2}) {
      // These hold for whichever point of the line is given: the point satisfies both plane
      // equations, and the direction is at right angles to both normals.
      EXPECT_NEAR(p.nx * point.x + p.ny * point.y + p.nz * point.z + p.d, 0.0, 1e-12);
      EXPECT_NEAR(p.nx * direction.x + p.ny * direction.y + p.nz * direction.z, 0.0, 1e-12);
    }
    EXPECT_NEAR(std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z), 1.0,
                1e-12);
    EXPECT_GE(direction.z, 0.0);
  }
}

// ---- the ellipse frame ---------------------------------------------------------

TEST(EllipseParameters, AxisRatioAndMinorAxisEnd) {
  const double turn = 30.0 * kDegree;
  const double c = std::cos(turn), s = std::sin(turn);
  // Works like the helper in AddEllipse, but about the centre (2, 1), so a result that ignored the
  // centre would not fit.
  auto on = [&](double a, double ratio, double degrees) {
    const double e = degrees * kDegree;
    const double u = a * std::cos(e), w = a * ratio * std::sin(e);
    return P(2 + u * c - w * s, 1 + u * s + w * c);
  };
  const PointRecord centre = P(2, 1);
  const PointRecord major = on(10, 0.5, 0), minor = on(10, 0.5, 90);
  struct Case {
    const char* what;
    unsigned type;
    std::vector<PointRecord> points;
    int result;
    double ratio, sine, cosine;
    bool writesMinorEnd;
  };
  // With fewer than seven points the ratio has to come from a point on the ellipse: at 60 degrees
  // it lies 5 along the major axis and 4.33 across, and 4.33 / sqrt(100 - 25) = 0.5. A point on
  // the axis itself, on(4, 0, 0), says nothing of the width, and the ratio expected is 1.
  const std::vector<Case> cases = {
      {"seven points: ratio from point 6", kEntEllipseArc, {centre, on(10, .5, 10), on(10, .5, 80), major, minor, major,
                                                             minor},
       1, 0.5, s, c, false},
      {"four points: point 3 is the axis", kEntEllipseArc, {centre, on(10, .5, 20), on(10, .5, 60), major}, 1, 0.5, s,
       c, true},
      {"three points: point 2 on the ellipse", kEntEllipse, {centre, major, on(10, .5, 60)}, 1, 0.5, s, c, true},
      {"three points, point 2 on the axis", kEntEllipse, {centre, major, on(4, 0, 0)}, 1, 1.0, s, c, false},
      {"two points", kEntEllipse, {centre, major}, 0, -1, -1, -1, false},
      {"an arc without ends", kEntEllipseArc, {centre, major, major, major}, 0, -1, -1, -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Eight slots although a case fills at most seven: the minor axis end may be written to
    // points[6] when just three or four points were given, so the array must reach beyond the
    // count passed.
    std::vector<PointRecord> points(8, P(0, 0));
    std::copy(k.points.begin(), k.points.end(), points.begin());
    // The failing rows expect -1 in all three, which shows that they are set on success alone.
    double ratio = -1, sine = -1, cosine = -1;
    EXPECT_EQ(EllipseParameters(k.type, points.data(), static_cast<std::int32_t>(k.points.size()), ratio, sine,
                                cosine),
              k.result);
    EXPECT_NEAR(ratio, k.ratio, 1e-9);
    EXPECT_NEAR(sine, k.sine, 1e-9);
    EXPECT_NEAR(cosine, k.cosine, 1e-9);
    // True for the rows where the minor end is not among the input points and has to be worked
    // out.
    if (k.writesMinorEnd) {
      EXPECT_POINT_NEAR(points[6], minor, 1e-9);
    }
  }
}

TEST(EllipseParameters, FrameRoundTripAndCircle) {
  const double turn = 30.0 * kDegree;
  const double c = std::cos(turn), s = std::sin(turn);
  const double a = 10.0, ratio = 0.5;
  const PointRecord centre = P(2, 1);
  for (int degrees = 0; degrees < 360; degrees += 45) {
    // A point of the ellipse lands on the circle of radius a; any point
    // comes back where it was.
    const double e = degrees * kDegree;
    const double u = a * std::cos(e), w = a * ratio * std::sin(e);
    double x = 2 + u * c - w * s, y = 1 + u * s + w * c;
    // Kept because the mapping overwrites x and y in place, and both the factor and the way back
    // are measured against the old position.
    const double x0 = x, y0 = y;
    double factor = 0.0;
    // Removes the turn and stretches the minor direction by 1 / ratio, leaving the centre where it
    // is. At 90 degrees the point is 5 from the centre and lands 10 away, so the factor is 2; at 0
    // degrees it is 1.
    MapPointToEllipseFrame(centre, x, y, s, c, ratio, factor);
    EXPECT_NEAR(std::hypot(x - 2, y - 1), a, 1e-9) << degrees;
    // On the circle the direction from the centre equals the eccentric angle, which is what lets
    // an ellipse's sweep be treated like that of a circular arc.
    EXPECT_NEAR(VectorAngle(x - 2, y - 1, nullptr), e, 1e-9) << "the eccentric angle " << degrees;
    EXPECT_NEAR(factor, a / std::hypot(x0 - 2, y0 - 1), 1e-9);
    // The way back needs the same sine, cosine and ratio, but not the factor.
    MapPointFromEllipseFrame(centre, x, y, s, c, ratio);
    EXPECT_NEAR(x, x0, 1e-9);
    EXPECT_NEAR(y, y0, 1e-9);
  }
  // The centre is the special point: its distance is 0, so a / distance has no value and the
  // factor is not checked. The point itself must stay exactly where it is.
  double x = 2, y = 1, factor = 0.0;
  MapPointToEllipseFrame(centre, x, y, s, c, ratio, factor);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
}

}  // namespace
