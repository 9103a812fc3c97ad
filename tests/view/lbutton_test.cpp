// A left click enters the view's cursor point into the running command
// after the pending snap, the grid and the constraints, and then takes the
// command's own step.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/memory/memory.h"

#include "clickfixture.h"
#include "core/entitytypes.h"
#include "document/drawall.h"
#include "view/pick/snapgrid.h"
#include "view/pointlocks.h"

namespace {

using clicktest::ClickDrawing;
using viewcmdtest::P;

constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kCmdCurve = 10026;
constexpr std::uint16_t kCmdZoomWindow = 10080;
// The two gravity ids and Intersect-2 are not started as commands here: the tests write them into
// the document's pendingSnap while another command runs.
constexpr std::uint16_t kCmdGravity = 10071;
constexpr std::uint16_t kCmdGravityMove = 10374;
constexpr std::uint16_t kCmdIntersect2 = 10164;
constexpr std::uint16_t kCmdPointMark = 10457;
constexpr std::uint16_t kCmdDimensionCoordinate = 10443;
constexpr std::uint16_t kCmdOrthoLine = 10211;
constexpr double kTolerance = 1e-6;

// Compares x and y only, so a test that cares about depth has to check z itself. A mismatch is
// reported without ending the test.
void ExpectAt(const PointRecord& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, kTolerance) << what;
  EXPECT_NEAR(p.y, y, kTolerance) << what;
}

// Each round breaks one condition only. First the view is uninitialised while the application
// counts as active, then the view is ready but the application counts as inactive. A click that
// ignored either condition would enter a point in its round.
TEST(LeftButton, NoClickWhileTheViewIsNotReadyOrInputIsElsewhere) {
  for (const bool initialised : {false, true}) {
    ClickDrawing c;
    c.Start(kCmdLine);
    c.view().viewInitialised = initialised ? 1 : 0;
    platform::ApplicationActiveOverride inactive(!initialised);
    c.Press(P(10, 10));
    EXPECT_EQ(c.doc().m_nEnteredPoints, 0) << initialised;
  }
}

TEST(LeftButton, WhileTheFeedbackIsHiddenAClickOnlyMovesTheCursor) {
  ClickDrawing c(true, 2);
  c.Start(kCmdLine);
  // Feedback is hidden in both views, not just the clicked one, after Start has run. The running
  // Line would otherwise take the click as a point.
  for (auto& v : c.d.owned) v->cursorFeedback = 0;
  c.view().lostFocus = 1;
  const platform::IntPoint at{120, 80};
  PointRecord expected;
  // The expected point is computed before the click, through the view's own client to logical to
  // world conversions, so the check does not depend on what the click changes.
  c.view().ClientToWorldOnPlane(c.view().ClientToLogical(at), expected);
  c.view().OnLButtonDown(platform::kMkLButton, at);
  EXPECT_EQ(c.doc().m_nEnteredPoints, 0);
  EXPECT_EQ(c.view().lostFocus, 0);
  EXPECT_EQ(c.doc().m_input.clickedView, &c.view());
  for (int i = 0; i < 2; ++i) ExpectAt(c.view(i).cursorPoint, expected.x, expected.y, "every view's cursor");
}

TEST(LeftButton, GenericEntryWaitsForItsPointsThenCompletes) {
  ClickDrawing c;
  CHALVView& v = c.view();
  // Zoom Window needs exactly two points, which lets the test look at the state between them:
  // after the first click the command is still waiting, after the second it has ended and the
  // selection command runs again.
  c.Start(kCmdZoomWindow);
  const PointRecord first = c.d.ToWorld(100, 100), second = c.d.ToWorld(300, 200);
  c.Press(first);
  ASSERT_EQ(c.doc().m_nEnteredPoints, 1);
  EXPECT_EQ(v.lastClickPos.x, c.ClientOf(first).x) << "the click's position is kept for the drags";
  EXPECT_EQ(v.lastClickPos.y, c.ClientOf(first).y);
  ExpectAt(v.lastClickedPoint, first.x, first.y, "last clicked");
  EXPECT_TRUE(c.frame().m_bClickWindow) << "a point was entered just now";
  c.Press(second);
  EXPECT_EQ(c.doc().m_wRunningCommand, kCmdSelect2D) << "the second corner completes the zoom";
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 2.0);
}

