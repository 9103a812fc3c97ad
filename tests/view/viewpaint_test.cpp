// The view's first set-up, document update hints, the painting lock, a
// second view of a drawing and the view's real window offscreen.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/bars/rulerbar.h"
#include "frame/childframe.h"
#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "platform/window/window.h"
#include "support/widgetapp.h"
#include "viewwin_fixture.h"

namespace {

using platform::IntRect;
using viewwin::ViewFixture;

class ViewPaintTest : public ViewFixture {};

TEST_F(ViewPaintTest, FirstUpdateSetsTheProjectionOfTheDrawingKind) {
  struct Case {
    int twoD;
    int projection;
    double xAngle, yAngle;
  };
  for (const Case c : {Case{1, 1, 0.0, 0.0}, Case{0, 0, 0.2617993877991, -0.3490658503988667}}) {
    SCOPED_TRACE(c.twoD);
    doc.m_n2DDrawing = c.twoD;
    doc.m_dDrawingUnit = 8.0;
    CHALVView v(&doc);
    v.SetClientSize(300, 200);
    v.OnInitialUpdate();
    EXPECT_EQ(v.currentView.viewProj, c.projection);
    EXPECT_DOUBLE_EQ(v.currentView.viewXAngle, c.xAngle);
    EXPECT_DOUBLE_EQ(v.currentView.viewYAngle, c.yAngle);
    EXPECT_DOUBLE_EQ(v.currentView.viewZAngle, 0.0);
    EXPECT_DOUBLE_EQ(v.currentView.viewPRP[2], -8000.0);
    EXPECT_EQ(v.viewInitialised, 1);
    EXPECT_TRUE(v.activeView);
    EXPECT_EQ(v.backBufferOn, 1);  // the main frame's "OffScreenBitmap"
    // The world origin of an empty drawing sits in the middle of the window.
    platform::IntPoint origin{};
    v.WorldToClient(PointRecord{0, 0, 0, 1, 0}, origin);
    const IntRect client = v.LogicalClientRect();
    EXPECT_NEAR(origin.x - client.left, 150, 1);
    EXPECT_NEAR(origin.y - client.top, 100, 1);
  }
}

TEST_F(ViewPaintTest, ADrawingWithEntitiesStartsCentredInTheWindow) {
  AddLine(1000.0, 500.0, 1200.0, 700.0);
  view.SetClientSize(400, 300);
  view.OnInitialUpdate();
  platform::IntPoint centre{};
  view.WorldToClient(PointRecord{1100.0, 600.0, 0.0, 1.0, 0}, centre);
  const IntRect client = view.LogicalClientRect();
  EXPECT_NEAR(centre.x - client.left, 200, 1);
  EXPECT_NEAR(centre.y - client.top, 150, 1);
}

TEST_F(ViewPaintTest, SecondViewTakesTheCursorPointCaptionAndNextOrdinal) {
  doc.SetTitle("Plan");
  doc.m_strDefaultViewName = "Top";
  Show(view, 200, 150);
  view.cursorPoint = PointRecord{12.5, -3.0, 0.0, 1.0, 0};
  EXPECT_EQ(view.caption, "Plan : Top");
  EXPECT_EQ(view.viewNumber, 0);
  {
    auto second = std::make_unique<CHALVView>(&doc);
    second->SetClientSize(200, 150);
    second->OnInitialUpdate();
    EXPECT_EQ(second->cursorPoint.x, 12.5);
    EXPECT_EQ(second->cursorPoint.y, -3.0);
    EXPECT_EQ(second->previousCursorPoint.x, 12.5);
    EXPECT_EQ(second->caption, "Plan : Top");
    EXPECT_EQ(second->viewNumber, 1);
    EXPECT_EQ(doc.m_nViewCount, 2);
    // A third, then the second goes: the third moves up one ordinal.
    auto third = std::make_unique<CHALVView>(&doc);
    third->SetClientSize(200, 150);
    third->OnInitialUpdate();
    EXPECT_EQ(third->viewNumber, 2);
    second.reset();
    EXPECT_EQ(third->viewNumber, 1);
    EXPECT_EQ(view.viewNumber, 0);
    EXPECT_EQ(doc.m_nViewCount, 2);
    EXPECT_EQ(doc.Views().size(), 2u);
  }
  EXPECT_EQ(doc.m_nViewCount, 1);
}

TEST_F(ViewPaintTest, BoxHintRepaintsOnlyTheBoxAndItsMargin) {
  AddLine(-50.0, -50.0, 50.0, 50.0);
  Show(view, 200, 150);
  // Paint the buffer red, so what a repaint copied shows.
  const_cast<platform::Bitmap*>(view.BackBuffer())->Image().Fill(0xFF0000);
  CFBoundingBox box;
  box.corner[0] = PointRecord{-10.0, -10.0, 0.0, 1.0, 0};
  box.corner[1] = PointRecord{10.0, 10.0, 0.0, 1.0, 0};
  box.margin = 3;
  IntRect expected;
  view.BoxToClientRect(box.corner[0], box.corner[1], expected);
  const IntRect client = view.LogicalClientRect();
  expected = {expected.left - 3 - client.left, expected.top - 3 - client.top, expected.right + 4 - client.left,
              expected.bottom + 4 - client.top};
  view.OnUpdate(nullptr, 0, &box);
  const platform::Image image = Grab(view);
  int red = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const bool isRed = (image.Pixel(x, y) & 0xFFFFFF) == 0xFF0000;
      red += isRed;
      if (isRed != expected.Contains(x, y)) ADD_FAILURE() << x << "," << y;
      if (HasFailure()) return;
    }
  EXPECT_EQ(red, expected.Width() * expected.Height());

