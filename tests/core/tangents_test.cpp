// The plane geometry of the tangent constructions.

#include "core/tangents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kTight = 1e-9;
// Looser bound for distances to a line drawn through computed touching points.
constexpr double kTouch = 1e-6;

void ExpectAt(PlanePoint got, PlanePoint want, double tolerance = kTight) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

double DistanceToLine(PlanePoint p, PlanePoint a, PlanePoint b) {
  // The cross product is twice the area of the triangle p, a, b; divided by its base a-b it gives
  // the height. The points a and b must differ.
  return std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / PlaneDistance(a, b);
}

TEST(TangentGeometry, TouchingPointsFromAPointOutsideOnly) {
  const PlaneCircle circle{{0.0, 0.0}, 10.0};
  PlanePoint t1, t2;
  // From a distance of 20 the touching points lie r * r / d = 100 / 20 = 5 from the centre toward
  // the point, and sqrt(100 - 25) = 8.66 to either side.
  ASSERT_TRUE(TouchingPointsFrom(circle, {-20.0, 0.0}, t1, t2));
  // Seen from the left of the centre the first touching point is the upper.
  ExpectAt(t1, {-5.0, 10.0 * std::sqrt(3.0) / 2.0});
  ExpectAt(t2, {-5.0, -10.0 * std::sqrt(3.0) / 2.0});
  // One point on the circle, one inside at distance 5 and the centre itself: each is refused, the
  // one on the circle too.
  for (PlanePoint p : {PlanePoint{-10.0, 0.0}, PlanePoint{3.0, 4.0}, PlanePoint{0.0, 0.0}})
    EXPECT_FALSE(TouchingPointsFrom(circle, p, t1, t2)) << p.x << "," << p.y;
}

TEST(TangentGeometry, BetweenCirclesChoosesTheCandidateNearestThePicks) {
  const PlaneCircle left{{0.0, 0.0}, 10.0};
  const PlaneCircle right{{100.0, 0.0}, 10.0};
  struct Case {
    const char* name;
    PlanePoint pick0, pick1, t1, t2;
  };
  // The crossing tangent from upper left to lower right touches at
  // (2, h) and (98, -h).
  const double h = 10.0 * std::sqrt(0.96);
  // The crossing tangents meet midway, 50 from each centre, so they touch 100 / 50 = 2 inward, at
  // a height of sqrt(100 - 4) = 9.80. The picks at height 9 lie near those points, not on them, so
  // the result has to be computed and not copied from the pick.
  const Case cases[] = {
      {"outer above", {0, 10}, {100, 10}, {0, 10}, {100, 10}},
      {"outer below", {0, -10}, {100, -10}, {0, -10}, {100, -10}},
      {"crossing down", {2, 9}, {98, -9}, {2, h}, {98, -h}},
      {"crossing up", {2, -9}, {98, 9}, {2, -h}, {98, h}},
  };
  for (const Case& c : cases) {
    PlanePoint t1, t2;
    ASSERT_TRUE(TangentBetweenCirclesLine(left, right, c.pick0, c.pick1, t1, t2)) << c.name;
    EXPECT_NEAR(PlaneDistance(t1, left.centre), 10.0, kTight) << c.name;
    EXPECT_NEAR(PlaneDistance(t2, right.centre), 10.0, kTight) << c.name;
    EXPECT_NEAR(DistanceToLine(left.centre, t1, t2), 10.0, kTouch) << c.name;
    EXPECT_NEAR(DistanceToLine(right.centre, t1, t2), 10.0, kTouch) << c.name;
    ExpectAt(t1, c.t1);
    ExpectAt(t2, c.t2);
  }
}

TEST(TangentGeometry, NestedOrDegenerateCirclesHaveNoCommonTangent) {
  PlanePoint t1, t2;
  // The small circle reaches 15 from the big one's centre, well within its radius of 50.
  EXPECT_FALSE(TangentBetweenCirclesLine({{0, 0}, 50}, {{5, 0}, 10}, {0, 50}, {5, 10}, t1, t2));
  EXPECT_FALSE(TangentBetweenCirclesLine({{0, 0}, 10}, {{0, 0}, 20}, {0, 10}, {0, 20}, t1, t2));
  // A circle of radius zero is refused as well, although it lies outside the other one.
  EXPECT_FALSE(TangentBetweenCirclesLine({{0, 0}, 0}, {{50, 0}, 20}, {0, 0}, {50, 20}, t1, t2));
}

