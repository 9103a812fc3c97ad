// Walk-Through, the private messages the view ignores, the feedback hide and
// show commands, the scroll-bar switch and the scroll bars after Zoom
// Previous and Zoom Redo.

#include <gtest/gtest.h>

#include <cstring>

#include "app/commandids.h"
#include "app/filecmdfixture.h"
#include "frame/doccommands.h"
#include "inputroute.h"
#include "platform/window/application.h"
#include "platform/window/viewwidget.h"
#include "view/viewcommands.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;
using viewcmdtest::SameParameters;

// Sent both straight to the window procedure and through a real message loop below. The set has
// gaps: 10359 lies between two members and is not one itself, so an id added here may also have to
// leave the neighbour list in the IgnoredMessage test.
constexpr platform::MsgId kIgnored[] = {10051, 10351, 10352, 10356, 10357, 10358,
                                        10360, 10488, 10506, 10520, 10598};

// The state starts out enabled, so a false result can only come from the handler having cleared
// it. The handler must also claim the id, or the expectation fails with that id in the message.
bool Enabled(ViewCommandHandler& handler, std::uint16_t id) {
  CommandUpdateState state{id, true};
  EXPECT_TRUE(handler.UpdateCommand(state)) << id;
  return state.enabled;
}

// A 3-D drawing with one line and the animation mode on: Walk-Through may run.
void MakeWalkable(Drawing& d) {
  // All three conditions are needed: the case table in the next test shows the start refused when
  // any one of them is missing.
  d.doc.m_n2DDrawing = 0;
  d.doc.m_bAnimationMode = true;
  d.AddLine(P(0, 0), P(100, 50));
}

// A point entered as the engine takes it: the command completes when its
// input row has its points.
void EnterPoint(Drawing& d, const PointRecord& point) {
  // The running id is kept apart because the options call receives the address of the effective id
  // and may replace it; the command is then executed under the effective id.
  const std::uint16_t running = d.doc.m_wRunningCommand;
  std::uint16_t effective = running;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  d.app.app.ReadCommandOptions(&d.doc, running, &effective, &wanted, kInputStagePointEntered, &finish, nullptr);
  d.doc.AddCommandPoint(point);
  // The count is compared after the point is added, so the new point counts. For a command that
  // wants two points, the first call leaves 1 of 2 and returns with the command still running, and
  // the second reaches 2 and executes it.
  if (d.doc.m_nEnteredPoints >= wanted) d.doc.ExecuteCommand(effective, finish, 0, nullptr);
}

TEST(WalkThrough, EnabledOnlyIn3DWithEntitiesAndAnimationMode) {
  struct Case {
    bool twoD;
    bool entity;
    bool animation;
    bool enabled;
  };
  // The first row is the only one that may run. The next three each spoil one condition of it: a
  // 2-D drawing, no entity, animation mode off. The last row spoils all three.
  const Case cases[] = {
      {false, true, true, true},  {true, true, true, false},   {false, false, true, false},
      {false, true, false, false}, {true, false, false, false},
  };
  for (const Case& c : cases) {
    // A new drawing for each row keeps a walk-through started by one case from still running in
    // the next.
    Drawing d(c.twoD);
    d.doc.m_bAnimationMode = c.animation;
    if (c.entity) d.AddLine(P(0, 0), P(10, 10));
    ViewCommandHandler handler(d.app.frame);
    const std::uint16_t before = d.doc.m_wRunningCommand;
    const std::int32_t top = d.doc.GetCommandStackTop();
    EXPECT_EQ(Enabled(handler, kCmdWalkThrough), c.enabled) << c.twoD << c.entity << c.animation;
    // Routing reports true for the refused rows too, so the return value says only that the
    // command was handled. Whether it started is read from the running command.
    EXPECT_TRUE(d.app.frame.RouteCommand(kCmdWalkThrough, 0));
    EXPECT_EQ(d.doc.m_wRunningCommand == kCmdWalkThrough, c.enabled) << c.twoD << c.entity << c.animation;
    if (!c.enabled) {
      EXPECT_EQ(d.doc.m_wRunningCommand, before);
      EXPECT_EQ(d.doc.GetCommandStackTop(), top) << "a refused start leaves the stack alone";
    }
  }
  // This drawing meets every other condition, so the missing active view is the only thing left
  // that can disable the command.
  Drawing none(false);
  MakeWalkable(none);
  ViewCommandHandler handler(none.app.frame);
  none.app.frame.SetActiveChildView(nullptr);
  EXPECT_FALSE(Enabled(handler, kCmdWalkThrough)) << "no active view";
}