  // Any other hint marks the whole window, erasing.
  view.OnUpdate(nullptr, 7, nullptr);
  EXPECT_EQ(view.PendingPaintRect(), (IntRect{0, 0, 200, 150}));
}

TEST_F(ViewPaintTest, NothingPaintsBeforeTheFirstUpdateOrWhileSuspended) {
  AddLine(-50.0, 0.0, 50.0, 0.0);
  platform::MemoryDC dc;
  platform::Bitmap target(100, 100, 0xFFFFFF);
  dc.SelectBitmap(&target);
  view.SetClientSize(100, 100);
  view.OnPrepareDC(&dc);
  view.OnDraw(&dc);
  EXPECT_EQ(view.paintCounters.paints, 0);
  view.OnInitialUpdate();
  view.OnPrepareDC(&dc);
  view.cursorFeedback = 0;
  for (int which : {0, 1}) {
    view.paintingSuspended[which] = true;
    view.OnDraw(&dc);
    EXPECT_EQ(view.paintCounters.paints, 0);
    view.paintingSuspended[which] = false;
  }
  // A shared lock held by another view's paint keeps this one out too.
  ViewPaintLock shared;
  view.SetPaintLock(&shared);
  shared.held = 1;
  view.OnDraw(&dc);
  EXPECT_EQ(view.paintCounters.paints, 0);
  shared.held = 0;
  view.OnDraw(&dc);
  EXPECT_EQ(view.paintCounters.paints, 1);
  EXPECT_EQ(shared.held, 0);
  EXPECT_GT(CountNonPaper(target.Image()), 0);
  dc.SelectBitmap(nullptr);
}

// The view in a real child window of a frame window, offscreen.
class ViewWindowTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    frameWindow = std::make_unique<platform::FrameWindow>(app.app.m_messageLoop, platform::kNoWindow);
    child = std::make_unique<CHALVFrame>(app.app.m_messageLoop);
    child->Create(*frameWindow, "Plan");
  }
  void TearDown() override {
    view.DestroyViewWindow();
    if (child) child->Destroy();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) platform::ProcessPendingEvents();
  }
  std::unique_ptr<platform::FrameWindow> frameWindow;
  std::unique_ptr<CHALVFrame> child;
};