TEST(TangentGeometry, CircleInTheQuadrantOfTwoPerpendicularLines) {
  const double radius = 10.0;
  struct Case {
    PlanePoint pick0, pick1;
    PlanePoint centre;
  };
  // Lines along the axes through the origin; a pick on each arm.
  const Case cases[] = {
      {{50, 0}, {0, 50}, {10, 10}},
      {{-50, 0}, {0, 50}, {-10, 10}},
      {{-50, 0}, {0, -50}, {-10, -10}},
      {{50, 0}, {0, -50}, {10, -10}},
  };
  for (const Case& c : cases) {
    PlanePoint centre;
    // The lines run through all four quadrants; the arms on which the picks lie decide which of
    // the four possible circles is returned.
    ASSERT_TRUE(TangentCircleTwoLines(c.pick0, c.pick1, {-100, 0}, {100, 0}, {0, -100}, {0, 100}, radius, centre));
    ExpectAt(centre, c.centre, 1e-6);
    EXPECT_NEAR(PlaneDistance(centre, {0, 0}), radius * std::sqrt(2.0), 1e-6);
  }
  PlanePoint centre;
  EXPECT_FALSE(TangentCircleTwoLines({0, 0}, {0, 10}, {-100, 0}, {100, 0}, {-100, 10}, {100, 10}, radius, centre));
}

TEST(TangentGeometry, CircleTouchingTwoCircles) {
  const double radius = 10.0;
  PlanePoint out[3];
  // Two circles of 20 whose centres are 50 apart: the circle of 10 that
  // touches both from outside lies on the picked side.
  ASSERT_TRUE(TangentCircleTwoCircles({{0, 0}, 20}, {{50, 0}, 20}, radius, {50, 20}, {25, 40}, out));
  // Touching from outside puts the centre 20 + 10 = 30 from both centres, at x = 25 and y =
  // sqrt(900 - 625) = 16.58 above or below; the second pick at (25, 40) selects the upper one.
  EXPECT_NEAR(PlaneDistance(out[0], {0, 0}), 30.0, kTight);
  EXPECT_NEAR(PlaneDistance(out[0], {50, 0}), 30.0, kTight);
  EXPECT_GT(out[0].y, 0.0);
  // The other two results are the rightmost and topmost points of the new circle, not where it
  // touches the given ones.
  ExpectAt(out[1], {out[0].x + radius, out[0].y});
  ExpectAt(out[2], {out[0].x, out[0].y + radius});

  // A radius larger than a circle's uses only its outer offset.
  ASSERT_TRUE(TangentCircleTwoCircles({{0, 0}, 5}, {{60, 0}, 5}, 40.0, {60, 5}, {30, 30}, out));
  // The distance is 5 + 40; the inner offset would be 5 - 40, a negative radius.
  EXPECT_NEAR(PlaneDistance(out[0], {0, 0}), 45.0, kTight);

  // Concentric circles 2 * radius apart: the circle sits in the ring at
  // the second pick.
  ASSERT_TRUE(TangentCircleTwoCircles({{0, 0}, 30}, {{0, 0}, 50}, radius, {0, 50}, {0, 50}, out));
  // The ring from 30 to 50 has its middle at 40, and the pick gives the direction.
  ExpectAt(out[0], {0, 40});
  ExpectAt(out[1], {0, 30});
  ExpectAt(out[2], {100, 40});
  // Concentric with another gap: none.
  EXPECT_FALSE(TangentCircleTwoCircles({{0, 0}, 30}, {{0, 0}, 70}, radius, {0, 70}, {0, 70}, out));
}

TEST(TangentGeometry, CircleTouchingACircleAndALine) {
  PlanePoint centre;
  // Only the parallel y = 10 meets the outer offset (radius 30).
  ASSERT_TRUE(TangentCircleCircleLine({{0, 25}, 20}, {-100, 0}, {100, 0}, 10.0, {15, 10}, centre));
  // The offset circle about (0, 25) is 15 above the line y = 10, so it is met at x = 25.98 on
  // either side; the pick at x = 15 takes the positive one.
  ExpectAt(centre, {std::sqrt(900.0 - 225.0), 10.0});
  // The circle's lowest point is at y = 480, out of reach of a circle of diameter 20 resting on
  // the line.
  EXPECT_FALSE(TangentCircleCircleLine({{0, 500}, 20}, {-100, 0}, {100, 0}, 10.0, {0, 0}, centre));
}