TEST(LeftButton, RepeatingCommandsStartTheirNextRepetition) {
  // Dimension Coordinate starts again from its second point; Point-mark
  // starts with none.
  struct Case {
    std::uint16_t id;
    std::vector<PointRecord> clicks;
    std::int32_t enteredAfter;
  };
  // Dimension Coordinate gets three clicks. After the third, the count is back to 1 and the point
  // left is the second click, (60, 30), not the first or the last. Point-mark is complete after
  // one click and keeps nothing, so its count returns to 0.
  const Case cases[] = {
      {kCmdDimensionCoordinate, {P(10, 10), P(60, 30), P(80, 50)}, 1},
      {kCmdPointMark, {P(10, 10)}, 0},
  };
  for (const Case& k : cases) {
    ClickDrawing c;
    c.Start(k.id);
    for (const PointRecord& p : k.clicks) c.Press(p);
    EXPECT_EQ(c.doc().m_wRunningCommand, k.id) << k.id << " stays for its next repetition";
    const std::vector<PointRecord> entered = c.Entered();
    ASSERT_EQ(static_cast<std::int32_t>(entered.size()), k.enteredAfter) << k.id;
    if (!entered.empty()) ExpectAt(entered[0], k.clicks[1].x, k.clicks[1].y, "the remembered point");
  }
}

TEST(LeftButton, ConstraintsOfTheFrameApplyToTheSecondPoint) {
  struct Case {
    const char* name;
    std::uint32_t word;
    PointRecord cursor;
    PointRecord expected;
  };
  // All cases start from (0, 0). Horizontal drops the cursor's y and uses the side of its x: (-3,
  // 5) gives (-10, 0), and x equal to the start counts as right. The 150 degree direction is
  // (-0.866, 0.5), so ten units give (-8.66, 5). The cursor (5, -5) lies on the opposite side of
  // the start, so the same line is followed backwards to (8.66, -5). Previous angle has no earlier
  // segment to follow and leaves the point alone.
  const Case cases[] = {
      {"horizontal, fixed 10, left", kConstraintHorizontal | kConstraintFixedDistanceBit, P(-3, 5), P(-10, 0)},
      {"horizontal, fixed 10, x equal", kConstraintHorizontal | kConstraintFixedDistanceBit, P(0, 5), P(10, 0)},
      {"150, fixed 10", kConstraint150 | kConstraintFixedDistanceBit, P(-5, 5), P(-8.660254, 5)},
      {"150, fixed 10, behind", kConstraint150 | kConstraintFixedDistanceBit, P(5, -5), P(8.660254, -5)},
      {"previous angle with one point", kConstraintPreviousAngle, P(7, 3), P(7, 3)},
  };
  for (const Case& k : cases) {
    ClickDrawing c;
    c.Start(kCmdLine);
    c.Press(P(0, 0));
    // The modes are set after the first click so that it lands at (0, 0) unconstrained and serves
    // as the base for the second.
    c.frame().m_pointConstraints.modes = k.word;
    c.Press(k.cursor);
    const std::vector<PointRecord> entered = c.Entered();
    ASSERT_EQ(entered.size(), 2u) << k.name;
    EXPECT_NEAR(entered[1].x, k.expected.x, 1e-5) << k.name;
    EXPECT_NEAR(entered[1].y, k.expected.y, 1e-5) << k.name;
    EXPECT_NEAR(c.view().cursorPoint.x, k.expected.x, 1e-5) << k.name << ": the cursor follows";
  }
}

TEST(LeftButton, PointLocksAreReleasedByAClickWhenTheOptionsSaySo) {
  ClickDrawing c;
  c.Start(kCmdLine);
  c.frame().m_pointConstraints.releaseAngleOnSet = true;
  c.frame().m_pointConstraints.releaseDistanceOnSet = false;
  c.Press(P(0, 0));
  // Vertical keeps x at the first point's 0, and the cursor's y of 4 picks the upward side, so the
  // fixed distance gives (0, 10). Only the angle option is on, so the click clears the vertical
  // bit and the distance bit stays.
  c.frame().m_pointConstraints.modes = kConstraintVertical | kConstraintFixedDistanceBit;
  c.Press(P(3, 4));
  EXPECT_EQ(c.frame().m_pointConstraints.modes, kConstraintFixedDistanceBit);
  ExpectAt(c.Entered().at(1), 0, 10, "the constraint applied before it was released");
}

