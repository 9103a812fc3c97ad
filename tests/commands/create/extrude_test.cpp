// Extrude as the completion builds it: along the entered points (scales,
// repeated points, grids, solids) and along a picked curve (perpendicular
// profiles with mitres or rotation transport, closed paths, scale points).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/create/solidsfixture.h"
#include "document/undostore.h"
#include "platform/system/stringtable.h"
#include "support/tablebytes.h"

namespace createtest {
namespace {

using dispatchtest::ExpectNear;
using testsupport::TableBytes;

// Runs the extrude command through the completion and compares the entities, points, solid ids and
// undo store it leaves with values worked out by hand. A test adds and selects its profiles, sets
// options in app(), then calls Complete with the entered points. Those points are the path itself
// in ExtrudeTest; in AlongCurveTest the first one picks a curve and the later ones are scale
// points. Checks address entities by table number, sources first and built entities after them, so
// one more entity added before the command shifts every later number.
constexpr std::int32_t kMsgTooManyScalePoints = 64983;

class ExtrudeTest : public SolidsFixture {
 protected:
  // Puts the extrude options in app() back to plain ones: scale one, no varying scale, path from
  // the entered points, no perpendicular turn. Tests then change just what they are about.
  void SetUp() override {
    SolidsFixture::SetUp();
    app().ResetVaryingScales(1.0f);
    app().m_varyingScales.index = 0;
    app().m_cmdOptions.extrudeAlongCurve = 0;
    app().m_inputSettings.extrudeVaryingScale = false;
    app().m_staged.extrudePerpendicular = 0;
    SetCentre(Pt(0, 0, 0));
  }
  // Stores the extrusion's centre as the one and only handle. Profiles are scaled about this
  // point, and the tests set it again after each ResetDocument.
  void SetCentre(const PointRecord& c) {
    doc.Handles().points[0] = c;
    doc.Handles().count = 1;
  }
  void SetScale(float endScale) { app().ResetVaryingScales(endScale); }
  // The outline is closed by repeating its first corner, so a square counts five points and its
  // rows read "33:5". Index 2 is the corner at (cx + half, cy + half), the one the checks compare.
  std::int32_t Square(double cx, double cy, double half) {
    return Add(kEntPlane, {Pt(cx - half, cy - half), Pt(cx + half, cy - half), Pt(cx + half, cy + half),
                           Pt(cx - half, cy + half), Pt(cx - half, cy - half)});
  }
  // Greatest distance between two points of a row, found by comparing all pairs; an empty row
  // gives 0. For a circle's row this is the diameter, for a square's row the diagonal.
  static double Span(const std::vector<PointRecord>& row) {
    double most = 0.0;
    for (const PointRecord& a : row)
      for (const PointRecord& b : row) most = std::max(most, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
    return most;
  }
};

// ---- Along the entered points ------------------------------------------------------------

TEST_F(ExtrudeTest, ALineBecomesAGridOfTwoRows) {
  const std::int32_t line = Add(kEntVector, {Pt(0, 0, 0), Pt(20, 0, 0)});
  Select({line});
  // The path starts at (5, 5, 0), away from both the line and the centre. Only its steps count:
  // the line's end (20, 0, 0) moves by (0, 0, 10) to (20, 0, 10).
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(5, 5, 0), Pt(5, 5, 10)}), 1);
  // Each string is an entity's type and point count, starting at the given entity: 32 is a grid
  // header, whose count is its rows, 33 a grid row and 31 a plane.
  EXPECT_EQ(Shape(1), (std::vector<std::string>{"32:2", "33:2", "33:2"}));
  ExpectNear(PointsOf(3)[1], Pt(20, 0, 10));
  // Solid id 0 means the entity belongs to no solid; an open line encloses nothing, so neither the
  // grid nor its source gets an id.
  EXPECT_EQ(doc.GetEntitySolid(1), 0);
  EXPECT_EQ(doc.GetEntitySolid(line), 0);
}

