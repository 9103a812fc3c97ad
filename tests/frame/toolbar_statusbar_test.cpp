// The toolbar base and the bars' context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <array>

#include "document/halvdoc.h"
#include "frame/statusbar.h"
#include "frame/toolbarbase.h"
#include "support/widgetapp.h"
#include "view/halvview.h"

namespace {

// Covers the toolbar base, the bars' context menu, floating bars and the zoom pane's text. The
// fixture fills a bar with two buttons for one command, a separator and a button without a
// command, and the tests watch the current button, the style bits and the repaint count. At most
// one button is the current one, and pressing another releases it. The floating test follows one
// bar through FloatingFrames from frame to frame until it is docked, so its steps depend on their
// order.
class WindowToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    bar = std::make_unique<CHVToolBar>(59392);
    // Command 0 makes a separator at index 1. 10025 appears twice, at 2 and 4, so that a search by
    // command has to choose between them.
    const std::array<std::int32_t, 5> commands{57600, 0, 10025, 10030, 10025};
    bar->SetButtons(commands, 23, 21);
    bar->SetButtonCommand(3, 0);  // a button whose command was taken away
  }
  std::unique_ptr<CHVToolBar> bar;
};

TEST_F(WindowToolBarTest, ButtonsSitAfterTheMarginsAndHitTestSkipsSeparators) {
  // The margins are 6 across and 3 down, and a button is 23 by 21, so the first one spans 6 to 29
  // and 3 to 24. The right and bottom edges lie outside it, which makes (28,23) its last pixel.
  EXPECT_EQ(bar->Button(0).rect, (platform::Rect{6, 3, 29, 24}));
  EXPECT_EQ(bar->Button(1).style, kTbbsSeparator);
  struct Case {
    int x, y, index;
  };
  const Case cases[] = {
      {6, 3, 0},     {28, 23, 0},  // first button, both corners
      {30, 10, -1},                // separator
      {38, 10, 2},                 // 10025
      {61, 10, -1},                // command 0
      {2, 10, -1},   {40, 1, -1},  // margins
      {200, 10, -1},               // beyond the last button
  };
  for (const Case& c : cases) EXPECT_EQ(bar->HitTest(c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST_F(WindowToolBarTest, PressingTheRunningCommandAgainChangesNothing) {
  EXPECT_EQ(bar->CurrentButton(), -1);
  bar->PressCommandButton(10025);
  EXPECT_EQ(bar->CurrentButton(), 2);  // the first button of the command
  EXPECT_TRUE(bar->Button(2).style & kTbbsPressed);
  EXPECT_FALSE(bar->Button(4).style & kTbbsPressed);
  // The count is taken after the first press, so the second press of the same command must add
  // nothing to it.
  const int repaints = bar->ButtonRepaints();
  bar->PressCommandButton(10025);
  EXPECT_EQ(bar->ButtonRepaints(), repaints);  // no flicker

  bar->PressCommandButton(57600);
  EXPECT_EQ(bar->CurrentButton(), 0);
  EXPECT_FALSE(bar->Button(2).style & kTbbsPressed);
  EXPECT_TRUE(bar->Button(0).style & kTbbsPressed);

  // A command without a button releases the current one and leaves none.
  bar->PressCommandButton(10999);
  EXPECT_EQ(bar->CurrentButton(), -1);
  EXPECT_FALSE(bar->Button(0).style & kTbbsPressed);
}

TEST_F(WindowToolBarTest, IndicesOutsideTheButtonsAreIgnored) {
  // The bar has five buttons, 0 to 4, so 5 is the first index past the end; neither call may
  // change the current button.
  bar->PressButton(-1);
  bar->PressButton(5);
  EXPECT_EQ(bar->CurrentButton(), -1);
  bar->EnableButton(7, false);
  bar->EnableButton(2, false);
  EXPECT_TRUE(bar->Button(2).style & kTbbsDisabled);
  bar->EnableButton(2, true);
  EXPECT_FALSE(bar->Button(2).style & kTbbsDisabled);
  // The base's release does nothing; the shared form releases the current one.
  bar->PressButton(2);
  bar->ReleasePressedButton();
  EXPECT_EQ(bar->CurrentButton(), 2);
}

// ReleasePressedButton is a virtual hook that does nothing in the base, so a bar whose buttons
// should spring back must override it and forward to the shared release, as here.
class ReleasingBar : public CHVToolBar {
 public:
  using CHVToolBar::CHVToolBar;
  void ReleasePressedButton() override { CommonReleasePressedButton(); }
};

TEST(WindowToolBarSharedTest, CommonReleaseClearsThePressedButton) {
  HALV_REQUIRE_WIDGETS();
  ReleasingBar bar(1);
  const std::array<std::int32_t, 2> commands{10000, 10001};
  bar.SetButtons(commands, 23, 21);
  bar.ReleasePressedButton();  // none pressed: nothing
  bar.PressButton(1);
  bar.ReleasePressedButton();
  EXPECT_EQ(bar.CurrentButton(), -1);
  EXPECT_FALSE(bar.Button(1).style & kTbbsPressed);
}

TEST(StatusBarTest, ContextMenuOnlyBeepsWhileTheFrameIsModal) {
  HALV_REQUIRE_WIDGETS();
  CHVStatusBar bar(kStatusBarId, {0, 40});
  int builds = 0;
  // Counts its calls and then fails, so the test can tell a menu that was never built from one
  // that was tried and came to nothing.
  const BarsMenuBuilder failing = [&](std::vector<platform::MenuItem>&) {
    ++builds;
    return false;
  };
  // The modal flag is tested before the builder runs, which is why the count is still 0 after the
  // beep.
  EXPECT_EQ(ShowBarsContextMenu(1, failing, bar.ClientToScreen(5, 5), nullptr, platform::kNoWindow),
            BarMenuResult::kBeeped);
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(ShowBarsContextMenu(0, failing, bar.ClientToScreen(5, 5), nullptr, platform::kNoWindow),
            BarMenuResult::kNoMenu);
  EXPECT_EQ(builds, 1);
  // An empty builder ends the same way as one that returns false, so a caller without a menu needs
  // no check of its own.
  EXPECT_EQ(ShowBarsContextMenu(0, {}, bar.ClientToScreen(5, 5), nullptr, platform::kNoWindow),
            BarMenuResult::kNoMenu);
}

}  // namespace


namespace {

// The window of the bar with the id (bars stand alone until a frame takes them).
QWidget* BarWindow(int id) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QString("bar %1").arg(id)) return w;
  return nullptr;
}

TEST(WindowToolBarFeedbackTest, MouseOverTheBarTakesTheCommandFeedbackAway) {
  HALV_REQUIRE_WIDGETS();
  CHVToolBar bar(59392);
  int hides = 0;
  bar.SetCommandFeedbackHider([&] { ++hides; });
  QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), QPointF(4, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QWidget* window = BarWindow(59392);
  ASSERT_NE(window, nullptr);
  // sendEvent delivers the event before it returns, so the count can be checked at once without
  // running an event loop, and the event may live on the stack.
  QCoreApplication::sendEvent(window, &move);
  EXPECT_EQ(hides, 1);
}

}  // namespace

