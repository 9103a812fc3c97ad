// The first set-up of a view centres the drawing and sets the scroll sizes
// from its extents once centred: they must be the ones a fresh walk over
// the drawing gives.

#include <gtest/gtest.h>

#include "viewwin_fixture.h"

namespace {

using viewwin::ViewFixture;

class FirstUpdateScrollTest : public ViewFixture {};

TEST_F(FirstUpdateScrollTest, ScrollSizesMatchAFreshWalkOfTheCentredDrawing) {
  struct Case {
    double x0, y0, x1, y1;
    int width, height;
  };
  // Inside the window, far off the origin, wider than the window, a point.
  for (const Case c : {Case{-50, -40, 60, 30, 400, 300}, Case{1000, 500, 1200, 700, 400, 300},
                       Case{-3000, -10, 2500, 900, 300, 200}, Case{7.5, 7.5, 7.5, 7.5, 200, 150}}) {
    SCOPED_TRACE(c.x0);
    doc.ResetDocument();
    AddLine(c.x0, c.y0, c.x1, c.y1);
    CHALVView v(&doc);
    v.SetClientSize(c.width, c.height);
    v.OnInitialUpdate();
    const ViewScrollState after = v.currentView.scrollState;
    const std::int32_t range[2] = {v.scrollRange[0], v.scrollRange[1]};
    v.UpdateScrollSizes(0);
    for (int bar = 0; bar < 2; ++bar) {
      EXPECT_EQ(after.totalSize[bar], v.currentView.scrollState.totalSize[bar]) << bar;
      EXPECT_EQ(after.pageSize[bar], v.currentView.scrollState.pageSize[bar]) << bar;
      EXPECT_EQ(after.position[bar], v.currentView.scrollState.position[bar]) << bar;
      EXPECT_EQ(range[bar], v.scrollRange[bar]) << bar;
    }
  }
}

}  // namespace