TEST(WalkThrough, StartRunsTheCommandAndEmptiesThePath) {
  Drawing d(false, 2);
  MakeWalkable(d);
  ViewCommandHandler handler(d.app.frame);
  CHALVView& v = d.view(0);
  // The points are added before the start so that there is a path to empty. The second view gets
  // one point, which must survive the start in the first view.
  v.AddWalkThroughPoint();
  v.AddWalkThroughPoint();
  d.view(1).AddWalkThroughPoint();
  ASSERT_EQ(v.walkThroughPointCount, 2);
  const std::int32_t top = d.doc.GetCommandStackTop();

  ASSERT_TRUE(d.app.frame.RouteCommand(kCmdWalkThrough, 0));
  EXPECT_EQ(d.doc.m_wRunningCommand, kCmdWalkThrough);
  EXPECT_EQ(d.doc.GetCommandStackTop(), top + 1);
  EXPECT_EQ(d.doc.GetCommandIdAt(top + 1), kCmdWalkThrough);
  EXPECT_EQ(d.doc.GetStartFlagsAt(top + 1), kStartEndRunning);
  EXPECT_TRUE(v.WalkThroughPath().empty());
  EXPECT_EQ(v.walkThroughPointCount, 0);
  EXPECT_EQ(d.view(1).WalkThroughPath().size(), 1u) << "the path is the view's own";
  EXPECT_FALSE(d.doc.m_bBusy);

  EXPECT_EQ(d.app.app.m_wInputLock[0], kCmdWalkThrough) << "the start takes the input";

  // A second start restarts the running walk-through: one entry, path empty.
  v.AddWalkThroughPoint();
  // The walk-through already holds the input lock here, yet its own restart goes through, and the
  // stack top stays at top + 1 instead of growing to top + 2.
  ASSERT_TRUE(d.app.frame.RouteCommand(kCmdWalkThrough, 0));
  EXPECT_EQ(d.doc.GetCommandStackTop(), top + 1);
  EXPECT_TRUE(v.WalkThroughPath().empty());
}

TEST(WalkThrough, SetViewAndWalkThroughEndByTheirPointsAndGiveTheInputBack) {
  for (const std::uint16_t id : {kCmdWalkThrough, kCmdSetView}) {
    Drawing d(false);
    MakeWalkable(d);
    ViewCommandHandler handler(d.app.frame);
    ASSERT_TRUE(d.app.frame.RouteCommand(id, 0));
    ASSERT_EQ(d.doc.m_wRunningCommand, id);
    ASSERT_EQ(d.app.app.m_wInputLock[0], id);
    // Another plain start is refused while the lock is held.
    EXPECT_EQ(d.app.app.StartCommand(&d.doc, 10025, kStartEndRunning), 0) << id;
    EnterPoint(d, d.ToWorld(10, 10));
    EXPECT_EQ(d.doc.m_wRunningCommand, id) << "one point is not enough";
    EnterPoint(d, d.ToWorld(30, 20));
    // Either selection command is accepted as the one that follows; what matters is that the view
    // command has ended.
    EXPECT_TRUE(d.doc.m_wRunningCommand == kCmdSelect2D || d.doc.m_wRunningCommand == kCmdSelect3D) << id;
    EXPECT_EQ(d.app.app.m_wInputLock[0], 0) << id;
    // The same call was refused before the points were entered, so its success now shows that the
    // lock was released.
    EXPECT_EQ(d.app.app.StartCommand(&d.doc, 10025, kStartEndRunning), 1) << id;
  }
}

