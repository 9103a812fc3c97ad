/*
 * Tests the routines that turn entered points into stored arc, circle and ellipse definitions. A
 * typical test fills the guarded buffer, calls one routine, checks the records it left, and then
 * expands the definition into a polyline to see the curve itself. The expected arc layout is
 * centre, start, end and mostly a fourth point that fixes the plane, with the arc running
 * counter-clockwise from start to end. Ellipses use seven records, the last two being the ends of
 * the semi-axes. Refused input must return 0, and the shared fixture checks after each test that
 * nothing was written outside the buffer.
 */
#include "core/arcdefs.h"

#include <gtest/gtest.h>

#include "support/guardedbuffer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/curves.h"
#include "core/plane.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using testsupport::Dist;
using testsupport::P;
using testsupport::SameRecord;

using PointBuffer = testsupport::GuardedPointBuffer;

// A plane tilted against every axis: origin, two unit directions in it and
// its unit normal.
struct TiltedPlane {
  PointRecord origin = P(1.0, 2.0, 3.0);
  double u[3] = {1.0 / std::sqrt(2.0), 0.0, 1.0 / std::sqrt(2.0)};
  double v[3] = {-1.0 / std::sqrt(6.0), 2.0 / std::sqrt(6.0), 1.0 / std::sqrt(6.0)};
  // The cross product of u and v. As these are perpendicular unit vectors, lengths in plane
  // coordinates hold in space: At(6, 8) is 10 away from At(0, 0).
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};

  PointRecord At(double x, double y) const {
    return P(origin.x + x * u[0] + y * v[0], origin.y + x * u[1] + y * v[1], origin.z + x * u[2] + y * v[2]);
  }
  // Signed distance from the plane, zero for a point in it.
  double Off(const PointRecord& p) const {
    return (p.x - origin.x) * n[0] + (p.y - origin.y) * n[1] + (p.z - origin.z) * n[2];
  }
};

// The polyline of a stored circle or arc definition.
std::vector<PointRecord> ExpandedArc(PointBuffer& buf, int count, int steps = 18) {
  // Works on a copy because ExpandArc replaces the definition with the polyline and updates the
  // count; the tests still need the stored records. The steps are per half turn, so the default 18
  // gives 37 points for a full circle, both ends included.
  PointBuffer work;
  for (int i = 0; i < count; ++i) work[i] = buf[i];
  ExpandArc(work.data(), count, steps);
  return std::vector<PointRecord>(work.data(), work.data() + count);
}

// Distance from p to the nearest point of the polyline's vertices.
double NearestVertex(const std::vector<PointRecord>& line, const PointRecord& p) {
  // Measures to the vertices, not to the segments between them. Callers therefore pick points that
  // fall on a step, or allow for the spacing. An empty line returns 1e300, which fails the
  // comparisons made with it.
  double best = 1e300;
  for (const auto& q : line) best = std::min(best, Dist(q, p));
  return best;
}

// The aliases further down name this same class, so each group of tests gets its own suite name
// and still runs the guard check in TearDown.
class ArcDefFixture : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(buf.GuardIntact()) << "a definition wrote past its buffer"; }
  PointBuffer buf;
};

// ---- arc end onto the circle ------------------------------------------------------

using ArcDefFitEnd = ArcDefFixture;

TEST_F(ArcDefFitEnd, EndMovesAlongItsDirectionOntoTheSphereThroughTheStart) {
  // The start (3,4,0) sets the radius to 5, so the end at height 10 along z must come down to
  // height 5.
  int n = buf.Set({P(0, 0, 0), P(3, 4, 0), P(0, 0, 10)});
  FitArcEndToRadius(buf.data(), n);
  EXPECT_POINT_NEAR(buf[2], 0.0, 0.0, 5.0, 1e-12);

  // An end on the centre has no direction; two points have no end.
  n = buf.Set({P(1, 1, 1), P(4, 5, 1), P(1, 1, 1)});
  FitArcEndToRadius(buf.data(), n);
  EXPECT_POINT_NEAR(buf[2], 1.0, 1.0, 1.0, 0.0);
  buf.Set({P(0, 0, 0), P(3, 4, 0), P(0, 0, 10)});
  // With a count of 2 the third record is not part of the input and must stay at height 10,
  // although it is filled.
  FitArcEndToRadius(buf.data(), 2);
  EXPECT_POINT_NEAR(buf[2], 0.0, 0.0, 10.0, 0.0);
}

TEST_F(ArcDefFitEnd, ArrayFormsFitTheSameWayAndReadAtMostSixPoints) {
  double dx[6] = {0, 3, 0, 7, 7, 7}, dy[6] = {0, 4, 0, 7, 7, 7}, dz[6] = {0, 0, 10, 7, 7, 7};
  FitArcEndToRadiusD(dx, dy, dz, 1000000);  // arrays of six: nothing beyond is read
  EXPECT_DOUBLE_EQ(dz[2], 5.0);
  EXPECT_DOUBLE_EQ(dx[3], 7.0);

  // The float form gets a radius of 1 from its start, so the end moves from 3 to 1 along z.
  float fx[3] = {0, 1, 0}, fy[3] = {0, 0, 0}, fz[3] = {0, 0, 3};
  FitArcEndToRadiusF(fx, fy, fz, 3);
  EXPECT_FLOAT_EQ(fz[2], 1.0f);
  EXPECT_FLOAT_EQ(fx[2], 0.0f);
}

