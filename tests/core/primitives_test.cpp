/*
 * Turns a few entered points into regular polygon outlines and into the profile and axis of swept
 * solids, and compares them with figures worked out by plane geometry. The entered points and the
 * result share one buffer and the count is passed by reference, so a test fills the buffer, calls
 * the builder once, then reads the points and count, and for solids the axis and flag as well.
 * Both fixtures keep that buffer in a guarded wrapper and examine the guard after each test. The
 * last test stands apart and covers the corners of a text frame.
 */
#include "core/primitives.h"

#include <gtest/gtest.h>

#include "support/guardedbuffer.h"
#include "support/points.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/curves.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using testsupport::Dist;
using testsupport::P;
using testsupport::SameRecord;

// Distance from p to the line through a and b.
double DistanceToLine(const PointRecord& p, const PointRecord& a, const PointRecord& b) {
  // a and b must differ: with no direction the division below is 0 / 0, and the resulting NaN
  // fails any nearness check.
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double px = p.x - a.x, py = p.y - a.y, pz = p.z - a.z;
  // The cross product's length is the distance from the line times the length of the direction, so
  // dividing by the latter leaves the perpendicular distance.
  const double cx = py * dz - pz * dy, cy = pz * dx - px * dz, cz = px * dy - py * dx;
  return std::sqrt(cx * cx + cy * cy + cz * cz) / std::sqrt(dx * dx + dy * dy + dz * dz);
}

// p turned by angle about the z axis.
PointRecord TurnAboutZ(const PointRecord& p, double angle) {
  // A positive angle turns counterclockwise seen from +z: (10, -10) turned by a quarter becomes
  // (10, 10).
  return P(p.x * std::cos(angle) - p.y * std::sin(angle), p.x * std::sin(angle) + p.y * std::cos(angle), p.z);
}

using PointBuffer = testsupport::GuardedPointBuffer;

// ---- regular polygons -----------------------------------------------------------

class PolygonRegular : public ::testing::Test {
 protected:
  // GoogleTest runs this even when an ASSERT has ended the test body early, so an overrun is
  // reported beside the failure it caused.
  void TearDown() override { EXPECT_TRUE(buf.GuardIntact()) << "the outline ran past its buffer"; }
  PointBuffer buf;
};

TEST_F(PolygonRegular, EdgeHexagonTurnsSixtyDegreesCounterClockwisePerSide) {
  int n = buf.Set({P(0, 0), P(10, 0)});
  ASSERT_EQ(DefineRegularPolygon(kCmdPolygonEdge, buf.data(), n, 6, 0), 1);
  // Six corners plus the repeated first one; n went in as 2, the number of entered points.
  ASSERT_EQ(n, 7);
  EXPECT_TRUE(SameRecord(buf[6], buf[0]));
  EXPECT_POINT_NEAR(buf[0], 0.0, 0.0, 0.0, 0.0);
  EXPECT_POINT_NEAR(buf[1], 10.0, 0.0, 0.0, 0.0);
  // The second side leaves (10, 0) at 60 degrees: 10 + 10 cos 60 = 15 and 10 sin 60 = 5 sqrt(3).
  EXPECT_POINT_NEAR(buf[2], 15.0, 5.0 * std::sqrt(3.0), 0.0, 1e-12);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(Dist(buf[i], buf[i + 1]), 10.0, 1e-9) << "side " << i;
}

TEST_F(PolygonRegular, OutlineClosesForAnySideCountThatFitsTheBuffer) {
  // An outline takes one point more than it has sides, so the largest count that fits is one below
  // the buffer's size.
  for (int sides : {3, 4, 7, 100, kCurveBufferPoints - 1}) {
    SCOPED_TRACE(sides);
    int n = buf.Set({P(2, 1, 3), P(2.5, 1, 3)});
    ASSERT_EQ(DefineRegularPolygon(kCmdPolygonEdge, buf.data(), n, sides, 0), 1);
    ASSERT_EQ(n, sides + 1);
    EXPECT_TRUE(SameRecord(buf[sides], buf[0]));
    // The last point equals the first, so any drift gathered on the way round shows up in the
    // length of this side.
    EXPECT_NEAR(Dist(buf[sides - 1], buf[sides]), 0.5, 1e-6) << "the closing side has the side length";
    for (int i = 0; i < n; ++i) ASSERT_NEAR(buf[i].z, 3.0, 1e-12);
  }
}

