// The angle and distance constraints of an entered point: every mode of the
// constraint word, the fixed distance, the geographic convention and the
// modes that need a previous segment.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "view/pointlocks.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 1.0, 0}; }

constexpr double kTolerance = 1e-6;
constexpr double kRoot3Half = 0.8660254037844386;
constexpr std::uint32_t kFixed = kConstraintFixedDistanceBit;

struct LockCase {
  const char* name;
  std::uint32_t word;
  std::vector<PointRecord> entered;
  PointRecord cursor;
  PointRecord expected;
  bool geographic = false;
  double fixedDistance = 10.0;
  double unitScale = 1.0;
  bool applies = true;
};

TEST(PointLocks, EveryModeOfTheConstraintWord) {
  const std::vector<LockCase> cases = {
      // Horizontal and vertical: the other coordinate of the last point.
      {"horizontal", kConstraintHorizontal, {P(1, 2)}, P(7, 9), P(7, 2)},
      {"vertical", kConstraintVertical, {P(1, 2)}, P(7, 9), P(1, 9)},
      {"horizontal fixed, left", kConstraintHorizontal | kFixed, {P(0, 0)}, P(-3, 5), P(-10, 0)},
      {"horizontal fixed, x equal goes right", kConstraintHorizontal | kFixed, {P(0, 0)}, P(0, 5), P(10, 0)},
      {"vertical fixed, below", kConstraintVertical | kFixed, {P(0, 0)}, P(4, -1), P(0, -10)},
      {"fixed distance in drawing units", kConstraintHorizontal | kFixed, {P(0, 0)}, P(1, 1), P(40, 0), false, 5.0,
       8.0},
      // The fixed angles: the foot on the line through the last point.
      {"30", kConstraint30, {P(0, 0)}, P(10, 0), P(7.5, 2.5 * std::sqrt(3.0))},
      {"45", kConstraint45, {P(0, 0)}, P(4, 0), P(2, 2)},
      {"60", kConstraint60, {P(0, 0)}, P(0, 4), P(std::sqrt(3.0), 3)},
      {"120", kConstraint120, {P(0, 0)}, P(0, 4), P(-std::sqrt(3.0), 3)},
      {"135", kConstraint135, {P(0, 0)}, P(0, 4), P(-2, 2)},
      {"150 fixed, ahead", kConstraint150 | kFixed, {P(0, 0)}, P(-5, 5), P(-10 * kRoot3Half, 5)},
      {"150 fixed, behind", kConstraint150 | kFixed, {P(0, 0)}, P(5, -5), P(10 * kRoot3Half, -5)},
      {"45 away from the origin", kConstraint45, {P(10, 10)}, P(14, 10), P(12, 12)},
      {"custom 90", kConstraintCustomAngle, {P(0, 0)}, P(3, 7), P(0, 7)},
      // The geographic convention turns angles from north, clockwise.
      {"geographic 30", kConstraint30, {P(0, 0)}, P(0, 10), P(2.5 * std::sqrt(3.0), 7.5), true},
      {"geographic 60 fixed", kConstraint60 | kFixed, {P(0, 0)}, P(5, 1), P(10 * kRoot3Half, 5), true},
      {"geographic custom 0 is north", kConstraintCustomAngle, {P(0, 0)}, P(3, 7), P(0, 7), true},
      // The previous segment's angle (from the last point back to the one
      // before), and the offset more and less.
      {"previous angle", kConstraintPreviousAngle, {P(-10, 0), P(0, 0)}, P(6, 3), P(6, 0)},
      {"previous angle plus 90", kConstraintPreviousPlusOffset, {P(-10, 0), P(0, 0)}, P(6, 3), P(0, 3)},
      {"previous angle minus 90", kConstraintPreviousMinusOffset, {P(-10, 0), P(0, 0)}, P(6, 3), P(0, 3)},
      {"previous angle plus 90, fixed", kConstraintPreviousPlusOffset | kFixed, {P(-10, 0), P(0, 0)}, P(6, 3),
       P(0, 10)},
      // The fixed distance alone: along the direction of the cursor.
      {"fixed alone", kFixed, {P(0, 0)}, P(3, 4), P(6, 8)},
      {"fixed alone keeps z", kFixed, {P(0, 0, 0)}, P(0, 0, 5), P(0, 0, 5)},
  };
  for (const LockCase& c : cases) {
    PointLockSettings s;
    s.constraintWord = c.word;
    s.customAngleDegrees = 90.0;
    s.offsetAngleDegrees = 90.0;
    s.fixedDistance = c.fixedDistance;
    s.unitScale = c.unitScale;
    s.geographicAngle = c.geographic;
    if (std::string(c.name) == "geographic custom 0 is north") s.customAngleDegrees = 0.0;
    PointRecord point = c.cursor;
    EXPECT_EQ(ApplyPointConstraints(s, c.entered.data(), static_cast<int>(c.entered.size()), point), c.applies)
        << c.name;
    EXPECT_NEAR(point.x, c.expected.x, kTolerance) << c.name;
    EXPECT_NEAR(point.y, c.expected.y, kTolerance) << c.name;
    EXPECT_EQ(point.z, c.cursor.z) << c.name << ": z never changes";
  }
}

