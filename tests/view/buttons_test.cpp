// The button release (pick or box, press-drag-release commands, the rotation
// dial, Sketch, the end of a view drag), the right and middle buttons, the
// double click, the Alt release of a pan, the focus messages and the
// cursor.

#include <gtest/gtest.h>

#include <vector>

#include "clickfixture.h"
#include "document/doctypes.h"

namespace {

using clicktest::ClickDrawing;
using viewcmdtest::P;

// Drives a view through its message handlers and checks what the document then holds: the running
// command, the entered points, the selection or the posted commands. The fixture's Press moves the
// cursor of the views to a world point before sending the button message, and its Release first
// records the running command as the one the press went to. Tests that skip Press therefore set
// the cursor or the clicked point themselves. Most cases build a fresh drawing, so that neither
// points nor commands carry over.
constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kCmdZoomWindow = 10080;

// Goes through the view's own conversions, so tests can give distances in window pixels whatever
// the zoom; the fixture turns the point back into pixels when it sends the message.
PointRecord WorldAt(ClickDrawing& c, int x, int y) {
  PointRecord w;
  c.view().ClientToWorldOnPlane(c.view().ClientToLogical(platform::IntPoint{x, y}), w);
  return w;
}

TEST(ButtonRelease, SelectionPickOrBoxByTheDragTest) {
  // The press lies on a line: a pick there selects it; a box from there
  // (not built yet, and never holding the whole line) does not.
  struct Case {
    // Pixels from the press at (150, 100) to the release.
    int dx, dy;
    bool recent;
    bool pick;
  };
  // With the flag off, (10, 1) is still a pick while (3, 3) is a box, so a long drag along one
  // axis does not make a box. With the flag on the limit is far wider: (40, 40) picks and (60, 60)
  // does not.
  const Case cases[] = {
      {2, 2, false, true},  {10, 1, false, true}, {3, 3, false, false},
      {40, 40, true, true}, {60, 60, true, false}, {3, 3, true, true},
  };
  for (const Case& k : cases) {
    ClickDrawing c;
    c.d.AddLine(WorldAt(c, 100, 100), WorldAt(c, 200, 100));
    ASSERT_EQ(c.doc().m_wRunningCommand, kCmdSelect2D);
    c.Press(WorldAt(c, 150, 100));
    ASSERT_EQ(c.doc().m_nEnteredPoints, 1) << "the press is the box's first corner";
    // Set between press and release, so the release sees the value of the case whatever the press
    // left there.
    c.frame().m_bClickWindow = k.recent;
    c.Release(WorldAt(c, 150 + k.dx, 100 + k.dy));
    EXPECT_EQ(c.doc().HasSelection() != 0, k.pick) << k.dx << "," << k.dy << " recent " << k.recent;
    // Pick and box alike must use up the corner the press entered, or the next press would count
    // as a second corner.
    EXPECT_EQ(c.doc().m_nEnteredPoints, 0) << k.dx << "," << k.dy;
  }
}

TEST(ButtonRelease, PressDragReleaseCompletesOnADrag) {
  for (const bool drag : {false, true}) {
    ClickDrawing c;
    c.Start(kCmdZoomWindow);
    c.Press(WorldAt(c, 100, 100));
    // Off in both runs, so that the distance alone tells them apart: one pixel against 200 by 100.
    c.frame().m_bClickWindow = false;
    c.Release(drag ? WorldAt(c, 300, 200) : WorldAt(c, 101, 100));
    if (drag) {
      EXPECT_EQ(c.doc().m_wRunningCommand, kCmdSelect2D);
      EXPECT_DOUBLE_EQ(c.view().currentView.viewZoom, 2.0);
    } else {
      EXPECT_EQ(c.doc().m_wRunningCommand, kCmdZoomWindow) << "a release in place waits for a second click";
      EXPECT_EQ(c.doc().m_nEnteredPoints, 1);
    }
  }
}

TEST(ButtonRelease, AHandleOnlyClickedWaitsForThePointToPlaceAt) {
  struct Case {
    std::uint16_t handle, placing;
  };
  for (const Case& k : {Case{10341, kCmdSelectionCopyByHandles}, Case{10342, kCmdSelectionMoveByHandles}}) {
    ClickDrawing c;
    c.doc().SetCurrentCommand(k.handle, 0, 0);
    const PointRecord at = WorldAt(c, 120, 120);
    c.doc().AddCommandPoint(at);
    // No press message is sent here, so the clicked point is set by hand to the point just
    // entered; the release one pixel away in x and y then counts as a click.
    c.view().lastClickedPoint = at;
    c.Release(WorldAt(c, 121, 121));
    EXPECT_EQ(c.doc().m_wRunningCommand, k.placing) << k.handle;
    // The running command and the top of the command stack are separate records of the same thing
    // and must change together.
    EXPECT_EQ(c.doc().GetCommandIdAt(c.doc().GetCommandStackTop()), k.placing) << k.handle;
  }
}

TEST(ButtonRelease, TheRotationDialKeepsThePointsOfItsAxis) {
  struct Case {
    std::uint16_t id;
    int entered;
    int kept;
  };
  // What stays is the axis, not the angle points: about two points, three entered leave 2, and two
  // entered leave both; about a line, three leave 1; about Z nothing stays.
  const Case cases[] = {
      {kCmdRotateAboutZ, 2, 0}, {kCmdRotateAbout2Points, 3, 2}, {kCmdRotateAbout2Points, 2, 2},
      {kCmdRotateAboutLine, 3, 1}, {kCmdRotateOnPlane, 1, 1},
  };
  for (const Case& k : cases) {
    ClickDrawing c;
    c.doc().SetCurrentCommand(k.id, 0, 0);
    // The x values 0, 10, 20 number the points, so the check below can tell that the first ones
    // were kept, in their order.
    for (int i = 0; i < k.entered; ++i) c.doc().AddCommandPoint(P(i * 10.0, 5));
    c.Release(P(0, 0));
    const std::vector<PointRecord> points = c.Entered();
    ASSERT_EQ(static_cast<int>(points.size()), k.kept) << k.id;
    for (int i = 0; i < k.kept; ++i) EXPECT_EQ(points[static_cast<std::size_t>(i)].x, i * 10.0) << k.id;
  }
}

TEST(ButtonRelease, SetViewEndsItsDrag) {
  ClickDrawing c(false);
  c.d.AddLine(P(-5, -6, -7), P(10, 20, 30));
  c.Start(kCmdSetView);
  c.Press(P(0, 0, 0));
  // A single press already enters two points for this command, and the release must remove both.
  ASSERT_EQ(c.doc().m_nEnteredPoints, 2);
  c.Release(P(0, 0, 0));
  EXPECT_EQ(c.doc().m_nEnteredPoints, 0);
  EXPECT_EQ(c.view().drawMode, 1);
}

TEST(RightButton, EntersTheNearestVertexExactlyOrNothing) {
  for (const bool withVertex : {false, true}) {
    ClickDrawing c;
    // The fixture turns the grid off; it is on here because a spacing of 10 would move the vertex
    // (3, 4) to (0, 0) if the point were snapped.
    c.doc().m_bShowSnapGrid = true;
    c.doc().m_dSnapGridSpacing = 10.0;
    if (withVertex) c.d.AddLine(P(3, 4), P(-200, -300));
    c.Start(kCmdLine);
    c.view().cursorPoint = P(5, 5);
    c.view().OnRButtonDown(platform::kMkRButton, platform::IntPoint{10, 10});
    if (!withVertex) {
      EXPECT_EQ(c.doc().m_nEnteredPoints, 0) << "the right button enters no point of its own";
      continue;
    }
    ASSERT_EQ(c.doc().m_nEnteredPoints, 1);
    EXPECT_EQ(c.Entered()[0].x, 3.0) << "exact: no grid snap";
    EXPECT_EQ(c.Entered()[0].y, 4.0);
  }
}

TEST(RightButton, NothingDuringAViewDrag) {
  ClickDrawing c(false);
  // Gives the drawing vertices, so that an empty point list does not come from having none to
  // find.
  c.d.AddLine(P(3, 4, 0), P(10, 20, 30));
  c.Start(kCmdSetView);
  c.view().OnRButtonDown(platform::kMkRButton, platform::IntPoint{10, 10});
  EXPECT_EQ(c.doc().m_nEnteredPoints, 0);
}

TEST(EnterButtons, MiddleButtonAndDoubleClickActAsEnter) {
  struct Case {
    const char* name;
    bool middle;
    bool active;
    bool lostFocus;
    bool posts;
  };
  // Enter is posted when the input is active, except for a middle press into a view that had lost
  // the focus: that press is spent on taking the focus back. A double click posts even with the
  // focus aside.
  const Case cases[] = {
      {"middle", true, true, false, true},
      {"double click", false, true, false, true},
      {"middle into an unfocused view", true, true, true, false},
      {"double click, focus aside", false, true, true, true},
      {"middle, input elsewhere", true, false, false, false},
      {"double click, input elsewhere", false, false, false, false},
  };
  for (const Case& k : cases) {
    ClickDrawing c;
    c.Start(kCmdLine);
    // Empties the queue of what starting the command may have posted, so the list read later
    // belongs to the button alone.
    c.PostedCommands();
    c.view().lostFocus = k.lostFocus ? 1 : 0;
    // Overrides the fixture's active state for this case. Being declared after the drawing, it is
    // destroyed before the fixture's own override.
    platform::ApplicationActiveOverride active(k.active);
    if (k.middle) {
      c.view().OnMButtonDown(0, platform::IntPoint{5, 5});
    } else {
      c.view().OnLButtonDblClk(platform::kMkLButton, platform::IntPoint{5, 5});
    }
    const std::vector<std::uint16_t> posted = c.PostedCommands();
    EXPECT_EQ(posted == std::vector<std::uint16_t>{kCmdEnter}, k.posts) << k.name;
    if (k.middle && !k.posts) {
      EXPECT_EQ(c.view().lostFocus, 0) << k.name << ": the press gave the focus";
    }
  }
}

TEST(AltRelease, EndsAnAltPanAtTheCursor) {
  ClickDrawing c;
  c.Start(kCmdPan);
  c.Press(WorldAt(c, 50, 60));
  ASSERT_EQ(c.doc().m_nEnteredPoints, 1);
  // Marks the pan as begun with Alt; the key release looks at this mark, as the last check shows
  // once it is cleared.
  c.doc().m_input.altPan = true;
  EXPECT_FALSE(c.view().OnSysKeyUp(0x10, 1, 0)) << "only the Alt key";
  // The key message carries no position, so the end point of the pan has to come from the view's
  // cursor point.
  c.view().cursorPoint = WorldAt(c, 80, 20);
  EXPECT_TRUE(c.view().OnSysKeyUp(platform::kVkMenu, 1, 0));
  EXPECT_FALSE(c.doc().m_input.altPan);
  EXPECT_EQ(c.doc().m_wRunningCommand, kCmdSelect2D) << "the pan ran";
  EXPECT_FALSE(c.view().OnSysKeyUp(platform::kVkMenu, 1, 0)) << "no pan: default processing";
}

TEST(FocusMessages, LostFocusIsSetAndCleared) {
  struct Case {
    bool losingWindowExists;
    std::uint16_t command;
  };
  for (const Case& k : {Case{false, kCmdSelect2D}, Case{true, kCmdLine}, Case{true, kCmdSelect2D}}) {
    ClickDrawing c;
    // A new drawing already runs Select, so that case needs no start.
    if (k.command != kCmdSelect2D) c.Start(k.command);
    c.view().OnKillFocus();
    EXPECT_EQ(c.view().lostFocus, 1);
    // Without a window the pointer is never over the client area.
    c.view().OnSetFocus(k.losingWindowExists);
    EXPECT_EQ(c.view().lostFocus, 0) << k.losingWindowExists << " " << k.command;
  }
}

TEST(CursorMessages, HoverClientAreaAndOutside) {
  ClickDrawing c;
  c.view().hoverCommand = 10071;
  EXPECT_TRUE(c.view().OnSetCursor(false, 2, 0)) << "a hovered button's cursor";
  // Must be cleared first: a hovered button claims the cursor even outside the client area, and
  // would hide the two answers checked next.
  c.view().hoverCommand = 0;
  EXPECT_TRUE(c.view().OnSetCursor(true, 1, 0)) << "the command's cursor over the client area";
  EXPECT_EQ(c.view().cursorFeedback, 1);
  EXPECT_FALSE(c.view().OnSetCursor(true, 2, 0)) << "outside the client area: default processing";
  EXPECT_EQ(c.view().cursorFeedback, 0) << "and the feedback is hidden";
}

}  // namespace