namespace {

TEST(WindowFloatingBarTest, FloatingAgainMovesTheFrameItAlreadyHas) {
  HALV_REQUIRE_WIDGETS();
  FloatingFrames frames;
  CHVToolBar bar(59392);
  const std::array<std::int32_t, 3> commands{10000, 10001, 10002};
  bar.SetButtons(commands, 23, 21);
  EXPECT_EQ(frames.FrameOf(bar), nullptr);

  CHVMiniDockFrameWnd& first = frames.FloatBar(bar, 100, 120, kCbrsAlignTop | 0x00400000);
  EXPECT_EQ(frames.FrameOf(bar), &first);
  EXPECT_EQ(first.Alignment(), kCbrsAlignTop);
  EXPECT_FALSE(first.HasCaption());
  EXPECT_EQ(first.X(), 100);

  // The wanted layout is still a row, so the bar keeps its frame and that frame moves to the new
  // position; no second one is made.
  CHVMiniDockFrameWnd& again = frames.FloatBar(bar, 300, 40, kCbrsAlignTop | kCbrsAlignBottom);
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(frames.FrameCount(), 1);
  EXPECT_EQ(again.X(), 300);
  EXPECT_EQ(again.Y(), 40);

  // A bar docked left or right floats in a column of its own frame.
  CHVMiniDockFrameWnd& column = frames.FloatBar(bar, 50, 60, kCbrsAlignRight);
  EXPECT_EQ(frames.FrameCount(), 1);  // the emptied frame went
  // A bar from the right side gets left alignment, as both sides share the column layout. This is
  // a different frame from the earlier one, so the references first and again must not be used
  // from here on.
  EXPECT_EQ(column.Alignment(), kCbrsAlignLeft);
  EXPECT_GT(column.Height(), column.Width());
  EXPECT_TRUE(bar.IsColumnLayout());
  EXPECT_TRUE(bar.Button(0).style & kTbbsWrapped);
  // In a column each button ends its row, so the next one starts exactly at the bottom edge of the
  // one above.
  EXPECT_EQ(bar.Button(1).rect.top, bar.Button(0).rect.bottom);

  // The position is beyond the 1024 by 768 area in both directions, so both coordinates have to be
  // pulled back. Doing so must not show the frame, which is still hidden afterwards.
  column.MoveTo(1500, 900);
  frames.KeepFloatingBarOnScreen(bar, {0, 0, 1024, 768});
  EXPECT_LE(column.X() + column.Width(), 1024);
  EXPECT_LE(column.Y() + column.Height(), 768);
  EXPECT_FALSE(column.IsVisible());

  frames.Dock(bar);
  EXPECT_EQ(frames.FrameCount(), 0);
  EXPECT_FALSE(bar.HasParentWindow());
}

}  // namespace

