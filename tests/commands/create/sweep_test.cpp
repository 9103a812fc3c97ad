// Sweep as the completion builds it: the selection turned about an axis in
// equal steps, helical with a rise, with end planes for planes, split into
// grids of at most 5000 rows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "commands/create/solidsfixture.h"

namespace createtest {
namespace {

using dispatchtest::ExpectNear;

// Values for the sweepAxis setting. The tests pass a single point for kAxisX and kAxisZ, two for
// kAxisTwoPoints, and for kAxisLine a point lying on an existing line.
constexpr std::int32_t kAxisX = 0;
constexpr std::int32_t kAxisZ = 2;
constexpr std::int32_t kAxisTwoPoints = 3;
constexpr std::int32_t kAxisLine = 4;
// Steps of a sweep when a test leaves sweepSegments alone. A grid stores both the start and the
// end row, so 20 steps give 21 rows.
constexpr std::int32_t kStartCopies = 20;
constexpr double kPi = 3.1415926535898;

// Starts its tests with the sweep turning about z. Tests that leave the angle and the rise alone
// expect a full turn at constant height.
class SweepTest : public SolidsFixture {
 protected:
  void SetUp() override {
    SolidsFixture::SetUp();
    app().m_inputSettings.sweepAxis = kAxisZ;
  }
  // The first point turned by angle about the z axis through the origin.
  static PointRecord TurnedAboutZ(const PointRecord& p, double angle, double rise = 0.0) {
    // Positive angles turn from x towards y: (50, 0, 0) turned by kPi / 2 lands on (0, 50, 0). The
    // rise is added to z alone.
    return Pt(p.x * std::cos(angle) - p.y * std::sin(angle), p.x * std::sin(angle) + p.y * std::cos(angle),
              p.z + rise);
  }
};

TEST_F(SweepTest, ALineSweptAFullTurnIsOneClosedGridWithoutPlane) {
  const std::int32_t line = Add(kEntVector, {Pt(50, 0, 0), Pt(50, 0, 40)});
  Select({line});
  const std::int32_t first = doc.GetEntityCount();
  ASSERT_EQ(Complete(kCmdSweep, {Pt(0, 0, 0)}), 1);
  // An entry reads type:point count. The header's count is its number of rows, 21, while a row
  // holds the line's 2 points.
  std::vector<std::string> want = {"32:21"};
  want.insert(want.end(), kStartCopies + 1, "33:2");
  EXPECT_EQ(Shape(first), want);
  // The header is at first, so row k is at first + 1 + k. The row at first + 6 is therefore row 5,
  // turned by 5 * 18 = 90 degrees.
  const auto firstRow = PointsOf(first + 1);
  const auto lastRow = PointsOf(first + kStartCopies + 1);
  for (std::size_t i = 0; i < 2; ++i) ExpectNear(lastRow[i], firstRow[i], 1e-9);
  // Row k is the line turned by k steps.
  ExpectNear(PointsOf(first + 6)[0], TurnedAboutZ(Pt(50, 0, 0), 5 * 2 * kPi / kStartCopies), 1e-9);
  // A swept line has no end planes and makes no solid, so 0 is the one id among the new entities.
  EXPECT_EQ(SolidIds(first), (std::vector<int>{0}));
}

TEST_F(SweepTest, ARiseMakesAHelixAndAPlaneGetsItsEndPlane) {
  app().m_staged.sweepOffset = 50.0f;
  struct Case {
    const char* name;
    std::int32_t coordinateSystem;
    double rise;  // of the last row
  };
  // The coordinate system sets the sign of the rise: the same offset of 50 lifts the last row for
  // -1 and lowers it for 1.
  const Case cases[] = {{"left-handed", -1, 50.0}, {"right-handed", 1, -50.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    app().m_nCoordSystem = c.coordinateSystem;
    const std::int32_t plane = Add(kEntPlane, {Pt(40, 0, 0), Pt(60, 0, 0), Pt(60, 0, 10), Pt(40, 0, 10), Pt(40, 0, 0)});
    Select({plane});
    ASSERT_EQ(Complete(kCmdSweep, {Pt(0, 0, 0)}), 1);
    // Grid, 21 rows, the end plane.
    ASSERT_EQ(doc.GetEntityCount(), 1 + 1 + 21 + 1);
    EXPECT_EQ(doc.GetEntityType(doc.GetEntityCount() - 1), kEntPlane);
    const auto endPlane = PointsOf(doc.GetEntityCount() - 1);
    ExpectNear(endPlane[0], Pt(40, 0, c.rise), 1e-9);
    // The header is entity 1 and row 0 entity 2, so entity 12 is row 10, half way round. The
    // offset covers the whole sweep rather than one step: for a rise of 50, (40, 0, 0) arrives at
    // (-40, 0, 25).
    ExpectNear(PointsOf(1 + 11)[0], TurnedAboutZ(Pt(40, 0, 0), kPi, c.rise / 2), 1e-9);
    // One new solid: grid, rows and end plane; the source keeps its own id.
    const std::vector<int> solids = SolidIds(1);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_NE(solids[0], 0);
    EXPECT_EQ(doc.GetEntitySolid(plane), 0);
    doc.PopCommandEntry();
  }
}

TEST_F(SweepTest, AQuarterTurnOfAPlaneIsASolidWithTheSourcesAttributes) {
  const std::int32_t plane = Add(kEntPlane, {Pt(40, 0, 0), Pt(60, 0, 0), Pt(60, 0, 10), Pt(40, 0, 10), Pt(40, 0, 0)});
  doc.SetEntityColor(plane, 0x020000FF);
  doc.SetEntityLayer(plane, 7);
  doc.SetEntityMaterial(plane, 3);
  doc.SetEntityGroup(plane, 5);
  // A non-zero id on the source shows that the solid id, unlike the colour, layer, material and
  // group, is not copied to the new entities.
  doc.SetEntitySolid(plane, 9);
  Select({plane});
  app().m_cmdOptions.sweepAngle = 90.0f;
  ASSERT_EQ(Complete(kCmdSweep, {Pt(0, 0, 0)}), 1);
  const std::int32_t end = doc.GetEntityCount() - 1;
  // The last entity is the end plane; a quarter turn about z takes its corner (40, 0, 0) to (0,
  // 40, 0).
  ExpectNear(PointsOf(end)[0], Pt(0, 40, 0), 1e-9);
  for (std::int32_t e = 1; e <= end; ++e) {
    EXPECT_EQ(doc.GetEntityColor(e), 0x020000FF) << e;
    EXPECT_EQ(doc.GetEntityLayer(e), 7) << e;
    EXPECT_EQ(doc.GetEntityMaterial(e), 3) << e;
    EXPECT_EQ(doc.GetEntityGroup(e), 5) << e;
  }
  EXPECT_EQ(doc.GetEntitySolid(plane), 9);
  EXPECT_NE(doc.GetEntitySolid(end), 9);
  EXPECT_NE(doc.GetEntitySolid(end), 0);
}

TEST_F(SweepTest, CurvedSourcesAreExpandedFirst) {
  // A circle: centre, start, end (the full circle), a point fixing the plane.
  const std::int32_t circle = Add(kEntCircleArc, {Pt(100, 0, 0), Pt(110, 0, 0), Pt(110, 0, 0), Pt(100, 10, 0)});
  Select({circle});
  app().m_inputSettings.sweepAxis = kAxisX;
  ASSERT_EQ(Complete(kCmdSweep, {Pt(0, 0, 0)}), 1);
  const std::int32_t rowPoints = doc.GetEntityPointCount(2);
  // Steps of 10 degrees make about 36 segments of the circle. The 4 points of its stored
  // definition would stay far below 30.
  EXPECT_GT(rowPoints, 30);  // 18 steps a half turn
  for (std::int32_t r = 2; r <= kStartCopies + 2; ++r) EXPECT_EQ(doc.GetEntityPointCount(r), rowPoints);
  // About x, every point keeps its x and its distance from the axis.
  const auto first = PointsOf(2);
  const auto middle = PointsOf(12);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(middle[i].x, first[i].x, 1e-9);
    EXPECT_NEAR(std::hypot(middle[i].y, middle[i].z), std::hypot(first[i].y, first[i].z), 1e-9);
  }
}

TEST_F(SweepTest, SixThousandCopiesMakeTwoJoinedGrids) {
  const std::int32_t line = Add(kEntVector, {Pt(50, 0, 0), Pt(50, 0, 40)});
  Select({line});
  app().m_cmdOptions.sweepSegments = 6000;
  ASSERT_EQ(Complete(kCmdSweep, {Pt(0, 0, 0)}), 1);
  // 6000 steps need 6001 rows. The first grid takes 5000, and the second repeats the last of them
  // as its own first row: 1 + 1001 = 1002. Without the repeated row the surface would have a gap
  // between the grids.
  EXPECT_EQ(doc.GetEntityPointCount(1), 5000);
  const std::int32_t second = 1 + 5000 + 1;
  ASSERT_EQ(doc.GetEntityType(second), kEntGridHeader);
  EXPECT_EQ(doc.GetEntityPointCount(second), 1002);
  EXPECT_EQ(doc.GetEntityCount(), second + 1 + 1002);
  const auto lastOfFirst = PointsOf(second - 1);
  const auto firstOfSecond = PointsOf(second + 1);
  for (std::size_t i = 0; i < 2; ++i) ExpectNear(firstOfSecond[i], lastOfFirst[i]);
  ExpectNear(PointsOf(doc.GetEntityCount() - 1)[0], Pt(50, 0, 0), 1e-6);
}

TEST_F(SweepTest, AxisByTwoPointsOrAPickedLine) {
  const std::int32_t profile = Add(kEntVector, {Pt(50, 0, 0), Pt(60, 0, 0)});
  Select({profile});
  app().m_cmdOptions.sweepAngle = 180.0f;
  struct Case {
    const char* name;
    std::int32_t axis;
    std::vector<PointRecord> points;
    PointRecord lastRowStart;
  };
  // Half a turn about y through the origin puts (50, 0, 0) at (-50, 0, 0);
  // about the line x = 30 (along y) at (10, 0, 0).
  const Case cases[] = {
      {"two points along y", kAxisTwoPoints, {Pt(0, 0, 0), Pt(0, 10, 0)}, Pt(-50, 0, 0)},
      {"two equal points: along y", kAxisTwoPoints, {Pt(0, 0, 0), Pt(0, 0, 0)}, Pt(-50, 0, 0)},
      {"a picked line", kAxisLine, {Pt(30, 20, 0)}, Pt(10, 0, 0)},
  };
  // Added after the selection was made, so this line serves as the axis and is not swept itself.
  // The pick (30, 20, 0) lies on it.
  const std::int32_t axisLine = Add(kEntVector, {Pt(30, -100, 0), Pt(30, 100, 0)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().m_inputSettings.sweepAxis = c.axis;
    // The drawing is not reset between the cases, so the new grid starts at the current count.
    const std::int32_t first = doc.GetEntityCount();
    ASSERT_EQ(Complete(kCmdSweep, c.points), 1);
    ExpectNear(PointsOf(first + kStartCopies + 1)[0], c.lastRowStart, 1e-6);
    doc.PopCommandEntry();
  }
  (void)axisLine;
}

TEST_F(SweepTest, NoLineUnderThePointFailsAndAnEmptySelectionAddsNothing) {
  Add(kEntVector, {Pt(50, 0, 0), Pt(60, 0, 0)});
  app().m_inputSettings.sweepAxis = kAxisLine;
  const DrawingState before(doc);
  EXPECT_NE(Complete(kCmdSweep, {Pt(400, 400, 0)}), 1);
  EXPECT_TRUE(DrawingState(doc) == before);
  doc.PopCommandEntry();
  app().m_inputSettings.sweepAxis = kAxisZ;
  // Nothing was selected in this test. The command still succeeds, and the count stays at the one
  // line drawn above.
  EXPECT_EQ(Complete(kCmdSweep, {Pt(0, 0, 0)}), 1);
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

TEST_F(SweepTest, FailedAllocationsLeaveNoGridAndNoSolidId) {
  const std::int32_t line = Add(kEntVector, {Pt(50, 0, 0), Pt(50, 0, 40)});
  const std::int32_t plane = Add(kEntPlane, {Pt(40, 0, 0), Pt(60, 0, 0), Pt(60, 0, 10), Pt(40, 0, 10), Pt(40, 0, 0)});
  Select({line, plane});
  app().m_cmdOptions.sweepAngle = 90.0f;
  // The last argument counts the entities of a successful sweep: two grids of a header and 21
  // rows, 2 * 22 = 44, and the end plane of the swept plane, 45 together.
  ExpectEveryAllocationFailureRollsBack(kCmdSweep, {Pt(0, 0, 0)}, 2 * (kStartCopies + 2) + 1);
}

}  // namespace
}  // namespace createtest
