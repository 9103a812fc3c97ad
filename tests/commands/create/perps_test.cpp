// The perpendicular lines, the perpendicular plane, 2-D Box and Wall as the
// completion builds them.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/create/createfixture.h"
#include "core/arcdefs.h"
#include "document/completionbuilders.h"
#include "support/tablebytes.h"

namespace createtest {
namespace {

using dispatchtest::ExpectNear;
using testsupport::TableBytes;

// Runs the perpendicular, plane, 2-D box and wall commands through Complete and checks the
// entities that end up in the document. Built covers the commands that add one entity and returns
// its points; ExpectFails covers refusals and compares the tables before and after. The wall tests
// call Complete themselves, since a wall adds six entities. Options, staged settings and drawing
// mode are shared state that a test sets before it completes a command. One test calls the builder
// directly, because it needs the same builder object across several calls.
constexpr double kStartLength = 400.0;
constexpr double kStartThickness = 4.0;
constexpr std::size_t kRingPoints = 5;
constexpr int kWallFaces = 6;

class PerpsTest : public CreateFixture {
 protected:
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterPerpsCompletion();
  }

  // The command succeeds and adds one entity of the type; its points.
  std::vector<PointRecord> Built(std::uint16_t id, std::initializer_list<PointRecord> points, unsigned type) {
    const std::int32_t before = doc.GetEntityCount();
    EXPECT_EQ(Complete(id, points), 1);
    EXPECT_EQ(doc.GetEntityCount(), before + 1);
    // Without exactly one new entity, Last() could name an older one, so an empty list is returned
    // and the caller's size check fails.
    if (doc.GetEntityCount() != before + 1) return {};
    EXPECT_EQ(doc.GetEntityType(Last()), type);
    return PointsOf(Last());
  }

