// The view commands of the drawing's command map run through the engine:
// clicks in the view are the entered points of the running command, which
// completes when its input row wants no more; the view's own commands stay
// on the view's handler.

#include <gtest/gtest.h>

#include <vector>

#include "app/halvapp.h"
#include "frame/doccommands.h"
#include "inputroute.h"
#include "platform/window/application.h"
#include "platform/window/messages.h"
#include "view/viewcommands.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;
using viewcmdtest::SameParameters;
using viewcmdtest::SameViewFields;

constexpr std::uint16_t kCmdLine = 10025;

// A drawing whose frame routes the view's own commands and the map, with
// the input live.
struct Routed {
  explicit Routed(bool twoD = true, int views = 1) : d(twoD, views) {}
  platform::ApplicationActiveOverride active{true};
  Drawing d;
  ViewCommandHandler viewCommands{d.app.frame};
  DrawingCommandMapHandler map{d.app.frame};
};

bool IsIdle(const CHALVDoc& doc) { return doc.m_wRunningCommand == kCmdSelect2D || doc.m_wRunningCommand == kCmdSelect3D; }

void Click(CHALVView& v, int x, int y) { inputroute::Click(v, x, y); }

struct ClickCase {
  std::uint16_t id;
  bool twoD;
  std::vector<platform::IntPoint> clicks;
};

// The same command done directly on a fresh drawing with the clicked points.
void DoDirectly(Drawing& d, std::uint16_t id, const std::vector<PointRecord>& points) {
  CHALVZoom zoom(&d.doc);
  switch (id) {
    case kCmdPan: zoom.Pan(d.view(), points[0], points[1]); break;
    case kCmdZoomWindow: zoom.ZoomWindow(d.view(), points[0], points[1]); break;
    case kCmdSetViewerPoints: zoom.SetViewerPoints(points.data(), static_cast<std::int32_t>(points.size())); break;
    default: zoom.Zoom(d.view(), id, points.data(), static_cast<std::int32_t>(points.size())); break;
  }
}

TEST(ViewClickRoad, CommandsCompleteWhenTheirRowHasItsPoints) {
  const ClickCase cases[] = {
      {kCmdPan, true, {{50, 60}, {80, 20}}},
      {kCmdZoomWindow, true, {{100, 100}, {300, 200}}},
      {kCmdZoomIn, true, {{120, 90}}},
      {kCmdZoomOut, true, {{300, 310}}},
      {kCmdSetViewerPoints, false, {{100, 100}, {250, 180}}},
  };
  for (const ClickCase& c : cases) {
    // One application at a time: the road first, then the direct run.
    ViewParameters byClicks{};
    std::vector<PointRecord> world;
    {
      Routed r(c.twoD);
      if (!c.twoD) r.d.AddLine(P(0, 0, 0), P(100, 50, 20));
      CHALVView& v = r.d.view();
      const ViewParameters before = v.currentView;
      ASSERT_TRUE(r.d.app.frame.RouteCommand(c.id, 0)) << c.id;
      EXPECT_EQ(r.d.doc.m_wRunningCommand, c.id);
      for (std::size_t i = 0; i < c.clicks.size(); ++i) {
        EXPECT_TRUE(SameParameters(v.currentView, before)) << c.id << " changed before its last point";
        world.push_back(r.d.ToWorld(c.clicks[i].x, c.clicks[i].y));
        Click(v, c.clicks[i].x, c.clicks[i].y);
        if (i + 1 < c.clicks.size()) {
          EXPECT_EQ(r.d.doc.m_wRunningCommand, c.id) << c.id;
          EXPECT_EQ(r.d.doc.m_nEnteredPoints, static_cast<std::int32_t>(i + 1)) << c.id;
        }
      }
      EXPECT_TRUE(IsIdle(r.d.doc)) << c.id << " done: " << r.d.doc.m_wRunningCommand;
      EXPECT_FALSE(SameParameters(v.currentView, before)) << c.id;
      byClicks = v.currentView;
    }
    Drawing direct(c.twoD);
    if (!c.twoD) direct.AddLine(P(0, 0, 0), P(100, 50, 20));
    DoDirectly(direct, c.id, world);
    EXPECT_TRUE(SameViewFields(byClicks, direct.view().currentView)) << c.id;
  }
}