TEST(WalkThrough, RefusedStartKeepsThePath) {
  Drawing d(true);
  d.doc.m_bAnimationMode = true;
  d.AddLine(P(0, 0), P(10, 10));
  d.view().AddWalkThroughPoint();
  // The view is called directly, without the frame's routing, so its own check is what refuses.
  // The animation mode and the line are in place, leaving the 2-D drawing as the only reason, and
  // the path may be cleared only once that check has passed.
  EXPECT_FALSE(d.view().OnWalkThrough()) << "a 2-D drawing";
  EXPECT_EQ(d.view().WalkThroughPath().size(), 1u);
  EXPECT_EQ(d.view().walkThroughPointCount, 1);
}

TEST(IgnoredMessage, TheElevenMessagesReturnZeroAndChangeNothing) {
  Drawing d(false);
  d.AddLine(P(0, 0), P(100, 50));
  CHALVView& v = d.view();
  v.UpdateScrollSizes(0);
  v.AddWalkThroughPoint();
  // Cleared after the line is added, so a modified flag at the end could only come from the
  // messages.
  d.doc.SetModifiedFlag(false);
  const ViewParameters before = v.currentView;
  const std::uint16_t running = d.doc.m_wRunningCommand;
  const std::int32_t top = d.doc.GetCommandStackTop();
  for (platform::MsgId m : kIgnored) {
    EXPECT_TRUE(CHALVView::IsIgnoredMessage(m)) << m;
    EXPECT_EQ(v.WindowProc(m, 1, 2), 0) << m;
    EXPECT_EQ(v.OnIgnoredMessage(m), 0) << m;
  }
  EXPECT_TRUE(SameParameters(v.currentView, before));
  EXPECT_EQ(v.paintCounters.paints, 0);
  EXPECT_TRUE(v.PendingPaintRect().IsEmpty()) << "nothing marked for repainting";
  EXPECT_EQ(v.cursorFeedback, 1);
  EXPECT_EQ(v.walkThroughPointCount, 1);
  EXPECT_EQ(d.doc.m_wRunningCommand, running);
  EXPECT_EQ(d.doc.GetCommandStackTop(), top);
  EXPECT_FALSE(d.doc.IsModified());
  // Their neighbours are not in the set.
  for (platform::MsgId m : {10050u, 10052u, 10350u, 10353u, 10359u, 10361u, 10597u, 10599u, platform::kWmPaint}) {
    EXPECT_FALSE(CHALVView::IsIgnoredMessage(m)) << m;
  }
}