// ---- arcs -----------------------------------------------------------------------

using ArcDefByAngle = ArcDefFixture;

TEST_F(ArcDefByAngle, PositiveSweepRunsCounterClockwiseFromTheStart) {
  int n = buf.Set({P(0, 0, 2), P(10, 0, 2)});
  ASSERT_EQ(DefineArcByAngle(buf.data(), n, kPi / 2), 1);
  ASSERT_EQ(n, 4);
  EXPECT_POINT_NEAR(buf[1], 10.0, 0.0, 2.0, 1e-12);
  EXPECT_POINT_NEAR(buf[2], 0.0, 10.0, 2.0, 1e-12);
  // Four steps per half turn are 45 degrees each, so the middle vertex falls exactly on the point
  // tested next.
  const auto line = ExpandedArc(buf, n, 4);
  EXPECT_LT(NearestVertex(line, P(10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 2)), 1e-9);
  // The long way round would pass through negative x, so this rules out the three-quarter arc
  // between the same ends.
  for (const auto& q : line) EXPECT_GE(q.x, -1e-9);
}

TEST_F(ArcDefByAngle, NegativeSweepIsStoredWithStartAndEndExchanged) {
  int n = buf.Set({P(0, 0), P(10, 0)});
  // Stored arcs run counter-clockwise. A clockwise quarter from (10,0) reaches (0,-10), so it is
  // kept as the arc from (0,-10) to (10,0), which covers the same points.
  ASSERT_EQ(DefineArcByAngle(buf.data(), n, -kPi / 2), 1);
  EXPECT_POINT_NEAR(buf[1], 0.0, -10.0, 0.0, 1e-12);  // the computed point starts
  EXPECT_POINT_NEAR(buf[2], 10.0, 0.0, 0.0, 1e-12);   // the entered start ends
  const auto line = ExpandedArc(buf, n, 4);
  EXPECT_LT(NearestVertex(line, P(10 * std::cos(-kPi / 4), 10 * std::sin(-kPi / 4))), 1e-9);
  for (const auto& q : line) EXPECT_LE(q.y, 1e-9);
}

TEST_F(ArcDefByAngle, PlanePointNeverFallsOnTheStartRadius) {
  // With the sweep at three quarters of the start angle the plane point's
  // angle s/4 + sweep equals the start angle: the point must still leave the
  // radius, or the expander loses the arc's plane.
  const TiltedPlane plane;
  int n = buf.Set({plane.At(0, 0), plane.At(0, 10), plane.At(7, 3)});
  PlaneRotation r{};
  ASSERT_EQ(PolygonPlaneRotation(buf.data(), n, &r, 1), 1);
  // Copies are rotated because RotatePointToPlane changes the point in place, and the definition
  // still needs the entered records.
  PointRecord c0 = buf[0], c1 = buf[1];
  RotatePointToPlane(&c0, r);
  RotatePointToPlane(&c1, r);
  // The start angle is measured in the rotated plane, since the 3/4 relation concerns that angle
  // and not the one in the plane's own u and v.
  const double s = VectorAngle(c1.x - c0.x, c1.y - c0.y, nullptr);
  ASSERT_EQ(DefineArcByAngle(buf.data(), n, 0.75 * s), 1);
  // A plane point on the start radius would leave the three points collinear. The expanded points
  // would then leave the tilted plane, which the first check catches; the second checks the
  // radius.
  for (const auto& q : ExpandedArc(buf, n)) {
    EXPECT_NEAR(plane.Off(q), 0.0, 1e-9);
    EXPECT_NEAR(Dist(q, plane.At(0, 0)), 10.0, 1e-9);
  }
}

TEST_F(ArcDefByAngle, DegenerateInputGivesNothing) {
  // Centre and start coincide, so there is no radius. The cases after it are a sweep that is not a
  // number and a missing start, where the count must also stay as it was.
  int n = buf.Set({P(1, 2, 3), P(1, 2, 3)});
  EXPECT_EQ(DefineArcByAngle(buf.data(), n, 1.0), 0);
  n = buf.Set({P(0, 0), P(5, 0)});
  EXPECT_EQ(DefineArcByAngle(buf.data(), n, kNaN), 0);
  n = 1;
  EXPECT_EQ(DefineArcByAngle(buf.data(), n, 1.0), 0);
  EXPECT_EQ(n, 1);
}

using ArcDefCenterBeginEnd = ArcDefFixture;

TEST_F(ArcDefCenterBeginEnd, EndTakesTheRadiusAndTheArcRunsCounterClockwise) {
  int n = buf.Set({P(0, 0, 1), P(10, 0, 1), P(0, 3, 1)});
  ASSERT_EQ(DefineArcCenterBeginEnd(buf.data(), n), 1);
  ASSERT_EQ(n, 4);
  // The end was entered at distance 3 and gives only its direction; the radius of 10 comes from
  // the start.
  EXPECT_POINT_NEAR(buf[2], 0.0, 10.0, 1.0, 1e-12);
  // The fourth record holds the plane point, which must stay at the height of the others.
  EXPECT_NEAR(buf[3].z, 1.0, 1e-12);
  const auto line = ExpandedArc(buf, n);
  EXPECT_EQ(line.size(), 10u);  // a quarter turn at 18 steps per half turn
  EXPECT_POINT_NEAR(line.back(), 0.0, 10.0, 1.0, 1e-9);
}