TEST(PointLocks, ModesWithoutTheirPointsConstrainNothing) {
  const PointRecord one[] = {P(0, 0)};
  const PointRecord two[] = {P(0, 0), P(0, 0)};
  struct Case {
    const char* name;
    std::uint32_t word;
    const PointRecord* entered;
    int count;
  };
  const Case cases[] = {
      {"no entered point", kConstraintHorizontal | kFixed, one, 0},
      {"previous angle, one point", kConstraintPreviousAngle, one, 1},
      {"previous plus offset, one point", kConstraintPreviousPlusOffset | kFixed, one, 1},
      {"previous minus offset, one point", kConstraintPreviousMinusOffset, one, 1},
      {"word 0", 0, one, 1},
      // Fixed distance with the cursor on the last point and no segment
      // before it has no direction.
      {"fixed, cursor on the only point", kFixed, one, 1},
      {"fixed, cursor on both points", kFixed, two, 2},
  };
  for (const Case& c : cases) {
    PointLockSettings s;
    s.constraintWord = c.word;
    PointRecord point = P(0, 0);
    if (c.word != kFixed) point = P(3, 4);
    const PointRecord before = point;
    EXPECT_FALSE(ApplyPointConstraints(s, c.entered, c.count, point)) << c.name;
    EXPECT_EQ(point.x, before.x) << c.name;
    EXPECT_EQ(point.y, before.y) << c.name;
  }
}

TEST(PointLocks, FixedDistanceOnTheLastPointFollowsThePreviousSegment) {
  PointLockSettings s;
  s.constraintWord = kFixed;
  s.fixedDistance = 5.0;
  const PointRecord entered[] = {P(0, 0), P(3, 4)};
  PointRecord point = P(3, 4);
  EXPECT_TRUE(ApplyPointConstraints(s, entered, 2, point));
  EXPECT_NEAR(point.x, 6.0, kTolerance);
  EXPECT_NEAR(point.y, 8.0, kTolerance);
}

TEST(PointLocks, AngleWithTheFootOnTheLastPointTakesTheMinusSide) {
  // The cursor on the last point: the foot is the last point itself.
  PointLockSettings s;
  s.constraintWord = kConstraint45 | kFixed;
  const PointRecord entered[] = {P(0, 0)};
  PointRecord point = P(0, 0);
  EXPECT_TRUE(ApplyPointConstraints(s, entered, 1, point));
  EXPECT_NEAR(point.x, -10 / std::sqrt(2.0), kTolerance);
  EXPECT_NEAR(point.y, -10 / std::sqrt(2.0), kTolerance);
}

}  // namespace
