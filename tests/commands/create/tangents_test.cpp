// Tangent lines to circles and circles touching two or three entities,
// through the completion as the user runs them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "createfixture.h"
#include "document/blocktable.h"
#include "document/completionbuilders.h"
#include "support/tablebytes.h"

namespace createtest {
namespace {

using dispatchtest::ExpectNear;

constexpr double kRadius = 20.0;
constexpr double kNear = 1e-6;

// Draws a few entities, completes a tangent command on picked points and reads the result back as
// the last entity. A stored circle is its centre followed by a point on it, so the radius is
// measured as the distance between the two.
class TangentTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterTangentCompletion();
    // The circle touching two entities takes its radius from here. The one touching three works
    // out its own, as the incircle test shows with a radius of 30.
    app().m_staged.tangentCircleRadius = kRadius;
  }

  std::int32_t AddCircle(double cx, double cy, double r) {
    // Equal start and end points stand for the full circle, not for an arc of no length.
    return Add(kEntCircleArc, {Pt(cx, cy), Pt(cx + r, cy), Pt(cx + r, cy)});
  }
  // The counter-clockwise arc about the centre from angle a0 to a1 (degrees).
  std::int32_t AddArc(double cx, double cy, double r, double a0, double a1) {
    // Degrees to radians. The arc about (200, 0) with radius 50 from 90 to 180 degrees runs from
    // (200, 50) to (150, 0).
    const double k = 3.14159265358979 / 180.0;
    return Add(kEntCircleArc, {Pt(cx, cy), Pt(cx + r * std::cos(a0 * k), cy + r * std::sin(a0 * k)),
                               Pt(cx + r * std::cos(a1 * k), cy + r * std::sin(a1 * k))});
  }

  // Centre and radius of the stored circle.
  void ExpectCircle(std::int32_t e, PointRecord centre, double radius) {
    // A failed ASSERT leaves this helper but not the calling test. It keeps the points from being
    // read when the entity is of another type or too short.
    ASSERT_EQ(doc.GetEntityType(e), kEntCircleArc);
    const std::vector<PointRecord> p = PointsOf(e);
    ASSERT_GE(p.size(), 2u);
    ExpectNear(p[0], centre, kNear);
    EXPECT_NEAR(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), radius, kNear);
  }

  // A command that must fail: nothing changed and one failure shown.
  void ExpectFails(std::uint16_t id, std::initializer_list<PointRecord> points, const char* name) {
    const testsupport::TableBytes before(doc);
    // The number of failures shown is a running total, so it is compared with its value before the
    // command. This lets one test call the helper several times.
    const int shown = FailureBoxes();
    EXPECT_NE(Complete(id, points), 1) << name;
    // The completion's roll-back renews the extents cache key whatever it
    // dropped; the tables themselves must be as before.
    EXPECT_TRUE(testsupport::TableBytes(doc).SameTablesAs(before)) << name;
    EXPECT_EQ(FailureBoxes(), shown + 1) << name;
  }
};

// ---- Circle Tangent to 2 Lines ----------------------------------------------------------

TEST_F(TangentTest, TwoPerpendicularLinesGiveTheCircleInThePickedQuadrant) {
  struct Case {
    PointRecord pick0, pick1;
    PointRecord centre;
  };
  // Both lines run through the origin, so four circles of radius 20 touch them, one in each
  // quadrant. The signs of the picked coordinates choose among them.
  const Case cases[] = {
      {Pt(100, 0), Pt(0, 100), Pt(kRadius, kRadius)},
      {Pt(-100, 0), Pt(0, 100), Pt(-kRadius, kRadius)},
      {Pt(-100, 0), Pt(0, -100), Pt(-kRadius, -kRadius)},
      {Pt(100, 0), Pt(0, -100), Pt(kRadius, -kRadius)},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    AddLine(-200, 0, 200, 0);
    AddLine(0, -200, 0, 200);
    ASSERT_EQ(Complete(kCmdCircleTangentTo2Lines, {c.pick0, c.pick1}), 1);
    ASSERT_EQ(doc.GetEntityCount(), 3);
    ExpectCircle(Last(), c.centre, kRadius);
    // At radius * sqrt(2) from the corner along the bisector.
    EXPECT_NEAR(std::hypot(c.centre.x, c.centre.y), kRadius * std::sqrt(2.0), kNear);
  }
}