TEST(LeftButton, PendingSnaps) {
  struct Case {
    const char* name;
    std::uint16_t pending;
    bool staysOn;
    bool withVertex;
    std::int32_t entered;       // points entered by the click
    PointRecord expected;       // the entered point (or the cursor for a move snap)
    std::uint16_t pendingAfter;
  };
  // The click is about 8.1 units from the vertex at (0, 0), so a snapped result cannot be confused
  // with the raw click position.
  const PointRecord click = P(7, 4);
  const Case cases[] = {
      {"gravity onto the vertex", kCmdGravity, false, true, 1, P(0, 0), 0},
      {"gravity that stays on", kCmdGravity, true, true, 1, P(0, 0), kCmdGravity},
      {"gravity finding nothing", kCmdGravity, false, false, 1, click, 0},
      {"gravity move only moves the cursor", kCmdGravityMove, false, true, 0, P(0, 0), 0},
      {"intersect-2's first click only takes its line", kCmdIntersect2, false, true, 0, click, kCmdIntersect2},
  };
  for (const Case& k : cases) {
    ClickDrawing c;
    if (k.withVertex) c.d.AddLine(P(0, 0, 0), P(-100, 0, 0));
    // Zoom Window still waits for its second corner after one click, so the entered point can be
    // read back before the command completes.
    c.Start(kCmdZoomWindow);
    c.doc().m_engine.pendingSnap = k.pending;
    c.frame().m_nSnapStaysOn = k.staysOn ? 1 : 0;
    c.Press(click);
    EXPECT_EQ(c.doc().m_nEnteredPoints, k.entered) << k.name;
    // A snap that enters nothing leaves no first point to read, so the cursor is compared instead.
    const PointRecord got = k.entered ? c.Entered().at(0) : c.view().cursorPoint;
    EXPECT_EQ(got.x, k.expected.x) << k.name;
    EXPECT_EQ(got.y, k.expected.y) << k.name;
    EXPECT_EQ(c.doc().m_engine.pendingSnap, k.pendingAfter) << k.name;
  }
}

TEST(LeftButton, PointMoveTakesTheNearestVertexWithoutASnap) {
  ClickDrawing c;
  c.d.AddLine(P(20, 30, 0), P(-100, 0, 0));
  c.Start(10337);
  c.view().snapDepth2D = 0.5;
  // The click is about 6.4 units from (20, 30) and about 128 from the line's other end. The checks
  // are exact because the vertex's own coordinates are expected, not a nearby value.
  c.Press(P(25, 26));
  ASSERT_EQ(c.doc().m_nEnteredPoints, 1);
  const PointRecord p = c.Entered().at(0);
  EXPECT_EQ(p.x, 20.0);
  EXPECT_EQ(p.y, 30.0);
}

TEST(LeftButton, GridSnapsTypedClicksButNotExactPoints) {
  struct Case {
    int mode;
    PointRecord expected;
    // The mode the click leaves: 4, except that moving the cursor onto a
    // grid point puts the pointer there and makes the next move take it.
    int modeAfter;
  };
  // With a spacing of 10, mode 1 takes (12, 7) to the nearest grid point (10, 10), while mode 2
  // keeps it as given.
  const Case cases[] = {{1, P(10, 10), 2}, {2, P(12, 7), 4}};
  for (const Case& k : cases) {
    ClickDrawing c;
    c.doc().m_bShowSnapGrid = true;
    c.doc().m_dSnapGridSpacing = 10.0;
    c.doc().m_dSCursorStepSize = 2.0;
    SnapToGrid(nullptr, c.view().cursorPoint);
    c.Start(kCmdZoomWindow);
    CHALVView& v = c.view();
    // Cursor and injected point differ on purpose: both expected results derive from the injected
    // (12, 7), not from the cursor or the pixel (5, 5) passed below.
    v.cursorPoint = P(0, 0);
    v.injectedPoint = P(12, 7);
    v.inputMode = k.mode;
    v.OnLButtonDown(platform::kMkLButton, platform::IntPoint{5, 5});
    EXPECT_EQ(v.inputMode, k.modeAfter) << k.mode;
    ASSERT_EQ(c.doc().m_nEnteredPoints, 1) << k.mode;
    EXPECT_EQ(c.Entered().at(0).x, k.expected.x) << k.mode;
    EXPECT_EQ(c.Entered().at(0).y, k.expected.y) << k.mode;
  }
}

