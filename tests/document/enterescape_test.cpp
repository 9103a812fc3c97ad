// Enter, Escape and the focus cycle, by where the focus is and how many
// points the running command has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commandids.h"
#include "document/inputfocus.h"
#include "frame/bars/coordbar.h"
#include "frame/doccommands.h"
#include "support/recordingmessagebox.h"
#include "view/viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kCmdEscape = 10070;
constexpr std::uint16_t kCmdCycleFocus = 10206;
constexpr std::uint16_t kSnapEndpoint = 10609;

// The locks of the view, in its order X, Y, Z, DX, DY, DZ, angle, distance.
using Locks = std::array<std::int32_t, 8>;
Locks LocksOf(const CHALVView& view) {
  Locks locks{};
  std::copy(std::begin(view.coordLocks), std::end(view.coordLocks), locks.begin());
  return locks;
}

// A focus placed by the test; the moves it is asked for are noted.
class PlacedFocus : public InputFocusAccess {
 public:
  InputFocusPlace place = InputFocusPlace::kView;
  int field = -1;
  bool boxShown = false;
  bool barShown = false;
  std::vector<std::string> moves;

  InputFocusPlace Place() const override { return place; }
  int CoordBarField() const override { return place == InputFocusPlace::kCoordBarField ? field : -1; }
  bool OptionBoxShown() const override { return boxShown; }
  bool CoordBarShown() const override { return barShown; }
  void FocusOptionBox() override { moves.push_back("box"); }
  void FocusMainWindow() override { moves.push_back("main"); }
  void FocusCoordBarFields(bool relative) override { moves.push_back(relative ? "relative" : "absolute"); }
  void PostLockedMove(CHALVView&) override { moves.push_back("move"); }
};

// A drawing with Line running and the given number of entered points.
struct LineDrawing {
  explicit LineDrawing(int points, bool twoD = true) : d(twoD) {
    d.doc.m_pInputFocus = &focus;
    EXPECT_EQ(d.app.app.StartCommand(&d.doc, kCmdLine, kStartEndRunning), 1);
    for (int i = 0; i < points; ++i) d.doc.AddCommandPointFromView(P(10.0 * i, 5.0 * i), 1);
  }
  std::int32_t StoredPoints() const { return d.doc.GetCommandPointCountAt(d.doc.GetCommandStackTop()); }
  Drawing d;
  PlacedFocus focus;
  DrawingCommandMapHandler commands{d.app.frame};
};

TEST(EscapeKey, TakesPointsBackOneByOneThenCancels) {
  LineDrawing t(3);
  const std::int32_t entitiesBefore = t.d.doc.GetEntityCount();
  for (int left = 2; left >= 0; --left) {
    ASSERT_TRUE(t.d.app.frame.RouteCommand(kCmdEscape, platform::kOriginAccelerator));
    EXPECT_EQ(t.d.doc.m_nEnteredPoints, left);
    EXPECT_EQ(t.StoredPoints(), left);
    EXPECT_EQ(t.d.doc.m_wRunningCommand, kCmdLine);
  }
  PointRecord last;
  EXPECT_EQ(t.d.doc.GetLastCommandPoint(last), 0);
  t.d.doc.OnEscape();
  EXPECT_NE(t.d.doc.m_wRunningCommand, kCmdLine);
  EXPECT_EQ(t.d.doc.GetEntityCount(), entitiesBefore);
}

TEST(EscapeKey, TakingBackKeepsTheEarlierPoints) {
  LineDrawing t(3);
  t.d.doc.OnEscape();
  PointRecord last;
  ASSERT_TRUE(t.d.doc.GetLastCommandPoint(last));
  EXPECT_EQ(last.x, 10.0);
  EXPECT_EQ(last.y, 5.0);
}