TEST_F(ExtrudeTest, APlaneBecomesASolidWithTheSourceAsItsStart) {
  const std::int32_t plane = Square(0, 0, 10);
  Select({plane});
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(0, 0, 0), Pt(0, 0, 30), Pt(0, 0, 50)}), 1);
  // The source stays entity 0 and serves as the start plane, so only the header, three rows and
  // the end plane are appended. That makes entity 5 the end plane, at z = 50.
  EXPECT_EQ(Shape(1), (std::vector<std::string>{"32:3", "33:5", "33:5", "33:5", "31:5"}));
  ExpectNear(PointsOf(5)[2], Pt(10, 10, 50));
  const int solid = doc.GetEntitySolid(plane);
  EXPECT_NE(solid, 0);
  // The loop covers the source too: it must share the new id and stay selected together with
  // everything built from it.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EXPECT_EQ(doc.GetEntitySolid(e), solid) << e;
    EXPECT_TRUE(doc.GetEntityFlags(e) & kMarkSelected) << e;
  }
  EXPECT_TRUE(doc.IsSolidIdUsed(solid));
}

TEST_F(ExtrudeTest, TheScaleRunsFromOneToTheEndScale) {
  struct Case {
    const char* name;
    float scale;
    std::vector<PointRecord> path;
    std::vector<double> rowHalfSides;  // the rows after the first
    bool endPlane;
  };
  const Case cases[] = {
      {"scale 0.5 over three points", 0.5f, {Pt(0, 0, 0), Pt(0, 0, 30), Pt(0, 0, 40)},
       {10 * (1 - 0.5 * 30.0 / 40.0), 5}, true},
      {"scale 0 extrudes to a point", 0.0f, {Pt(0, 0, 0), Pt(0, 0, 40)}, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    SetCentre(Pt(0, 0, 0));
    SetScale(c.scale);
    Select({Square(0, 0, 10)});
    ASSERT_EQ(Complete(kCmdExtrude, c.path), 1);
    for (std::size_t r = 0; r < c.rowHalfSides.size(); ++r) {
      const double h = c.rowHalfSides[r];
      // Entity 0 is the square, 1 the header and 2 the unscaled first row, so the rows after the
      // first begin at entity 3.
      ExpectNear(PointsOf(static_cast<std::int32_t>(3 + r))[2], Pt(h, h, c.path[r + 1].z), 1e-9);
    }
    // With an end scale of 0 the last row shrinks to one point, which leaves no area for an end
    // plane; the last entity is then a grid row.
    EXPECT_EQ(doc.GetEntityType(doc.GetEntityCount() - 1) == kEntPlane, c.endPlane);
    doc.PopCommandEntry();
  }
}

TEST_F(ExtrudeTest, ARepeatedPathPointAddsNoRowUnlessTheVaryingScaleChangesThere) {
  Select({Add(kEntVector, {Pt(0, 0, 0), Pt(20, 0, 0)})});
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(0, 0, 0), Pt(0, 0, 10), Pt(0, 0, 10), Pt(0, 0, 20)}), 1);
  EXPECT_EQ(Shape(1), (std::vector<std::string>{"32:3", "33:2", "33:2", "33:2"}));
  doc.PopCommandEntry();

  doc.ResetDocument();
  SetCentre(Pt(0, 0, 0));
  app().m_inputSettings.extrudeVaryingScale = true;
  // Factors are indexed by path point, and index 2 is the repeated one. The scale therefore drops
  // from 1 to 0.5 at z = 10 and needs two rows there, the second ending at 20 * 0.5 = 10.
  app().m_varyingScales.factors[2] = 0.5f;
  Select({Add(kEntVector, {Pt(0, 0, 0), Pt(20, 0, 0)})});
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(0, 0, 0), Pt(0, 0, 10), Pt(0, 0, 10), Pt(0, 0, 20)}), 1);
  EXPECT_EQ(doc.GetEntityPointCount(1), 4);
  ExpectNear(PointsOf(4)[1], Pt(10, 0, 10));
}

