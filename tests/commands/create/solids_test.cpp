// Box, the eight solids of revolution and the Rounded Box as the
// completion builds them: what they add, in which order, with which solid
// ids, and what they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/commandroads.h"
#include "commands/create/cmdsave.h"
#include "commands/create/solidsfixture.h"
#include "core/primitives.h"
#include "support/tablebytes.h"
#include "ui/dialogs/command/registration.h"

namespace createtest {
namespace {

using dispatchtest::ExpectNear;
using testsupport::TableBytes;

// Completes the box, revolution and rounded box commands in a 3-D drawing and compares the added
// entities with an expected list. Shape gives that list as type:count strings, SolidIds gives the
// solid ids, and PointsOf gives the coordinates. A grid is stored as a head entity whose count is
// its number of rows, followed by one entity per row, so the entity indexes in the checks follow
// from that order. Refusals go through ExpectRefused, and running out of memory goes through the
// fixture's allocation check. Tests that build several shapes reset the document in between, so
// that indexes start again at 0.
constexpr std::uint16_t kCmdBox = 10029;
constexpr std::uint16_t kCmdRoundedBox = 10658;
constexpr int kStartRoundedFacets = 8;
// The 20 grids are 12 edge strips and 8 corner patches. Each has a head and nine rows, since 8
// facets need 9 rows: 6 + 20 * 10 = 206.
constexpr int kRoundedBoxEntities = 206;  // 6 planes + 20 grids of 8 + 2 entities

class SolidsTest : public SolidsFixture {
 protected:
  void ExpectRefused(std::uint16_t id, const std::vector<PointRecord>& points, const char* name) {
    // Taken before the command, so the comparison also catches a builder that added part of a
    // shape and did not remove all of it.
    const TableBytes before(doc);
    const int boxesBefore = FailureBoxes();
    EXPECT_NE(Complete(id, points), 1) << name;
    EXPECT_EQ(FailureBoxes(), boxesBefore + 1) << name;
    EXPECT_TRUE(TableBytes(doc).SameTablesAs(before)) << name;
    doc.PopCommandEntry();
  }
};

// ---- Box ------------------------------------------------------------------------------

TEST_F(SolidsTest, BoxIsTwoPlanesAndABandAsOneSolid) {
  ASSERT_EQ(Complete(kCmdBox, {Pt(0, 0, 0), Pt(40, 30, 20)}), 1);
  // Entities 0 and 1 are the planes, 2 is the head of a grid of two rows, and 3 and 4 are those
  // rows with five points each.
  EXPECT_EQ(Shape(), (std::vector<std::string>{"31:5", "31:5", "32:2", "33:5", "33:5"}));
  const std::vector<int> solids = SolidIds();
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_NE(solids[0], 0);
  // The plan view looks along z: the planes are the bottom and the top, the
  // band's rows the same rings.
  const auto bottom = PointsOf(0);
  const auto top = PointsOf(1);
  ASSERT_EQ(bottom.size(), 5u);
  const PointRecord ring[5] = {Pt(0, 0, 0), Pt(40, 0, 0), Pt(40, 30, 0), Pt(0, 30, 0), Pt(0, 0, 0)};
  for (int i = 0; i < 5; ++i) {
    ExpectNear(bottom[static_cast<std::size_t>(i)], ring[i]);
    PointRecord up = ring[i];
    up.z = 20;
    ExpectNear(top[static_cast<std::size_t>(i)], up);
  }
  EXPECT_EQ(PointsOf(3).size(), 5u);
  // A second box takes the next free id.
  ASSERT_EQ(Complete(kCmdBox, {Pt(100, 0, 0), Pt(120, 10, 5)}), 1);
  // The first box took entities 0 to 4, so the ids are read from entity 5 on.
  EXPECT_EQ(SolidIds(5), (std::vector<int>{solids[0] + 1}));
}

TEST_F(SolidsTest, BoxOfCornersSharingOneCoordinateIsOnePlaneWithoutSolid) {
  struct Case {
    const char* name;
    PointRecord a, b;
    PointRecord third;  // the ring's third point
  };
  // A shared coordinate leaves the box without thickness, so a single ring is expected, and solid
  // id 0 stands for no solid.
  const Case cases[] = {
      {"z shared", Pt(0, 0, 5), Pt(40, 30, 5), Pt(40, 30, 5)},
      {"y shared", Pt(0, 7, 0), Pt(40, 7, 20), Pt(40, 7, 20)},
      {"x shared", Pt(3, 0, 0), Pt(3, 30, 20), Pt(3, 30, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    ASSERT_EQ(Complete(kCmdBox, {c.a, c.b}), 1);
    EXPECT_EQ(Shape(), (std::vector<std::string>{"31:5"}));
    EXPECT_EQ(doc.GetEntitySolid(0), 0);
    ExpectNear(PointsOf(0)[2], c.third);
    doc.PopCommandEntry();
  }
}

TEST_F(SolidsTest, BoxAndRoundedBoxRefuseCornersThatMakeNoBox) {
  for (std::uint16_t id : {kCmdBox, kCmdRoundedBox}) {
    SCOPED_TRACE(id);
    ExpectRefused(id, {Pt(0, 0, 0), Pt(0, 0, 50)}, "two shared coordinates");
    ExpectRefused(id, {Pt(5, 5, 5), Pt(5, 5, 5)}, "one point");
    // These corners differ in all three coordinates, but only by 0.001, and are refused all the
    // same.
    ExpectRefused(id, {Pt(5, 5, 5), Pt(5.001, 5.001, 5.001)}, "corners that meet in the view");
  }
}

// ---- Solids of revolution ---------------------------------------------------------------------

TEST_F(SolidsTest, PrimitivesWithTheStartSettings) {
  struct Case {
    std::uint16_t id;
    std::vector<PointRecord> points;
    std::vector<std::string> shape;  // after the grid rows
    int rows;                        // the grid's rows (steps + 1)
    int rowPoints;
  };
  // A cap takes one point from every row and a closing copy: 37 rows give 38 points, and the
  // pyramid's 5 rows give 6. The cone and the pyramid have one such plane, the cylinder and the
  // truncated cone have two, and the sphere, torus and tube have none.
  const Case cases[] = {
      {kCmdSphere, {Pt(0, 0, 0), Pt(50, 0, 0)}, {}, 17, 19},
      {kCmdTorus, {Pt(0, 0, 0), Pt(60, 0, 0), Pt(70, 0, 0)}, {}, 49, 19},
      {kCmdCylinder, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}, {"31:38", "31:38"}, 37, 2},
      {kCmdCone, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}, {"31:38"}, 37, 2},
      {kCmdPyramid, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}, {"31:6"}, 5, 2},
      {kCmdTruncatedCone, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80), Pt(20, 0, 80)}, {"31:38", "31:38"}, 37, 2},
      {kCmdTube, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80), Pt(40, 0, 80)}, {}, 37, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    doc.ResetDocument();
    ASSERT_EQ(Complete(c.id, c.points), 1);
    // The expected order is the grid head, then its rows, then the caps.
    std::vector<std::string> want = {"32:" + std::to_string(c.rows)};
    for (int i = 0; i < c.rows; ++i) want.push_back("33:" + std::to_string(c.rowPoints));
    want.insert(want.end(), c.shape.begin(), c.shape.end());
    EXPECT_EQ(Shape(), want);
    const std::vector<int> solids = SolidIds();
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_NE(solids[0], 0);
    // A full turn: the last row lies on the first.
    const auto first = PointsOf(1);
    // Entity 0 is the head, so the rows are entities 1 to c.rows and this index is the last row.
    const auto last = PointsOf(c.rows);
    ASSERT_EQ(first.size(), last.size());
    for (std::size_t i = 0; i < first.size(); ++i) ExpectNear(last[i], first[i], 1e-6);
    doc.PopCommandEntry();
  }
}

