// The scroll range and positions, window sizes, hiding the scroll bars and
// recentring the world origin.

#include <gtest/gtest.h>

#include "viewwin_fixture.h"

namespace {

using platform::IntRect;
using viewwin::ViewFixture;

// Exercises the view's scroll state by calling UpdateScrollSizes, OnSize and OnToggleScrollBars
// directly and reading the result back through Scroll(). SetUp gives the tests a 400 by 300 client
// area, and the expected numbers derive from it. The client size is set before OnInitialUpdate,
// and cursorFeedback is cleared afterwards. The later tests compare rendered pictures around a
// scroll bar toggle and check recentring across two views of one document.
class ViewSizeTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    view.SetClientSize(400, 300);
    view.OnInitialUpdate();
    view.cursorFeedback = 0;
  }
  const ViewScrollState& Scroll() const { return view.currentView.scrollState; }
};

TEST_F(ViewSizeTest, RangeIsTheExtentsPlusTwoWindowsAtMost30000) {
  struct Case {
    double width;       // of the given extents
    double offset;      // given position offset from the middle
    int total;
    int position;
  };
  // The range is the width plus twice the client width of 400. For 59200 that gives 60000, which
  // is cut to 30000, so the offset of 1000 is halved to 500 and added to the middle, 200, giving
  // 700.
  const Case cases[] = {
      {1000.0, 0.0, 1000 + 800, 200},             // the middle of the client: cw / 2 + 0
      {1000.0, 150.0, 1800, 350},
      {50000.0, 0.0, 30000, 200},
      {50000.0, 50800.0, 30000, 200 + 30000},      // scaled by 30000 / 50800, then capped
      {59200.0, 1000.0, 30000, 200 + 500},         // halved with the range of 60000
  };
  for (const Case& c : cases) {
    // Width times ten plus offset gives a different number for each row, which identifies the
    // failing case.
    SCOPED_TRACE(c.width * 10 + c.offset);
    view.UpdateScrollSizes(CHALVView::kScrollExtentsGiven | CHALVView::kScrollPositionsGiven, 0.0, 0.0, c.width,
                           100.0, c.offset, 0.0);
    EXPECT_EQ(Scroll().totalSize[0], c.total);
    EXPECT_EQ(Scroll().pageSize[0], 360);
    EXPECT_EQ(Scroll().lineSize[0], 20);
    // The furthest position is the range less one page. In the fourth case 30200 is therefore held
    // at 30000 - 360 = 29640.
    EXPECT_EQ(Scroll().position[0], std::min(c.position, c.total - 360));
    EXPECT_EQ(Scroll().totalSize[1], 100 + 600);
  }
}

TEST_F(ViewSizeTest, WithoutPositionsTheWindowSitsInTheMiddle) {
  // The extents run from -500 to 700 and from -200 to 400, so they are 1200 by 600. Centring uses
  // the client size, not the page: (2000 - 400) / 2 = 800 across.
  view.UpdateScrollSizes(CHALVView::kScrollExtentsGiven, -500.0, -200.0, 700.0, 400.0);
  EXPECT_EQ(Scroll().totalSize[0], 1200 + 800);
  EXPECT_EQ(Scroll().totalSize[1], 600 + 600);
  EXPECT_EQ(Scroll().position[0], (2000 - 400) / 2);
  EXPECT_EQ(Scroll().position[1], (1200 - 300) / 2);
}

TEST_F(ViewSizeTest, ResizeKeepsTheRangesAndNewPagesZeroSizeChangesNothing) {
  view.UpdateScrollSizes(CHALVView::kScrollExtentsGiven, 0.0, 0.0, 2000.0, 1000.0);
  const ViewScrollState before = Scroll();
  // The totals keep the value computed for the old window, while the pages follow the new one: 450
  // for 500 and 180 for 200.
  view.OnSize(0, 500, 200);
  EXPECT_EQ(Scroll().totalSize[0], before.totalSize[0]);
  EXPECT_EQ(Scroll().totalSize[1], before.totalSize[1]);
  EXPECT_EQ(Scroll().pageSize[0], 450);
  EXPECT_EQ(Scroll().pageSize[1], 180);
  const ViewScrollState sized = Scroll();
  // One zero dimension is enough to ignore the whole call, so the other dimension's page stays as
  // it was too.
  for (const auto& size : {std::pair{0, 200}, std::pair{500, 0}}) {
    view.OnSize(0, size.first, size.second);
    EXPECT_EQ(Scroll().totalSize[0], sized.totalSize[0]);
    EXPECT_EQ(Scroll().pageSize[0], sized.pageSize[0]);
    EXPECT_EQ(Scroll().position[0], sized.position[0]);
    EXPECT_EQ(Scroll().pageSize[1], sized.pageSize[1]);
  }
}

TEST_F(ViewSizeTest, HiddenBarsKeepThePictureInPlace) {
  // A horizontal and a vertical line together reveal a shift of the picture along either axis.
  AddLine(-150.0, -100.0, 150.0, -100.0, 0x020000FF);
  AddLine(-100.0, -120.0, -100.0, 120.0, 0x02008000);
  view.RedrawView();
  view.Invalidate(true);
  view.UpdateWindowNow();
  const platform::Image before = Grab(view);
  // Guards the comparisons below: two blank pictures would also count as the same.
  ASSERT_GT(CountNonPaper(before), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    view.OnToggleScrollBars();
    EXPECT_EQ(view.scrollBarsShown, round == 0 ? 0 : 1);
    EXPECT_EQ(Diff(Grab(view), before), "same");
    // A full redraw at the new coordinates shows the same picture.
    view.RedrawView();
    EXPECT_EQ(Diff(Grab(view), before), "same");
  }
  // With the bars hidden the range stays as it was.
  view.OnToggleScrollBars();
  const ViewScrollState hidden = Scroll();
  view.UpdateScrollSizes(CHALVView::kScrollExtentsGiven, 0.0, 0.0, 9000.0, 9000.0);
  EXPECT_EQ(Scroll().totalSize[0], hidden.totalSize[0]);
  EXPECT_EQ(view.LogicalClientRect(), (IntRect{0, 0, 400, 300}));
}

TEST_F(ViewSizeTest, CentreOriginPutsTheWorldOriginInTheMiddleOfEveryView) {
  CHALVView second(&doc);
  second.SetClientSize(250, 180);
  second.OnInitialUpdate();
  // Both views are moved off centre first, so the call on one view has to correct the other as
  // well.
  for (CHALVView* v : {&view, &second}) v->currentView.panOffset[0] += 77.0, v->currentView.panOffset[1] -= 31.0;
  view.CentreOriginInViews();
  for (CHALVView* v : {&view, &second}) {
    PointRecord o{};
    v->WorldToView(PointRecord{0.0, 0.0, 0.0, 1.0, 0}, o);
    const IntRect client = v->LogicalClientRect();
    // The client's left and top are added because the logical client rectangle need not start at
    // zero.
    EXPECT_NEAR(o.x, client.left + client.Width() / 2.0, 1e-9);
    EXPECT_NEAR(o.y, client.top + client.Height() / 2.0, 1e-9);
  }
}

}  // namespace