TEST_F(ExtrudeTest, AGridGivesFourSideGridsAndAMovedCopy) {
  // A grid of 2 rows of 3 points (a header's count is its rows).
  const std::int32_t header = Add(kEntGridHeader, {Pt(0, 0), Pt(0, 0)});
  Add(kEntGridRow, {Pt(0, 0), Pt(10, 0), Pt(20, 0)});
  Add(kEntGridRow, {Pt(0, 10), Pt(10, 10), Pt(20, 10)});
  doc.SetEntityFlags(header, kMarkSelected);
  doc.SetEntityFlags(header + 1, kMarkSelected);
  doc.SetEntityFlags(header + 2, kMarkSelected);
  // The flags were set directly on the header and both rows, so the selection list has to be
  // rebuilt from them before the command runs.
  doc.RebuildSelectionList();
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(0, 0, 0), Pt(0, 0, 25)}), 1);
  // Five grids of two rows: the sides follow the source's border and have 3, 2, 3 and 2 points per
  // row, and the last grid is the source moved by 25 in z.
  EXPECT_EQ(Shape(3), (std::vector<std::string>{"32:2", "33:3", "33:3", "32:2", "33:2", "33:2", "32:2", "33:3",
                                                 "33:3", "32:2", "33:2", "33:2", "32:2", "33:3", "33:3"}));
  ExpectNear(PointsOf(doc.GetEntityCount() - 1)[2], Pt(20, 10, 25));
  const int solid = doc.GetEntitySolid(header);
  EXPECT_NE(solid, 0);
  EXPECT_EQ(doc.GetEntitySolid(header + 2), solid);
  EXPECT_EQ(SolidIds(), (std::vector<int>{solid}));
}

TEST_F(ExtrudeTest, TwoPlanesAreTwoSolids) {
  const std::int32_t a = Square(0, 0, 5);
  const std::int32_t b = Square(50, 0, 5);
  Select({a, b});
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(0, 0, 0), Pt(0, 0, 10)}), 1);
  EXPECT_NE(doc.GetEntitySolid(a), 0);
  EXPECT_NE(doc.GetEntitySolid(b), 0);
  EXPECT_NE(doc.GetEntitySolid(a), doc.GetEntitySolid(b));
}

TEST_F(ExtrudeTest, AVaryingScalePathBeyondTheTableIsRefusedWithAMessage) {
  Select({Square(0, 0, 5)});
  app().m_inputSettings.extrudeVaryingScale = true;
  std::vector<PointRecord> path;
  // Counting from 0 to 200 inclusive gives 201 points, one more than the scale table takes.
  for (int i = 0; i <= 200; ++i) path.push_back(Pt(0, 0, i));
  const TableBytes before(doc);
  EXPECT_NE(Complete(kCmdExtrude, path), 1);
  EXPECT_TRUE(TableBytes(doc).SameTablesAs(before));
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_NE(boxes.boxes.back().text.find(platform::ResString(kMsgTooManyScalePoints)), std::string::npos);
  doc.PopCommandEntry();
  // 200 points still fit.
  path.pop_back();
  EXPECT_EQ(Complete(kCmdExtrude, path), 1);
}

TEST_F(ExtrudeTest, FailedAllocationsGiveTheSourcesTheirSolidIdsBack) {
  Select({Square(0, 0, 5), Square(50, 0, 5), Add(kEntVector, {Pt(0, 40), Pt(20, 40)})});
  // The last argument is the number of entities a full run adds: three grids of a header and three
  // rows, 3 * 4, plus an end plane for each of the two squares. The open line gets none.
  ExpectEveryAllocationFailureRollsBack(kCmdExtrude, {Pt(0, 0, 0), Pt(0, 0, 10), Pt(0, 0, 20)}, 3 * 4 + 2);
}

