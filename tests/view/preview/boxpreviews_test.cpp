// The drag-box outline placed by the entered points and the rubber box of
// the box commands: what they hand to the context, what they leave out, and
// that a second drawing with the inverting pen erases the first.

#include "view/preview/previews.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/commandids.h"
#include "platform/draw/dc.h"
#include "view/preview/previewfixture.h"
#include "view/preview/shapeentered.h"

namespace previewtest {
namespace {

constexpr std::uint16_t kCmdBox = 10029;

class BoxPreviewTest : public PreviewTest {
 protected:
  // A selection box from (0, 0) to (40, 20) with its handle at (0, 0).
  void SetDragBox(double depth = 0.0) {
    doc.Handles().count = 1;
    doc.Handles().points[0] = Pt(0, 0);
    doc.LoadDragBoxFromBounds(Pt(0, 0, 0), Pt(40, 20, depth));
  }
  // Segment ends drawn, as client points, in order.
  std::vector<IntPoint> Ends() const {
    std::vector<IntPoint> out;
    for (const auto& line : Polylines()) out.insert(out.end(), line.begin(), line.end());
    return out;
  }
  // Segments drawn that are more than a point (an edge seen end-on
  // projects to one).
  std::size_t Segments() const {
    std::size_t n = 0;
    for (const auto& line : Polylines())
      for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (!(line[i] == line[i + 1])) ++n;
    return n;
  }
  bool Drew(IntPoint a, IntPoint b) const {
    for (const auto& line : Polylines())
      for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if ((line[i] == a && line[i + 1] == b) || (line[i] == b && line[i + 1] == a)) return true;
    return false;
  }
};

TEST_F(BoxPreviewTest, FlatDragBoxIsDrawnOnceAtTheCursor) {
  SetDragBox();
  const int n = Load({Pt(100, 50)});
  DrawHandleBoxPreview(&dc, &view, buffer.data(), n);
  // Top and bottom faces coincide and the upright edges are points: each
  // of the four sides once.
  EXPECT_EQ(Segments(), 4u);
  EXPECT_TRUE(Drew(Client(Pt(100, 50)), Client(Pt(140, 50))));
  EXPECT_TRUE(Drew(Client(Pt(140, 50)), Client(Pt(140, 70))));
  EXPECT_TRUE(Drew(Client(Pt(140, 70)), Client(Pt(100, 70))));
  EXPECT_TRUE(Drew(Client(Pt(100, 70)), Client(Pt(100, 50))));
}

TEST_F(BoxPreviewTest, DragBoxOutlineTwiceWithTheInvertingPenRestoresTheImage) {
  SetDragBox(15.0);
  platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
  view.OnPrepareDC(&image);
  image.SetROP2(platform::kR2NotXorPen);
  image.SelectPen(platform::SolidPen(platform::Rgb(255, 0, 0)));
  const platform::Image before = image.Image();
  DrawHandleBoxPreview(&image, &view, buffer.data(), Load({Pt(-30, 10)}));
  EXPECT_FALSE(image.Image() == before) << "the outline shows";
  DrawHandleBoxPreview(&image, &view, buffer.data(), Load({Pt(-30, 10)}));
  EXPECT_TRUE(image.Image() == before);
}

TEST_F(BoxPreviewTest, RubberBoxByItsTwoCorners) {
  struct Case {
    const char* what;
    PointRecord a, b;
    std::size_t segments;
  };
  const Case cases[] = {
      {"one point only", Pt(0, 0), Pt(0, 0), 0},
      {"corners sharing x and y (an upright line)", Pt(10, 10, 0), Pt(10, 10, 30), 0},
      {"corners sharing x and z (a line)", Pt(10, 10, 5), Pt(10, 60, 5), 0},
      {"flat in z: four sides", Pt(-50, -20, 3), Pt(60, 40, 3), 4},
      {"z apart by less than 1e-15 is flat", Pt(-50, -20, 1.0), Pt(60, 40, 1.0 + 1e-16), 4},
  };
  for (const Case& c : cases) {
    dc.Clear();
    DrawBoxPreview(&dc, &view, buffer.data(), Load({c.a, c.b}));
    EXPECT_EQ(Segments(), c.segments) << c.what;
  }
  dc.Clear();
  DrawBoxPreview(&dc, &view, buffer.data(), Load({Pt(-50, -20, 3)}));
  EXPECT_TRUE(Polylines().empty()) << "fewer than two points";
  dc.Clear();
  DrawBoxPreview(&dc, &view, buffer.data(), Load({Pt(-50, -20, 3), Pt(60, 40, 3)}));
  EXPECT_TRUE(Drew(Client(Pt(-50, -20)), Client(Pt(60, -20))));
  EXPECT_TRUE(Drew(Client(Pt(60, 40)), Client(Pt(-50, 40))));
}

TEST_F(BoxPreviewTest, SolidRubberBoxInATurnedViewHasTwelveEdges) {
  doc.m_n2DDrawing = 0;
  view.currentView.viewXAngle = 0.4;
  view.currentView.viewYAngle = 0.3;
  view.ComputeViewVectors();
  view.BuildViewTransform();
  DrawBoxPreview(&dc, &view, buffer.data(), Load({Pt(-40, -30, 0), Pt(50, 20, 35)}));
  EXPECT_EQ(Segments(), 12u);
}

TEST_F(BoxPreviewTest, RubberBandRoutesBoxAndPasteToTheirOutlines) {
  SetDragBox();
  struct Case {
    std::uint16_t command;
    PointRecord cursor;
    std::size_t segments;
  };
  // Paste and Merge: the cursor 10 units on along x keeps the one-handle
  // box at its size and turn.
  for (const Case c : {Case{kCmdBox, Pt(30, 40, 2), 4}, Case{kCmdPaste, Pt(-50, -30, 2), 4},
                       Case{kCmdMerge, Pt(-50, -30, 2), 4}}) {
    dc.Clear();
    doc.ClearCommandStack();
    ASSERT_EQ(doc.PushCommandEntry(c.command, 0), 1);
    ASSERT_EQ(doc.AddCommandPoint(Pt(-60, -30, 2)), 1);
    DrawShapeBeingEntered(&dc, &view, c.command, &c.cursor, 0);
    EXPECT_EQ(Segments(), c.segments) << c.command;
  }
}

}  // namespace
}  // namespace previewtest