TEST_F(PolygonRegular, CentreVertexPutsTheEnteredPointOnAVertexOrASideMiddle) {
  struct Case {
    int sides;
    std::uint8_t sideMiddle;
    double circumradius;
  };
  // The entered point is (3, 4) away from the centre, a distance of 5. On a vertex, that is the
  // circumradius; on a side's middle it is the inner radius, and the vertices lie at 5 / cos(pi /
  // sides), which gives 5.77 for six sides and 7.07 for four.
  const Case cases[] = {{5, 0, 5.0}, {6, 1, 5.0 / std::cos(kPi / 6)}, {4, 1, 5.0 * std::sqrt(2.0)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.sides) + " sides, option " + std::to_string(k.sideMiddle));
    const PointRecord centre = P(1, 2), entered = P(4, 6);
    int n = buf.Set({centre, entered});
    ASSERT_EQ(DefineRegularPolygon(kCmdPolygonCenterVertex, buf.data(), n, k.sides, k.sideMiddle), 1);
    ASSERT_EQ(n, k.sides + 1);
    double nearestVertex = 1e300, nearestMiddle = 1e300;
    // For the last side buf[i + 1] is the closing copy of the first vertex, so no wrapping of the
    // index is needed.
    for (int i = 0; i < k.sides; ++i) {
      EXPECT_NEAR(Dist(buf[i], centre), k.circumradius, 1e-9) << "vertex " << i;
      const PointRecord middle = P((buf[i].x + buf[i + 1].x) / 2, (buf[i].y + buf[i + 1].y) / 2);
      nearestVertex = std::min(nearestVertex, Dist(buf[i], entered));
      nearestMiddle = std::min(nearestMiddle, Dist(middle, entered));
    }
    // Just the distance that belongs to the option is tested; the other one is not zero for these
    // shapes.
    EXPECT_LT(k.sideMiddle ? nearestMiddle : nearestVertex, 1e-9);
  }
}

TEST_F(PolygonRegular, ThirdPointFixesATiltedPlane) {
  // Plane through the x axis and (0, 1, 1).
  int n = buf.Set({P(0, 0, 0), P(10, 0, 0), P(3, 4, 4)});
  ASSERT_EQ(DefineRegularPolygon(kCmdPolygonEdge, buf.data(), n, 8, 0), 1);
  // The plane in question is y = z, which also holds the third point (3, 4, 4).
  for (int i = 0; i < n; ++i) EXPECT_NEAR(buf[i].y, buf[i].z, 1e-9) << "vertex " << i;
  // The check above would accept an outline turned the other way. In its own plane the fourth
  // vertex is 17.07 from the first side, so y is about 12.07 here and would be -12.07 on the wrong
  // side.
  EXPECT_GT(buf[3].y, 1.0) << "the outline turns toward the third point's side";
}