TEST_F(ExtrudeTest, AnUndoStepThatCannotBeSavedStopsTheCommandWithNothingBuilt) {
  // Three profiles, so the step copies three entities. Each allocation in
  // turn fails: a run whose step could not be saved leaves the drawing, its
  // undo marks and the undo store as they were and says "Command failed!";
  // a run that builds has its step saved (every source copied).
  Select({Square(0, 0, 5), Square(50, 0, 5), Add(kEntVector, {Pt(0, 40), Pt(20, 40)})});
  constexpr std::int32_t kSources = 3;
  constexpr int kMostRuns = 400;
  const std::vector<PointRecord> path{Pt(0, 0, 0), Pt(0, 0, 10)};
  bool undoSaveFailed = false;
  for (int k = 0; k < kMostRuns; ++k) {
    SCOPED_TRACE(testing::Message() << "allocation " << k);
    // The store one copy short of its room: the step's second copy needs a
    // new block.
    StoreTables& store = doc.UndoTables();
    while (store.entityCount < store.entities.Capacity() - 1) ASSERT_EQ(SaveEntityToUndo(doc, 0), 1);
    // Taken after the store has been padded, so that the padding copies do not show up as a change
    // made by the command.
    const TableBytes before(doc);
    const std::int32_t copiesBefore = doc.UndoTables().entityCount;
    const std::size_t boxesBefore = boxes.boxes.size();
    int result = 0;
    int failures = 0;
    {
      // That allocation and its retry fail.
      platform::ScopedAllocFailure fail(k, 2);
      result = Complete(kCmdExtrude, path);
      failures = fail.failures();
    }
    doc.PopCommandEntry();
    if (result != 1) {
      ASSERT_EQ(boxes.boxes.size(), boxesBefore + 1);
      EXPECT_EQ(boxes.boxes.back().text, "Command failed!");
      // A builder that fails after its step was saved is the roll-back's
      // case; here the step itself failed.
      if (doc.UndoTables().entityCount == copiesBefore) {
        undoSaveFailed = true;
        EXPECT_TRUE(TableBytes(doc).SameTablesAs(before));
      }
      // The padding copies go too, so each round fills the store afresh and meets the same
      // allocations in the same order.
      doc.ClearUndoHistory();
      continue;
    }
    EXPECT_EQ(doc.UndoTables().entityCount, copiesBefore + kSources);
    // No allocation failed, so k has passed the last one the command makes and every earlier one
    // has had its turn.
    if (failures == 0) break;
    // A run can succeed although an allocation failed. What it built is removed again, so the next
    // round starts from the three sources alone.
    doc.DropEntitiesFrom(before.entityCount, before.pointCount, 0x7FFFFFFF);
    doc.ClearUndoHistory();
  }
  // Without this the test would also pass if no failure had ever hit the saving of the undo step.
  EXPECT_TRUE(undoSaveFailed);
}

// ---- Along a curve --------------------------------------------------------------------------

class AlongCurveTest : public ExtrudeTest {
 protected:
  // The base set-up clears extrudeAlongCurve, so it has to run before the option is switched on.
  void SetUp() override {
    ExtrudeTest::SetUp();
    app().m_cmdOptions.extrudeAlongCurve = 1;
  }
  // A circle of radius r about c in the x-y plane.
  std::int32_t Circle(const PointRecord& c, double r) {
    // The second and third points, the arc's two ends, coincide, which makes it a full circle; the
    // fourth lies a quarter turn further on.
    return Add(kEntCircleArc, {c, Pt(c.x + r, c.y, c.z), Pt(c.x + r, c.y, c.z), Pt(c.x, c.y + r, c.z)});
  }
};

TEST_F(AlongCurveTest, ACircleAlongALineTurnsSquareToItOrKeepsItsOrientation) {
  for (bool perpendicular : {true, false}) {
    SCOPED_TRACE(perpendicular ? "perpendicular" : "kept");
    doc.ResetDocument();
    SetCentre(Pt(0, 0, 0));
    app().m_staged.extrudePerpendicular = perpendicular ? 1 : 0;
    Select({Circle(Pt(0, 0, 0), 10)});
    // The path is added after Select and so stays unselected; it is found by the pick at (60, 0,
    // 0). With the circle as 0 and the path as 1, the header is entity 2 and its rows are 3 and 4.
    Add(kEntVector, {Pt(0, 0, 0), Pt(100, 0, 0)});
    ASSERT_EQ(Complete(kCmdExtrude, {Pt(60, 0, 0)}), 1);
    ASSERT_EQ(doc.GetEntityType(2), kEntGridHeader);
    EXPECT_EQ(doc.GetEntityPointCount(2), 2);
    for (std::int32_t row = 3; row <= 4; ++row) {
      const double x = row == 3 ? 0.0 : 100.0;
      for (const PointRecord& p : PointsOf(row)) {
        // Turned square to the path, the circle has a constant x and its radius in y and z. Kept
        // as drawn, it stays in z = 0 and is only shifted to each path point.
        if (perpendicular) {
          EXPECT_NEAR(p.x, x, 1e-9);
          EXPECT_NEAR(std::hypot(p.y, p.z), 10.0, 1e-9);
        } else {
          EXPECT_NEAR(p.z, 0.0, 1e-9);
          EXPECT_NEAR(std::hypot(p.x - x, p.y), 10.0, 1e-9);
        }
      }
    }
    // Not a solid: no planes, no solid id, the source unchanged.
    EXPECT_EQ(doc.GetEntityCount(), 5);
    EXPECT_EQ(SolidIds(), (std::vector<int>{0}));
    doc.PopCommandEntry();
  }
}