TEST_F(ArcDefCenterBeginEnd, EndOnTheStartRayIsAnExactFullCircleInItsPlane) {
  const TiltedPlane plane;
  // A fourth point fixes the plane that the collinear three leave open.
  int n = buf.Set({plane.At(0, 0), plane.At(6, 8), plane.At(12, 16), plane.At(-3, 5)});
  ASSERT_EQ(DefineArcCenterBeginEnd(buf.data(), n), 1);
  // The entered end lies at distance 20 on the same ray, so it moves onto the start. The records
  // must be identical, not just close, for the arc to count as a full circle.
  EXPECT_TRUE(SameRecord(buf[2], buf[1]));
  const auto line = ExpandedArc(buf, n);
  ASSERT_EQ(line.size(), 37u);
  EXPECT_TRUE(SameRecord(line.front(), line.back()));
  for (const auto& q : line) {
    EXPECT_NEAR(plane.Off(q), 0.0, 1e-9);
    EXPECT_NEAR(Dist(q, plane.At(0, 0)), 10.0, 1e-9);
  }
}

TEST_F(ArcDefCenterBeginEnd, CollinearPointsTakeTheFallbackPlane) {
  // Centre, start and end on one line give no plane of their own: P1 raised
  // by 10 in y fixes it (here the XY plane), and the arc is a half circle.
  int n = buf.Set({P(0, 0), P(10, 0), P(-4, 0)});
  ASSERT_EQ(DefineArcCenterBeginEnd(buf.data(), n), 1);
  // The end at -4 is moved out to the radius of 10 on its own side of the centre.
  EXPECT_POINT_NEAR(buf[2], -10.0, 0.0, 0.0, 1e-12);
  const auto line = ExpandedArc(buf, n);
  for (const auto& q : line) EXPECT_NEAR(q.z, 0.0, 1e-12);
  // Counter-clockwise from (10,0) to (-10,0) leads over the top. The check would fail for the
  // lower half, which has the same ends.
  EXPECT_LT(NearestVertex(line, P(0, 10)), 1e-9);
}

TEST_F(ArcDefCenterBeginEnd, TooFewOrCoincidentPointsGiveNothing) {
  // Two points leave out the end; in the next case the start lies on the centre and gives no
  // radius.
  int n = buf.Set({P(0, 0), P(10, 0)});
  EXPECT_EQ(DefineArcCenterBeginEnd(buf.data(), n), 0);
  n = buf.Set({P(4, 4), P(4, 4), P(0, 1)});
  EXPECT_EQ(DefineArcCenterBeginEnd(buf.data(), n), 0);
}

using ArcDefEndsAndRadius = ArcDefFixture;

TEST_F(ArcDefEndsAndRadius, CentreLiesOnTheBisectorAsFarFromTheChordAsTheThirdPoint) {
  // The chord runs at 45 degrees; the third point lies 3 units to its left.
  const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
  // In the chord's own directions the third point is 2 along and 3 to the left. Only the 3
  // matters: the centre is expected at 5 along, the middle of the chord, and 3 to the left.
  int n = buf.Set({P(0, 0), P(10 * c, 10 * s), P(2 * c + 3 * -s, 2 * s + 3 * c)});
  ASSERT_EQ(DefineArcEndsAndRadius(buf.data(), n), 1);
  ASSERT_EQ(n, 4);
  EXPECT_POINT_NEAR(buf[0], 5 * c - 3 * s, 5 * s + 3 * c, 0.0, 1e-9);
  EXPECT_POINT_NEAR(buf[1], 0.0, 0.0, 0.0, 1e-12);
  EXPECT_POINT_NEAR(buf[2], 10 * c, 10 * s, 0.0, 1e-9);
  n = 2;
  EXPECT_EQ(DefineArcEndsAndRadius(buf.data(), n), 0);
}

// ---- tangent arc ------------------------------------------------------------------

using ArcDefTangent = ArcDefFixture;

TEST_F(ArcDefTangent, ThirdPointChoosesTheSideAndTheDirection) {
  // Tangent along +x ending at the origin; radius 10, a quarter turn long.
  struct Case {
    PointRecord side;
    PointRecord centre, start, end;
  };
  // The tangent point is the start or the end depending on which way the arc leaves it, because
  // storage is counter-clockwise. In the first row the centre (0,-10) sees the tangent point at 90
  // degrees and the far end at 180, so it starts there; in the second the far end is at 0 degrees
  // and comes first.
  const Case cases[] = {
      {P(-1, -1), P(0, -10), P(0, 0), P(-10, -10)},  // below, back: from the tangent point
      {P(1, -1), P(0, -10), P(10, -10), P(0, 0)},    // below, ahead: to the tangent point
      {P(1, 1), P(0, 10), P(0, 0), P(10, 10)},       // above, ahead
      {P(-1, 1), P(0, 10), P(-10, 10), P(0, 0)},     // above, back
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.side.x) + "," + std::to_string(k.side.y));
    int n = buf.Set({P(-10, 0), P(0, 0), k.side});
    // Length over radius is the turn: 10 * pi / 2 over 10 is a quarter.
    ASSERT_EQ(DefineTangentArc(buf.data(), n, 10.0, 10.0 * kPi / 2), 1);
    ASSERT_EQ(n, 4);
    EXPECT_POINT_NEAR(buf[0], k.centre.x, k.centre.y, 0.0, 1e-9);
    EXPECT_POINT_NEAR(buf[1], k.start.x, k.start.y, 0.0, 1e-9);
    EXPECT_POINT_NEAR(buf[2], k.end.x, k.end.y, 0.0, 1e-9);
    const auto line = ExpandedArc(buf, n);
    EXPECT_EQ(line.size(), 10u) << "a quarter turn";
  }
}