TEST_F(TangentTest, CircleTouchingALineAndACircle) {
  AddLine(-200, 0, 200, 0);
  AddCircle(0, 60, 30);
  // Picks on the line and on the circle's lower right.
  ASSERT_EQ(Complete(kCmdCircleTangentTo2Lines, {Pt(40, 0), Pt(30 * std::cos(-0.5), 60 + 30 * std::sin(-0.5))}), 1);
  // Touching the line puts the centre 20 from it, and touching the circle from outside puts it 30
  // + 20 = 50 from (0, 60). With y = 20 the height difference is 40, so x is 30 or -30; the pick
  // on the right side asks for the positive one.
  const std::vector<PointRecord> p = PointsOf(Last());
  EXPECT_NEAR(std::abs(p[0].y), kRadius, kNear);
  EXPECT_NEAR(std::hypot(p[0].x, p[0].y - 60), 30 + kRadius, kNear);
  EXPECT_GT(p[0].x, 0.0);
}

TEST_F(TangentTest, ConcentricCirclesOneDiameterApartHoldTheCircleAtTheSecondPick) {
  AddCircle(0, 0, 50);
  // The gap between the circles, 90 - 50 = 40, is exactly one diameter, so a centre anywhere on
  // the radius 70 would fit. The second pick at (0, 90) settles it at (0, 70).
  AddCircle(0, 0, 50 + 2 * kRadius);
  ASSERT_EQ(Complete(kCmdCircleTangentTo2Lines, {Pt(50, 0), Pt(0, 50 + 2 * kRadius)}), 1);
  ExpectCircle(Last(), Pt(0, 50 + kRadius), kRadius);
}

TEST_F(TangentTest, DrawAsPlaneOrLineMakesTheOutline) {
  struct Case {
    std::size_t slot;
    unsigned type;
  };
  for (const Case c : {Case{kCircleAsPlaneSlot, kEntPlane}, Case{kCircleAsLineSlot, kEntVector}}) {
    doc.ResetDocument();
    // The switch is cleared before one slot is set, so the choice of the case before does not
    // carry over.
    options().circleSwitch = {0, 0, 0};
    options().circleSwitch[c.slot] = 1;
    AddLine(-200, 0, 200, 0);
    AddLine(0, -200, 0, 200);
    ASSERT_EQ(Complete(kCmdCircleTangentTo2Lines, {Pt(100, 0), Pt(0, 100)}), 1);
    EXPECT_EQ(doc.GetEntityType(Last()), c.type);
    // The outline is made of points on the circle about (20, 20), so their distance from that
    // centre is the radius.
    for (const PointRecord& p : PointsOf(Last()))
      EXPECT_NEAR(std::hypot(p.x - kRadius, p.y - kRadius), kRadius, 1e-6);
  }
}

TEST_F(TangentTest, FailuresOfTheTwoEntityCircleLeaveTheDrawingAsItWas) {
  struct Case {
    const char* name;
    std::function<void()> drawing;
    PointRecord pick0, pick1;
  };
  // In the last case the centres are 400 apart, while a circle of radius 20 touching two circles
  // of radius 10 can span at most 2 * (10 + 20) = 60. The parallel lines are 100 apart, more than
  // the diameter of 40.
  const Case cases[] = {
      {"parallel lines",
       [this] {
         AddLine(-200, 0, 200, 0);
         AddLine(-200, 100, 200, 100);
       },
       Pt(0, 0), Pt(0, 100)},
      {"the same circle twice", [this] { AddCircle(0, 0, 50); }, Pt(50, 0), Pt(0, 50)},
      {"nothing at the second point", [this] { AddLine(-200, 0, 200, 0); }, Pt(0, 0), Pt(0, 150)},
      {"circles too far apart", [this] {
         AddCircle(-200, 0, 10);
         AddCircle(200, 0, 10);
       },
       Pt(-190, 0), Pt(190, 0)},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    c.drawing();
    ExpectFails(kCmdCircleTangentTo2Lines, {c.pick0, c.pick1}, c.name);
  }
}

TEST_F(TangentTest, ACircleThatCannotBeAddedFailsTheCommand) {
  AddLine(-200, 0, 200, 0);
  AddLine(0, -200, 0, 200);
  AddCircle(0, 0, 50);
  // Set after the entities are drawn, because a full table refuses new ones. Both commands have a
  // solution for these picks, so the failure comes from storing the result.
  doc.SetStoreStatusBits(kStoreTableFull);
  ExpectFails(kCmdCircleTangentTo2Lines, {Pt(100, 0), Pt(0, 100)}, "circle");
  ExpectFails(kCmdTangentToCircle, {Pt(-100, 0), Pt(-25, 43)}, "line");
}