TEST_F(AlongCurveTest, APlaneOnAnOpenPathIsAStartPlaneAGridAndAnEndPlane) {
  const std::int32_t plane = Square(0, 0, 5);
  Select({plane});
  Add(kEntVector, {Pt(0, 0, 0), Pt(0, 0, 0), Pt(100, 0, 0)});  // a repeated point is dropped
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(60, 0, 0)}), 1);
  // Unlike a path of entered points, a curve leaves the source out of the solid: a separate start
  // plane is built and the source keeps id 0. The three path points yield two rows because two of
  // them coincide.
  EXPECT_EQ(Shape(2), (std::vector<std::string>{"31:5", "32:2", "33:5", "33:5", "31:5"}));
  const std::vector<int> solids = SolidIds(2);
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_NE(solids[0], 0);
  EXPECT_EQ(doc.GetEntitySolid(plane), 0);
  ExpectNear(PointsOf(6)[2], Pt(105, 5, 0));
}

TEST_F(AlongCurveTest, MitresMeetTheCornerPlaneAndRotationTransportKeepsTheShape) {
  app().m_staged.extrudePerpendicular = 1;
  // A square across x (planar): mitred.
  const std::int32_t square = Add(kEntPlane, {Pt(0, -5, -5), Pt(0, 5, -5), Pt(0, 5, 5), Pt(0, -5, 5), Pt(0, -5, -5)});
  Select({square});
  Add(kEntVector, {Pt(0, 0, 0), Pt(100, 0, 0), Pt(100, 100, 0)});
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(50, 0, 0)}), 1);
  const std::int32_t header = 3;  // after the start plane
  ASSERT_EQ(doc.GetEntityType(header), kEntGridHeader);
  for (const PointRecord& p : PointsOf(header + 1)) EXPECT_NEAR(p.x, 0.0, 1e-9);
  // The corner row lies in the plane that halves the turn at (100, 0, 0). The profile point (0, 5,
  // 5), carried along x, meets it at (95, 5, 5), and -5 + 5 = 0.
  for (const PointRecord& p : PointsOf(header + 2)) EXPECT_NEAR((p.x - 100) + p.y, 0.0, 1e-9);
  for (const PointRecord& p : PointsOf(header + 3)) EXPECT_NEAR(p.y, 100.0, 1e-9);
  // The mitre stretches the corner row.
  EXPECT_GT(Span(PointsOf(header + 2)), Span(PointsOf(header + 1)) + 1.0);
  doc.PopCommandEntry();

  // An outline off any plane: carried by rotation, every row the same shape.
  doc.ResetDocument();
  SetCentre(Pt(0, 0, 0));
  // Three of the points lie in x = 0 and the third sticks out by 2, so no plane holds the outline.
  const std::vector<PointRecord> bent = {Pt(0, -5, -5), Pt(0, 5, -5), Pt(2, 5, 5), Pt(0, -5, 5)};
  Select({Add(kEntVector, bent)});
  Add(kEntVector, {Pt(0, 0, 0), Pt(100, 0, 0), Pt(100, 100, 0)});
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(50, 0, 0)}), 1);
  ASSERT_EQ(doc.GetEntityPointCount(2), 3);
  const auto first = PointsOf(3);
  for (std::int32_t row = 3; row <= 5; ++row) {
    const auto r = PointsOf(row);
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
      EXPECT_NEAR(std::hypot(r[i + 1].x - r[i].x, r[i + 1].y - r[i].y, r[i + 1].z - r[i].z),
                  std::hypot(bent[i + 1].x - bent[i].x, bent[i + 1].y - bent[i].y, bent[i + 1].z - bent[i].z), 1e-9)
          << row;
  }
  // At the end the profile faces along +y.
  for (const PointRecord& p : PointsOf(5)) EXPECT_LT(std::fabs(p.y - 100.0), 2.5);
}