TEST_F(ArcDefTangent, LengthOfAFullTurnOrMoreGivesAClosedCircleInATiltedPlane) {
  const TiltedPlane plane;
  // The first length is exactly one turn, the second almost 16. Both must give one closed circle
  // and not an arc of the remainder.
  for (double length : {2 * kPi * 10, 1000.0}) {
    SCOPED_TRACE(length);
    int n = buf.Set({plane.At(-10, 0), plane.At(0, 0), plane.At(-1, -1)});
    ASSERT_EQ(DefineTangentArc(buf.data(), n, 10.0, length), 1);
    EXPECT_TRUE(SameRecord(buf[1], buf[2]));
    const auto line = ExpandedArc(buf, n);
    ASSERT_EQ(line.size(), 37u);
    EXPECT_TRUE(SameRecord(line.front(), line.back()));
    // The side point At(-1, -1) lies below the tangent line, so the circle's centre is 10 below
    // the tangent point, at At(0, -10).
    for (const auto& q : line) {
      EXPECT_NEAR(plane.Off(q), 0.0, 1e-9);
      EXPECT_NEAR(Dist(q, plane.At(0, -10)), 10.0, 1e-9);
    }
  }
}

TEST_F(ArcDefTangent, DegenerateInputGivesNothing) {
  struct Case {
    const char* what;
    PointRecord p0, p1;
    double radius, length;
  };
  // In the first row the points differ by 0.000009 on each axis, which makes them about 0.0000156
  // apart. The limit named there thus applies to each coordinate and not to the distance.
  const Case cases[] = {
      {"tangent line within 0.00001", P(0, 0, 0), P(0.000009, -0.000009, 0.000009), 10.0, 5.0},
      {"zero radius", P(-10, 0), P(0, 0), 0.0, 5.0},
      {"negative radius", P(-10, 0), P(0, 0), -3.0, 5.0},
      {"NaN length", P(-10, 0), P(0, 0), 10.0, kNaN},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int n = buf.Set({k.p0, k.p1, P(-1, -1)});
    EXPECT_EQ(DefineTangentArc(buf.data(), n, k.radius, k.length), 0);
  }
  // Without a third point there is no side to choose, so valid radius and length are not enough.
  int n = buf.Set({P(-10, 0), P(0, 0)});
  EXPECT_EQ(DefineTangentArc(buf.data(), n, 10.0, 5.0), 0);
}

// ---- quarter and semi circle --------------------------------------------------------

using ArcDefQuarterSemi = ArcDefFixture;

TEST_F(ArcDefQuarterSemi, QuarterCircleSpansNinetyDegreesCounterClockwiseBetweenTheEnds) {
  int n = buf.Set({P(0, 0, 4), P(2, 0, 4)});
  ASSERT_EQ(DefineQuarterCircle(buf.data(), n), 1);
  // A quarter circle is complete with three records, since centre and ends are not collinear and
  // fix the plane themselves.
  ASSERT_EQ(n, 3);
  EXPECT_POINT_NEAR(buf[0], 1.0, 1.0, 4.0, 1e-12);
  EXPECT_POINT_NEAR(buf[1], 0.0, 0.0, 4.0, 1e-12);
  EXPECT_POINT_NEAR(buf[2], 2.0, 0.0, 4.0, 1e-12);
  const auto line = ExpandedArc(buf, n, 4);
  EXPECT_EQ(line.size(), 3u);
  // The radius is the square root of 2, as the centre (1,1) is one unit away from both ends on
  // each axis. The arc's lowest point is the middle one of its three vertices.
  EXPECT_LT(NearestVertex(line, P(1, 1 - std::sqrt(2.0), 4)), 1e-9);
}

TEST_F(ArcDefQuarterSemi, SemiCircleFromTwoPointsIgnoresWhateverTheBufferHeldAfterThem) {
  // A stale third record (here not even a number) must not fix the plane.
  buf[2] = P(kNaN, 7, 7);
  buf[3] = P(kNaN, 7, 7);
  int n = buf.Set({P(0, 0), P(10, 0)});
  ASSERT_EQ(DefineSemiCircle(buf.data(), n), 1);
  EXPECT_POINT_NEAR(buf[0], 5.0, 0.0, 0.0, 1e-12);
  const auto line = ExpandedArc(buf, n);
  EXPECT_EQ(line.size(), 19u);
  for (const auto& q : line) EXPECT_NEAR(q.z, 0.0, 1e-12);
  EXPECT_LT(NearestVertex(line, P(5, -5)), 1e-9);  // counter-clockwise from the first end
}

TEST_F(ArcDefQuarterSemi, SemiCircleLiesInThePlaneOfAnEnteredThirdPoint) {
  // The third point has y = 0 like the ends, so the half circle must stand in the XZ plane instead
  // of the default XY plane.
  int n = buf.Set({P(0, 0, 0), P(10, 0, 0), P(3, 0, 5)});
  ASSERT_EQ(DefineSemiCircle(buf.data(), n), 1);
  const auto line = ExpandedArc(buf, n);
  EXPECT_EQ(line.size(), 19u);
  for (const auto& q : line) {
    EXPECT_NEAR(q.y, 0.0, 1e-9);
    EXPECT_NEAR(Dist(q, P(5, 0, 0)), 5.0, 1e-9);
  }
}

