// Join Endpoints, Stretch and Align Drawing through the dispatch: which
// points the section takes (options, types, layers, grids), where they go,
// the undo step the two box commands copy themselves, and the failures that
// leave the tables as they were (those of the copies among them).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/tablesnapshot.h"
#include "core/pointbuffer.h"
#include "document/completionbuilders.h"
#include "document/dispatchfixture.h"
#include "document/doctypes.h"
#include "document/undostore.h"
#include "platform/memory/memory.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kJoin = 10195;
constexpr std::uint16_t kStretch = 10196;
constexpr std::uint16_t kAlign = 10729;
constexpr std::uint16_t kDuplicateCommand = 10167;
constexpr std::uint16_t kCopyByHandlesCommand = 10168;
constexpr std::uint16_t kMirrorCommand = 10194;
constexpr std::uint16_t kCopyDragCommand = 10341;
constexpr std::uint16_t kUndo = 57643;
constexpr std::uint16_t kRedo = 57644;
constexpr int kHiddenLayer = 5;
constexpr int kLockedLayer = 6;
constexpr double kTolerance = 1e-9;

class JoinTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_n2DDrawing = 0;
    app().m_cmdOptions.joinStretchSwitch = 0;  // the 3-D range box
    app().m_cmdOptions.joinSwitch = 0;
    app().m_inputSettings.applyToSelection = false;
    doc.SetLayerStatus(kHiddenLayer, kLayerEditable);
    doc.SetLayerStatus(kLockedLayer, kLayerVisible);
  }
  void OutsideHistory() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
    doc.m_nUndoSteps = 0;
  }
  int Run(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    return doc.DispatchCommand(id, 0);
  }
  std::int32_t AddGrid(double y0) {
    std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
    EXPECT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 2, std::string(), 0), 1);
    const std::int32_t header = doc.GetEntityCount() - 1;
    Add(kEntGridRow, {Pt(0, y0), Pt(10, y0), Pt(20, y0)});
    Add(kEntGridRow, {Pt(0, y0 + 10), Pt(10, y0 + 10), Pt(20, y0 + 10)});
    return header;
  }
};


// ---- Join Endpoints ---------------------------------------------------------------------------

// Three line ends near one corner meet at their mean point; a line with
// both ends inside collapses onto it; the far ends stay.
TEST_F(JoinTest, EndsInsideTheSectionMeetAtTheirMean) {
  const std::int32_t a = AddLine(0, 0, 100, 0);
  const std::int32_t b = AddLine(1, 2, 50, 80);
  const std::int32_t c = Add(kEntVector, {Pt(-40, 30), Pt(2, 1, 3)});
  const std::int32_t d = AddLine(0.5, 0.5, 1.5, 1.5);
  ASSERT_EQ(Run(kJoin, {Pt(-1, -1, -1), Pt(3, 3, 4)}), 1);
  // Mean of (0,0,0), (1,2,0), (2,1,3), (0.5,0.5,0), (1.5,1.5,0).
  const PointRecord mean = Pt(1.0, 1.0, 0.6);
  ExpectNear(PointsOf(a)[0], mean);
  ExpectNear(PointsOf(a)[1], Pt(100, 0));
  ExpectNear(PointsOf(b)[0], mean);
  ExpectNear(PointsOf(b)[1], Pt(50, 80));
  ExpectNear(PointsOf(c)[1], mean);
  ExpectNear(PointsOf(d)[0], mean);
  ExpectNear(PointsOf(d)[1], mean);
  PointRecord lo{}, hi{};
  ASSERT_EQ(doc.GetEntityExtents(a, lo, hi), 1);
  EXPECT_NEAR(lo.x, 1.0, kTolerance) << "extents follow the points";
}

