// Zoom history (previous view with one redo step), Original Size and the
// scroll line steps past the end of the range.

#include <gtest/gtest.h>

#include "frame/userbreak.h"
#include "platform/memory/memory.h"
#include "frame/doccommands.h"
#include "view/viewcommands.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;
using viewcmdtest::SameParameters;

// Zoom in about the centre: one history entry per call.
void ZoomIn(Drawing& d) { CHALVZoom(&d.doc).Zoom(d.view(), kCmdZoomIn, nullptr, 0); }

// Two zooms leave two entries, the start zoom z0 and z0 * 1.25, with z2 on screen. Previous takes
// the count from 2 to 1 and offers a redo; redo shows z2 again, returns the count to 2 and uses up
// the offer. Two more steps back then reach z0, and a third finds the history empty and returns 0.
TEST(ViewHistory, PreviousRedoAndPreviousAgain) {
  Drawing d;
  CHALVView& v = d.view();
  const double z0 = v.currentView.viewZoom;
  ZoomIn(d);
  ZoomIn(d);
  const double z2 = v.currentView.viewZoom;
  ASSERT_EQ(v.viewHistoryCount, 2);

  EXPECT_EQ(v.ZoomPrevious(), 1);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, z0 * 1.25);
  EXPECT_EQ(v.viewHistoryCount, 1);
  EXPECT_EQ(v.redoAvailable, 1);

  EXPECT_EQ(v.ZoomRedo(), 1);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, z2) << "back to the view before Zoom Previous";
  EXPECT_EQ(v.viewHistoryCount, 2);
  EXPECT_EQ(v.redoAvailable, 0);

  EXPECT_EQ(v.ZoomPrevious(), 1);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, z0 * 1.25) << "the same earlier view again";
  EXPECT_EQ(v.ZoomPrevious(), 1);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, z0);
  EXPECT_EQ(v.ZoomPrevious(), 0) << "nothing older";
}

TEST(ViewHistory, PreviousRestoresEveryStoredField) {
  Drawing d(false);
  CHALVView& v = d.view();
  v.currentView.panOffset[0] = 12.5;
  v.currentView.viewYAngle = 0.3;
  v.currentView.viewVRP[1] = 7.0;
  v.currentView.scrollState.position[0] = 33;
  // Fields written directly do not reach the view's transform by themselves. It is rebuilt here so
  // that the zoom and pan below start from a transform that agrees with the values just set.
  v.BuildViewTransform();
  const ViewParameters before = v.currentView;
  ZoomIn(d);
  CHALVZoom(&d.doc).Pan(v, P(0, 0), P(20, 5));
  // The first step back undoes the pan and the second the zoom, so the values checked below have
  // passed through the history twice.
  v.ZoomPrevious();
  v.ZoomPrevious();
  EXPECT_DOUBLE_EQ(v.currentView.panOffset[0], before.panOffset[0]);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, before.viewZoom);
  EXPECT_DOUBLE_EQ(v.currentView.viewYAngle, 0.3);
  EXPECT_DOUBLE_EQ(v.currentView.viewVRP[1], 7.0);
}

TEST(ViewHistory, AChangeAfterPreviousDropsTheRedoStep) {
  Drawing d;
  CHALVView& v = d.view();
  ZoomIn(d);
  ASSERT_EQ(v.ZoomPrevious(), 1);
  // The pan starts a new line of changes. A redo that still worked would replace it with the
  // zoomed view from before Zoom Previous.
  CHALVZoom(&d.doc).Pan(v, P(0, 0), P(5, 0));
  EXPECT_EQ(v.ZoomRedo(), 0);
}

TEST(ViewHistory, EmptyHistoryAndNoRedo) {
  Drawing d;
  CHALVView& v = d.view();
  const ViewParameters before = v.currentView;
  EXPECT_EQ(v.ZoomPrevious(), 0);
  EXPECT_EQ(v.ZoomRedo(), 0);
  ZoomIn(d);
  // A filled history is not enough for a redo: the zoom has pushed an entry, but no step back has
  // been taken yet.
  EXPECT_EQ(v.ZoomRedo(), 0) << "redo needs a Zoom Previous first";
  v.ZoomPrevious();
  EXPECT_TRUE(SameParameters(before, v.currentView));
}

TEST(ViewHistory, KeepsTheFirst200Views) {
  Drawing d;
  CHALVView& v = d.view();
  // View i has pan offset i; each change pushes the view before it.
  for (int i = 1; i <= CHALVView::kViewHistoryMax; ++i) {
    // The push comes before the new offset is set, so pass i stores offset i - 1. The first pass
    // stores 0 and the 200th stores 199, while the view itself ends at 200.
    v.NoteViewChanged(0);
    v.currentView.panOffset[0] = i;
  }
  ASSERT_EQ(v.viewHistoryCount, 200);
  EXPECT_EQ(v.PushViewHistory(0), 0) << "the 201st push is refused";
  // A full history does not stop the pan itself, but the view before it, at offset 200, is not
  // stored. The next step back therefore lands on 199.
  CHALVZoom(&d.doc).Pan(v, P(0, 0), P(5, 0));
  EXPECT_EQ(v.viewHistoryCount, 200);
  EXPECT_EQ(v.ZoomPrevious(), 1);
  EXPECT_DOUBLE_EQ(v.currentView.panOffset[0], 199.0) << "the newest kept entry is the 200th push";
  // The step above left 199 entries; each pass uses one, and the last brings back offset 0.
  for (int i = 0; i < 199; ++i) ASSERT_EQ(v.ZoomPrevious(), 1);
  EXPECT_DOUBLE_EQ(v.currentView.panOffset[0], 0.0) << "the oldest is the first view";
  EXPECT_EQ(v.ZoomPrevious(), 0);
}