TEST(TangentGeometry, ChooseCircleNearestPicksTakesTheFirstOfEquals) {
  // The points go in pairs, a centre and a point on the circle, so these are three circles of
  // radius 10, the third equal to the first.
  const PlanePoint pairs[] = {{0, 0}, {10, 0}, {100, 0}, {110, 0}, {0, 0}, {10, 0}};
  const PlanePoint picks[] = {{0, 10}, {-10, 0}};
  EXPECT_EQ(ChooseCircleNearestPicks(pairs, 3, picks, 2), 0);
  const PlanePoint far[] = {{100, 10}};
  // The result is the position of the pair's centre in the array: the second circle gives 2, not
  // 1.
  EXPECT_EQ(ChooseCircleNearestPicks(pairs, 3, far, 1), 2);
  // With no candidates the result is -1, so a caller has to test it before using it as an index.
  EXPECT_EQ(ChooseCircleNearestPicks(pairs, 0, picks, 2), -1);
}

// The triangle (0,0), (120,0), (0,90): sides 120, 90 and 150.
const PlaneSegment kTriangle[3] = {{{-50, 0}, {200, 0}}, {{0, -50}, {0, 200}}, {{120, 0}, {0, 90}}};

TEST(TangentGeometry, ThreeLinesGiveTheIncircleOrAnExcircle) {
  struct Case {
    const char* name;
    // A pick on a side itself or on its extension tells the circles apart. The excircle about (90,
    // -90) touches the hypotenuse's line at (144, -18), past the corner (120, 0), and so its third
    // pick is at (150, -22.5).
    PlanePoint picks[3];
    PlanePoint centre;
    double radius;
  };
  // Inradius (a + b - c) / 2 = 30; the excircle of the hypotenuse has
  // radius (a + b + c) / 2 = 180 and centre (180, 180); that of the x side
  // has radius area / (s - 120) = 90 at (90, -90).
  const Case cases[] = {
      {"incircle", {{60, 0}, {0, 45}, {60, 45}}, {30, 30}, 30},
      {"excircle of the third side", {{150, 0}, {0, 150}, {60, 45}}, {180, 180}, 180},
      {"excircle of the first side", {{60, 0}, {0, -30}, {150, -22.5}}, {90, -90}, 90},
  };
  for (const Case& c : cases) {
    PlanePoint centre, touch;
    ASSERT_TRUE(TangentCircleThreeLines(c.picks, kTriangle, centre, touch)) << c.name;
    ExpectAt(centre, c.centre, 1e-6);
    EXPECT_NEAR(PlaneDistance(centre, touch), c.radius, 1e-6) << c.name;
    // The distance is to the whole line, since an excircle touches two of the sides on their
    // extensions.
    for (const PlaneSegment& s : kTriangle) EXPECT_NEAR(DistanceToLine(centre, s.a, s.b), c.radius, 1e-6) << c.name;
  }
}

TEST(TangentGeometry, ParallelLinesAndACrossingLine) {
  // The gap of 40 fixes the radius at 20 and the centre at y = 20; the line x = 50 then leaves x =
  // 70 or x = 30.
  const PlaneSegment lines[3] = {{{0, 0}, {100, 0}}, {{0, 40}, {100, 40}}, {{50, -10}, {50, 60}}};
  struct Case {
    PlanePoint picks[3];
    double centreX;
  };
  // The circle of radius 20 lies on the side of the crossing line the picks are.
  const Case cases[] = {{{{80, 0}, {80, 40}, {50, 20}}, 70}, {{{20, 0}, {20, 40}, {50, 20}}, 30}};
  for (const Case& c : cases) {
    PlanePoint centre, touch;
    ASSERT_TRUE(TangentCircleThreeLines(c.picks, lines, centre, touch));
    ExpectAt(centre, {c.centreX, 20}, 1e-6);
    // The touching point returned is the one on the first line.
    ExpectAt(touch, {c.centreX, 0}, 1e-6);
  }
  // Three lines through one point: none.
  const PlaneSegment star[3] = {{{-10, 0}, {10, 0}}, {{0, -10}, {0, 10}}, {{-10, -10}, {10, 10}}};
  const PlanePoint picks[3] = {{5, 0}, {0, 5}, {5, 5}};
  PlanePoint centre, touch;
  // The picks are good, but the lines enclose no triangle, so there is no incircle or excircle to
  // choose.
  EXPECT_FALSE(TangentCircleThreeLines(picks, star, centre, touch));
}

