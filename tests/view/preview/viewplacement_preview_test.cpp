// The Set View and Walk-Through previews: the drawing again with the
// selection in its own colours, the orientation grid, the recorded path.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/commandids.h"
#include "view/preview/previewfixture.h"
#include "view/preview/previews.h"
#include "view/preview/shapeentered.h"

namespace previewtest {
namespace {

// Nine grid lines each way, and the axes: Y (shaft, head, two strokes of
// its letter) and X (shaft, head, two strokes).
constexpr int kSetViewPolylines = 18 + 4 + 4;

class ViewPlacementPreviewTest : public PreviewTest {
 protected:
  void AddTwoLinesFirstSelected() {
    AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
    AddEntity(kEntVector, {Pt(0, -100), Pt(0, 100)});
    doc.SetEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
  }
  void ExpectSelectionAsBefore() {
    EXPECT_EQ(doc.GetEntityFlags(0) & (kMarkSelected | kMarkSkipDraw), kMarkSelected);
    EXPECT_EQ(doc.GetEntityFlags(1) & (kMarkSelected | kMarkSkipDraw), 0);
  }
};

TEST_F(ViewPlacementPreviewTest, BothPreviewsGiveTheSelectionBackWithoutWorkingMarks) {
  AddTwoLinesFirstSelected();
  // A working mark left from elsewhere is cleared, not turned into a
  // selection.
  doc.OrEntityFlags(1, kMarkSkipDraw);
  DrawSetViewPreview(&dc, &view, buffer.data());
  ExpectSelectionAsBefore();
  DrawWalkThroughPreview(&dc, &view, Pt(0, 0));
  ExpectSelectionAsBefore();
  EXPECT_EQ(doc.HasSelection(), 1);
}

TEST_F(ViewPlacementPreviewTest, SetViewGridSpansTheClientWidthWhateverTheZoom) {
  for (const double zoom : {1.0, 3.5, 0.25}) {
    SCOPED_TRACE(zoom);
    dc.Clear();
    view.currentView.viewZoom = zoom;
    view.BuildViewTransform();
    // An empty drawing shows only the grid and the axes.
    DrawSetViewPreview(&dc, &view, buffer.data());
    const auto lines = Polylines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kSetViewPolylines));
    int left = kWidth, right = 0;
    for (std::size_t i = 0; i < 18; ++i)
      for (const IntPoint& p : lines[i]) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
      }
    // Seen from above the XZ grid is its lines along x, half the client
    // width to either side of the middle.
    EXPECT_NEAR(left, 0, 1);
    EXPECT_NEAR(right, kWidth, 1);
  }
}

TEST_F(ViewPlacementPreviewTest, WalkThroughRecordsAStepOnlyWhenThereIsADrawing) {
  DrawWalkThroughPreview(&dc, &view, Pt(0, 0));
  EXPECT_TRUE(view.WalkThroughPath().empty());
  EXPECT_EQ(dc.CallsNamed("FillRect").size(), 0u);
  AddTwoLinesFirstSelected();
  DrawWalkThroughPreview(&dc, &view, Pt(0, 0));
  DrawWalkThroughPreview(&dc, &view, Pt(5, 0));
  ASSERT_EQ(view.WalkThroughPath().size(), 2u);
  // One position a step: the target, the viewer vector and the angles.
  const ViewParameters& v = view.currentView;
  const CHALVView::WalkThroughPosition& p = view.WalkThroughPath()[1];
  EXPECT_EQ(p.target.x, v.viewVRP[0]);
  EXPECT_EQ(p.target.y, v.viewVRP[1]);
  EXPECT_EQ(p.target.z, v.viewVRP[2]);
  EXPECT_EQ(p.viewer.z, v.viewPRP[2]);
  EXPECT_EQ(p.angles.x, v.viewXAngle);
}

TEST_F(ViewPlacementPreviewTest, TheRubberBandDrawsThemOnlyInTheViewHoldingTheMouse) {
  AddTwoLinesFirstSelected();
  for (const std::uint16_t id : {kCmdSetView, kCmdWalkThrough}) {
    doc.ClearCommandStack();
    ASSERT_EQ(doc.PushCommandEntry(id, 0), 1);
    ASSERT_EQ(doc.AddCommandPoint(Pt(-100, -100)), 1);
    ASSERT_EQ(doc.AddCommandPoint(Pt(100, 100)), 1);
    const PointRecord cursor = Pt(10, 10);
    // This view has no window, so it cannot hold the capture.
    DrawShapeBeingEntered(&dc, &view, id, &cursor, 0);
  }
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
  EXPECT_TRUE(view.WalkThroughPath().empty());
}

}  // namespace
}  // namespace previewtest