TEST(ViewHistory, AMissingHistoryBlockDoesNothing) {
  Drawing d;
  CHALVView& v = d.view();
  ZoomIn(d);
  // Only the block goes; the count still says there is an entry. ZoomPrevious must therefore look
  // for the block and not rely on the count.
  v.viewHistory.reset();
  const ViewParameters before = v.currentView;
  EXPECT_EQ(v.ZoomPrevious(), 0);
  // The flag is forced on so that a missing redo offer cannot be the reason for the refusal below.
  v.redoAvailable = 1;
  EXPECT_EQ(v.ZoomRedo(), 0);
  EXPECT_TRUE(SameParameters(before, v.currentView));
}

TEST(ViewHistory, OriginalSizeOfAnEmptyDrawingKeepsThePan) {
  Drawing d;
  CHALVView& v = d.view();
  v.currentView.viewZoom = 3.0;
  v.currentView.panOffset[0] = 11.0;
  v.currentView.panOffset[1] = -4.0;
  v.BuildViewTransform();
  // With no entities there is nothing to centre on, so only the zoom changes. The call also pushes
  // the earlier view, which makes it a step that can be undone.
  EXPECT_EQ(v.OriginalSize(), 1);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 1.0);
  EXPECT_DOUBLE_EQ(v.currentView.panOffset[0], 11.0);
  EXPECT_DOUBLE_EQ(v.currentView.panOffset[1], -4.0);
  EXPECT_EQ(v.viewHistoryCount, 1);
}

TEST(ViewHistory, OriginalSizeCentresTheDrawing) {
  Drawing d;
  CHALVView& v = d.view();
  d.AddLine(P(100, 100), P(300, 160));
  v.currentView.viewZoom = 0.25;
  v.BuildViewTransform();
  v.OriginalSize();
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 1.0);
  // The line runs from (100, 100) to (300, 160), so its middle is (200, 130). The tolerance of one
  // unit allows for the whole-number halving of the client rectangle below.
  const PointRecord mid = d.ToView(P(200, 130));
  const platform::IntRect r = v.LogicalClientRect();
  EXPECT_NEAR(mid.x, (r.left + r.right) / 2, 1.0);
  EXPECT_NEAR(mid.y, (r.top + r.bottom) / 2, 1.0);
}

// A line step at the end of the scroll range posts a scroll step to the
// main frame, which pans the active view by 20 view units.
TEST(ViewHistory, LineStepsPastTheEndOfTheRangePan) {
  struct Case {
    int bar, code;
    int position[2];
    int total[2];
    int axis;
    double delta;
  };
  // The client is 400 wide and high, so a total of 800 ends at position 800 - 400 = 400. Each row
  // puts the bar's own axis at 0 or 400 and leaves the other at 50, inside the range, so a step
  // that looked at the wrong axis would not pan.
  const Case cases[] = {
      {CHALVView::kScrollBarHorizontal, CHALVView::kScrollLineUp, {0, 50}, {800, 800}, 0, -20.0},
      {CHALVView::kScrollBarHorizontal, CHALVView::kScrollLineDown, {400, 50}, {800, 800}, 0, 20.0},
      {CHALVView::kScrollBarVertical, CHALVView::kScrollLineUp, {50, 0}, {800, 800}, 1, -20.0},
      {CHALVView::kScrollBarVertical, CHALVView::kScrollLineDown, {50, 400}, {800, 800}, 1, 20.0},
  };
  for (const Case& c : cases) {
    Drawing d;
    // Nothing below uses this object by name, but it must live until the messages are pumped: the
    // frame needs the command map to carry out the posted step.
    DrawingCommandMapHandler map(d.app.frame);
    CHALVView& v = d.view();
    for (int i = 0; i < 2; ++i) {
      v.currentView.scrollState.position[i] = c.position[i];
      v.currentView.scrollState.totalSize[i] = c.total[i];
    }
    const double before = v.currentView.panOffset[c.axis];
    // A result of 1 means that the view has dealt with the step. The pan is only posted at this
    // point and takes effect when the messages are pumped.
    EXPECT_EQ(v.OnScrollStep(c.bar, c.code, 0), 1);
    PumpPendingMessages(d.app.app.m_messageLoop, &d.app.frame);
    EXPECT_NEAR(v.currentView.panOffset[c.axis], before + c.delta, 1e-9) << c.bar << " " << c.code;
    EXPECT_EQ(v.drawMode, kDrawModeNormal);
  }
}

TEST(ViewHistory, LineStepsInsideTheRangeAreLeftToTheScrollBar) {
  Drawing d;
  CHALVView& v = d.view();
  // Position 100 lies between 0 and the end at 400, so a line step has room both ways. The result
  // 0 leaves the move to the caller.
  v.currentView.scrollState.position[0] = 100;
  v.currentView.scrollState.totalSize[0] = 800;
  EXPECT_EQ(v.OnScrollStep(CHALVView::kScrollBarHorizontal, CHALVView::kScrollLineUp, 0), 0);
  EXPECT_EQ(v.OnScrollStep(CHALVView::kScrollBarHorizontal, CHALVView::kScrollLineDown, 0), 0);
  EXPECT_EQ(v.OnScrollStep(CHALVView::kScrollBarHorizontal, CHALVView::kScrollPageUp, 0), 0);
}

}  // namespace