TEST_F(PolygonRegular, DegenerateInputGivesNothing) {
  struct Case {
    const char* what;
    std::uint16_t command;
    PointRecord p0, p1;
    int count, sides;
  };
  // A side count equal to the buffer's size fails by one point, that of the closing vertex.
  const Case cases[] = {
      {"two sides", kCmdPolygonEdge, P(0, 0), P(1, 0), 2, 2},
      {"no sides", kCmdPolygonEdge, P(0, 0), P(1, 0), 2, 0},
      {"negative sides", kCmdPolygonCenterVertex, P(0, 0), P(1, 0), 2, -6},
      {"outline beyond the buffer", kCmdPolygonEdge, P(0, 0), P(1, 0), 2, kCurveBufferPoints},
      {"one point", kCmdPolygonEdge, P(0, 0), P(1, 0), 1, 6},
      {"coincident points", kCmdPolygonEdge, P(3, 3, 3), P(3, 3, 3), 2, 6},
      {"not a number", kCmdPolygonEdge, P(0, 0), P(kNaN, 0), 2, 6},
      {"unknown command", 10030, P(0, 0), P(1, 0), 2, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    buf.Set({k.p0, k.p1});
    // Both points are stored in each case, so for "one point" a usable second point lies behind
    // the count and the count alone must cause the refusal.
    int n = k.count;
    EXPECT_EQ(DefineRegularPolygon(k.command, buf.data(), n, k.sides, 0), 0);
    // A refusal leaves the count as it was entered.
    EXPECT_EQ(n, k.count);
  }
}

// ---- solid primitives ------------------------------------------------------------

class PrimitiveSolid : public ::testing::Test {
 protected:
  // The guard covers a alone; b is a plain array.
  void TearDown() override { EXPECT_TRUE(a.GuardIntact()) << "the profile ran past its buffer"; }
  // Builds the primitive from the given points; the result.
  int Build(std::uint16_t command, std::initializer_list<PointRecord> pts, std::uint8_t option = 0,
            int segments = 36, int steps = 18) {
    count = a.Set(pts);
    // 99 is a value no tested primitive sets, so a flag left alone can be told from one set to -1,
    // 0, 1 or 2.
    flag = 99;
    return BuildSolidPrimitive(a.data(), count, b, command, segments, steps, flag, option);
  }
  // Holds the entered points before the call and the profile after it.
  PointBuffer a;
  // Receives the axis: b[0] is the centre or foot, b[1] a second point on it.
  PointRecord b[4] = {};
  int count = 0;
  int flag = 0;
};

TEST_F(PrimitiveSolid, SphereFromTwoPointsHasItsAxisAcrossTheRadius) {
  ASSERT_EQ(Build(kCmdSphere, {P(0, 0, 0), P(10, 0, 0)}), 1);
  EXPECT_POINT_NEAR(b[0], 0.0, 0.0, 0.0, 1e-12);
  // The radius runs along x and the axis along y; the absolute value leaves open which way it
  // points.
  EXPECT_NEAR(std::fabs(b[1].y), 10.0, 1e-9);
  EXPECT_NEAR(b[1].x, 0.0, 1e-9);
  EXPECT_NEAR(b[1].z, 0.0, 1e-9);
  // The profile: a half circle of 18 steps from pole to pole, crossing the
  // equator (which side of the axis it takes does not change the sweep).
  ASSERT_EQ(count, 19);
  EXPECT_POINT_NEAR(a[count - 1], b[1].x, b[1].y, b[1].z, 1e-9);
  EXPECT_POINT_NEAR(a[0], -b[1].x, -b[1].y, -b[1].z, 1e-9);
  // The tenth of 19 points is the middle one. The centre is the origin, so a zero dot product with
  // the axis places it on the equator.
  EXPECT_NEAR(a[9].x * b[1].x + a[9].y * b[1].y + a[9].z * b[1].z, 0.0, 1e-9);
  for (int i = 0; i < count; ++i) EXPECT_NEAR(Dist(a[i], b[0]), 10.0, 1e-9);
  EXPECT_EQ(flag, 99) << "the sphere sets no flag";

  ASSERT_EQ(Build(kCmdSphere, {P(0, 0, 0), P(10, 0, 0)}, kPrimitiveQuarterTurn), 1);
  EXPECT_NEAR(std::fabs(b[1].x), 10.0, 1e-9) << "the option turns the axis onto the radius";
  EXPECT_NEAR(b[1].y, 0.0, 1e-9);
  for (int i = 0; i < count; ++i) EXPECT_NEAR(a[i].z, 0.0, 1e-9);
}

TEST_F(PrimitiveSolid, HemispherePoleLiesOnTheSideOfTheThirdPoint) {
  // The flag tells which way the quarter circle runs: 1 from the equator to
  // the pole, -1 from the pole to the equator.
  for (int side = 0; side < 2; ++side) {
    const double z = side == 0 ? 5.0 : -5.0;
    SCOPED_TRACE(z);
    ASSERT_EQ(Build(kCmdHemisphere, {P(0, 0, 0), P(10, 0, 0), P(3, 0, z)}), 1);
    // The third point gives just the side: its height is 5, yet the pole lies at the full radius
    // of 10.
    const PointRecord pole = P(0, 0, std::copysign(10.0, z)), equator = P(10, 0, 0);
    EXPECT_POINT_NEAR(b[1], pole.x, pole.y, pole.z, 1e-9);
    ASSERT_EQ(count, 10) << "a quarter circle of 9 steps";
    // This must stop the test, because the choice of the two ends below relies on the flag being
    // one of these values.
    ASSERT_TRUE(flag == 1 || flag == -1) << flag;
    const PointRecord& from = flag == 1 ? equator : pole;
    const PointRecord& to = flag == 1 ? pole : equator;
    EXPECT_POINT_NEAR(a[0], from.x, from.y, from.z, 1e-9);
    EXPECT_POINT_NEAR(a[count - 1], to.x, to.y, to.z, 1e-9);
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(Dist(a[i], b[0]), 10.0, 1e-9);
      EXPECT_NEAR(a[i].y, 0.0, 1e-9);
      // Rules out the long way round, which would have the same ends and radius but pass through
      // negative x.
      EXPECT_GE(a[i].x, -1e-9);
    }
  }
}