TEST_F(SolidsTest, SphereRowsAreMeridiansAndTheConeMeetsAtItsApex) {
  // The radius is the distance from (10, 20, 30) to (60, 20, 30), which is 50. The third point is
  // surplus and must not change the sphere.
  ASSERT_EQ(Complete(kCmdSphere, {Pt(10, 20, 30), Pt(60, 20, 30), Pt(99, 99, 99)}), 1);
  for (std::int32_t row = 1; row <= 17; ++row)
    for (const PointRecord& p : PointsOf(row))
      EXPECT_NEAR(std::hypot(p.x - 10, p.y - 20, p.z - 30), 50.0, 1e-6) << row;
  doc.PopCommandEntry();

  doc.ResetDocument();
  ASSERT_EQ(Complete(kCmdCone, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}), 1);
  // The second point of a row is its tip; all 37 rows must share it.
  const PointRecord apex = PointsOf(1)[1];
  for (std::int32_t row = 1; row <= 37; ++row) ExpectNear(PointsOf(row)[1], apex, 1e-9);
  // The base plane goes through the first point of every row.
  const auto base = PointsOf(38);
  for (std::int32_t row = 1; row <= 37; ++row) ExpectNear(base[static_cast<std::size_t>(row - 1)], PointsOf(row)[0]);
  ExpectNear(base.back(), base.front());
}

