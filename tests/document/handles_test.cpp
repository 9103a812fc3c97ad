/*
 * Checks how the handles kept in a document are drawn over its views: their shapes, colours,
 * clipping to a view, and when they appear at all. Most tests select a line, write handle points
 * straight into the document and draw into a recording context, then compare the logged calls with
 * positions worked out through the view's own transform. The on-screen tests draw into the view's
 * window instead and count marker pixels. A selection has to exist first, because handles without
 * one draw nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/recordingdc.h"
#include "view/halvview.h"

namespace {

using doctest::AddLine;
using doctest::Pt;
using platform::DcCall;

constexpr std::int32_t kPaper = 0x02FFFFFF;
constexpr std::int32_t kMarker = 0x020000FF;  // red
constexpr int kDraw = 1;
constexpr int kErase = 2;

class HandlesTest : public ::testing::Test {
 protected:
  // The view needs its client size before InitialiseViewParameters, and the colours are set before
  // anything is drawn so that marker and paper can be told apart.
  void SetUp() override {
    scoped.app.m_crPaperColor = kPaper;
    scoped.app.m_crSelectPointColor = kMarker;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(200, 150);
    view.InitialiseViewParameters();
  }

  // A selected line; its index.
  std::int32_t SelectedLine(double x0, double y0, double x1, double y1) {
    // AddLine appends, so the new line is the last entity. The selected flag is set before the
    // list is rebuilt, so that the rebuild can pick it up.
    EXPECT_EQ(AddLine(doc, x0, y0, x1, y1), 1);
    const std::int32_t i = doc.GetEntityCount() - 1;
    doc.SetEntityFlags(i, kMarkSelected);
    doc.RebuildSelectionList();
    return i;
  }

  // The count is cleared first, so an empty list leaves the document with no handles.
  void SetHandles(std::initializer_list<PointRecord> points) {
    doc.Handles().count = 0;
    for (const PointRecord& p : points) doc.Handles().points[doc.Handles().count++] = p;
  }

  // Where a world point lands in the view.
  platform::IntPoint At(const CHALVView& v, const PointRecord& world) {
    // Truncates to whole pixels with ClientTruncate, so the expected boxes can be compared exactly
    // instead of within a tolerance.
    PointRecord p{};
    v.WorldToViewRaw(world, p);
    return {ClientTruncate(p.x), ClientTruncate(p.y)};
  }

  static std::vector<std::int64_t> Box(int l, int t, int r, int b) { return {l, t, r, b}; }

  testsupport::ScopedApp scoped;
  // The view takes the document's address, so the document is declared before it and outlives it.
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(HandlesTest, ThreeHandlesAreACircleEachWithADotAPlusAndACross) {
  SelectedLine(0, 0, 10, 0);
  SetHandles({Pt(0, 0), Pt(20, 10), Pt(-30, -20)});
  platform::RecordingDC dc(200, 150);
  doc.DrawSelectionHandlesInView(&view, &dc, kDraw);

  const platform::IntPoint a = At(view, Pt(0, 0));
  const platform::IntPoint b = At(view, Pt(20, 10));
  const platform::IntPoint c = At(view, Pt(-30, -20));
  const std::vector<DcCall> ellipses = dc.CallsNamed("Ellipse");
  // Three handles give four ellipses, because the first has a circle and then its dot. Right and
  // bottom lie one further out than left and top: a circle at x = 100 has the box 95 to 106.
  ASSERT_EQ(ellipses.size(), 4u);
  EXPECT_EQ(ellipses[0].args, Box(a.x - 5, a.y - 5, a.x + 6, a.y + 6));
  EXPECT_EQ(ellipses[1].args, Box(a.x - 3, a.y - 3, a.x + 4, a.y + 4));
  EXPECT_EQ(ellipses[2].args, Box(b.x - 5, b.y - 5, b.x + 6, b.y + 6));
  EXPECT_EQ(ellipses[3].args, Box(c.x - 5, c.y - 5, c.x + 6, c.y + 6));
  // Circles in the marker pen filled with paper; the dot filled with the marker.
  for (const DcCall& e : ellipses) EXPECT_EQ(e.pen, platform::SolidPen(static_cast<platform::ColorRef>(kMarker)));
  EXPECT_EQ(ellipses[0].brush.color, static_cast<platform::ColorRef>(kPaper));
  EXPECT_EQ(ellipses[1].brush.color, static_cast<platform::ColorRef>(kMarker));
  EXPECT_EQ(ellipses[2].brush.color, static_cast<platform::ColorRef>(kPaper));

  // The plus at the second point, the cross at the third (from, to).
  using Seg = std::vector<platform::IntPoint>;
  // Each stroke ends one past its last pixel, since a GDI line leaves out its end point: from y -
  // 8 to y + 9 covers 17 pixels centred on the handle. The second stroke of the cross runs right
  // to left, so its x ends at -9.
  const std::vector<DcCall> lines = dc.CallsNamed("LineTo");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].points, (Seg{{b.x, b.y - 8}, {b.x, b.y + 9}}));
  EXPECT_EQ(lines[1].points, (Seg{{b.x - 8, b.y}, {b.x + 9, b.y}}));
  EXPECT_EQ(lines[2].points, (Seg{{c.x - 8, c.y - 8}, {c.x + 9, c.y + 9}}));
  EXPECT_EQ(lines[3].points, (Seg{{c.x + 8, c.y - 8}, {c.x - 9, c.y + 9}}));
  // The clip region goes before drawing; the context's objects come back.
  ASSERT_GT(dc.CountOf("ResetClipRegion"), 0);
  EXPECT_EQ(dc.GetPen(), platform::Pen{});
  EXPECT_EQ(dc.GetBrush(), platform::Brush{});
}

TEST_F(HandlesTest, EraseDrawsEveryShapeInPaper) {
  SelectedLine(0, 0, 10, 0);
  SetHandles({Pt(0, 0), Pt(20, 10), Pt(-30, -20)});
  platform::RecordingDC dc(200, 150);
  doc.DrawSelectionHandlesInView(&view, &dc, kErase);
  ASSERT_EQ(dc.CountOf("Ellipse"), 4);
  for (const DcCall& call : dc.Calls()) {
    // Only shapes carry the colours under test; other calls, such as the clip reset, are passed
    // over.
    if (call.name != "Ellipse" && call.name != "LineTo") continue;
    EXPECT_EQ(call.pen.color, static_cast<platform::ColorRef>(kPaper)) << call.name;
    if (call.name == "Ellipse") {
      EXPECT_EQ(call.brush.color, static_cast<platform::ColorRef>(kPaper));
    }
  }
}

TEST_F(HandlesTest, APointOutsideOneViewIsDrawnOnlyInTheOther) {
  SelectedLine(0, 0, 10, 0);
  // Half of the wide view is 100 pixels and half of the narrow one 50, so 90 falls between the two
  // edges.
  SetHandles({Pt(0, 0), Pt(90, 0)});  // 90 right of the centre: outside the narrow view
  CHALVView narrow{&doc};
  narrow.SetClientSize(100, 150);
  narrow.InitialiseViewParameters();
  platform::RecordingDC wideDC(200, 150);
  platform::RecordingDC narrowDC(100, 150);
  doc.DrawSelectionHandlesInView(&view, &wideDC, kDraw);
  doc.DrawSelectionHandlesInView(&narrow, &narrowDC, kDraw);
  EXPECT_EQ(wideDC.CountOf("Ellipse"), 3);    // circle and dot, circle
  EXPECT_EQ(narrowDC.CountOf("Ellipse"), 2);  // circle and dot only
  EXPECT_EQ(wideDC.CountOf("LineTo"), 2);     // the plus
  EXPECT_EQ(narrowDC.CountOf("LineTo"), 0);
}

// A handle is set but the line is not selected, so both the single-view and the every-view form
// must draw nothing.
TEST_F(HandlesTest, NothingWithoutASelection) {
  AddLine(doc, 0, 0, 1, 1);
  SetHandles({Pt(0, 0)});
  platform::RecordingDC dc(200, 150);
  doc.DrawSelectionHandlesInView(&view, &dc, kDraw);
  EXPECT_TRUE(dc.Calls().empty());
  EXPECT_EQ(doc.DrawSelectionHandles(kDraw), 0);
}

TEST_F(HandlesTest, PointSelectAddsThePointMarkersOfTheSelectedEntities) {
  SelectedLine(0, 0, 10, 0);
  SelectedLine(0, 20, 10, 20);
  ASSERT_EQ(AddLine(doc, 0, -20, 10, -20), 1);  // not selected
  SetHandles({});
  platform::RecordingDC dc(200, 150);
  doc.DrawSelectionHandlesInView(&view, &dc, kDraw);
  EXPECT_EQ(dc.CountOf("Rectangle"), 0);  // point selection off

  scoped.app.m_nPointSelect = 1;
  // Drops the calls of the first pass, so the counts below belong to the pass with point selection
  // on.
  dc.Clear();
  doc.DrawSelectionHandlesInView(&view, &dc, kDraw);
  // Two points of each selected line; no handle shapes without handles.
  EXPECT_EQ(dc.CountOf("Rectangle"), 4);
  EXPECT_EQ(dc.CountOf("Ellipse"), 0);
}

// The every-view form draws straight into each view's window, and the
// repaint of a view brings the markers back.
class HandlesOnScreenTest : public HandlesTest {
 protected:
  // The base set-up sizes the view first; the closing repaint gives the window a known picture
  // without markers.
  void SetUp() override {
    HandlesTest::SetUp();
    view.OnInitialUpdate();
    view.cursorFeedback = 0;
    Repaint();
  }
  void Repaint() {
    view.Invalidate(true);
    view.UpdateWindowNow();
  }
  int MarkerPixels() {
    platform::Bitmap out;
    EXPECT_TRUE(view.GrabClientImage(out));
    const platform::Image& image = out.Image();
    // Image pixels hold red in the high colour byte, while the marker colour holds it in the low
    // one, hence 0xFF0000 here; the mask drops the top byte.
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += (image.Pixel(x, y) & 0xFFFFFF) == 0xFF0000;  // red
    return n;
  }
};

TEST_F(HandlesOnScreenTest, DrawnErasedAndBackAfterARepaint) {
  // The line lies well away from the handle at (10, 10), so erasing in paper colour does not touch
  // it.
  SelectedLine(-40, -40, -30, -40);
  SetHandles({Pt(10, 10)});
  // Setting handles paints nothing by itself: the window still shows the picture from the set-up.
  ASSERT_EQ(MarkerPixels(), 0);
  EXPECT_EQ(doc.DrawSelectionHandles(kDraw), 1);
  const int shown = MarkerPixels();
  EXPECT_GT(shown, 0);
  doc.DrawSelectionHandles(kErase);
  EXPECT_EQ(MarkerPixels(), 0);
  // Erasing only paints over the markers. The document keeps its handle, so the repaint must bring
  // back the same number of pixels.
  Repaint();
  EXPECT_EQ(MarkerPixels(), shown);
  view.RedrawView();
  EXPECT_EQ(MarkerPixels(), shown);
}

}  // namespace