TEST(ViewHistory, PreviousAndRedoLeaveTheRangeInTheRestoredView) {
  // Without a window the view keeps the bars' ranges itself; a resize
  // after Zoom Previous keeps the range of the view that is shown.
  const platform::ApplicationActiveOverride active(true);
  Drawing d(true);
  d.AddLine(P(-500, -500), P(500, 500));
  CHALVView& v = d.view();
  v.UpdateScrollSizes(0);
  DrawingCommandMapHandler map(d.app.frame);
  const ViewScrollState first = v.currentView.scrollState;
  // Two zooms are made so that Zoom Previous returns to a view that is itself zoomed, not to the
  // starting one.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(d.app.frame.RouteCommand(kCmdZoomIn, 0));
    inputroute::Click(v, 200, 200);
    ASSERT_EQ(d.doc.m_wRunningCommand, kCmdSelect2D) << "the click completed the zoom";
  }
  const ViewScrollState zoomed = v.currentView.scrollState;
  ASSERT_NE(zoomed.totalSize[0], first.totalSize[0]) << "the fixture needs a range that changes";

  ASSERT_TRUE(d.app.frame.RouteCommand(kCmdZoomPrevious, 0));
  EXPECT_EQ(v.scrollRange[0], v.currentView.scrollState.totalSize[0]);
  EXPECT_EQ(v.scrollRange[1], v.currentView.scrollState.totalSize[1]);
  // The size is unchanged; the call is made because a resize works from the range the view keeps.
  // If Zoom Previous had left the old range there, the resize would write it back into the
  // restored view.
  v.OnSize(0, v.clientWidth, v.clientHeight);
  EXPECT_EQ(v.currentView.scrollState.totalSize[0], v.scrollRange[0]);
  EXPECT_NE(v.currentView.scrollState.totalSize[0], zoomed.totalSize[0]) << "the zoomed range came back";

  ASSERT_TRUE(d.app.frame.RouteCommand(kCmdZoomRedo, 0));
  EXPECT_EQ(v.scrollRange[0], zoomed.totalSize[0]);
  EXPECT_EQ(v.scrollRange[1], zoomed.totalSize[1]);
}

// ---- In real windows --------------------------------------------------------------

class WalkWindows : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    DrawingWindowsFixture::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the code
    // below would go on to use a frame that may not be there.
    if (IsSkipped()) return;
    Command(57600);  // File New
    Pump();
    view = frame().GetActiveChildView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->HasWindow());
    doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
  }

  // What the window's bars show, horizontal then vertical.
  struct Bars {
    int max[2];
    int page[2];
    int pos[2];
    // Compares all six values, so one expectation covers both bars.
    bool operator==(const Bars&) const = default;
  };
  Bars ReadBars() const {
    Bars b{};
    for (int bar = 0; bar < 2; ++bar) {
      b.max[bar] = view->Widget()->ScrollMax(bar);
      b.page[bar] = view->Widget()->ScrollPage(bar);
      b.pos[bar] = view->Widget()->ScrollPos(bar);
    }
    return b;
  }

  // As a member it is in force before SetUp runs and until the fixture is destroyed. The view and
  // document pointers below are borrowed from the frame and are not deleted here.
  platform::ApplicationActiveOverride active{true};
  CHALVView* view = nullptr;
  CHALVDoc* doc = nullptr;
};

TEST_F(WalkWindows, CursorFeedbackCommandsHideAndShowThroughTheFrame) {
  doc->m_wRunningCommand = kCmdZoomIn;  // no points: only the flag changes
  Command(kCmdHideCursorFeedback);
  EXPECT_EQ(view->cursorFeedback, 0);
  Command(kCmdShowCursorFeedback);
  EXPECT_EQ(view->cursorFeedback, 1);
  EXPECT_FALSE(doc->m_bBusy);
  // Starts disabled, so the enabled result must have been set by the routed update.
  CommandUpdateState state{kCmdHideCursorFeedback, false};
  EXPECT_TRUE(frame().RouteCommandUpdate(state));
  EXPECT_TRUE(state.enabled);
}

TEST_F(WalkWindows, CursorFeedbackCommandsKeepAWaitingViewCommand) {
  // A dialog shown in the middle of Zoom Window hides and shows the
  // feedback; the zoom still waits for its second point.
  Command(kCmdZoomWindow);
  ASSERT_EQ(doc->m_wRunningCommand, kCmdZoomWindow);
  inputroute::Click(*view, 10, 10, &app().m_messageLoop);
  Command(kCmdHideCursorFeedback);
  Command(kCmdShowCursorFeedback);
  EXPECT_EQ(doc->m_wRunningCommand, kCmdZoomWindow);
  EXPECT_EQ(doc->m_nEnteredPoints, 1);
}