TEST(LeftButton, AClickIntoAViewWithoutTheFocusOnlyActivatesIt) {
  for (const bool snapped : {false, true}) {
    ClickDrawing c;
    // Gives the gravity round a vertex to find; the round without a snap ignores it.
    c.d.AddLine(P(0, 0, 0), P(-100, 0, 0));
    c.Start(kCmdZoomWindow);
    if (snapped) c.doc().m_engine.pendingSnap = kCmdGravity;
    c.view().lostFocus = 1;
    c.Press(P(7, 4));
    EXPECT_EQ(c.view().lostFocus, 0);
    EXPECT_EQ(c.doc().m_nEnteredPoints, snapped ? 1 : 0) << "a snapped click still enters its point";
  }
}

TEST(LeftButton, OrthoLineMovesAlongTheAxisOfTheLargestMove) {
  ClickDrawing c;
  c.Start(kCmdOrthoLine);
  c.Press(P(0, 0));
  c.Press(P(3, 3));  // a tie goes to x
  const std::vector<PointRecord> entered = c.Entered();
  ASSERT_EQ(entered.size(), 2u);
  ExpectAt(entered[1], 3, 0, "along x");
}

TEST(LeftButton, SelectionModeClickOnAHandlePostsItsManipulation) {
  ClickDrawing c;
  c.d.AddLine(P(0, 0), P(100, 0));
  c.doc().OrEntityFlags(0, kMarkSelected);
  // The selection list is rebuilt after the flag is set, so that it includes the marked line.
  c.doc().RebuildSelectionList();
  c.doc().Handles().count = 1;
  // The handle is placed by hand at (60, 40), well off the line at y = 0. The click at (61, 41) is
  // about 1.4 from it and 41 from the line, so the hit comes from the handle.
  c.doc().Handles().points[0] = P(60, 40);
  // Reading the posted commands also empties them. This discards whatever the set-up posted, so
  // the next read shows the click's command alone.
  c.PostedCommands();
  ASSERT_EQ(c.doc().m_wRunningCommand, kCmdSelect2D);
  c.Press(P(61, 41));
  EXPECT_EQ(c.PostedCommands(), std::vector<std::uint16_t>{kCmdMoveSelectionDrag});
  EXPECT_EQ(c.doc().m_nEnteredPoints, 0) << "the manipulation takes it from here";

  // Away from the selection the click is the corner of a selection box.
  c.Press(P(50, 300));
  EXPECT_TRUE(c.PostedCommands().empty());
  EXPECT_EQ(c.doc().m_nEnteredPoints, 1);
}

TEST(LeftButton, CurveEntersEveryPointWithItsBand) {
  ClickDrawing c;
  c.Start(kCmdCurve);
  for (const PointRecord& p : {P(0, 0), P(10, 5), P(20, 0)}) c.Press(p);
  EXPECT_EQ(c.doc().m_wRunningCommand, kCmdCurve);
  EXPECT_EQ(c.doc().m_nEnteredPoints, 3) << "open-ended: Enter finishes it";
  ExpectAt(c.view().cursorPoint, 20, 0, "the cursor at the last point");
}