TEST_F(ViewWindowTest, TheWidgetShowsWhatTheViewPaints) {
  AddLine(-60.0, 0.0, 60.0, 0.0, 0x020000FF);
  doc.SetTitle("Plan");
  doc.m_strDefaultViewName = "Top";
  ASSERT_TRUE(view.CreateViewWindow(*child));
  EXPECT_FALSE(view.CreateViewWindow(*child));  // one window per view
  ASSERT_TRUE(view.HasWindow());
  EXPECT_EQ(child->Window()->Content(), view.Widget());
  frameWindow->Show();
  child->Window()->Move(0, 0, 320, 260);
  Settle();
  // The window's size reached the view through WM_SIZE.
  EXPECT_EQ(view.clientWidth, view.Widget()->ClientWidth());
  EXPECT_EQ(view.clientHeight, view.Widget()->ClientHeight());
  ASSERT_GT(view.clientWidth, 0);
  view.OnInitialUpdate();
  view.cursorFeedback = 0;
  view.Invalidate(true);
  Settle();
  const platform::Image shown = view.Widget()->GrabClient();
  const platform::Image painted = Grab(view);
  EXPECT_EQ(Diff(shown, painted), "same");
  EXPECT_GT(CountNonPaper(painted), 0);
  EXPECT_EQ(child->Window()->Title(), "Plan : Top");
}

// The rulers read this view: a world point lies on them where the view
// shows it, they count from the drawing origin and follow the zoom.
TEST_F(ViewWindowTest, RulersFollowTheViewsScaleAndTheDrawingOrigin) {
  doc.m_n2DDrawing = 1;
  app.app.m_nRulerShow = 1;
  ASSERT_TRUE(view.CreateViewWindow(*child));
  frameWindow->Show();
  child->Window()->Move(0, 0, 420, 340);
  Settle();
  view.OnInitialUpdate();
  Settle();
  const CRulerBar& across = *child->HorizontalRuler();
  const CRulerBar& down = *child->VerticalRuler();
  ASSERT_TRUE(across.IsVisible());
  ASSERT_TRUE(down.IsVisible());
  constexpr int kX = 100, kY = 50;  // view client
  const IntRect logical = view.LogicalClientRect();
  PointRecord w{};
  view.ClientToWorldAtDepth({logical.left + kX, logical.top + kY}, w);
  std::optional<CRulerBar::ViewReading> h = across.ReadView();
  std::optional<CRulerBar::ViewReading> v = down.ReadView();
  ASSERT_TRUE(h && v);
  // The horizontal ruler runs over the vertical one's width as well.
  EXPECT_NEAR(h->worldToClient(w.x), kX + CRulerBar::kThickness, 1);
  EXPECT_NEAR(v->worldToClient(w.y), kY, 1);
  EXPECT_NEAR(h->clientToWorld(kX + CRulerBar::kThickness), w.x, 1.0 / h->zoom);
  EXPECT_NEAR(h->zoom, v->zoom, 1e-6 * h->zoom);
  EXPECT_EQ(h->unitScale, doc.m_dDrawingUnit);

  doc.SetOrigin(5.0, 7.0, 0.0);
  EXPECT_EQ(across.ReadView()->origin, 5.0);
  EXPECT_EQ(down.ReadView()->origin, 7.0);
  const double zoom = h->zoom;
  view.currentView.viewZoom *= 2.0;
  view.BuildViewTransform();
  EXPECT_NEAR(across.ReadView()->zoom, 2.0 * zoom, 1e-6 * zoom);

  // Without the view's window the rulers read nothing.
  view.DestroyViewWindow();
  EXPECT_FALSE(across.ReadView());
}