TEST_F(WalkWindows, IgnoredMessagesSentToTheViewWindowReturnZero) {
  // Drains paints still waiting from the setup, which would otherwise be counted against the
  // messages. The second pump gives any repaint they caused the chance to run before the counter
  // is read.
  Pump();
  const ViewParameters before = view->currentView;
  const int paints = view->paintCounters.paints;
  for (platform::MsgId m : kIgnored) EXPECT_EQ(app().m_messageLoop.SendMessage(view->ViewHandle(), m, 0, 0), 0) << m;
  Pump();
  EXPECT_TRUE(SameParameters(view->currentView, before));
  EXPECT_EQ(view->paintCounters.paints, paints);
}

TEST_F(WalkWindows, ScrollBarsCommandTogglesTheBarsAndTheCheckMark) {
  ASSERT_EQ(view->scrollBarsShown, 1);
  CommandUpdateState state{kCmdToggleScrollBars, false};
  EXPECT_TRUE(frame().RouteCommandUpdate(state));
  EXPECT_TRUE(state.enabled);

  Command(kCmdToggleScrollBars);
  EXPECT_EQ(view->scrollBarsShown, 0);
  EXPECT_FALSE(view->Widget()->ScrollBarsShown());
  auto item = frame().Window()->GetMenuItemState(kCmdToggleScrollBars);
  ASSERT_TRUE(item.has_value());
  EXPECT_FALSE(item->checked);

  Command(kCmdToggleScrollBars);
  EXPECT_EQ(view->scrollBarsShown, 1);
  EXPECT_TRUE(view->Widget()->ScrollBarsShown());
  // The item state is a copy taken at the time of the call, so it has to be fetched again after
  // the second toggle.
  item = frame().Window()->GetMenuItemState(kCmdToggleScrollBars);
  ASSERT_TRUE(item.has_value());
  EXPECT_TRUE(item->checked);
}

TEST_F(WalkWindows, ZoomPreviousAndRedoResyncTheScrollBars) {
  // Four nearly equal diagonals: the first runs from -800,-600 to 800,600 and the last from
  // -797,-600 to 800,597.
  for (int i = 0; i < 4; ++i) doctest::AddLine(*doc, -800 + i, -600, 800, 600 - i);
  view->UpdateScrollSizes(0);
  Pump();
  // Zoom In takes its centre as a click.
  const platform::IntPoint centre{view->clientWidth / 2, view->clientHeight / 2};
  Command(kCmdZoomIn);
  inputroute::Click(*view, centre.x, centre.y, &app().m_messageLoop);
  Pump();
  // Read after the first zoom, because that is the view Zoom Previous must bring back once the
  // second zoom is undone.
  const Bars first = ReadBars();
  Command(kCmdZoomIn);
  inputroute::Click(*view, centre.x, centre.y, &app().m_messageLoop);
  Pump();
  const Bars zoomed = ReadBars();
  ASSERT_NE(zoomed, first) << "the fixture needs bars that change with the zoom";

  Command(kCmdZoomPrevious);
  Pump();
  const Bars afterPrevious = ReadBars();
  const ViewScrollState& s = view->currentView.scrollState;
  EXPECT_EQ(afterPrevious.max[0], s.totalSize[0]);
  EXPECT_EQ(afterPrevious.max[1], s.totalSize[1]);
  EXPECT_EQ(afterPrevious.pos[0], s.position[0]);
  EXPECT_EQ(afterPrevious.pos[1], s.position[1]);
  // A forced sync must change nothing. If Zoom Previous had restored the view but left the bars
  // behind, they would move here and the comparison would fail.
  view->ResyncScrollBars();
  EXPECT_EQ(ReadBars(), afterPrevious) << "a fresh sync gives the same bars";
  EXPECT_EQ(afterPrevious, first);

  Command(kCmdZoomRedo);
  Pump();
  const Bars afterRedo = ReadBars();
  view->ResyncScrollBars();
  EXPECT_EQ(ReadBars(), afterRedo);
  EXPECT_EQ(afterRedo, zoomed);
}

}  // namespace