TEST_F(TangentTest, InA3DDrawingTheLinesMustShareAPlane) {
  doc.m_n2DDrawing = 0;
  // Two crossing lines in the tilted plane z = y.
  AddLine(-200, 0, 200, 0);
  Add(kEntVector, {Pt(0, -100, -100), Pt(0, 100, 100)});
  ASSERT_EQ(Complete(kCmdCircleTangentTo2Lines, {Pt(100, 0), Pt(0, 50, 50)}), 1);
  const std::vector<PointRecord> p = PointsOf(Last());
  // One line is the x axis, the other runs along (0, 1, 1). A centre 20 from both lies 20 along x
  // and 20 along the second line, which is 20 / sqrt(2), about 14.14, in y and in z.
  const double across = kRadius / std::sqrt(2.0);
  ExpectNear(p[0], Pt(kRadius, across, across), kNear);
  // Measured with z, since ExpectCircle looks at x and y alone and would come out short in a
  // tilted plane.
  EXPECT_NEAR(std::sqrt(std::pow(p[1].x - p[0].x, 2) + std::pow(p[1].y - p[0].y, 2) + std::pow(p[1].z - p[0].z, 2)),
              kRadius, kNear);
  // A line that leaves that plane.
  Add(kEntVector, {Pt(-100, 150, 0), Pt(100, 150, 100)});
  ExpectFails(kCmdCircleTangentTo2Lines, {Pt(100, 0), Pt(50, 150, 75)}, "skew lines");
}

TEST_F(TangentTest, TheFirstPickIsRememberedByTheRunningCommand) {
  AddLine(-200, 0, 200, 0);
  AddLine(0, -200, 0, 200);
  // Enters the command without completing it. The computations below use a new CHALVCmdSave each
  // time, so what is remembered between them has to outlive that object.
  Enter(kCmdCircleTangentTo2Lines, {Pt(100, 0), Pt(0, 100)});
  PointRecord points[3] = {Pt(100, 0), Pt(0, 100)};
  ASSERT_EQ(CHALVCmdSave(&doc).ComputeCircleTangentTo2Lines(points, 2), 1);
  // Far from every entity, the first point still stands for the x axis.
  PointRecord again[3] = {Pt(150, 150), Pt(0, -100)};
  // The array is input and result at once: the centre comes back in the first point. The
  // remembered pick on the x axis and the new one at (0, -100) give (20, -20).
  ASSERT_EQ(CHALVCmdSave(&doc).ComputeCircleTangentTo2Lines(again, 2), 1);
  ExpectNear(again[0], Pt(kRadius, -kRadius), kNear);
}

// ---- Tangent lines --------------------------------------------------------------------------

TEST_F(TangentTest, TangentToACircleTouchesWhereThePickChooses) {
  // The touching points lie at x = -r * r / d = -2500 / 100 = -25, and at y = 43.3 above and below
  // the axis.
  const double h = 50 * std::sqrt(3.0) / 2.0;  // start 100 left of a circle of 50
  // From 51 left of the centre the touching points lie less than r apart.
  const double closeA = 2500.0 / 51.0;
  // For a start at distance 51, closeA is about 49.02 and closeH about 9.85, so the two touching
  // points are about 19.7 apart, well within r = 50.
  const double closeH = std::sqrt(2500.0 - closeA * closeA);
  struct Case {
    const char* name;
    PointRecord start;
    PointRecord pick;
    PointRecord touch;
  };
  // In these cases the upper touching point wins whenever the pick is within r of it, and
  // otherwise the lower one is taken. That is why the third pick, exactly on the lower point,
  // still gives the upper one.
  const Case cases[] = {
      {"near the upper touching point", Pt(-100, 0), Pt(-25, h), Pt(-25, h)},
      {"anywhere farther than r from it", Pt(-100, 0), Pt(0, -50), Pt(-25, -h)},
      {"right on the lower of two close ones", Pt(-51, 0), Pt(-closeA, -closeH), Pt(-closeA, closeH)},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    AddCircle(0, 0, 50);
    ASSERT_EQ(Complete(kCmdTangentToCircle, {c.start, c.pick}), 1) << c.name;
    const std::vector<PointRecord> p = PointsOf(Last());
    ASSERT_EQ(doc.GetEntityType(Last()), kEntVector);
    ExpectNear(p[0], c.start, kNear);
    ExpectNear(p[1], c.touch, kNear);
  }
}

