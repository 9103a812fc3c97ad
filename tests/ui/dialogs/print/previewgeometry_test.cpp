// The print preview's geometry: panels from offsets, margins, hit tests,
// zoom clicks, corner resizes and exclusions.

#include <gtest/gtest.h>

#include "ui/dialogs/print/previewgeometry.h"

namespace {

// Checks PreviewGeometry with plain numbers, without opening a dialog. Geometry() fills a
// landscape letter layout and runs the panel, scale, print area and drawing box steps in that
// order; the tests then change fields, rerun the steps concerned and try clicks and drags. Pixels
// become inches when multiplied by the geometry's scale, and the layout and the pixel rectangles
// have to stay in step after each change.
constexpr int kAreaWidth = 430;
constexpr int kAreaHeight = 330;

// Letter landscape, half-inch margins (a 10 x 7.5 usable area), a drawing
// of w x h inches at scale 1, fit off.
PreviewGeometry Geometry(float w, float h) {
  PreviewGeometry g;
  PrintLayout& l = g.layout;
  l.paperWidth = 11.0f;
  l.paperHeight = 8.5f;
  l.printableWidth = 11.0f;
  l.printableHeight = 8.5f;
  l.topMargin = l.leftMargin = l.bottomMargin = l.rightMargin = 0.5f;
  l.minTopMargin = l.minLeftMargin = l.minBottomMargin = l.minRightMargin = 0.25f;
  l.usableWidth = 10.0f;
  l.usableHeight = 7.5f;
  l.drawingWidth = w;
  l.drawingHeight = h;
  // At scale 1 the printed size equals the drawing size, so both pairs are set to the same w and
  // h.
  l.scale = 1.0f;
  l.printWidth = w;
  l.printHeight = h;
  l.centreDrawing = 0;
  g.width = kAreaWidth;
  g.height = kAreaHeight;
  g.ComputePanels(true);
  g.ComputePreviewScale();
  g.ComputePrintAreaRect();
  g.PlaceDrawingRect(6);
  return g;
}

TEST(PreviewPanels, OffsetsDecideTheColumnCount) {
  struct Case {
    float offset;
    int columns;
  };
  // The drawing just fills the 10-inch usable width, so any shift needs a second column. 12.5
  // wraps to 2.5; left as it is, it would need 22.5 / 10, or three columns.
  for (const Case& c : {Case{0.0f, 1}, Case{0.01f, 2}, Case{-2.5f, 2}, Case{12.5f, 2}}) {
    PreviewGeometry g = Geometry(10.0f, 5.0f);
    g.drawingOffsetX = c.offset;
    g.ComputePanels(true);
    EXPECT_EQ(g.Columns(), c.columns) << c.offset;
    EXPECT_GE(g.drawingOffsetX, 0.0f);
  }
  PreviewGeometry g = Geometry(10.0f, 5.0f);
  g.drawingOffsetX = -2.5f;
  g.ComputePanels(true);
  EXPECT_FLOAT_EQ(g.drawingOffsetX, 7.5f) << "a quarter back is three quarters on";

  // Without fit this size takes 3 x 3 panels. The fit flag alone brings it down to one, whatever
  // the offset.
  PreviewGeometry fitted = Geometry(30.0f, 20.0f);
  fitted.layout.fitToPaper = 1;
  fitted.drawingOffsetX = 3.0f;
  fitted.ComputePanels(true);
  EXPECT_EQ(fitted.Columns(), 1);
  EXPECT_EQ(fitted.Rows(), 1);
}

TEST(PreviewPanels, TheLastPanelWindowEndsWhereTheDrawingEnds) {
  PreviewGeometry g = Geometry(10.0f, 5.0f);
  g.drawingOffsetX = 0.01f;
  g.ComputePanels(true);
  ASSERT_EQ(g.Columns(), 2);
  // Columns count from 1, so 2 is the last one; the panels are computed again for it.
  g.currentColumn = 2;
  g.ComputePanels(true);
  // The second panel carries 0.01 of the drawing.
  g.viewMode = PreviewGeometry::kOnePanel;
  g.ComputePreviewScale();
  // 10.01 inches less the 10 on the first panel leaves 0.01. The window is in pixels, hence the
  // factor.
  EXPECT_NEAR((g.panelWindow[2] - g.panelWindow[0]) * g.scale, 0.01, 1e-4);
}

TEST(PreviewMargins, MarkersStopShortOfTheOppositeMarginAndTheMinimum) {
  PreviewGeometry g = Geometry(5.0f, 5.0f);
  g.viewMode = PreviewGeometry::kOnePanel;
  g.ComputePreviewScale();
  g.ComputePrintAreaRect();
  int xl, xr, yt, yb;
  g.MarginLines(&xl, &xr, &yt, &yb);
  const float left = g.layout.leftMargin;
  // One pixel inside the gap kept before the right marker is already too far.
  EXPECT_FALSE(g.MoveMargin(1, xr - PreviewGeometry::kMarkerGap + 1));
  EXPECT_FALSE(g.MoveMargin(1, xl - 100)) << "past the minimum margin";
  EXPECT_EQ(g.layout.leftMargin, left);
  ASSERT_TRUE(g.MoveMargin(1, xl + 10));
  const double cx = kAreaWidth / 2.0;
  // The pixel distance from the middle of the area, times the scale, is a distance from the middle
  // of the 11-inch page; half the page width turns it into a margin.
  EXPECT_FLOAT_EQ(g.layout.leftMargin, static_cast<float>((xl + 10 - cx) * g.scale + 11.0f / 2));
  EXPECT_EQ(g.printAreaRect.left, xl + 10);
  ASSERT_TRUE(g.MoveMargin(4, yb - 5));
  // The bottom edge of the rectangle lies one pixel above its marker.
  EXPECT_EQ(g.printAreaRect.bottom, yb - 6);
  EXPECT_GT(g.layout.bottomMargin, 0.5f);
}

TEST(PreviewMouse, ZoomClickCentresTheClickedPanel) {
  PreviewGeometry g = Geometry(30.0f, 15.0f);  // 3 x 2 panels
  ASSERT_EQ(g.Columns(), 3);
  ASSERT_EQ(g.Rows(), 2);
  int column = 0, row = 0;
  // The middle of the grid lies in column 2, between the rows.
  ASSERT_TRUE(g.HitTestPanel(kAreaWidth / 2, kAreaHeight / 2 + 5, &column, &row));
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 2);
  EXPECT_FALSE(g.HitTestPanel(1, 1, &column, &row));