// Where the focus is decides first: a bar field only gets the focus back
// (the coordinate bar's locks go), a pending snap is only dropped, and no
// focus at all does nothing.
TEST(EscapeKey, FocusPlaceAndPendingSnapComeFirst) {
  struct Case {
    InputFocusPlace place;
    bool pendingSnap;
    bool locksCleared;
    int pointsLeft;
  };
  const Case cases[] = {
      {InputFocusPlace::kNone, false, false, 2},
      {InputFocusPlace::kCoordBarField, false, true, 2},
      {InputFocusPlace::kViewBarField, false, false, 2},
      {InputFocusPlace::kView, true, false, 2},
      {InputFocusPlace::kView, false, false, 1},
      {InputFocusPlace::kOtherWindow, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "place " << static_cast<int>(c.place) << " snap " << c.pendingSnap);
    LineDrawing t(2);
    t.focus.place = c.place;
    t.focus.field = CHVNewCoordBar::kFieldX;
    t.d.view().coordLocks[0] = 1;
    t.d.view().coordLocks[4] = 1;
    if (c.pendingSnap) t.d.doc.m_engine.pendingSnap = kSnapEndpoint;
    t.d.doc.OnEscape();
    EXPECT_EQ(t.d.doc.m_nEnteredPoints, c.pointsLeft);
    EXPECT_EQ(t.d.doc.m_engine.pendingSnap, 0);
    EXPECT_EQ(LocksOf(t.d.view()) == Locks{}, c.locksCleared);
    EXPECT_EQ(t.d.doc.m_wRunningCommand, kCmdLine);
  }
}

// A command a macro started asks before the macro is stopped, once nothing
// is left to take back; the command is cancelled either way.
TEST(EscapeKey, MacroStartedCommandAsksBeforeCancelling) {
  for (int points : {1, 0}) {
    LineDrawing t(points);
    testsupport::RecordingMessageBox messages;
    messages.answers.push_back(platform::kIdNo);
    const std::int32_t top = t.d.doc.GetCommandStackTop();
    t.d.doc.SetStartFlagsAt(top, static_cast<std::uint16_t>(t.d.doc.GetStartFlagsAt(top) | CHALVDoc::kStartByMacro));
    t.d.doc.OnEscape();
    if (points == 1) {
      EXPECT_TRUE(messages.boxes.empty());
      EXPECT_EQ(t.d.doc.m_wRunningCommand, kCmdLine);
      continue;
    }
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Terminate the Tarquell/Macro now?");
    EXPECT_EQ(messages.boxes[0].style, platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2);
    EXPECT_NE(t.d.doc.m_wRunningCommand, kCmdLine);
  }
}

TEST(EscapeKey, SelectModeDropsTheSelection) {
  Drawing d(true);
  PlacedFocus focus;
  d.doc.m_pInputFocus = &focus;
  const int line = d.AddLine(P(0.0, 0.0), P(5.0, 5.0));
  d.doc.m_wRunningCommand = kCmdSelect2D;
  d.doc.SetEntityFlags(line, 1);
  d.doc.SetSelectionListMember(line, 1);
  PointRecord handle = P(0.0, 0.0);
  d.doc.SetHandlePoints(&handle, 1);
  ASSERT_TRUE(d.doc.HasSelection());
  d.doc.OnEscape();
  EXPECT_FALSE(d.doc.HasSelection());
  EXPECT_EQ(d.doc.Handles().count, 0);
  EXPECT_EQ(d.doc.m_wRunningCommand, kCmdSelect2D);
  // Without a selection it changes nothing.
  d.doc.OnEscape();
  EXPECT_EQ(d.doc.m_wRunningCommand, kCmdSelect2D);
}

TEST(EnterKey, FinishesWithEnoughPointsAndCancelsWithTooFew) {
  struct Case {
    int points;
    bool built;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE(c.points);
    LineDrawing t(c.points);
    const std::int32_t before = t.d.doc.GetEntityCount();
    ASSERT_TRUE(t.d.app.frame.RouteCommand(kCmdEnter, platform::kOriginAccelerator));
    EXPECT_EQ(t.d.doc.GetEntityCount() > before, c.built);
    EXPECT_EQ(t.d.doc.m_nEnteredPoints, 0);
  }
}