TEST(ViewClickRoad, PanClicksTakeTheScrollPosition) {
  // Clicks come in window pixels; a scrolled view adds its scroll position.
  for (const platform::IntPoint scroll : {platform::IntPoint{0, 0}, platform::IntPoint{30, 45}}) {
    Routed r;
    CHALVView& v = r.d.view();
    v.currentView.scrollState.position[0] = scroll.x;
    v.currentView.scrollState.position[1] = scroll.y;
    const PointRecord grabbed = r.d.ToWorld(50 + scroll.x, 60 + scroll.y);
    ASSERT_TRUE(r.d.app.frame.RouteCommand(kCmdPan, 0));
    Click(v, 50, 60);
    Click(v, 80, 20);
    const PointRecord now = r.d.ToView(grabbed);
    EXPECT_NEAR(now.x, 80.0 + scroll.x, 1e-9) << scroll.x;
    EXPECT_NEAR(now.y, 20.0 + scroll.y, 1e-9) << scroll.y;
  }
}

TEST(ViewClickRoad, ZoomWindowInterruptsPanAndPanResumesWithItsPoint) {
  ViewParameters byClicks{};
  PointRecord grab, corner1, corner2, drop;
  {
    Routed r;
    CHALVView& v = r.d.view();
    ASSERT_TRUE(r.d.app.frame.RouteCommand(kCmdPan, 0));
    grab = r.d.ToWorld(50, 60);
    Click(v, 50, 60);
    ASSERT_TRUE(r.d.app.frame.RouteCommand(kCmdZoomWindow, 0));
    EXPECT_EQ(r.d.doc.m_wRunningCommand, kCmdZoomWindow);
    EXPECT_EQ(r.d.doc.m_nEnteredPoints, 0) << "the window's corners are its own";
    corner1 = r.d.ToWorld(100, 100);
    corner2 = r.d.ToWorld(300, 200);
    Click(v, 100, 100);
    Click(v, 300, 200);
    EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 2.0) << "200 x 100 view units in 400 x 400";
    EXPECT_EQ(r.d.doc.m_wRunningCommand, kCmdPan) << "the interrupted command is taken up again";
    EXPECT_EQ(r.d.doc.m_nEnteredPoints, 1) << "with the point it had";
    // The zoom moved the scroll position: the click adds it.
    const platform::IntRect logical = v.LogicalClientRect();
    drop = r.d.ToWorld(200 + logical.left, 120 + logical.top);
    Click(v, 200, 120);
    EXPECT_TRUE(IsIdle(r.d.doc));
    byClicks = v.currentView;
  }
  Drawing direct;
  CHALVZoom zoom(&direct.doc);
  zoom.ZoomWindow(direct.view(), corner1, corner2);
  zoom.Pan(direct.view(), grab, drop);
  const ViewParameters& want = direct.view().currentView;
  EXPECT_TRUE(SameViewFields(byClicks, want));
}