TEST_F(PrimitiveSolid, CylinderConePyramidProfilesRiseAlongTheAxis) {
  struct Case {
    const char* what;
    std::uint16_t command;
    PointRecord top;
    int flag;
  };
  // The third point (3, 0, 20) contributes its height along the axis; its offset of 3 is dropped,
  // so the axis ends at (0, 0, 20). The cylinder's profile ends above the rim, those of the cone
  // and pyramid at the apex.
  const Case cases[] = {
      {"cylinder", kCmdCylinder, P(10, 0, 20), 2},
      {"cone", kCmdCone, P(0, 0, 20), 99},
      {"pyramid", kCmdPyramid, P(0, 0, 20), 99},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(Build(k.command, {P(0, 0, 0), P(10, 0, 0), P(3, 0, 20)}), 1);
    EXPECT_POINT_NEAR(b[0], 0.0, 0.0, 0.0, 1e-12);
    EXPECT_POINT_NEAR(b[1], 0.0, 0.0, 20.0, 1e-9);
    EXPECT_POINT_NEAR(a[0], 10.0, 0.0, 0.0, 1e-9);
    EXPECT_POINT_NEAR(a[1], k.top.x, k.top.y, k.top.z, 1e-9);
    EXPECT_EQ(count, 3) << "the count is left as entered";
    EXPECT_EQ(flag, k.flag);
  }
  // Two points (or a third equal to the first): no height.
  ASSERT_EQ(Build(kCmdCylinder, {P(0, 0, 0), P(10, 0, 0), P(0, 0, 0)}), 1);
  // Without height the profile shrinks to the rim point given twice, and the flag is 1 instead of
  // the 2 seen with a height.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(SameRecord(a[1], a[0]));
}