namespace {

// The zoom pane: a parallel view's zoom in percent, rounded; a perspective
// view's per thousand drawing units of its viewer distance.
TEST(StatusBarZoomPane, ShowsTheViewsZoomInPercent) {
  CHALVDoc doc;
  CHALVView view(&doc);
  struct Row {
    std::int32_t projection;
    double zoom;
    double eyeZ;
    double unit;
    const char* text;
  };
  // A parallel zoom is multiplied by 100 and rounded, so 2.346 gives 235% and 2.344 gives 234%. In
  // perspective the result is also scaled by 1000 units over the viewer distance: 0.5 at 250 gives
  // 0.5 * 1000 / 250 = 2, or 200%. A unit of 2 makes a distance of 2000 count as 1000, which
  // brings 50% back to 100%.
  const Row rows[] = {
      {1, 1.0, -1000.0, 1.0, "100%"},  {1, 0.15, -1000.0, 1.0, "15%"},  {1, 2.346, -1000.0, 1.0, "235%"},
      {1, 2.344, -1000.0, 1.0, "234%"}, {0, 1.0, -1000.0, 1.0, "100%"}, {0, 1.0, -2000.0, 1.0, "50%"},
      {0, 1.0, -2000.0, 2.0, "100%"},  {0, 0.5, -250.0, 1.0, "200%"},
  };
  for (const Row& r : rows) {
    view.currentView.viewProj = r.projection;
    view.currentView.viewZoom = r.zoom;
    // With x and y at 0 the viewer distance is simply the size of eyeZ, so each row can state it
    // directly.
    view.currentView.viewPRP[0] = view.currentView.viewPRP[1] = 0.0;
    view.currentView.viewPRP[2] = r.eyeZ;
    EXPECT_EQ(ZoomPaneText(view, r.unit), r.text) << r.projection << " " << r.zoom << " " << r.eyeZ;
  }
}

}  // namespace