// Which points take part: types, the end-points-only option, Bezier
// control points, arrow heads, hidden and locked layers, selected only.
TEST_F(JoinTest, WhichPointsAreJoined) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> points;
    int layer;
    bool endPointsOnly;
    bool selectedOnly;
    bool selected;
    std::vector<bool> wantJoined;
  };
  // The section holds (0,0) to (2,2); a line from (1,1) outward always joins,
  // so the common point is the mean of its end and the case's points.
  const Case cases[] = {
      {"curve: interior vertices join too", kEntCurve, {Pt(50, 0), Pt(1, 1), Pt(60, 0)}, 1, false, false, false,
       {false, true, false}},
      {"curve with end points only: the interior vertex stays", kEntCurve, {Pt(1, 1), Pt(1.5, 1.5), Pt(60, 0)}, 1,
       true, false, false, {true, false, false}},
      {"Bezier: control points never", kEntBezier, {Pt(1, 1), Pt(1.5, 1), Pt(1, 1.5), Pt(60, 0)}, 1, false, false,
       false, {true, false, false, false}},
      {"arrow: its head is no line", kEntArrow, {Pt(60, 0), Pt(1, 1), Pt(1.5, 1.5), Pt(1.2, 1.2)}, 1, false, false,
       false, {false, true, false, false}},
      {"a circle is not joined", kEntCircleArc, {Pt(1, 1), Pt(1.5, 1), Pt(1.5, 1)}, 1, false, false, false,
       {false, false, false}},
      {"hidden layer", kEntVector, {Pt(1, 1), Pt(60, 0)}, kHiddenLayer, false, false, false, {false, false}},
      {"locked layer", kEntVector, {Pt(1, 1), Pt(60, 0)}, kLockedLayer, false, false, false, {false, false}},
      {"selected only, not selected", kEntVector, {Pt(1, 1), Pt(60, 0)}, 1, false, true, false, {false, false}},
      {"selected only, selected", kEntVector, {Pt(1, 1), Pt(60, 0)}, 1, false, true, true, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.SetLayerStatus(kHiddenLayer, kLayerEditable);
    doc.SetLayerStatus(kLockedLayer, kLayerVisible);
    const std::int32_t anchor = AddLine(1.2, 0.8, 90, 90);
    const std::int32_t e = Add(c.type, c.points);
    doc.SetEntityLayer(e, c.layer);
    app().m_cmdOptions.joinSwitch = c.endPointsOnly ? 1 : 0;
    app().m_inputSettings.applyToSelection = c.selectedOnly;
    // The anchor is always selected so that selected-only has a selection.
    Select(c.selected ? std::initializer_list<std::int32_t>{anchor, e} : std::initializer_list<std::int32_t>{anchor});
    const std::vector<PointRecord> before = PointsOf(e);
    ASSERT_EQ(Run(kJoin, {Pt(0, 0), Pt(2, 2)}), 1);
    const PointRecord common = PointsOf(anchor)[0];
    const std::vector<PointRecord> after = PointsOf(e);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectNear(after[i], c.wantJoined[i] ? common : before[i]);
    }
  }
}

// With the view-plane option the section is the rectangle the view shows:
// a depth far outside the corners' z does not keep an end out.
TEST_F(JoinTest, ViewPlaneSectionIgnoresDepth) {
  for (const bool viewPlane : {false, true}) {
    SCOPED_TRACE(viewPlane ? "view plane" : "3-D box");
    doc.ResetDocument();
    app().m_cmdOptions.joinStretchSwitch = viewPlane ? 1 : 0;
    const std::int32_t a = AddLine(0, 0, 50, 50);
    const std::int32_t deep = Add(kEntVector, {Pt(0.5, 0.5, 0), Pt(60, 0, 0)});
    const std::int32_t far = Add(kEntVector, {Pt(1, 1, 500), Pt(70, 0, 0)});
    ASSERT_EQ(Run(kJoin, {Pt(-1, -1, 0), Pt(2, 2, 0)}), 1);
    const PointRecord common = PointsOf(a)[0];
    ExpectNear(PointsOf(deep)[0], common);
    if (viewPlane)
      ExpectNear(PointsOf(far)[0], common);
    else
      ExpectNear(PointsOf(far)[0], Pt(1, 1, 500));
  }
}

// Nothing inside the section: "Command failed!" and the tables as they
// were, the undo store and the undo availability too.
TEST_F(JoinTest, NothingInsideFailsAndChangesNothing) {
  AddLine(0, 0, 10, 0);
  AddLine(20, 20, 30, 30);
  Add(kEntVector, {Pt(1, 1), Pt(60, 0)});
  doc.SetEntityLayer(2, kLockedLayer);
  OutsideHistory();
  // A previous step in the history, so the store is not empty.
  ASSERT_EQ(Run(kJoin, {Pt(-1, -1, -1), Pt(1, 1, 1)}), 1);
  const snapshot::Tables before = snapshot::Take(doc);
  boxes.boxes.clear();
  EXPECT_EQ(Run(kJoin, {Pt(100, 100), Pt(110, 110)}), 0);
  EXPECT_EQ(FailureBoxes(), 1);
  snapshot::ExpectSame(snapshot::Take(doc), before, "after the failed join");
}