TEST_F(SolidsTest, PyramidBasePlaneRepeatsItsFirstCorner) {
  ASSERT_EQ(Complete(kCmdPyramid, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}), 1);
  const auto base = PointsOf(doc.GetEntityCount() - 1);
  ASSERT_EQ(base.size(), 6u);
  ExpectNear(base[4], base[0], 1e-9);  // turned a full turn
  ExpectNear(base[5], base[0]);        // the closing copy
  // Adjacent corners must lie apart, so that the repeated points are only the two at the end and
  // no side has collapsed.
  for (int i = 0; i < 4; ++i) EXPECT_GT(std::hypot(base[i + 1].x - base[i].x, base[i + 1].y - base[i].y), 1.0);
}

TEST_F(SolidsTest, FacetCountsBeyondTheCapRingsAreRefusedBeforeAnythingIsAdded) {
  // One step above the limit; the unchanged tables show that no grid is left behind when the caps
  // cannot be built.
  options().cylinderSegments = kMostRevolveSteps + 1;
  ExpectRefused(kCmdCylinder, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}, "one step too many");
  options().sphereSegments1 = 100000;
  ExpectRefused(kCmdSphere, {Pt(0, 0, 0), Pt(50, 0, 0)}, "far too many");
  options().coneSegments = 0;
  ExpectRefused(kCmdCone, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}, "no steps");
  // The most steps still build, caps included.
  options().cylinderSegments = kMostRevolveSteps;
  ASSERT_EQ(Complete(kCmdCylinder, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}), 1);
  // The head counts steps + 1 rows. The cap, added last, has one point per row and the closing
  // copy, which makes steps + 2.
  EXPECT_EQ(doc.GetEntityPointCount(0), kMostRevolveSteps + 1);
  EXPECT_EQ(doc.GetEntityPointCount(doc.GetEntityCount() - 1), kMostRevolveSteps + 2);
}

TEST_F(SolidsTest, PrimitivesRefuseDegenerateInput) {
  ExpectRefused(kCmdSphere, {Pt(5, 5, 5), Pt(5, 5, 5)}, "coincident centre and radius");
  ExpectRefused(kCmdCylinder, {Pt(5, 5, 5)}, "one point");
}

TEST_F(SolidsTest, FailedAllocationsRollEveryBuilderBack) {
  // The last argument is the number of entities a successful run must add: 5 for the box, 1 + 37 +
  // 2 = 40 for the cylinder and 1 + 49 = 50 for the torus.
  ExpectEveryAllocationFailureRollsBack(kCmdBox, {Pt(0, 0, 0), Pt(40, 30, 20)}, 5);
  ExpectEveryAllocationFailureRollsBack(kCmdCylinder, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(50, 0, 80)}, 40);
  ExpectEveryAllocationFailureRollsBack(kCmdTorus, {Pt(0, 0, 0), Pt(60, 0, 0), Pt(70, 0, 0)}, 50);
}

// ---- Rounded box --------------------------------------------------------------------------