// Enter in a coordinate-bar field locks the field's kind on every axis that
// has no lock yet, and lets the cursor jump; the command goes on.
TEST(EnterKey, CoordinateFieldLocksTheUnlockedAxes) {
  struct Case {
    int field;
    Locks before;
    Locks after;
  };
  const Case cases[] = {
      {CHVNewCoordBar::kFieldX, {}, {1, 1, 1, 0, 0, 0, 0, 0}},
      {CHVNewCoordBar::kFieldZ, {0, 0, 0, 1, 0, 0, 0, 0}, {0, 1, 1, 1, 0, 0, 0, 0}},
      {CHVNewCoordBar::kFieldDY, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 1, 0, 0}},
      {CHVNewCoordBar::kFieldDistance, {}, {0, 0, 0, 0, 0, 0, 1, 1}},
      {CHVNewCoordBar::kFieldAngle, {0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    LineDrawing t(2);
    t.focus.place = InputFocusPlace::kCoordBarField;
    t.focus.field = c.field;
    std::copy(c.before.begin(), c.before.end(), t.d.view().coordLocks);
    const std::int32_t entities = t.d.doc.GetEntityCount();
    t.d.doc.OnEnter();
    EXPECT_EQ(LocksOf(t.d.view()), c.after);
    EXPECT_EQ(t.focus.moves, std::vector<std::string>{"move"});
    EXPECT_EQ(t.d.doc.m_wRunningCommand, kCmdLine);
    EXPECT_EQ(t.d.doc.m_nEnteredPoints, 2);
    EXPECT_EQ(t.d.doc.GetEntityCount(), entities);
  }
}

TEST(EnterKey, OtherWindowsOnlyTakeTheFocusBack) {
  for (InputFocusPlace place : {InputFocusPlace::kViewBarField, InputFocusPlace::kOptionBox,
                                InputFocusPlace::kOtherWindow}) {
    LineDrawing t(2);
    t.focus.place = place;
    t.d.view().focusOnClick = true;
    t.d.doc.OnEnter();
    EXPECT_FALSE(t.d.view().focusOnClick);
    EXPECT_EQ(t.d.doc.m_wRunningCommand, kCmdLine);
    EXPECT_EQ(t.d.doc.m_nEnteredPoints, 2);
  }
}

TEST(EnterKey, ClearCommandPointsEmptiesTheEntry) {
  LineDrawing t(3);
  t.d.doc.ClearCommandPoints();
  EXPECT_EQ(t.d.doc.m_nEnteredPoints, 0);
  EXPECT_EQ(t.StoredPoints(), 0);
  EXPECT_EQ(t.d.doc.m_wRunningCommand, kCmdLine);
}

// 10206: option box, coordinate bar, main window in turn; the coordinate bar
// is entered at its relative fields once points were entered.
TEST(FocusCycle, GoesThroughTheShownInputAreas) {
  struct Case {
    bool box;
    bool bar;
    InputFocusPlace place;
    int points;
    std::vector<std::string> moves;
  };
  const std::vector<Case> cases = {
      {true, true, InputFocusPlace::kView, 0, {"box"}},
      {true, true, InputFocusPlace::kOptionBox, 0, {"absolute"}},
      {true, true, InputFocusPlace::kOptionBox, 1, {"relative"}},
      {true, true, InputFocusPlace::kCoordBarField, 0, {"main"}},
      {true, false, InputFocusPlace::kView, 0, {"box"}},
      {true, false, InputFocusPlace::kOptionBox, 0, {"main"}},
      {false, true, InputFocusPlace::kView, 1, {"relative"}},
      {false, true, InputFocusPlace::kCoordBarField, 1, {"main"}},
      {false, false, InputFocusPlace::kView, 0, {"main"}},
      {true, true, InputFocusPlace::kNone, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box << c.bar << " place " << static_cast<int>(c.place) << " points "
                                    << c.points);
    LineDrawing t(c.points);
    t.focus.boxShown = c.box;
    t.focus.barShown = c.bar;
    t.focus.place = c.place;
    t.d.view().coordLocks[1] = 1;
    ASSERT_TRUE(t.d.app.frame.RouteCommand(kCmdCycleFocus, platform::kOriginAccelerator));
    EXPECT_EQ(t.focus.moves, c.moves);
    // Leaving the option box for the bar starts the bar afresh; the bar
    // alone keeps its locks.
    const bool cleared = c.box && c.bar && c.place == InputFocusPlace::kOptionBox;
    EXPECT_EQ(t.d.view().coordLocks[1], cleared ? 0 : 1);
  }
}

}  // namespace