// One Undo gives back the whole tables of Join and of Stretch.
TEST_F(JoinTest, UndoGivesBackTheTables) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"join", kJoin, {Pt(-1, -1, -1), Pt(3, 3, 1)}},
      {"stretch", kStretch, {Pt(-1, -1, -1), Pt(3, 3, 1), Pt(0, 0), Pt(5, 5)}},
      {"stretch across a grid", kStretch, {Pt(5, 35, -1), Pt(25, 45, 1), Pt(0, 0), Pt(0, 7)}},
      {"align", kAlign, {Pt(0, 0), Pt(1, 1), Pt(1, 0), Pt(1, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddLine(0, 0, 10, 0);
    AddLine(1, 2, 50, 80);
    AddLine(90, 90, 95, 95);
    AddGrid(30);
    OutsideHistory();
    const snapshot::Tables before = snapshot::Take(doc);
    Enter(c.id, {});
    doc.SetCommandPoints(c.points.data(), static_cast<std::int32_t>(c.points.size()));
    ASSERT_EQ(doc.DispatchCommand(c.id, 0), 1);
    const snapshot::Tables done = snapshot::Take(doc);
    EXPECT_NE(done.content, before.content);
    EXPECT_EQ(doc.m_nUndoSteps, 1);
    ASSERT_EQ(Run(kUndo, {}), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
    EXPECT_EQ(doc.m_nRedoSteps, 1);
    ASSERT_EQ(Run(kRedo, {}), 1);
    EXPECT_EQ(snapshot::Take(doc).content, done.content) << "Redo gives the edit back";
  }
  EXPECT_EQ(FailureBoxes(), 0);
}

// ---- Stretch ----------------------------------------------------------------------------------

// Only the points inside move, by point 4 - point 3; a grid cut by the
// section moves only the grid points inside; hidden and locked layers
// never move.
TEST_F(JoinTest, StretchMovesOnlyThePointsInside) {
  const std::int32_t line = AddLine(0, 0, 100, 0);
  const std::int32_t header = AddGrid(30);
  const std::int32_t hidden = AddLine(1, 1, 100, 1);
  const std::int32_t locked = AddLine(1, 1, 100, 1);
  doc.SetEntityLayer(hidden, kHiddenLayer);
  doc.SetEntityLayer(locked, kLockedLayer);
  // The section holds the line's start and the grid's middle column.
  ASSERT_EQ(Run(kStretch, {Pt(-1, -1, -1), Pt(12, 45, 1), Pt(3, 3), Pt(3, 8)}), 1);
  ExpectNear(PointsOf(line)[0], Pt(0, 5));
  ExpectNear(PointsOf(line)[1], Pt(100, 0));
  ExpectNear(PointsOf(header + 1)[0], Pt(0, 35));
  ExpectNear(PointsOf(header + 1)[1], Pt(10, 35));
  ExpectNear(PointsOf(header + 1)[2], Pt(20, 30));
  ExpectNear(PointsOf(header + 2)[1], Pt(10, 45));
  ExpectNear(PointsOf(header + 2)[2], Pt(20, 40));
  ExpectNear(PointsOf(hidden)[0], Pt(1, 1));
  ExpectNear(PointsOf(locked)[0], Pt(1, 1));
}

// A section with nothing inside changes nothing and opens no step.
TEST_F(JoinTest, StretchOfAnEmptySectionLeavesNoStep) {
  AddLine(0, 0, 10, 0);
  OutsideHistory();
  const snapshot::Tables before = snapshot::Take(doc);
  EXPECT_EQ(Run(kStretch, {Pt(50, 50), Pt(60, 60), Pt(0, 0), Pt(5, 5)}), 1);
  snapshot::ExpectSame(snapshot::Take(doc), before, "empty stretch");
}

// ---- Align Drawing ---------------------------------------------------------------------------

// Two points move the drawing; four also scale it about the second point
// and turn it there, and the drawing unit scales with it. Grids go along.
TEST_F(JoinTest, AlignMovesScalesAndTurnsTheDrawing) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    PointRecord wantStart, wantEnd;
    double unitFactor;
  };
  const Case cases[] = {
      {"two points: moved", {Pt(0, 0), Pt(5, 5)}, Pt(15, 15, 2), Pt(25, 5, 2), 1.0},
      {"three points: moved only", {Pt(0, 0), Pt(5, 5), Pt(1, 1)}, Pt(15, 15, 2), Pt(25, 5, 2), 1.0},
      {"four points, twice as far: doubled", {Pt(0, 0), Pt(0, 0), Pt(1, 0), Pt(2, 0)}, Pt(20, 20, 2), Pt(40, 0, 2),
       2.0},
      {"four points, turned a quarter", {Pt(0, 0), Pt(1, 1), Pt(1, 0), Pt(1, 2)}, Pt(-9, 11, 2), Pt(1, 21, 2), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_dDrawingUnit = 8.0;
    const std::int32_t line = Add(kEntVector, {Pt(10, 10, 2), Pt(20, 0, 2)});
    const std::int32_t header = AddGrid(30);
    Enter(kAlign, {});
    doc.SetCommandPoints(c.points.data(), static_cast<std::int32_t>(c.points.size()));
    ASSERT_EQ(doc.DispatchCommand(kAlign, 0), 1);
    ExpectNear(PointsOf(line)[0], c.wantStart, 1e-6);
    ExpectNear(PointsOf(line)[1], c.wantEnd, 1e-6);
    EXPECT_DOUBLE_EQ(doc.m_dDrawingUnit, 8.0 * c.unitFactor);
    // The grid went along: its first point (0, 30) keeps its distance
    // sqrt(500) from the line's start, times the scale.
    const PointRecord gridStart = PointsOf(header + 1)[0];
    const PointRecord line0 = PointsOf(line)[0];
    const PointRecord line1 = PointsOf(line)[1];
    const double scale = std::hypot(line1.x - line0.x, line1.y - line0.y) / std::hypot(10.0, 10.0);
    EXPECT_NEAR(std::hypot(gridStart.x - line0.x, gridStart.y - line0.y), std::sqrt(500.0) * scale, 1e-6);
  }
  EXPECT_EQ(FailureBoxes(), 0);
}

// Four points whose reference pair (or target pair) coincides give no
// scale: "Command failed!" and the drawing as it was.
TEST_F(JoinTest, AlignWithCoincidingPairFails) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"first and third coincide", {Pt(1, 1), Pt(5, 5), Pt(1, 1), Pt(9, 5)}},
      {"second and fourth coincide", {Pt(1, 1), Pt(5, 5), Pt(2, 1), Pt(5, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    boxes.boxes.clear();
    doc.m_dDrawingUnit = 8.0;
    AddLine(10, 10, 20, 0);
    AddGrid(30);
    OutsideHistory();
    const snapshot::Tables before = snapshot::Take(doc);
    Enter(kAlign, {});
    doc.SetCommandPoints(c.points.data(), static_cast<std::int32_t>(c.points.size()));
    EXPECT_EQ(doc.DispatchCommand(kAlign, 0), 0);
    EXPECT_EQ(FailureBoxes(), 1);
    EXPECT_EQ(snapshot::Take(doc).marked, before.marked);
    EXPECT_DOUBLE_EQ(doc.m_dDrawingUnit, 8.0);
  }
}

// ---- Failures of memory --------------------------------------------------------------------

// Whichever block a command cannot have, it fails with the message and the
// drawing and its undo store are as before; otherwise it is done. The
// copies and the mirror that removes its sources are among them.
TEST_F(JoinTest, AFailedBlockLeavesTheTablesAsTheyWere) {
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"join", kJoin, {Pt(-1, -1, -1), Pt(3, 3, 1)}},
      {"stretch across a grid", kStretch, {Pt(-1, -1, -1), Pt(25, 45, 1), Pt(0, 0), Pt(0, 7)}},
      {"align", kAlign, {Pt(0, 0), Pt(1, 1), Pt(1, 0), Pt(1, 2)}},
      {"mirror removing its sources", kMirrorCommand, {Pt(40, 0)}},
      {"duplicate", kDuplicateCommand, {Pt(0, 0), Pt(40, 0)}},
  };
  RegisterSelectionCopyCompletion();
  app().m_bMirrorMakeCopy = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failedSomewhere = false;
    bool doneSomewhere = false;
    for (int succeed = 0; succeed < 60 && !doneSomewhere; ++succeed) {
      SCOPED_TRACE(succeed);
      doc.ResetDocument();
      AddLine(0, 0, 10, 0);
      AddLine(1, 2, 50, 80);
      Add(kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(10, 2), Pt(0, 2)}, "label");
      AddGrid(30);
      OutsideHistory();
      for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.OrEntityFlags(e, kMarkSelected);
      doc.RebuildSelectionList();
      const PointRecord handle = Pt(0, 0);
      doc.SetHandlePoints(&handle, 1);
      const snapshot::Tables before = snapshot::Take(doc);
      boxes.boxes.clear();
      Enter(c.id, {});
      doc.SetCommandPoints(c.points.data(), static_cast<std::int32_t>(c.points.size()));
      int result = 0;
      {
        platform::ScopedAllocFailure fail(succeed, 2);
        result = c.id == kDuplicateCommand ? doc.CompleteDrawingCommand(c.id) : doc.DispatchCommand(c.id, 0);
      }
      if (result) {
        doneSomewhere = true;
        EXPECT_NE(snapshot::Take(doc).content, before.content);
      } else {
        failedSomewhere = true;
        EXPECT_EQ(FailureBoxes(), 1);
        const snapshot::Tables after = snapshot::Take(doc);
        EXPECT_EQ(after.content, before.content);
        EXPECT_EQ(after.undoCopies, before.undoCopies);
      }
    }
    EXPECT_TRUE(failedSomewhere);
    EXPECT_TRUE(doneSomewhere);
  }
  for (const std::uint16_t id : {kDuplicateCommand, kCopyByHandlesCommand, kMirrorCommand, kCopyDragCommand})
    SetCompletionBuilder(id, nullptr);
}

}  // namespace
}  // namespace dispatchtest