  g.zoom = 4;
  const int panelLeft = g.printAreaRect.left + 2;  // inside column 1, row 1
  g.ZoomClick(panelLeft, g.printAreaRect.top + 2);
  // Grid centres count panels from 0, so 0.5 is the middle of the first column.
  EXPECT_DOUBLE_EQ(g.gridCentreX, 0.5);
  EXPECT_DOUBLE_EQ(g.gridCentreY, 0.5);
  EXPECT_EQ(g.previousZoom, 4);

  g.zoom = 1;
  g.ZoomClick(0, 0);
  // At zoom 1 the click position does not matter: the centre returns to half of 3 x 2 panels.
  EXPECT_DOUBLE_EQ(g.gridCentreX, 1.5);
  EXPECT_DOUBLE_EQ(g.gridCentreY, 1.0);
}

TEST(PreviewMouse, CornerResizeKeepsTheOppositeCornerAndProportions) {
  PreviewGeometry g = Geometry(10.0f, 5.0f);
  // 10 x 5 inches on 100 x 50 pixels, with the exact corners set to match the whole-pixel ones.
  g.drawingRect = {100, 100, 200, 150};
  g.drawingExact[0] = 100, g.drawingExact[1] = 100, g.drawingExact[2] = 200, g.drawingExact[3] = 150;
  int x = 160, y = 150;  // 40 pixels left of the bottom-right corner
  // 60 of 100 pixels remain, a factor of 0.6. The height follows to 30 pixels, so y is moved from
  // 150 to 130.
  ASSERT_TRUE(g.ResizeDrawingByCorner(10, &x, &y));
  EXPECT_FLOAT_EQ(g.layout.printWidth, 6.0f);
  EXPECT_FLOAT_EQ(g.layout.printHeight, 3.0f);
  EXPECT_FLOAT_EQ(g.layout.scale, 0.6f);
  EXPECT_EQ(g.drawingRect, (platform::IntRect{100, 100, 160, 130}));
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 130);
  EXPECT_EQ(g.handles[3], (platform::IntRect{156, 126, 160, 130}));

  int past = 90, level = 120;  // beyond the top-left corner
  EXPECT_FALSE(g.ResizeDrawingByCorner(10, &past, &level));
  EXPECT_FLOAT_EQ(g.layout.scale, 0.6f);

  int tlx = 130, tly = 115;  // the top-left handle inwards
  ASSERT_TRUE(g.ResizeDrawingByCorner(7, &tlx, &tly));
  EXPECT_EQ(g.drawingRect.right, 160);
  EXPECT_EQ(g.drawingRect.bottom, 130);
}

TEST(PreviewMouse, RightClicksToggleThePanelsUnderThePoint) {
  PreviewGeometry g = Geometry(20.0f, 15.0f);  // 2 x 2
  const int x = g.printAreaRect.right - 3, y = g.printAreaRect.top + 3;  // column 2, row 1
  ASSERT_TRUE(g.ToggleExclusion(x, y));
  ASSERT_EQ(g.exclusions.size(), 4u);
  // The flags run down each column in turn: (column - 1) * rows + (row - 1) gives 2 here.
  EXPECT_EQ(g.exclusions[1 * 2 + 0], 1);
  ASSERT_TRUE(g.ToggleExclusion(x, y));
  EXPECT_EQ(g.exclusions[1 * 2 + 0], 0) << "a second click includes it again";
  EXPECT_FALSE(g.ToggleExclusion(0, 0));
  // A grid of another size starts with every panel printed.
  g.ToggleExclusion(x, y);
  g.layout.printWidth = 30.0f;
  g.ComputePanels(true);
  g.ResizeExclusions();
  EXPECT_EQ(g.exclusions, std::vector<std::int32_t>(6, 0));
}

TEST(PreviewBox, CentredDrawingSitsInTheMiddleOfTheGrid) {
  PreviewGeometry g = Geometry(15.0f, 5.0f);
  g.layout.centreDrawing = 1;
  g.PlaceDrawingRect(6);
  const int middle = (g.drawingRect.left + g.drawingRect.right) / 2;
  EXPECT_NEAR(middle, kAreaWidth / 2, 1);
  // Two columns hold 20 inches; the 5 left over are split evenly, within one pixel.
  EXPECT_NEAR(g.drawingOffsetX, (20.0f - 15.0f) / 2, g.scale);
}

}  // namespace