  // The command fails with "Command failed!" and the tables as before.
  void ExpectFails(std::uint16_t id, std::initializer_list<PointRecord> points, const char* name) {
    // The snapshot is taken before the command runs, so entities, points or other table content
    // left over from a half-finished build show up as a difference.
    const TableBytes before(doc);
    const int boxesBefore = FailureBoxes();
    EXPECT_NE(Complete(id, points), 1) << name;
    EXPECT_EQ(FailureBoxes(), boxesBefore + 1) << name;
    // The completion may mark the extents as changed when it drops what a
    // builder added; the tables themselves are as before.
    EXPECT_TRUE(TableBytes(doc).SameTablesAs(before)) << name;
    // The failed command's entry is dropped, so that a test can run one refusal after another.
    doc.PopCommandEntry();
  }
};

// ---- Perpendicular to a line ------------------------------------------------------

TEST_F(PerpsTest, PerpendicularToRunsFromTheFreeEndToItsFootOnTheUnboundedLine) {
  struct Case {
    const char* name;
    PointRecord lineStart, lineEnd, freeEnd, onLine, foot;
  };
  // The second point only chooses the line; the foot depends on the free end alone. On the slanted
  // line y = x, the free end (0, 100) projects to ((0 + 100) / 2, (0 + 100) / 2) = (50, 50),
  // although the pick is at (80, 80).
  const Case cases[] = {
      {"above the segment", Pt(0, 0), Pt(100, 0), Pt(30, 50), Pt(60, 0), Pt(30, 0)},
      {"beyond the end: on the extension", Pt(0, 0), Pt(100, 0), Pt(150, 40), Pt(50, 0), Pt(150, 0)},
      {"before the start", Pt(0, 0), Pt(0, 100), Pt(-20, -60), Pt(0, 50), Pt(0, -60)},
      {"slanted line", Pt(0, 0), Pt(100, 100), Pt(0, 100), Pt(80, 80), Pt(50, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    // Set again after each reset, so that every case runs in a 2-D drawing whatever the reset
    // leaves behind.
    doc.m_n2DDrawing = 1;
    Add(kEntVector, {c.lineStart, c.lineEnd});
    const auto line = Built(kCmdPerpendicularToLine, {c.freeEnd, c.onLine}, kEntVector);
    ASSERT_EQ(line.size(), 2u);
    ExpectNear(line[0], c.freeEnd);
    ExpectNear(line[1], c.foot);
  }
}

TEST_F(PerpsTest, PerpendicularToKeepsItsLineForPointsOnTheSameSegment) {
  AddLine(0, 0, 100, 0);
  AddLine(0, 50, 100, 50);
  Enter(kCmdPerpendicularToLine, {Pt(30, 20)});
  // This one builder serves all the calls below; a new one per call could not show that a line is
  // kept between calls.
  CHALVCmdSave builder(&doc);
  PointRecord points[3] = {Pt(30, 20), Pt(10, 0)};
  ASSERT_EQ(builder.ComputePerpendicularTo(points, 2), 1);
  // The result is written in place: the picked point (10, 0) is replaced by the foot (30, 0).
  ExpectNear(points[1], Pt(30, 0));
  // The free end stays at x = 30, so moving the pick along the segment must leave both result
  // points unchanged.
  for (const double x : {20.0, 70.0, 95.0}) {
    PointRecord again[3] = {Pt(30, 20), Pt(x, 0)};
    ASSERT_EQ(builder.ComputePerpendicularTo(again, 2), 1) << x;
    ExpectNear(again[0], points[0]);
    ExpectNear(again[1], points[1]);
  }
  // Another line is picked afresh.
  PointRecord other[3] = {Pt(30, 20), Pt(60, 50)};
  ASSERT_EQ(builder.ComputePerpendicularTo(other, 2), 1);
  // The pick at y = 50 lies on the second line, so the foot moves there: the free end (30, 20) now
  // projects to (30, 50).
  ExpectNear(other[1], Pt(30, 50));
}

TEST_F(PerpsTest, PerpendicularToIn3DStandsInThePlaneOfLineAndFreeEnd) {
  doc.m_n2DDrawing = 0;
  // The line along x at z = 10; the free end above it in y and z.
  Add(kEntVector, {Pt(0, 0, 10), Pt(100, 0, 10)});
  // The line runs along x, so the foot keeps x = 40 and takes y = 0 and z = 10 from the line. The
  // perpendicular is then (0, -30, -40), which has no x part.
  const auto line = Built(kCmdPerpendicularToLine, {Pt(40, 30, 50), Pt(70, 0, 10)}, kEntVector);
  ASSERT_EQ(line.size(), 2u);
  ExpectNear(line[0], Pt(40, 30, 50), 1e-9);
  ExpectNear(line[1], Pt(40, 0, 10), 1e-9);
}

TEST_F(PerpsTest, SelectedEntitiesOnlyPicksAmongTheSelection) {
  // Two lines close together; the nearer one is not selected.
  AddLine(0, 0, 100, 0);
  const std::int32_t selected = AddLine(0, 6, 100, 6);
  Select({selected});
  app().m_inputSettings.applyToSelection = true;
  // The pick (60, 1) is 1 away from the unselected line and 5 from the selected one. A foot at y =
  // 6 proves that the nearer line was passed over.
  const auto line = Built(kCmdPerpendicularToLine, {Pt(30, 50), Pt(60, 1)}, kEntVector);
  ASSERT_EQ(line.size(), 2u);
  ExpectNear(line[1], Pt(30, 6));
}

// ---- Perpendicular from a line -----------------------------------------------------

TEST_F(PerpsTest, PerpendicularFromHasTheSetLengthOnTheSideOfTheSecondPoint) {
  struct Case {
    const char* name;
    PointRecord lineStart, lineEnd, onLine, side, end;
  };
  // The slanted case splits the length evenly over x and y: 400 / sqrt(2) is about 282.84, so the
  // end lies near (332.84, -232.84), on the side of (100, 0).
  const double d = kStartLength / std::sqrt(2.0);
  // The side point gives no length and no foot: (70, 30) and (10, -5) both start from (40, 0) and
  // differ only in the sign of the result. In the nearly horizontal case the line rises 0.0004
  // over 100, so a true perpendicular of 400 would drift 0.0016 in x. That is more than the 1e-3
  // allowed below, so the test can tell a straightened line from a tilted one.
  const Case cases[] = {
      {"horizontal, above", Pt(0, 0), Pt(100, 0), Pt(40, 0), Pt(70, 30), Pt(40, kStartLength)},
      {"horizontal, below", Pt(0, 0), Pt(100, 0), Pt(40, 0), Pt(10, -5), Pt(40, -kStartLength)},
      {"vertical, right", Pt(0, 0), Pt(0, 100), Pt(0, 40), Pt(3, 90), Pt(kStartLength, 40)},
      {"vertical, left", Pt(0, 0), Pt(0, 100), Pt(0, 40), Pt(-300, 0), Pt(-kStartLength, 40)},
      {"nearly horizontal goes straight", Pt(0, 0), Pt(100, 0.0004), Pt(50, 0), Pt(0, 9), Pt(50, kStartLength)},
      {"slanted", Pt(0, 0), Pt(100, 100), Pt(50, 50), Pt(100, 0), Pt(50 + d, 50 - d)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    Add(kEntVector, {c.lineStart, c.lineEnd});
    const auto line = Built(kCmdPerpendicularFromLine, {c.onLine, c.side}, kEntVector);
    ASSERT_EQ(line.size(), 2u);
    ExpectNear(line[0], c.onLine, 1e-3);
    ExpectNear(line[1], c.end, 1e-3);
  }
}

TEST_F(PerpsTest, PerpendicularFromTakesItsLengthFromTheSetting) {
  constexpr double kLength = 25.0;
  // The length is staged before the command runs. With 25 the end must be (60, 25), even though
  // the side point is 1000 up.
  app().m_staged.perpendicularLength = kLength;
  AddLine(0, 0, 100, 0);
  // The picked point is moved onto the line; the far point only says which
  // side.
  const auto line = Built(kCmdPerpendicularFromLine, {Pt(60, 2), Pt(0, 1000)}, kEntVector);
  ASSERT_EQ(line.size(), 2u);
  ExpectNear(line[0], Pt(60, 0));
  ExpectNear(line[1], Pt(60, kLength));
}

TEST_F(PerpsTest, PerpendicularFromStartsWithTheLengthOfItsSetting) {
  // Ties kStartLength to the default of the setting; the cases that set no length of their own
  // depend on the two being equal.
  EXPECT_EQ(StagedSettings{}.perpendicularLength, kStartLength);
}

// ---- Failures of the perpendiculars and the plane ---------------------------------------

TEST_F(PerpsTest, PerpendicularsFailWithNothingAddedWhenThereIsNoLineOrNoLength) {
  AddLine(0, 0, 100, 0);
  Add(kEntCircleArc, {Pt(0, 200), Pt(50, 200), Pt(50, 200)});
  struct Case {
    const char* name;
    std::uint16_t id;
    std::initializer_list<PointRecord> points;
  };
  // The circle is centred on (0, 200) with radius 50, so (50, 200) lies on it and does hit an
  // entity, just not a line. With the free end (30, 0) on the line, the foot would be the same
  // point and the perpendicular would have no length.
  const Case cases[] = {
      {"to: coincident points", kCmdPerpendicularToLine, {Pt(50, 0), Pt(50, 0)}},
      {"to: nothing under the second point", kCmdPerpendicularToLine, {Pt(30, 50), Pt(300, 300)}},
      {"to: a circle is no line", kCmdPerpendicularToLine, {Pt(30, 100), Pt(50, 200)}},
      {"to: the free end on the line", kCmdPerpendicularToLine, {Pt(30, 0), Pt(60, 0)}},
      {"from: coincident points", kCmdPerpendicularFromLine, {Pt(50, 0), Pt(50, 0)}},
      {"from: nothing under the first point", kCmdPerpendicularFromLine, {Pt(300, 300), Pt(50, 10)}},
      {"from: a circle is no line", kCmdPerpendicularFromLine, {Pt(50, 200), Pt(60, 300)}},
      {"plane: second point on another entity", kCmdPerpendicularPlane, {Pt(50, 0), Pt(50, 200)}},
      {"plane: nothing under the first point", kCmdPerpendicularPlane, {Pt(300, 300), Pt(50, 0)}},
  };
  for (const Case& c : cases) ExpectFails(c.id, c.points, c.name);
}

TEST_F(PerpsTest, ARefusedAddFailsTheCommand) {
  AddLine(0, 0, 100, 0);
  // A store that refuses every add (as after running out of memory).
  doc.SetStoreStatusBits(kStoreOutOfMemory);
  ExpectFails(kCmdPerpendicularToLine, {Pt(30, 50), Pt(60, 0)}, "to");
  ExpectFails(kCmdPerpendicularFromLine, {Pt(30, 0), Pt(60, 50)}, "from");
  ExpectFails(kCmdPerpendicularPlane, {Pt(30, 0), Pt(60, 0)}, "plane");
  ExpectFails(kCmdBox2D, {Pt(0, 0), Pt(10, 10)}, "2-D box");
  ExpectFails(kCmdDrawWall, {Pt(0, 0), Pt(10, 10)}, "wall");
}

// ---- Perpendicular plane ----------------------------------------------------------

TEST_F(PerpsTest, PerpendicularPlaneIsAClosedSquareOfTheSetWidthAcrossTheLine) {
  constexpr double kWidth = 10.0;
  options().perpendicularPlaneWidth = kWidth;
  AddLine(-100, 0, 100, 0);
  // The second point is 2 off the line and is moved onto it, so the square is centred on (40, 0,
  // 0).
  const auto square = Built(kCmdPerpendicularPlane, {Pt(0, 0), Pt(40, 2)}, kEntPlane);
  ASSERT_EQ(square.size(), kRingPoints);
  EXPECT_TRUE(SameXYZ(square[0], square[4]));
  // The centre is the mean of the first four corners; the fifth repeats the first and would pull
  // the mean towards it.
  double cy = 0.0, cz = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(square[i].x, 40.0, 1e-9) << i;
    EXPECT_NEAR(std::hypot(square[i + 1].y - square[i].y, square[i + 1].z - square[i].z), kWidth, 1e-9) << i;
    cy += square[i].y / 4;
    cz += square[i].z / 4;
  }
  EXPECT_NEAR(cy, 0.0, 1e-9);
  EXPECT_NEAR(cz, 0.0, 1e-9);
}

// ---- 2-D Box -----------------------------------------------------------------------

TEST_F(PerpsTest, AxisAlignedBoxKeepsTheZOfEachSideAndFollowsTheSaveMode) {
  struct Case {
    const char* name;
    std::int32_t saveMode;
    unsigned type;
  };
  // The value runs against the option's name: 0 saves a line entity and 1 saves a plane.
  const Case cases[] = {{"Save As Line checked", 0, kEntVector}, {"unchecked", 1, kEntPlane}};
  // A 3-D drawing keeps the entered z.
  doc.m_n2DDrawing = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both options get the same value, so the expected type does not depend on which of them the
    // command reads.
    options().saveAsLine = c.saveMode;
    options().saveAsLine2D = c.saveMode;
    const auto ring = Built(kCmdBox2D, {Pt(0, 0, 0), Pt(10, 5, 2)}, c.type);
    ASSERT_EQ(ring.size(), kRingPoints);
    // The z goes with x: both corners at x = 10 take z = 2 from the second point, and both at x =
    // 0 keep z = 0 from the first.
    const PointRecord want[] = {Pt(0, 0, 0), Pt(10, 0, 2), Pt(10, 5, 2), Pt(0, 5, 0), Pt(0, 0, 0)};
    for (std::size_t i = 0; i < kRingPoints; ++i) ExpectNear(ring[i], want[i]);
  }
}

TEST_F(PerpsTest, FreeAngleBoxStandsOnItsFirstSideUpToTheThirdPointsHeight) {
  options().box2D = 1;
  options().saveAsLine = 0;
  options().saveAsLine2D = 0;
  // (0, 30) lies 30 / sqrt(2) from the 45-degree side: the height corners
  // are the side moved by (-15, 15).
  constexpr double h = 15.0;
  struct Case {
    const char* name;
    PointRecord height, c2, c3;
  };
  // For the height point (0, 30) the far corners are (20 - 15, 20 + 15) = (5, 35) and (-15, 15).
  // The point (30, 0) mirrors them to (35, 5) and (15, -15).
  const Case cases[] = {
      {"left of the side", Pt(0, 30), Pt(20 - h, 20 + h), Pt(-h, h)},
      {"right of the side", Pt(30, 0), Pt(20 + h, 20 - h), Pt(h, -h)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ring = Built(kCmdBox2D, {Pt(0, 0), Pt(20, 20), c.height}, kEntVector);
    ASSERT_EQ(ring.size(), kRingPoints);
    ExpectNear(ring[0], Pt(0, 0));
    ExpectNear(ring[1], Pt(20, 20));
    ExpectNear(ring[2], c.c2);
    ExpectNear(ring[3], c.c3);
    ExpectNear(ring[4], Pt(0, 0));
  }
}

TEST_F(PerpsTest, BoxFailsWithoutTwoCornersOrAPlane) {
  // This case runs with the start value of box2D, where two corners are enough. Their z differs by
  // 1e-9, which still counts as one point.
  ExpectFails(kCmdBox2D, {Pt(3, 4, 5), Pt(3, 4, 5 + 1e-9)}, "corners within 1e-8");
  // From here on a third point is required, and it must lie off the first side, or the box would
  // have no height.
  options().box2D = 1;
  ExpectFails(kCmdBox2D, {Pt(0, 0), Pt(10, 0)}, "any angle, two points");
  ExpectFails(kCmdBox2D, {Pt(0, 0), Pt(0, 0), Pt(5, 5)}, "any angle, coincident side");
  ExpectFails(kCmdBox2D, {Pt(0, 0), Pt(10, 0), Pt(20, 0)}, "any angle, third point on the side");
}

// ---- Wall --------------------------------------------------------------------------

TEST_F(PerpsTest, WallIsSixPlanesOfOneNewSolidWithTheBackFaceTheThicknessBehind) {
  // With a line already in the drawing the wall starts at entity 1, so faces have to be found from
  // first and not from 0.
  AddLine(0, 0, 1, 1);
  const std::int32_t first = doc.GetEntityCount();
  // Corners differing in x and y: the front face is the plane z = 0.
  ASSERT_EQ(Complete(kCmdDrawWall, {Pt(0, 0), Pt(100, 50)}), 1);
  ASSERT_EQ(doc.GetEntityCount(), first + kWallFaces);
  // A set keeps each id once, so a size of one means that all six faces carry the same solid id.
  std::set<int> solids;
  for (std::int32_t e = first; e < first + kWallFaces; ++e) {
    EXPECT_EQ(doc.GetEntityType(e), kEntPlane) << e;
    EXPECT_EQ(PointsOf(e).size(), kRingPoints) << e;
    solids.insert(doc.GetEntitySolid(e));
  }
  ASSERT_EQ(solids.size(), 1u);
  const int solid = *solids.begin();
  EXPECT_NE(solid, 0);
  EXPECT_TRUE(doc.IsSolidIdUsed(solid));

  const auto front = PointsOf(first);
  const auto back = PointsOf(first + 1);
  ASSERT_EQ(back.size(), kRingPoints);
  // The depth keeps its sign, because the test leaves open to which side the wall grows; only its
  // size must be 4. The signed value is then used for the back and side faces.
  const double depth = back[0].z - front[0].z;
  EXPECT_NEAR(std::fabs(depth), kStartThickness, 1e-9);
  for (std::size_t i = 0; i < kRingPoints; ++i) {
    ExpectNear(back[i], Pt(front[i].x, front[i].y, front[i].z + depth));
    EXPECT_NEAR(front[i].z, 0.0, 1e-12);
  }
  // Every side face joins a front edge to the same edge moved by depth.
  for (std::int32_t e = first + 2; e < first + kWallFaces; ++e) {
    const auto face = PointsOf(e);
    ExpectNear(face[3], Pt(face[0].x, face[0].y, face[0].z + depth));
    ExpectNear(face[2], Pt(face[1].x, face[1].y, face[1].z + depth));
  }
  // A second wall is another solid.
  ASSERT_EQ(Complete(kCmdDrawWall, {Pt(200, 0), Pt(300, 50)}), 1);
  EXPECT_NE(doc.GetEntitySolid(Last()), solid);
}

TEST_F(PerpsTest, WallTakesItsThicknessInDrawingCoordinates) {
  constexpr double kThickness = 12.5;
  options().wallThickness = kThickness;
  // A unit of 10 would show up as 125 or 1.25 if the thickness were scaled by it; the expected
  // value stays 12.5.
  doc.m_dDrawingUnit = 10.0;
  doc.m_n2DDrawing = 0;
  const std::int32_t first = doc.GetEntityCount();
  // The corners share x, so the face lies in x = 0 and the thickness is measured along x.
  ASSERT_EQ(Complete(kCmdDrawWall, {Pt(0, 0, 0), Pt(0, 50, 80)}), 1);
  // The face stands in the plane x = 0 (holding y and the corners' z run).
  const auto front = PointsOf(first);
  const auto back = PointsOf(first + 1);
  EXPECT_NEAR(std::fabs(back[0].x - front[0].x), kThickness, 1e-9);
}

TEST_F(PerpsTest, WallFailsForCornersThatDifferOnlyInY) {
  // The corners share x and z, which leaves a line along y and no face. Corners that share only x
  // do build a wall, as in the test above.
  ExpectFails(kCmdDrawWall, {Pt(30, -40, 5), Pt(30, 60, 5)}, "upright line");
}

}  // namespace
}  // namespace createtest