TEST(TangentGeometry, ThreeCirclesAreTouchedFromOutside) {
  const double r = 10.0;
  const PlaneCircle triangle[3] = {{{0, 0}, r}, {{100, 0}, r}, {{50, 80}, r}};
  // The middle circle has to be smaller. Three equal circles in a row share a straight tangent but
  // no outer circle, while a radius of 5 gives a finite, large one: radius 992.5, with its centre
  // 997.5 off the row.
  const PlaneCircle inLine[3] = {{{0, 0}, r}, {{100, 0}, 5}, {{200, 0}, r}};
  // The arrays decay to pointers here, so their length is lost and the loop below states the 3
  // itself.
  for (const auto* circles : {triangle, inLine}) {
    const PlanePoint picks[3] = {circles[0].centre, circles[1].centre, circles[2].centre};
    PlanePoint centre, touch;
    ASSERT_TRUE(TangentCircleThreeCircles(circles, picks, centre, touch));
    const double radius = PlaneDistance(centre, touch);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(PlaneDistance(centre, circles[i].centre), radius + circles[i].radius, 1e-6) << i;
  }
}

TEST(TangentGeometry, LineAndTwoCircles) {
  const PlaneSegment line{{-100, 0}, {200, 0}};
  const PlaneCircle a{{0, 30}, 10};
  const PlaneCircle b{{80, 30}, 10};
  // These are the touching points of the expected circle, which has radius 30 and centre (40, 30):
  // it is 40 = 30 + 10 from both circle centres.
  const PlanePoint picks[3] = {{40, 0}, {10, 30}, {70, 30}};
  PlanePoint centre, touch;
  ASSERT_TRUE(TangentCircleLineTwoCircles(line, a, b, picks, centre, touch));
  const double radius = PlaneDistance(centre, touch);
  EXPECT_NEAR(touch.y, 0.0, kTight);
  // The line is the x axis, so the radius must equal the centre's height.
  EXPECT_NEAR(radius, std::abs(centre.y), kTight);
  EXPECT_NEAR(PlaneDistance(centre, a.centre), radius + a.radius, 1e-6);
  EXPECT_NEAR(PlaneDistance(centre, b.centre), radius + b.radius, 1e-6);
  // One circle wholly on each side of the line: none.
  EXPECT_FALSE(TangentCircleLineTwoCircles(line, a, {{80, -30}, 10}, picks, centre, touch));
}

TEST(TangentGeometry, TwoLinesAndACircleCandidatesReallyTouchTheCircle) {
  const PlaneSegment x{{-200, 0}, {200, 0}};
  const PlaneSegment y{{0, -200}, {0, 200}};
  struct Case {
    const char* name;
    PlaneCircle circle;
    PlanePoint picks[3];
  };
  const Case cases[] = {
      {"outside in the quadrant", {{60, 60}, 10}, {{30, 0}, {0, 30}, {55, 55}}},
      {"crossing both lines", {{5, 5}, 30}, {{30, 0}, {0, 30}, {20, 20}}},
      {"across one line", {{60, 0}, 20}, {{50, 0}, {0, 30}, {60, 20}}},
  };
  for (const Case& c : cases) {
    PlanePoint centre, touch;
    ASSERT_TRUE(TangentCircleTwoLinesCircle(x, y, c.circle, c.picks, centre, touch)) << c.name;
    const double radius = PlaneDistance(centre, touch);
    // Equal distances from both axes put the centre on a diagonal, whichever quadrant was chosen.
    EXPECT_NEAR(std::abs(centre.y), radius, 1e-6) << c.name;
    EXPECT_NEAR(std::abs(centre.x), radius, 1e-6) << c.name;
    const double d = PlaneDistance(centre, c.circle.centre);
    // Touching may be from outside, with the sum of the radii, or from inside, with their
    // difference. Within the circle of 30 about (5, 5), for example, a circle of radius 15.36
    // about (15.36, 15.36) fits: the centres are 14.64 = 30 - 15.36 apart.
    EXPECT_TRUE(std::abs(d - (radius + c.circle.radius)) <= 0.1 || std::abs(d - std::abs(radius - c.circle.radius)) <= 0.1)
        << c.name << " centre distance " << d << " radius " << radius;
  }
  // Parallel lines: the circle of half their distance on the midline.
  const PlaneSegment top{{-200, 40}, {200, 40}};
  const PlanePoint picks[3] = {{0, 0}, {0, 40}, {50, 20}};
  PlanePoint centre, touch;
  ASSERT_TRUE(TangentCircleTwoLinesCircle(x, top, {{50, 20}, 10}, picks, centre, touch));
  EXPECT_NEAR(centre.y, 20.0, 1e-9);
  // The radius is 20, so outside contact needs 20 + 10 = 30, met at x = 20 and at x = 80.
  EXPECT_NEAR(PlaneDistance(centre, {50, 20}), 30.0, 1e-6);
  // This circle is 180 from the midline, far beyond the 30 that contact needs.
  EXPECT_FALSE(TangentCircleTwoLinesCircle(x, top, {{50, 200}, 10}, picks, centre, touch));
}

}  // namespace