TEST_F(TangentTest, TangentLinesFailWithoutATangent) {
  struct Case {
    const char* name;
    std::uint16_t id;
    PointRecord p0, p1;
  };
  // In the arc case the start is 200 below the centre, so both touching points have y = -2500 /
  // 200 = -12.5. The arc covers y from 0 to 50 and contains neither.
  const Case cases[] = {
      {"start on the circle", kCmdTangentToCircle, Pt(-50, 0), Pt(0, 50)},
      {"start inside", kCmdTangentToCircle, Pt(10, 0), Pt(0, 50)},
      {"touching points outside the arc", kCmdTangentToCircle, Pt(200, -200), Pt(151, -10)},
      {"end inside the circle", kCmdTangentFromCircle, Pt(0, 50), Pt(10, 10)},
      {"one circle inside the other", kCmdTangentBetweenCircles, Pt(0, 50), Pt(0, 30)},
      {"the same circle twice", kCmdTangentBetweenCircles, Pt(0, 50), Pt(0, -50)},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    AddCircle(0, 0, 50);
    AddCircle(0, 0, 30);
    // From straight below, this quarter's circle is touched only outside it.
    AddArc(200, 0, 50, 90, 180);
    ExpectFails(c.id, {c.p0, c.p1}, c.name);
  }
}

TEST_F(TangentTest, TangentToAnArcInsideItsSweep) {
  AddArc(0, 0, 50, 0, 90);
  // From (100, 0) the touching points lie at 60 and 300 degrees.
  ASSERT_EQ(Complete(kCmdTangentToCircle, {Pt(100, 0), Pt(25, 43)}), 1);
  ExpectNear(PointsOf(Last())[1], Pt(25, 50 * std::sqrt(3.0) / 2.0), kNear);
  // The pick is about 60 from the touching point at 60 degrees, more than r, so the one at 300
  // degrees is chosen. The arc ends at 0 and 90 degrees and does not reach it.
  ExpectFails(kCmdTangentToCircle, {Pt(100, 0), Pt(48, -12)}, "lower touching point");
}

TEST_F(TangentTest, TangentToAnEllipseTouchesTheEllipseItself) {
  // Semi-axes 100 along x and 50 along y (the axis end and the second
  // axis end close the stored definition).
  Add(kEntEllipse, {Pt(0, 0), Pt(100, 0), Pt(100, 0), Pt(0, 0), Pt(0, 0), Pt(100, 0), Pt(0, 50)});
  ASSERT_EQ(Complete(kCmdTangentToCircle, {Pt(-200, 0), Pt(-50, 45)}), 1);
  const PointRecord touch = PointsOf(Last())[1];
  // For a start at (-200, 0) the touching points satisfy -200 * x / 10000 = 1, so x = -50, and the
  // ellipse then gives y = 50 * sqrt(0.75) = 25 * sqrt(3).
  ExpectNear(touch, Pt(-50, 25 * std::sqrt(3.0)), kNear);
  EXPECT_NEAR(touch.x * touch.x / 10000 + touch.y * touch.y / 2500, 1.0, kNear) << "on the ellipse";
}

TEST_F(TangentTest, TangentFromACircleRunsAlongTheTangentAtThePick) {
  AddCircle(0, 0, 50);
  // The pick picks the top; the end point only sets the length.
  ASSERT_EQ(Complete(kCmdTangentFromCircle, {Pt(0, 52), Pt(100, 100)}), 1);
  const std::vector<PointRecord> p = PointsOf(Last());
  // The first pick, 2 above the circle, is moved onto it. The end point is dropped square onto the
  // tangent y = 50, so (100, 100) becomes (100, 50).
  ExpectNear(p[0], Pt(0, 50), kNear);
  ExpectNear(p[1], Pt(100, 50), kNear);
}