TEST_F(ArcDefQuarterSemi, CoincidentOrMissingEndsGiveNothing) {
  int n = buf.Set({P(3, 3), P(3, 3)});
  EXPECT_EQ(DefineQuarterCircle(buf.data(), n), 0);
  // Runs on the same records and count, after the quarter circle has refused them.
  EXPECT_EQ(DefineSemiCircle(buf.data(), n), 0);
  n = 1;
  EXPECT_EQ(DefineQuarterCircle(buf.data(), n), 0);
  EXPECT_EQ(DefineSemiCircle(buf.data(), n), 0);
}

// ---- arc by radius ------------------------------------------------------------------

using ArcDefRadiusBeginEnd = ArcDefFixture;

TEST_F(ArcDefRadiusBeginEnd, CentreSitsOnTheSideOfTheThirdPoint) {
  // Half the chord is 5 and the radius 10, so the centre lies sqrt(100 - 25), about 8.66, from the
  // chord.
  const double h = std::sqrt(100.0 - 25.0);
  struct Case {
    const char* what;
    int points;
    PointRecord side;
    double centreY;
  };
  // Only the side of the third point counts, not its distance: (4,20) lies beyond the centre and
  // gives the same result as the two-point row.
  const Case cases[] = {
      {"two points: to the left of start->end", 2, P(0, 0), h},
      {"side point below", 3, P(4, -1), -h},
      {"side point above", 3, P(4, 20), h},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The side record is written in the two-point row as well, but its count of 2 leaves it out of
    // the input.
    buf.Set({P(0, 0), P(10, 0), k.side});
    int n = k.points;
    ASSERT_EQ(DefineArcRadiusBeginEnd(buf.data(), n, 10.0), 1);
    ASSERT_EQ(n, 4);
    EXPECT_POINT_NEAR(buf[0], 5.0, k.centreY, 0.0, 1e-9);
    EXPECT_POINT_NEAR(buf[1], 0.0, 0.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(buf[2], 10.0, 0.0, 0.0, 1e-9);
  }
}

TEST_F(ArcDefRadiusBeginEnd, RadiusOfHalfTheChordGivesAHalfCircleAndLessGivesNothing) {
  int n = buf.Set({P(0, 0), P(10, 0), P(5, -3)});
  ASSERT_EQ(DefineArcRadiusBeginEnd(buf.data(), n, 5.0), 1);
  // With a radius of half the chord the centre falls on the chord's middle, so the side point has
  // no effect on it.
  EXPECT_POINT_NEAR(buf[0], 5.0, 0.0, 0.0, 1e-12);
  EXPECT_EQ(ExpandedArc(buf, n).size(), 19u);
  // 4.999999 is just too short to reach both ends; the negative radius is long enough in size but
  // must still be refused.
  for (double radius : {4.999999, 0.0, -20.0, kNaN}) {
    SCOPED_TRACE(radius);
    n = buf.Set({P(0, 0), P(10, 0), P(5, -3)});
    EXPECT_EQ(DefineArcRadiusBeginEnd(buf.data(), n, radius), 0);
  }
}

TEST_F(ArcDefRadiusBeginEnd, ThirdPointDifferingOnlyInDepthIsKept) {
  // The third point has the same x and y as the end, so comparing only those two would drop it as
  // a repeat and lose the XZ plane.
  int n = buf.Set({P(0, 0, 0), P(10, 0, 0), P(10, 0, 5)});
  ASSERT_EQ(DefineArcRadiusBeginEnd(buf.data(), n, 10.0), 1);
  // The plane is XZ: the centre leaves the chord toward +z.
  EXPECT_POINT_NEAR(buf[0], 5.0, 0.0, std::sqrt(75.0), 1e-9);
  n = buf.Set({P(0, 0, 0), P(10, 0, 0), P(10, 0, 0)});
  ASSERT_EQ(DefineArcRadiusBeginEnd(buf.data(), n, 10.0), 1);  // an equal third point is dropped
  EXPECT_NEAR(buf[0].z, 0.0, 1e-12);
}

// ---- circles --------------------------------------------------------------------------

using ArcDefCircle = ArcDefFixture;

TEST_F(ArcDefCircle, CenterOutsideCompletesTheFourPointDefinition) {
  int n = buf.Set({P(1, 1, 2), P(6, 1, 3)});
  ASSERT_EQ(DefineCircleCenterOutside(buf.data(), n), 1);
  ASSERT_EQ(n, 4);
  // Equal start and end records mark a full circle.
  EXPECT_TRUE(SameRecord(buf[2], buf[1]));
  EXPECT_POINT_NEAR(buf[3], 6.0, 11.0, 3.0, 0.0);  // across the chord in the plan view

  n = buf.Set({P(1, 1, 2), P(6, 1, 3), P(6, 1, 3)});
  ASSERT_EQ(DefineCircleCenterOutside(buf.data(), n), 1);  // equal P2 counts as absent
  EXPECT_POINT_NEAR(buf[3], 6.0, 11.0, 3.0, 0.0);

  // A third point that differs from the second is kept unchanged as the plane point, even though
  // it lies off the circle.
  n = buf.Set({P(1, 1, 2), P(6, 1, 3), P(0, 0, 9)});
  ASSERT_EQ(DefineCircleCenterOutside(buf.data(), n), 1);
  EXPECT_POINT_NEAR(buf[3], 0.0, 0.0, 9.0, 0.0);

  n = buf.Set({P(1, 1, 2), P(1, 1, 2)});
  EXPECT_EQ(DefineCircleCenterOutside(buf.data(), n), 0);
}

TEST_F(ArcDefCircle, CenterRadiusFromOnePointLiesInTheDrawingsXYPlane) {
  int n = buf.Set({P(3, 4, 5)});
  ASSERT_EQ(DefineCircleCenterRadius(buf.data(), n, 7.0), 1);
  ASSERT_EQ(n, 4);
  // With no direction entered, the start is placed along x from the centre: 3 + 7 = 10.
  EXPECT_POINT_NEAR(buf[1], 10.0, 4.0, 5.0, 1e-12);
  const auto line = ExpandedArc(buf, n);
  ASSERT_EQ(line.size(), 37u);
  for (const auto& q : line) {
    EXPECT_NEAR(q.z, 5.0, 1e-12);
    EXPECT_NEAR(Dist(q, P(3, 4, 5)), 7.0, 1e-9);
  }
}

TEST_F(ArcDefCircle, CenterRadiusTakesTheDirectionOfTheSecondPoint) {
  int n = buf.Set({P(0, 0), P(0, 3)});
  ASSERT_EQ(DefineCircleCenterRadius(buf.data(), n, 7.0), 1);
  // The entered point at distance 3 gives only the direction; the start goes to the radius of 7
  // along it.
  EXPECT_POINT_NEAR(buf[1], 0.0, 7.0, 0.0, 1e-12);
  EXPECT_POINT_NEAR(buf[3], -10.0, 3.0, 0.0, 1e-9);  // 10 units to the left of P0->P1

  // A third point differing from the second only in depth fixes the plane.
  n = buf.Set({P(0, 0, 0), P(3, 0, 0), P(3, 0, 4)});
  ASSERT_EQ(DefineCircleCenterRadius(buf.data(), n, 7.0), 1);
  EXPECT_POINT_NEAR(buf[1], 7.0, 0.0, 0.0, 1e-12);
  for (const auto& q : ExpandedArc(buf, n)) EXPECT_NEAR(q.y, 0.0, 1e-9);

  // Neither a zero radius nor one that is not a number describes a circle, although the points are
  // good.
  for (double radius : {0.0, kNaN}) {
    n = buf.Set({P(0, 0), P(0, 3)});
    EXPECT_EQ(DefineCircleCenterRadius(buf.data(), n, radius), 0);
  }
}

TEST_F(ArcDefCircle, ThreePointCircleRunsThroughAllThree) {
  const TiltedPlane plane;
  // All three points are 10 from At(0, 0), which must therefore come out as the centre.
  const PointRecord a = plane.At(10, 0), b = plane.At(0, 10), c = plane.At(-6, -8);
  int n = buf.Set({a, b, c});
  ASSERT_EQ(DefineCircle3Point(kCmdCircle3Point, buf.data(), n), 1);
  ASSERT_EQ(n, 4);
  EXPECT_NEAR(Dist(buf[0], plane.At(0, 0)), 0.0, 1e-9);
  EXPECT_TRUE(SameRecord(buf[1], buf[2]));
  // One-degree steps on a radius of 10 put the vertices about 0.175 apart, so a point on the
  // circle is at most about 0.087 from a vertex. That is why the limit below is 0.1.
  const auto line = ExpandedArc(buf, n, 180);
  for (const auto& q : line) EXPECT_NEAR(plane.Off(q), 0.0, 1e-9);
  for (const auto& p : {a, b, c}) EXPECT_LT(NearestVertex(line, p), 0.1);
}

TEST_F(ArcDefCircle, ThreePointCircleWithOppositeFirstPointsKeepsItsPlane) {
  // The first two points are diametrically opposite: the stored plane point
  // must not lie on the line through the centre and the start.
  const TiltedPlane plane;
  int n = buf.Set({plane.At(10, 0), plane.At(-10, 0), plane.At(0, 10)});
  ASSERT_EQ(DefineCircle3Point(kCmdCircle3Point, buf.data(), n), 1);
  const auto line = ExpandedArc(buf, n);
  ASSERT_EQ(line.size(), 37u);
  for (const auto& q : line) {
    EXPECT_NEAR(plane.Off(q), 0.0, 1e-9);
    EXPECT_NEAR(Dist(q, plane.At(0, 0)), 10.0, 1e-9);
  }
}

TEST_F(ArcDefCircle, ThreePointArcPassesThroughTheMiddlePoint) {
  struct Case {
    const char* what;
    PointRecord first, middle, last;
  };
  const TiltedPlane plane;
  // In the second row the way through (0,-10) is clockwise, so the arc must be stored from the
  // last point to the first. The third starts at an angle of about 1e-10, right beside the jump
  // between zero and a full turn.
  const Case cases[] = {
      {"middle on the counter-clockwise way", P(10, 0), P(0, 10), P(-10, 0)},
      {"middle on the far side: ends exchanged", P(10, 0), P(0, -10), P(-10, 0)},
      {"start near angle zero", P(10, 1e-9), P(0, -10), P(-10, 0)},
      {"tilted plane", plane.At(10, 0), plane.At(0, -10), plane.At(-6, 8)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int n = buf.Set({k.first, k.middle, k.last});
    ASSERT_EQ(DefineCircle3Point(kCmdArc3Point, buf.data(), n), 1);
    const auto line = ExpandedArc(buf, n, 180);
    EXPECT_LT(NearestVertex(line, k.middle), 0.1);
    // Either end may come first because of the exchange, so the line's ends are compared with
    // both.
    EXPECT_LT(std::min(Dist(line.front(), k.first), Dist(line.front(), k.last)), 1e-9) << "starts at an end";
    EXPECT_LT(std::min(Dist(line.back(), k.first), Dist(line.back(), k.last)), 1e-9) << "ends at an end";
  }
}

TEST_F(ArcDefCircle, ThreePointDegenerateInputGivesNothing) {
  struct Case {
    const char* what;
    std::uint16_t command;
    PointRecord a, b, c;
  };
  // The repeated first and third points are refused by both commands, for the arc as well as the
  // circle. The last row has good points, so only its command number can cause the refusal.
  const Case cases[] = {
      {"collinear", kCmdCircle3Point, P(0, 0), P(5, 5), P(10, 10)},
      {"first equals third", kCmdArc3Point, P(0, 0), P(5, 5), P(0, 0)},
      {"first equals third (circle)", kCmdCircle3Point, P(0, 0), P(5, 5), P(0, 0)},
      {"unknown command", 10030, P(10, 0), P(0, 10), P(-10, 0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int n = buf.Set({k.a, k.b, k.c});
    EXPECT_EQ(DefineCircle3Point(k.command, buf.data(), n), 0);
  }
}

// ---- ellipses -------------------------------------------------------------------------

using ArcDefEllipse = ArcDefFixture;

// True when p lies on the ellipse with centre c, semi-axes a (along x) and b.
double EllipseResidual(const PointRecord& p, const PointRecord& c, double a, double b) {
  // Returns a number: 0 on the ellipse, negative inside, positive outside. With a = 10 and b = 4
  // the centre gives -1.
  const double u = (p.x - c.x) / a, v = (p.y - c.y) / b;
  return u * u + v * v - 1.0;
}

TEST_F(ArcDefEllipse, TwoPointsGiveACircleShapedEllipseInTheXYPlane) {
  int n = buf.Set({P(2, 3, 4), P(12, 3, 4)});
  ASSERT_EQ(DefineEllipse(kCmdEllipse, buf.data(), n), 1);
  ASSERT_EQ(n, 7);
  // Two points give one semi-axis of 10 along x; the other is set to the same length at a right
  // angle.
  EXPECT_POINT_NEAR(buf[2], 2.0, 13.0, 4.0, 1e-12);
  EXPECT_POINT_NEAR(buf[5], 12.0, 3.0, 4.0, 1e-12);
  EXPECT_POINT_NEAR(buf[6], 2.0, 13.0, 4.0, 1e-12);
  // ExpandEllipse works in place and changes the count, so the seven stored records are checked
  // before this.
  int count = n;
  ASSERT_EQ(ExpandEllipse(kEntEllipse, buf.data(), count, 18), 1);
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(buf[i].z, 4.0, 1e-12);
    EXPECT_NEAR(Dist(buf[i], P(2, 3, 4)), 10.0, 1e-9);
  }
}

TEST_F(ArcDefEllipse, ThreePointsFixTheRatioAndFillTheAxisPoints) {
  int n = buf.Set({P(0, 0), P(10, 0), P(6, 2)});
  ASSERT_EQ(DefineEllipse(kCmdEllipse, buf.data(), n), 1);
  // Solves the ellipse equation at (6,2) for the second semi-axis: (6/10)^2 = 0.36, so b = 2 /
  // sqrt(0.64) = 2.5.
  const double b = 2.0 / std::sqrt(1.0 - 0.36);
  EXPECT_POINT_NEAR(buf[5], 10.0, 0.0, 0.0, 1e-12);
  EXPECT_POINT_NEAR(buf[6], 0.0, b, 0.0, 1e-12);
  // The axis points the user did not enter are the semi-axis ends.
  EXPECT_TRUE(SameRecord(buf[3], buf[5]));
  EXPECT_TRUE(SameRecord(buf[4], buf[6]));
}

TEST_F(ArcDefEllipse, FiveAxisPointsPutTheSecondAxisOnThePerpendicular) {
  int n = buf.Set({P(0, 0), P(10, 0), P(0, 4), P(10, 0), P(3, 4)});
  ASSERT_EQ(DefineEllipse(kCmdEllipse, buf.data(), n), 1);
  // The fifth point was entered at (3,4). Its height above the first axis is kept and its shift of
  // 3 along that axis is dropped.
  EXPECT_POINT_NEAR(buf[4], 0.0, 4.0, 0.0, 1e-12);
  EXPECT_POINT_NEAR(buf[6], 0.0, 4.0, 0.0, 1e-12);
}

TEST_F(ArcDefEllipse, ArcEndsAreMovedExactlyOntoTheEllipse) {
  // Start and end entered off the ellipse of semi-axes 10 and 4.
  int n = buf.Set({P(0, 0, 1), P(8, 1, 1), P(-2, 5, 1), P(10, 0, 1), P(0, 4, 1)});
  ASSERT_EQ(DefineEllipse(kCmdEllipticalArc, buf.data(), n), 1);
  ASSERT_EQ(n, 7);
  // The start moves along its ray from the centre: (8,1) becomes about (9.54, 1.19), where 0.954^2
  // + 0.298^2 is about 1.
  EXPECT_NEAR(EllipseResidual(buf[1], buf[0], 10, 4), 0.0, 1e-12);
  EXPECT_NEAR(EllipseResidual(buf[2], buf[0], 10, 4), 0.0, 1e-12);
  // Scaling y by 10/4 turns the ellipse into a circle. The angle in that scaled view must be the
  // same before and after the move, so the point was not shifted sideways.
  EXPECT_NEAR(std::atan2(buf[1].y * 10 / 4, buf[1].x), std::atan2(1 * 10.0 / 4, 8), 1e-12);
  EXPECT_NEAR(buf[2].z, 1.0, 1e-12);
  // Expanding the stored arc starts and ends at exactly those points.
  int count = n;
  ASSERT_EQ(ExpandEllipse(kEntEllipseArc, buf.data(), count, 36), 1);
  EXPECT_POINT_NEAR(buf[0], 8 / std::hypot(8, 2.5) * 10, 2.5 / std::hypot(8, 2.5) * 4, 1.0, 1e-9);
}

TEST_F(ArcDefEllipse, DegenerateInputGivesNothing) {
  struct Case {
    const char* what;
    std::uint16_t command;
    std::vector<PointRecord> points;
  };
  // In the second row x = 11 exceeds the semi-axis of 10, so 1 - 1.21 is negative and no second
  // axis exists. In the third the height is 0, which would make that axis zero.
  const Case cases[] = {
      {"one point", kCmdEllipse, {P(0, 0)}},
      {"point beyond the axis end", kCmdEllipse, {P(0, 0), P(10, 0), P(11, 1)}},
      {"point on the axis line", kCmdEllipse, {P(0, 0), P(10, 0), P(5, 0)}},
      {"arc without an end", kCmdEllipticalArc, {P(0, 0), P(10, 0), P(10, 0)}},
      {"all on the axis (zero ratio)", kCmdEllipse, {P(0, 0), P(5, 0), P(3, 0), P(8, 0)}},
      {"not an ellipse command", kCmdArc3Point, {P(0, 0), P(10, 0), P(6, 2)}},
      {"NaN point", kCmdEllipse, {P(0, 0), P(10, kNaN), P(6, 2)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (std::size_t i = 0; i < k.points.size(); ++i) buf[static_cast<int>(i)] = k.points[i];
    int n = static_cast<int>(k.points.size());
    EXPECT_EQ(DefineEllipse(k.command, buf.data(), n), 0);
  }
}

// ---- bounds -----------------------------------------------------------------------------

using ArcDefBounds = ArcDefFixture;

TEST_F(ArcDefBounds, HugeCountsAndNonNumbersStayInsideTheBuffer) {
  using Routine = std::function<int(PointRecord*, int&)>;
  // The routines take different extra arguments. Lambdas fix those values so that the table can
  // run them all through one signature.
  const std::pair<const char*, Routine> routines[] = {
      {"by angle", [](PointRecord* p, int& n) { return DefineArcByAngle(p, n, 1.0); }},
      {"center begin end", DefineArcCenterBeginEnd},
      {"ends and radius", DefineArcEndsAndRadius},
      {"tangent", [](PointRecord* p, int& n) { return DefineTangentArc(p, n, 10.0, 20.0); }},
      {"quarter", DefineQuarterCircle},
      {"semi", DefineSemiCircle},
      {"radius begin end", [](PointRecord* p, int& n) { return DefineArcRadiusBeginEnd(p, n, 100.0); }},
      {"center outside", DefineCircleCenterOutside},
      {"center radius", [](PointRecord* p, int& n) { return DefineCircleCenterRadius(p, n, 5.0); }},
      {"3-point circle", [](PointRecord* p, int& n) { return DefineCircle3Point(kCmdCircle3Point, p, n); }},
      {"3-point arc", [](PointRecord* p, int& n) { return DefineCircle3Point(kCmdArc3Point, p, n); }},
      {"ellipse", [](PointRecord* p, int& n) { return DefineEllipse(kCmdEllipse, p, n); }},
      {"elliptical arc", [](PointRecord* p, int& n) { return DefineEllipse(kCmdEllipticalArc, p, n); }},
  };
  for (const auto& [name, routine] : routines) {
    SCOPED_TRACE(name);
    // Every record of the buffer entered, and the count far beyond it.
    for (int i = 0; i < kCurveBufferPoints; ++i) buf[i] = P(std::cos(i) * 10, std::sin(i) * 10, 0);
    // The count claims about a billion points, so a routine that trusted it would run far past the
    // buffer.
    int n = 1 << 30;
    const int result = routine(buf.data(), n);
    if (result) {
      // Seven records, the size of an ellipse, is the largest definition. Success itself is not
      // required here, since some routines may refuse these points.
      EXPECT_LE(n, 7);
    }
    // Checked inside the loop so that a failure names the routine; TearDown alone would only show
    // that one of them wrote too far.
    EXPECT_TRUE(buf.GuardIntact());

    // Only the first point is usable, so each routine lacks a valid second point and has to return
    // 0.
    buf.Set({P(0, 0), P(kNaN, 1), P(1, kNaN), P(kNaN, kNaN)});
    n = 4;
    EXPECT_EQ(routine(buf.data(), n), 0);
    // A negative count must be treated as too few points and not turn into a large size.
    n = -5;
    EXPECT_EQ(routine(buf.data(), n), 0);
  }
}

}  // namespace