TEST(LeftButton, SetViewStartsItsDragWithTheDrawingsExtents) {
  ClickDrawing c(false);
  c.d.AddLine(P(-5, -6, -7), P(10, 20, 30));
  // This flag is static and shared by all views. It is raised here so that the check below can
  // show that the click clears it.
  CHALVView::skipNextDragStep = 1;
  c.Start(kCmdSetView);
  ASSERT_EQ(c.doc().m_wRunningCommand, kCmdSetView);
  c.Press(P(0, 0, 0));
  const std::vector<PointRecord> entered = c.Entered();
  // One click leaves two points: they are the two corners of the drawing's bounds, not the clicked
  // position.
  ASSERT_EQ(entered.size(), 2u);
  PointRecord bounds[2]{};
  c.doc().GetDrawingBounds(bounds, 0, 0, 0);
  EXPECT_EQ(entered[0].x, bounds[0].x);
  EXPECT_EQ(entered[1].z, bounds[1].z);
  EXPECT_EQ(CHALVView::skipNextDragStep, 0);
  // Here the click is kept in logical coordinates, whereas the Zoom Window test compares
  // lastClickPos with the client position.
  const platform::IntPoint logical = c.view().ClientToLogical(c.ClientOf(P(0, 0, 0)));
  EXPECT_EQ(c.view().lastClickPos.x, logical.x);
  EXPECT_EQ(c.view().lastClickPos.y, logical.y);
}

TEST(LeftButton, SketchEntersThePointAndMovesTheCursor) {
  ClickDrawing c;
  c.Start(kCmdSketch);
  c.Press(P(4, 9));
  EXPECT_EQ(c.doc().m_nEnteredPoints, 1);
  ExpectAt(c.view().cursorPoint, 4, 9, "cursor");
}

TEST(LeftButton, TheDefaultStepEntersNothing) {
  ClickDrawing c;
  c.doc().SetCurrentCommand(10044, 0, 0);
  // The command is set directly, so feedback is shown explicitly. With it hidden a click only
  // moves the cursor, and the zero count would say nothing about the default step.
  c.ShowFeedback();
  c.Press(P(4, 9));
  EXPECT_EQ(c.doc().m_nEnteredPoints, 0);
  EXPECT_TRUE(c.frame().m_bClickWindow) << "the point still counts as recent";
}

}  // namespace

namespace {

// A trace list block: capacity and count, then room for `room` points.
platform::MemHandle TraceList(std::int32_t capacity, std::int32_t room) {
  // Two 32-bit counts take 8 bytes and the points follow. The size comes from room alone, so a
  // test can announce a larger capacity than the block has space for. The caller owns the returned
  // handle.
  const std::size_t size = 2 * sizeof(std::int32_t) + static_cast<std::size_t>(room) * sizeof(PointRecord);
  platform::MemHandle h = platform::MemAlloc(platform::kMemZeroInit, size);
  platform::MemLockGuard<std::int32_t> header(h);
  header[0] = capacity;
  header[1] = 0;
  return h;
}

std::int32_t TraceCount(CHALVDoc& doc) {
  platform::MemLockGuard<std::int32_t> header(doc.m_tracePoints.get());
  return header[1];
}

TEST(LeftButton, TracePointsFillTheListUpToWhatItHolds) {
  struct Case {
    std::int32_t capacity, room, clicks, stored;
  };
  // A capacity the block cannot hold counts only as far as the block goes.
  for (const Case& k : {Case{2, 2, 3, 2}, Case{5, 1, 3, 1}, Case{3, 3, 3, 3}}) {
    // The stored count is the smaller of capacity and room, and of the clicks made: capacity 5
    // with room for 1 stores one point from three clicks.
    ClickDrawing c;
    c.doc().m_tracePoints.reset(TraceList(k.capacity, k.room));
    c.doc().SetCurrentCommand(kCmdTracePoints, 0, 0);
    c.ShowFeedback();
    // The clicks go to x = 0, 5, 10, so finding (0, 1) in the first slot shows that later clicks
    // did not overwrite it.
    for (int i = 0; i < k.clicks; ++i) c.Press(P(i * 5.0, 1));
    EXPECT_EQ(TraceCount(c.doc()), k.stored) << k.capacity << "/" << k.room;
    // The click that fills the list ended the request: a caller waits for no more.
    EXPECT_NE(c.doc().m_wRunningCommand, kCmdTracePoints) << k.capacity << "/" << k.room;
    PointRecord stored{};
    {
      platform::MemLockGuard<unsigned char> bytes(c.doc().m_tracePoints.get());
      // The first point starts right after the two counts, at byte 8, and is copied out so that
      // the lock can end before the checks.
      std::memcpy(&stored, bytes.get() + 2 * sizeof(std::int32_t), sizeof stored);
    }
    EXPECT_EQ(stored.x, 0.0);
    EXPECT_EQ(stored.y, 1.0);
  }
}

}  // namespace