TEST_F(TangentTest, TangentBetweenCirclesKeepsItsLineUntilTheCentreLineIsCrossed) {
  AddCircle(0, 0, 10);
  AddCircle(100, 0, 10);
  Enter(kCmdTangentBetweenCircles, {Pt(0, 10)});
  // The computation writes its result over the picks, so the first pick is put back before each
  // call. The calls share the command entered above, and their order matters: the second expects
  // the line found by the first.
  const auto run = [&](PointRecord second, PointRecord* out) {
    out[0] = Pt(0, 10);
    out[1] = second;
    return CHALVCmdSave(&doc).ComputeTangentBetweenCircles(out, 2);
  };
  PointRecord line[2];
  ASSERT_EQ(run(Pt(100, 10), line), 1);
  ExpectNear(line[0], Pt(0, 10), kNear);
  ExpectNear(line[1], Pt(100, 10), kNear);
  // Where a crossing tangent would score lower, but on the same side.
  const double h = 10.0 * std::sqrt(0.96);
  ASSERT_EQ(run(Pt(98, h), line), 1);
  ExpectNear(line[1], Pt(100, 10), kNear);
  // Across the centre line: computed afresh.
  ASSERT_EQ(run(Pt(98, -h), line), 1);
  ExpectNear(line[0], Pt(2, h), kNear);
  ExpectNear(line[1], Pt(98, -h), kNear);
}

// ---- Circle Tangent to 3 Lines --------------------------------------------------------------

TEST_F(TangentTest, ThreeLinesGiveTheIncircle) {
  AddLine(-50, 0, 200, 0);
  AddLine(0, -50, 0, 200);
  AddLine(120, 0, 0, 90);
  // The lines enclose a right triangle with legs 120 and 90 and hypotenuse 150, whose incircle has
  // the radius (120 + 90 - 150) / 2 = 30.
  ASSERT_EQ(Complete(kCmdCircleTangentTo3Lines, {Pt(60, 0), Pt(0, 45), Pt(60, 45)}), 1);
  ExpectCircle(Last(), Pt(30, 30), 30);
}

TEST_F(TangentTest, ThreeEntityCircleFailures) {
  struct Case {
    const char* name;
    std::function<void()> drawing;
    PointRecord p0, p1, p2;
  };
  // Lines through one point leave no circle but one of radius 0. In the other two cases two of the
  // three picks hit the same entity, which leaves one condition too few.
  const Case cases[] = {
      {"three lines through one point",
       [this] {
         AddLine(-100, 0, 100, 0);
         AddLine(0, -100, 0, 100);
         AddLine(-100, -100, 100, 100);
       },
       Pt(50, 0), Pt(0, 50), Pt(50, 50)},
      {"the same line twice",
       [this] {
         AddLine(-100, 0, 100, 0);
         AddLine(0, -100, 0, 100);
       },
       Pt(50, 0), Pt(0, 50), Pt(-50, 0)},
      {"a circle picked twice with a line",
       [this] {
         AddLine(-100, 0, 100, 0);
         AddCircle(0, 60, 20);
       },
       Pt(50, 0), Pt(0, 80), Pt(0, 40)},
  };
  for (const Case& c : cases) {
    doc.ResetDocument();
    c.drawing();
    ExpectFails(kCmdCircleTangentTo3Lines, {c.p0, c.p1, c.p2}, c.name);
  }
}

TEST_F(TangentTest, TwoLinesAndACircleGiveACircleThatTouchesIt) {
  AddLine(-200, 0, 200, 0);
  AddLine(0, -200, 0, 200);
  AddCircle(60, 60, 10);
  ASSERT_EQ(Complete(kCmdCircleTangentTo3Lines, {Pt(30, 0), Pt(0, 30), Pt(53, 53)}), 1);
  const std::vector<PointRecord> p = PointsOf(Last());
  const double radius = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  // Touching both axes in the positive quadrant makes both centre coordinates equal to the radius.
  EXPECT_NEAR(p[0].x, radius, kNear);
  EXPECT_NEAR(p[0].y, radius, kNear);
  const double d = std::hypot(p[0].x - 60, p[0].y - 60);
  // The result may touch the small circle from outside, with the centres radius + 10 apart, or
  // enclose it, with radius - 10. On the diagonal these are radii of about 31.0 and 39.3, and the
  // test accepts either within 0.1.
  EXPECT_TRUE(std::abs(d - (radius + 10)) <= 0.1 || std::abs(d - std::abs(radius - 10)) <= 0.1) << d;
}

}  // namespace
}  // namespace createtest