TEST_F(AlongCurveTest, AClosedPathEndsOnItsFirstRowWithoutPlanes) {
  app().m_staged.extrudePerpendicular = 1;
  SetCentre(Pt(100, 0, 0));
  const std::int32_t square = Add(kEntPlane, {Pt(95, -5), Pt(105, -5), Pt(105, 5), Pt(95, 5), Pt(95, -5)});
  Select({square});
  const std::int32_t path = Circle(Pt(0, 0, 0), 100);
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(0, 100, 0)}), 1);
  // The header directly follows the path, which already shows that no start plane was put before
  // it.
  const std::int32_t header = path + 1;
  const std::int32_t rows = doc.GetEntityPointCount(header);
  EXPECT_GT(rows, 30);
  EXPECT_EQ(doc.GetEntityCount(), header + 1 + rows);  // no start or end plane
  const auto first = PointsOf(header + 1);
  const auto last = PointsOf(header + rows);
  // The last row must repeat the first point by point, otherwise the closed surface would show a
  // gap or a twist at the seam.
  for (std::size_t i = 0; i < first.size(); ++i) ExpectNear(last[i], first[i], 1e-9);
  // The first row stands square to the mean of the first and last directions (+y).
  for (const PointRecord& p : first) EXPECT_NEAR(p.y, 0.0, 1e-6);
}

TEST_F(AlongCurveTest, ScalePointsSetTheScaleBetweenThemAndOneAfterTheLast) {
  app().m_inputSettings.extrudeVaryingScale = true;
  // Factors share the index of the entered points, where 0 is the pick: entry 1 goes with (25, 0,
  // 0) and entry 2 with (75, 0, 0).
  app().m_varyingScales.factors[1] = 2.0f;
  app().m_varyingScales.factors[2] = 0.5f;
  Select({Circle(Pt(0, 0, 0), 10)});
  Add(kEntVector, {Pt(0, 0, 0), Pt(100, 0, 0)});
  // The second scale point lies within 1.5 (squared) of a path point: that
  // point moves instead of a new one.
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(60, 0, 0), Pt(25, 0, 0), Pt(75, 0, 0), Pt(99.5, 0.5, 0)}), 1);
  const std::int32_t header = 2;
  // Two scale points are inserted between the path's ends. The point (99.5, 0.5, 0) is 0.25 + 0.25
  // = 0.5 squared from the end (100, 0, 0) and replaces it, giving four rows instead of five.
  ASSERT_EQ(doc.GetEntityPointCount(header), 4);
  const double radii[] = {10, 20, 5, 10};  // the last path point became the third scale point
  for (std::int32_t r = 0; r < 4; ++r) {
    const auto row = PointsOf(header + 1 + r);
    EXPECT_NEAR(Span(row) / 2, radii[r], 1e-6) << r;
  }
}

TEST_F(AlongCurveTest, VaryingScaleWithoutScalePointsKeepsScaleOne) {
  app().m_inputSettings.extrudeVaryingScale = true;
  // An end scale of 3 would show at once if it were used: the last row would span 60 instead of
  // 20.
  app().ResetVaryingScales(3.0f);
  Select({Circle(Pt(0, 0, 0), 10)});
  Add(kEntVector, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(100, 0, 0)});
  ASSERT_EQ(Complete(kCmdExtrude, {Pt(60, 0, 0)}), 1);
  for (std::int32_t row = 3; row <= 5; ++row) EXPECT_NEAR(Span(PointsOf(row)), 20.0, 1e-6) << row;
}

TEST_F(AlongCurveTest, NothingUnderThePickOrTooManyScalePointsFail) {
  Select({Circle(Pt(0, 0, 0), 10)});
  Add(kEntVector, {Pt(0, 0, 0), Pt(100, 0, 0)});
  const TableBytes before(doc);
  EXPECT_NE(Complete(kCmdExtrude, {Pt(60, 300, 0)}), 1);
  EXPECT_TRUE(TableBytes(doc).SameTablesAs(before));
  doc.PopCommandEntry();
  app().m_inputSettings.extrudeVaryingScale = true;
  // The pick comes first, so these are 200 scale points; the command refuses them and the tables
  // still match the snapshot taken before the first failure.
  std::vector<PointRecord> points(201, Pt(60, 0, 0));
  EXPECT_NE(Complete(kCmdExtrude, points), 1);
  EXPECT_TRUE(TableBytes(doc).SameTablesAs(before));
}

TEST_F(AlongCurveTest, FailedAllocationsFreeTheSolidId) {
  Select({Square(0, 0, 5), Square(0, 0, 3)});
  Add(kEntVector, {Pt(0, 0, 0), Pt(50, 0, 0), Pt(100, 0, 0)});
  // Each square adds a start plane, a header, three rows and an end plane, six entities, and there
  // are two squares.
  ExpectEveryAllocationFailureRollsBack(kCmdExtrude, {Pt(60, 0, 0)}, 2 * 6);
}

}  // namespace
}  // namespace createtest