TEST(ViewClickRoad, RightButtonAwayFromAVertexOrAnotherCommand) {
  for (const bool rightButton : {true, false}) {
    Routed r;
    CHALVView& v = r.d.view();
    r.d.app.frame.RouteCommand(kCmdPan, 0);
    Click(v, 50, 60);
    if (rightButton) {
      // The right button enters the nearest vertex anywhere, and the pan's
      // own entered point is one: the pan ends where it began.
      const ViewParameters before = v.currentView;
      inputroute::Send(v, platform::kWmRButtonDown, platform::kMkRButton, platform::MakeLParam(5, 5));
      EXPECT_TRUE(IsIdle(r.d.doc));
      EXPECT_TRUE(SameParameters(v.currentView, before)) << "a pan by nothing";
    } else {
      r.d.app.frame.RouteCommand(kCmdLine, 0);
      EXPECT_EQ(r.d.doc.m_wRunningCommand, kCmdLine) << "the start ended the pan without its second point";
      EXPECT_EQ(r.d.doc.m_nEnteredPoints, 0);
      const ViewParameters before = v.currentView;
      Click(v, 90, 60);
      EXPECT_TRUE(SameParameters(v.currentView, before)) << "the click is a point of the line";
      EXPECT_EQ(r.d.doc.m_nEnteredPoints, 1);
    }
  }
}

TEST(ViewClickRoad, SelectionModesLeaveTheViewAlone) {
  Routed r;
  CHALVView& v = r.d.view();
  ASSERT_TRUE(IsIdle(r.d.doc));
  const ViewParameters before = v.currentView;
  Click(v, 1, 1);
  inputroute::Send(v, platform::kWmRButtonDown, platform::kMkRButton, platform::MakeLParam(1, 1));
  EXPECT_TRUE(IsIdle(r.d.doc));
  EXPECT_TRUE(SameParameters(v.currentView, before));
}

TEST(ViewClickRoad, ClicksNeedLiveInput) {
  // Without the input (another program is active) a click enters nothing.
  Routed r;
  CHALVView& v = r.d.view();
  ASSERT_TRUE(r.d.app.frame.RouteCommand(kCmdZoomWindow, 0));
  const platform::ApplicationActiveOverride inactive(false);
  Click(v, 100, 100);
  EXPECT_EQ(r.d.doc.m_nEnteredPoints, 0);
}

TEST(ViewClickRoad, ImmediateViewCommandsRunOnTheActiveView) {
  Routed r(true, 2);
  r.d.app.frame.SetActiveChildView(&r.d.view(1));
  ASSERT_TRUE(r.d.app.frame.RouteCommand(kCmdZoomIn, 0));
  Click(r.d.view(1), 200, 200);
  EXPECT_DOUBLE_EQ(r.d.view(1).currentView.viewZoom, 1.25);
  EXPECT_DOUBLE_EQ(r.d.view(0).currentView.viewZoom, 1.0);
  EXPECT_TRUE(r.d.app.frame.RouteCommand(kCmdZoomPrevious, 0));
  EXPECT_DOUBLE_EQ(r.d.view(1).currentView.viewZoom, 1.0);
  EXPECT_TRUE(r.d.app.frame.RouteCommand(kCmdZoomRedo, 0));
  EXPECT_DOUBLE_EQ(r.d.view(1).currentView.viewZoom, 1.25);
  EXPECT_TRUE(IsIdle(r.d.doc));
}

TEST(ViewClickRoad, MenuStatesOfTheViewCommands) {
  Routed r;
  auto enabled = [&](std::uint16_t id) {
    CommandUpdateState state{id, true};
    r.d.app.frame.RouteCommandUpdate(state);  // an id without a rule stays enabled
    return state.enabled;
  };
  // A fresh view has no history and no redo; a 2-D drawing has no Set View.
  EXPECT_TRUE(enabled(kCmdZoomIn));
  EXPECT_FALSE(enabled(kCmdZoomPrevious));
  EXPECT_FALSE(enabled(kCmdZoomRedo));
  EXPECT_FALSE(enabled(kCmdSetView));
  r.d.app.frame.RouteCommand(kCmdZoomIn, 0);
  Click(r.d.view(), 200, 200);
  EXPECT_TRUE(enabled(kCmdZoomPrevious)) << "the zoom went into the history";
  r.d.app.frame.RouteCommand(kCmdZoomPrevious, 0);
  EXPECT_TRUE(enabled(kCmdZoomRedo));
}

}  // namespace