TEST_F(SolidsTest, RoundedBoxIsPlanesThenStripsThenCorners) {
  // The entity counts and indexes below hold only for 8 facets, so a changed default stops the
  // test here.
  ASSERT_EQ(options().roundedBoxSegments, kStartRoundedFacets);
  ASSERT_EQ(Complete(kCmdRoundedBox, {Pt(0, 0, 0), Pt(60, 40, 30)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), kRoundedBoxEntities);
  // The six planes come first, then 12 strips with two points per row, then 8 corner patches with
  // nine points per row.
  std::vector<std::string> want(6, "31:5");
  for (int strip = 0; strip < 12; ++strip) {
    want.push_back("32:9");
    want.insert(want.end(), 9, "33:2");
  }
  for (int corner = 0; corner < 8; ++corner) {
    want.push_back("32:9");
    want.insert(want.end(), 9, "33:9");
  }
  EXPECT_EQ(Shape(), want);
  ASSERT_EQ(SolidIds().size(), 1u);
  EXPECT_NE(SolidIds()[0], 0);
  // Every corner patch point lies on its sphere of the radius.
  constexpr double kRadius = 4.0;
  // Six planes and 12 strips of 10 entities put the first patch's head at 126 and its rows at 127
  // to 135. The patch belongs to the box corner at the origin, so its sphere is centred on (4, 4,
  // 4).
  const std::int32_t corner0 = 6 + 12 * 10;
  for (std::int32_t row = corner0 + 1; row <= corner0 + 9; ++row)
    for (const PointRecord& p : PointsOf(row))
      EXPECT_NEAR(std::hypot(p.x - kRadius, p.y - kRadius, p.z - kRadius), kRadius, 1e-9);
}

TEST_F(SolidsTest, RoundedBoxRadiusFollowsTheUnitAndStaysBelowAThirdOfTheBox) {
  struct Case {
    const char* name;
    double unit;
    PointRecord b;
    double radius;
  };
  // The start radius 4 is multiplied by the unit and then limited by the shortest side. Unit 2
  // gives 8, below 30 / 3 = 10, so it stands. A side of 6 limits the radius to 6 / 3 = 2, even
  // where unit 4 would ask for 16.
  const Case cases[] = {
      {"start radius", 1.0, Pt(60, 40, 30), 4.0},
      {"twice the unit", 2.0, Pt(60, 40, 30), 8.0},
      {"6 long in x", 1.0, Pt(6, 40, 30), 2.0},
      {"6 long in z, large unit", 4.0, Pt(60, 40, 6), 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_dDrawingUnit = c.unit;
    ASSERT_EQ(Complete(kCmdRoundedBox, {Pt(0, 0, 0), c.b}), 1);
    // Face x = 0 is inset by the radius on every side.
    const auto face = PointsOf(0);
    // Points 0 and 2 are opposite corners of the face. In the first case they are (0, 4, 4) and
    // (0, 36, 26).
    ExpectNear(face[0], Pt(0, c.radius, c.radius));
    ExpectNear(face[2], Pt(0, c.b.y - c.radius, c.b.z - c.radius));
    // The first strip runs along x at the edge y = 0, z = 0: its first and
    // last rows lie in the two faces that meet there.
    const auto firstRow = PointsOf(7);
    // Entity 6 is the strip's head and 7 its first row; 8 facets later, entity 15 is the last.
    const auto lastRow = PointsOf(7 + kStartRoundedFacets);
    // A zero product means that y or z is 0, so the point lies in one of the two faces. The sums
    // below then say that the other coordinate equals the radius.
    for (const PointRecord& p : firstRow) EXPECT_NEAR(std::fabs(p.y) * std::fabs(p.z), 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(firstRow[0].y) + std::fabs(firstRow[0].z), c.radius, 1e-9);
    EXPECT_NEAR(std::fabs(lastRow[0].y) + std::fabs(lastRow[0].z), c.radius, 1e-9);
    // Exactly one of the two rows may have y = 0; otherwise both would lie in the same face and
    // the strip would not go round the edge.
    EXPECT_NE(std::fabs(firstRow[0].y) < 1e-9, std::fabs(lastRow[0].y) < 1e-9);
    doc.PopCommandEntry();
  }
}

TEST_F(SolidsTest, RoundedBoxOfSharedCoordinateIsOnePlainPlane) {
  ASSERT_EQ(Complete(kCmdRoundedBox, {Pt(0, 0, 9), Pt(60, 40, 9)}), 1);
  EXPECT_EQ(Shape(), (std::vector<std::string>{"31:5"}));
  EXPECT_EQ(doc.GetEntitySolid(0), 0);
  // With z shared there is no rounding: the second corner is the full (60, 0, 9), without an
  // inset.
  ExpectNear(PointsOf(0)[1], Pt(60, 0, 9));
}

TEST_F(SolidsTest, RoundedBoxFailsWholeWhenAStripOrCornerCannotBeAdded) {
  // Each strip and patch takes a work block of its own: a refused one
  // fails the command and nothing of the box is left; a box that is built
  // is whole.
  const int runs = ExpectEveryAllocationFailureRollsBack(kCmdRoundedBox, {Pt(0, 0, 0), Pt(60, 40, 30)},
                                                         kRoundedBoxEntities);
  // The return value is the number of runs before the first one without a failed allocation. The
  // 12 strips and 8 corners take a block each, so at least 20 are expected; fewer would mean that
  // some were never put to the test.
  EXPECT_GE(runs, 20);
}

TEST_F(SolidsTest, EveryCommandHasItsWholeRoad) {
  // The option boxes as start-up registers them.
  RegisterCommandOptionDialogs();
  // The list also holds the hemisphere, extrude and sweep commands, which the tests above do not
  // build.
  for (std::uint16_t id : {kCmdBox, kCmdSphere, kCmdHemisphere, kCmdCylinder, kCmdCone, kCmdTorus, kCmdTube,
                           kCmdTruncatedCone, kCmdPyramid, kCmdRoundedBox, kCmdExtrude, kCmdSweep})
    EXPECT_TRUE(HasCommandRoad(id)) << id;
}

}  // namespace
}  // namespace createtest
