// The click road in real (offscreen) windows: Pan and Zoom Window from the
// menu, their clicks sent to the view's window, with Zoom Window
// interrupting Pan after its first click. The result equals the same zoom
// and pan done directly on a second drawing with a view of the same size.

#include <gtest/gtest.h>

#include <cstring>

#include "document/docfixture.h"
#include "filecmdfixture.h"
#include "platform/window/application.h"
#include "platform/window/messages.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr std::uint16_t kFileNew = 57600;
constexpr std::uint16_t kPan = 10041;
constexpr std::uint16_t kZoomWindow = 10080;

class ClickRoad : public filecmdtest::DrawingWindowsFixture {
 protected:
  CHALVView* NewDrawing() {
    Command(kFileNew);
    Pump();
    CHALVView* view = frame().GetActiveChildView();
    EXPECT_NE(view, nullptr);
    if (view) doctest::AddLine(*view->GetDocument(), -200, -100, 300, 250);
    return view;
  }
  // The pointer moves there, the button goes down and up.
  void Click(CHALVView& view, int x, int y) {
    app().m_messageLoop.SendMessage(view.ViewHandle(), platform::kWmMouseMove, 0, platform::MakeLParam(x, y));
    app().m_messageLoop.SendMessage(view.ViewHandle(), platform::kWmLButtonDown, platform::kMkLButton,
                                    platform::MakeLParam(x, y));
    app().m_messageLoop.SendMessage(view.ViewHandle(), platform::kWmLButtonUp, 0, platform::MakeLParam(x, y));
    Pump();
  }
  // Offscreen no window becomes active: the input is made live.
  platform::ApplicationActiveOverride live{true};
  // The world point a click at a client position enters.
  static PointRecord Entered(const CHALVView& view, int x, int y) {
    const platform::IntRect logical = view.LogicalClientRect();
    PointRecord world;
    view.ClientToWorldOnPlane(platform::IntPoint{x + logical.left, y + logical.top}, world);
    return world;
  }
};

TEST_F(ClickRoad, ZoomWindowInterruptsPanFromTheMenuAndPanEndsWithOneMoreClick) {
  CHALVView* direct = NewDrawing();
  CHALVView* view = NewDrawing();
  ASSERT_TRUE(direct && view && direct != view);
  ASSERT_EQ(direct->clientWidth, view->clientWidth);
  ASSERT_EQ(direct->clientHeight, view->clientHeight);
  direct->currentView = view->currentView;
  CHALVDoc* doc = view->GetDocument();

  Command(kPan);
  ASSERT_EQ(doc->m_wRunningCommand, kPan);
  const PointRecord grab = Entered(*view, 60, 50);
  Click(*view, 60, 50);
  Command(kZoomWindow);
  ASSERT_EQ(doc->m_wRunningCommand, kZoomWindow);
  const PointRecord corner1 = Entered(*view, 40, 30), corner2 = Entered(*view, 160, 110);
  Click(*view, 40, 30);
  Click(*view, 160, 110);
  ASSERT_EQ(doc->m_wRunningCommand, kPan) << "Pan is taken up again";
  EXPECT_EQ(doc->m_nEnteredPoints, 1);
  const PointRecord drop = Entered(*view, 90, 70);
  Click(*view, 90, 70);
  EXPECT_NE(doc->m_wRunningCommand, kPan);

  CHALVZoom zoom(direct->GetDocument());
  zoom.ZoomWindow(*direct, corner1, corner2);
  zoom.Pan(*direct, grab, drop);
  EXPECT_EQ(view->currentView.viewZoom, direct->currentView.viewZoom);
  EXPECT_EQ(view->currentView.panOffset[0], direct->currentView.panOffset[0]);
  EXPECT_EQ(view->currentView.panOffset[1], direct->currentView.panOffset[1]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(view->currentView.viewVRP[i], direct->currentView.viewVRP[i]) << i;
    EXPECT_EQ(view->currentView.viewPRP[i], direct->currentView.viewPRP[i]) << i;
  }
  EXPECT_EQ(std::memcmp(&view->currentView.scrollState, &direct->currentView.scrollState,
                        sizeof view->currentView.scrollState),
            0);
}

}  // namespace