TEST_F(PrimitiveSolid, TorusProfileIsAClosedCircleAboutTheRingPoint) {
  // A height of 4 gives a tube radius of hypot(3, 4) = 5; a height of 50 would give about 50.1 and
  // is held at 10.
  for (double tubeZ : {4.0, 50.0}) {
    SCOPED_TRACE(tubeZ);
    ASSERT_EQ(Build(kCmdTorus, {P(0, 0, 0), P(10, 0, 0), P(13, 0, tubeZ)}, 0, 48, 19), 1);
    const double rho = std::min(std::hypot(3.0, tubeZ), 10.0);  // never above the ring radius
    // For the torus the step argument is the number of points, closing one included, whereas 18
    // steps of a sphere give 19 points.
    ASSERT_EQ(count, 19);
    EXPECT_NEAR(Dist(a[0], a[18]), 0.0, 1e-9);
    for (int i = 0; i < count; ++i) {
      EXPECT_NEAR(Dist(a[i], P(10, 0, 0)), rho, 1e-9);
      EXPECT_NEAR(a[i].y, 0.0, 1e-9);
    }
    // Measuring to the line lets the axis point up or down and have any length but zero.
    EXPECT_NEAR(DistanceToLine(P(0, 0, 1), b[0], b[1]), 0.0, 1e-9) << "the axis runs along z";
  }
  ASSERT_EQ(Build(kCmdTorus, {P(0, 0, 0), P(10, 0, 0)}), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_TRUE(SameRecord(a[0], a[1]));
  EXPECT_NEAR(Dist(a[0], P(10, 0, 0)), 0.0, 1e-9);
}

TEST_F(PrimitiveSolid, TubeWallSectionAndTruncatedConeTop) {
  ASSERT_EQ(Build(kCmdTube, {P(0, 0, 0), P(10, 0, 0), P(2, 0, 20), P(6, 0, -3)}), 1);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(count, 5);
  // The fourth point sets the inner radius by its distance from the axis, 6, and its z of -3 plays
  // no part. The section runs outer foot, inner foot, inner top, outer top and back to the start.
  const PointRecord wall[5] = {P(10, 0, 0), P(6, 0, 0), P(6, 0, 20), P(10, 0, 20), P(10, 0, 0)};
  for (int i = 0; i < 5; ++i) EXPECT_POINT_NEAR(a[i], wall[i].x, wall[i].y, wall[i].z, 1e-9);
  EXPECT_POINT_NEAR(b[1], 0.0, 0.0, 20.0, 1e-9);

  // Without a fourth point there is no inner wall, and the result is an open two-point profile
  // like the cylinder's.
  ASSERT_EQ(Build(kCmdTube, {P(0, 0, 0), P(10, 0, 0), P(2, 0, 20)}), 1);
  EXPECT_EQ(flag, 2);
  ASSERT_EQ(count, 2);
  EXPECT_POINT_NEAR(a[1], 10.0, 0.0, 20.0, 1e-9);

  // The top radius is the fourth point's distance from the axis, on the
  // rim's side.
  ASSERT_EQ(Build(kCmdTruncatedCone, {P(0, 0, 0), P(10, 0, 0), P(2, 0, 20), P(-4, 0, 7)}), 1);
  EXPECT_EQ(flag, 2);
  ASSERT_EQ(count, 2);
  EXPECT_POINT_NEAR(a[0], 10.0, 0.0, 0.0, 1e-9);
  // The fourth point's x of -4 becomes a radius of 4 on the positive side; the height of 20 comes
  // from the third point, not from its own z of 7.
  EXPECT_POINT_NEAR(a[1], 4.0, 0.0, 20.0, 1e-9);
}

TEST_F(PrimitiveSolid, CircumscribedPyramidHasItsFacesAtTheEnteredRadius) {
  ASSERT_EQ(Build(kCmdPyramid, {P(0, 0, 0), P(10, 0, 0), P(0, 0, 20)}, kPrimitiveCircumscribe, 4), 1);
  EXPECT_POINT_NEAR(a[1], 0.0, 0.0, 20.0, 1e-9);
  const PointRecord corner = a[0];
  EXPECT_NEAR(corner.z, 0.0, 1e-9);
  // With four sides the corner lies at 10 / cos 45 degrees = 14.14, which keeps the middle of each
  // face at 10.
  EXPECT_NEAR(std::hypot(corner.x, corner.y), 10.0 * std::sqrt(2.0), 1e-9);
  // The sweep puts the next corner a quarter turn on; the face between the
  // two has its middle at the entered rim point.
  double best = 1e300;
  // The corner may lie on either side of the rim point. From (10, -10) the positive turn gives
  // (10, 10) with its middle at (10, 0), while the negative turn misses by 14.14, so the better of
  // the two counts.
  for (double turn : {kPi / 2, -kPi / 2}) {
    const PointRecord next = TurnAboutZ(corner, turn);
    best = std::min(best, Dist(P((corner.x + next.x) / 2, (corner.y + next.y) / 2), P(10, 0, 0)));
  }
  EXPECT_LT(best, 1e-9);
}

TEST_F(PrimitiveSolid, CircumscribeAboutAxisMovesTheRimPointAboutTheAxis) {
  PointRecord pts[3] = {P(0, 0, 0), P(10, 0, 0), P(4, 0, 7)};
  double nx = 0, ny = -1, nz = 0;  // the normal of the XZ plane
  ASSERT_EQ(CircumscribeAboutAxis(pts, nx, ny, nz, kPi / 6), 1);
  // Moving out to 10 / cos 30 degrees = 11.55 while turning by 30 degrees keeps the face at
  // distance 10.
  EXPECT_NEAR(std::hypot(pts[1].x, pts[1].y), 10.0 / std::cos(kPi / 6), 1e-9);
  EXPECT_NEAR(std::fabs(std::atan2(pts[1].y, pts[1].x)), kPi / 6, 1e-9);
  EXPECT_NEAR(pts[1].z, 0.0, 1e-9);
  // The third point is put above the new rim point: its height of 7 stays, its x of 4 does not.
  EXPECT_POINT_NEAR(pts[2], pts[1].x, pts[1].y, 7.0, 1e-9);
  EXPECT_NEAR(nx * pts[1].x + ny * pts[1].y + nz * pts[1].z, 0.0, 1e-9) << "the new normal";
  // A normal without a z part means that the turned plane still contains the axis.
  EXPECT_NEAR(std::fabs(nz), 0.0, 1e-9);
}

TEST_F(PrimitiveSolid, DegenerateInputGivesNothing) {
  struct Case {
    const char* what;
    std::uint16_t command;
    std::vector<PointRecord> points;
    std::uint8_t option;
    int segments, steps;
  };
  // A circumscribed corner lies at r / cos(pi / segments), which has no finite value for two
  // segments and no meaning for none.
  const Case cases[] = {
      {"unknown command", 10066, {P(0, 0), P(10, 0)}, 0, 36, 18},
      {"one point", kCmdSphere, {P(0, 0)}, 0, 36, 18},
      {"coincident points", kCmdCone, {P(1, 1, 1), P(1, 1, 1)}, 0, 36, 18},
      {"not a number", kCmdTube, {P(0, 0), P(10, 0), P(0, kNaN, 3)}, 0, 36, 18},
      {"torus profile of two points", kCmdTorus, {P(0, 0), P(10, 0), P(12, 0, 1)}, 0, 48, 2},
      {"torus profile beyond the buffer", kCmdTorus, {P(0, 0), P(10, 0), P(12, 0, 1)}, 0, 48, 5001},
      {"circumscribing two segments", kCmdPyramid, {P(0, 0), P(10, 0), P(0, 0, 5)}, 1, 2, 18},
      {"circumscribing no segments", kCmdCylinder, {P(0, 0), P(10, 0), P(0, 0, 5)}, 1, 0, 18},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The points are a vector here and Build takes an initializer list, so its steps are repeated
    // by hand.
    for (std::size_t i = 0; i < k.points.size(); ++i) a[static_cast<int>(i)] = k.points[i];
    count = static_cast<int>(k.points.size());
    flag = 99;
    EXPECT_EQ(BuildSolidPrimitive(a.data(), count, b, k.command, k.segments, k.steps, flag, k.option), 0);
    EXPECT_EQ(flag, 99);
  }
}

TEST_F(PrimitiveSolid, LargestProfilesStayInsideTheBuffer) {
  // Points equal steps for the torus, so a request for the whole buffer fits exactly.
  ASSERT_EQ(Build(kCmdTorus, {P(0, 0), P(10, 0), P(12, 0, 1)}, 0, 48, kCurveBufferPoints), 1);
  EXPECT_EQ(count, kCurveBufferPoints);
  // Unlike the torus, the sphere brings an unusable step count into range and still succeeds.
  for (int steps : {1 << 30, 0, -5}) {
    SCOPED_TRACE(steps);
    ASSERT_EQ(Build(kCmdSphere, {P(0, 0), P(10, 0)}, 0, 16, steps), 1);
    EXPECT_GE(count, 2);
    EXPECT_LE(count, kCurveBufferPoints);
  }
}

TEST(TextFrame, BaseWidthAndHeightBecomeFourCornersByAngleAndJustification) {
  struct Case {
    const char* name;
    float angle;
    std::int8_t justification;
    // Order is base start, base end, top start, top end. Centring moves the frame back by half the
    // width, 1 - 2 = -1, and right justification by all of it, 1 - 4 = -3. The move follows the
    // turned base, so at 90 degrees it changes y: 2 - 4 = -2.
    double corners[4][2];
  } cases[] = {
      {"left", 0.0f, 0, {{1, 2}, {5, 2}, {1, 4}, {5, 4}}},
      {"centre", 0.0f, 1, {{-1, 2}, {3, 2}, {-1, 4}, {3, 4}}},
      {"right", 0.0f, 2, {{-3, 2}, {1, 2}, {-3, 4}, {1, 4}}},
      {"quarter turn", 90.0f, 0, {{1, 2}, {1, 6}, {-1, 2}, {-1, 6}}},
      {"quarter turn right", 90.0f, 2, {{1, -2}, {1, 2}, {-1, -2}, {-1, 2}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Width 4 and height 2 measured in 3-D, whatever direction they point.
    using testsupport::Pt;
    // The second point is 4 away along z and the third is (1.2, 1.6) away in y and z, a length of
    // 2. The fourth goes in empty and is filled by the call.
    PointRecord p[4] = {Pt(1, 2, 7, 0.5, 1), Pt(1, 2, 11), Pt(1, 2 + 1.2, 7 + 1.6), {}};
    EntityRecord r{};
    // The record carries the text angle in degrees in lineScale and the justification in lineType.
    r.lineScale = k.angle;
    r.lineType = k.justification;
    TextBaseToCorners(p, r);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(p[i].x, k.corners[i][0], 1e-9) << i;
      EXPECT_NEAR(p[i].y, k.corners[i][1], 1e-9) << i;
      // The corners take the first point's z exactly, although the other two points came in at 11
      // and 8.6.
      EXPECT_EQ(p[i].z, 7.0) << i;
    }
  }
}

}  // namespace