// A view read from a drawing file counts as set up before its first update:
// the rulers that first update shows repaint while the scroll position is
// still 0. The last labels each ruler painted are those of the view as it
// stands after the update (they were off by the scroll position).
TEST_F(ViewWindowTest, TheRulersOfAViewReadFromAFileShowItsScaleAfterTheFirstUpdate) {
  doc.m_n2DDrawing = 1;
  app.app.m_nRulerShow = 1;
  AddLine(-300.0, -200.0, 300.0, 200.0);
  ASSERT_TRUE(view.CreateViewWindow(*child));
  frameWindow->Show();
  child->Window()->Move(0, 0, 420, 340);
  Settle();
  view.viewInitialised = 1;  // as the file's view record leaves it
  CRulerBar& across = *child->HorizontalRuler();
  CRulerBar& down = *child->VerticalRuler();
  // The labels of each ruler's last paint (a paint goes from the low world
  // coordinate: left to right, bottom to top).
  struct Painted {
    std::vector<std::pair<int, std::string>> labels;
  } acrossLabels, downLabels;
  const auto recorder = [](Painted& into, bool vertical) {
    return [&into, vertical](platform::DeviceContext&, int x, int y, const std::string& text, bool) {
      const int at = vertical ? y : x;
      const bool backwards = !into.labels.empty() && (vertical ? at >= into.labels.back().first
                                                                : at <= into.labels.back().first);
      if (backwards) into.labels.clear();
      into.labels.emplace_back(at, text);
    };
  };
  across.SetLabelPainter(recorder(acrossLabels, false));
  down.SetLabelPainter(recorder(downLabels, true));
  view.cursorFeedback = 0;
  view.OnInitialUpdate();
  Settle();
  // The window shows the view as it stands, the drawing centred.
  EXPECT_EQ(Diff(view.Widget()->GrabClient(), Grab(view)), "same");
  ASSERT_GT(view.currentView.scrollState.position[0], 0);
  ASSERT_GT(view.currentView.scrollState.position[1], 0);
  for (const auto& [ruler, painted] : {std::pair<CRulerBar*, Painted*>{&across, &acrossLabels}, {&down, &downLabels}}) {
    SCOPED_TRACE(ruler->IsVertical() ? "vertical" : "horizontal");
    const std::optional<CRulerBar::ViewReading> reading = ruler->ReadView();
    ASSERT_TRUE(reading);
    const int zeroAt = reading->worldToClient(0.0) - (ruler->IsVertical() ? 0 : CRulerBar::kBorderLeft);
    const auto zero = std::find_if(painted->labels.begin(), painted->labels.end(),
                                   [](const auto& label) { return label.second == "0"; });
    ASSERT_NE(zero, painted->labels.end()) << "no 0 among the labels painted last";
    EXPECT_EQ(zero->first, zeroAt);
  }
}

TEST_F(ViewWindowTest, ScrollBarStepsMoveTheScrollPosition) {
  AddLine(-2000.0, -2000.0, 2000.0, 2000.0);
  ASSERT_TRUE(view.CreateViewWindow(*child));
  frameWindow->Show();
  child->Window()->Move(0, 0, 320, 260);
  Settle();
  view.OnInitialUpdate();
  view.cursorFeedback = 0;
  Settle();
  platform::ViewWidget& window = *view.Widget();
  EXPECT_EQ(window.ScrollMax(platform::kSbHorz), view.currentView.scrollState.totalSize[0]);
  const int before = view.currentView.scrollState.position[0];
  EXPECT_EQ(window.ScrollPos(platform::kSbHorz), before);
  ASSERT_TRUE(window.ClickScrollBar(platform::kSbHorz, platform::kSbLineDown));
  EXPECT_EQ(view.currentView.scrollState.position[0], before + 20);
  ASSERT_TRUE(window.ClickScrollBar(platform::kSbHorz, platform::kSbPageUp));
  EXPECT_EQ(view.currentView.scrollState.position[0], before + 20 - view.currentView.scrollState.pageSize[0]);
  EXPECT_EQ(window.ScrollPos(platform::kSbHorz), view.currentView.scrollState.position[0]);
  EXPECT_FALSE(window.ClickScrollBar(platform::kSbHorz, platform::kSbThumbTrack));
}

TEST_F(ViewWindowTest, TheChildGoingFirstLeavesTheViewWithoutAWindow) {
  ASSERT_TRUE(view.CreateViewWindow(*child));
  child->Destroy();
  EXPECT_FALSE(view.HasWindow());
  EXPECT_EQ(view.ParentFrame(), nullptr);
  view.Invalidate(true);
  view.UpdateWindowNow();  // paints into its image only
  view.DestroyViewWindow();
  child.reset();
}

}  // namespace
