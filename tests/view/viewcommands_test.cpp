// The view command handler on the main frame and the clicks that give
// Zoom Window and Pan their points.

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "view/viewcommands.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

void Click(CHALVView& v, int x, int y) {
  EXPECT_TRUE(v.OnViewMouse(platform::kWmLButtonDown, 0, platform::IntPoint{x, y}));
  EXPECT_TRUE(v.OnViewMouse(platform::kWmLButtonUp, 0, platform::IntPoint{x, y}));
}

TEST(ViewCommand, HandlerRegistersAndRunsOnTheActiveView) {
  Drawing d(true, 2);
  d.app.frame.SetActiveChildView(&d.view(1));
  {
    ViewCommandHandler handler(d.app.frame);
    EXPECT_TRUE(d.app.frame.RouteCommand(kCmdZoomIn, 0));
    EXPECT_DOUBLE_EQ(d.view(1).currentView.viewZoom, 1.25);
    EXPECT_DOUBLE_EQ(d.view(0).currentView.viewZoom, 1.0);
    EXPECT_TRUE(d.app.frame.RouteCommand(kCmdZoomPrevious, 0));
    EXPECT_DOUBLE_EQ(d.view(1).currentView.viewZoom, 1.0);
    EXPECT_TRUE(d.app.frame.RouteCommand(kCmdZoomRedo, 0));
    EXPECT_DOUBLE_EQ(d.view(1).currentView.viewZoom, 1.25);
    EXPECT_FALSE(d.app.frame.RouteCommand(10025, 0)) << "not a view command";
  }
  EXPECT_FALSE(d.app.frame.RouteCommand(kCmdZoomIn, 0)) << "the handler removed itself";
}

TEST(ViewCommand, UpdateStates) {
  Drawing d;
  ViewCommandHandler handler(d.app.frame);
  struct Case {
    std::uint16_t id;
    bool enabled;
  };
  // Fresh view: no history, no redo; a 2-D drawing has no Set View.
  const Case fresh[] = {{kCmdZoomIn, true}, {kCmdFitWindow, true}, {kCmdZoomPrevious, false},
                        {kCmdZoomRedo, false}, {kCmdSetView, false}};
  for (const Case& c : fresh) {
    CommandUpdateState state{c.id, true};
    EXPECT_TRUE(handler.UpdateCommand(state)) << c.id;
    EXPECT_EQ(state.enabled, c.enabled) << c.id;
  }
  d.app.frame.RouteCommand(kCmdZoomIn, 0);
  CommandUpdateState previous{kCmdZoomPrevious, false};
  handler.UpdateCommand(previous);
  EXPECT_TRUE(previous.enabled);
  d.app.frame.SetActiveChildView(nullptr);
  CommandUpdateState noView{kCmdZoomIn, true};
  EXPECT_TRUE(handler.UpdateCommand(noView));
  EXPECT_FALSE(noView.enabled) << "nothing to zoom without an active view";
  CommandUpdateState other{10025, true};
  EXPECT_FALSE(handler.UpdateCommand(other));
}

TEST(ViewCommand, ZoomWindowTakesTwoClicks) {
  Drawing d;
  ViewCommandHandler handler(d.app.frame);
  CHALVView& v = d.view();
  EXPECT_FALSE(v.OnViewMouse(platform::kWmLButtonDown, 0, platform::IntPoint{1, 1})) << "no command waits";
  ASSERT_TRUE(d.app.frame.RouteCommand(kCmdZoomWindow, 0));
  EXPECT_EQ(v.pendingViewCommand.id, kCmdZoomWindow);
  const PointRecord corner1 = d.ToWorld(100, 100), corner2 = d.ToWorld(300, 200);  // not scrolled
  Click(v, 100, 100);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 1.0) << "one corner is not enough";
  EXPECT_FALSE(v.OnViewMouse(platform::kWmMouseMove, 0, platform::IntPoint{200, 150}));
  Click(v, 300, 200);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 2.0) << "200 x 100 view units in 400 x 400";
  EXPECT_EQ(v.pendingViewCommand.id, 0);
  const PointRecord mid = d.ToView(P((corner1.x + corner2.x) / 2, (corner1.y + corner2.y) / 2));
  const platform::IntRect r = v.LogicalClientRect();
  EXPECT_NEAR(mid.x, (r.left + r.right) / 2.0, 1e-6);
  EXPECT_NEAR(mid.y, (r.top + r.bottom) / 2.0, 1e-6);
}

TEST(ViewCommand, PanByTwoClicks) {
  // Clicks come in window pixels; a scrolled view adds its scroll position.
  for (const platform::IntPoint scroll : {platform::IntPoint{0, 0}, platform::IntPoint{30, 45}}) {
    Drawing d;
    ViewCommandHandler handler(d.app.frame);
    CHALVView& v = d.view();
    v.currentView.scrollState.position[0] = scroll.x;
    v.currentView.scrollState.position[1] = scroll.y;
    const PointRecord grabbed = d.ToWorld(50 + scroll.x, 60 + scroll.y);
    ASSERT_TRUE(d.app.frame.RouteCommand(kCmdPan, 0));
    Click(v, 50, 60);
    Click(v, 80, 20);
    const PointRecord now = d.ToView(grabbed);
    EXPECT_NEAR(now.x, 80.0 + scroll.x, 1e-9) << scroll.x;
    EXPECT_NEAR(now.y, 20.0 + scroll.y, 1e-9) << scroll.y;
  }
}

TEST(ViewCommand, EscapeOrAnotherCommandDropsTheWaitingCommand) {
  for (const std::uint16_t other : {kCmdUserBreak, std::uint16_t{10025}, kCmdZoomIn}) {
    Drawing d;
    ViewCommandHandler handler(d.app.frame);
    CHALVView& v = d.view();
    d.app.frame.RouteCommand(kCmdPan, 0);
    Click(v, 50, 60);
    d.app.frame.RouteCommand(other, 0);
    EXPECT_EQ(v.pendingViewCommand.id, 0) << other;
    const double pan = v.currentView.panOffset[0];
    EXPECT_FALSE(v.OnViewMouse(platform::kWmLButtonDown, 0, platform::IntPoint{90, 60})) << other;
    EXPECT_DOUBLE_EQ(v.currentView.panOffset[0], pan) << other;
  }
  Drawing d;
  CHALVView& v = d.view();
  v.BeginViewCommand(kCmdZoomWindow);
  EXPECT_TRUE(v.OnViewMouse(platform::kWmRButtonDown, 0, platform::IntPoint{5, 5}));
  EXPECT_EQ(v.pendingViewCommand.id, 0) << "the right button cancels";
}

}  // namespace
