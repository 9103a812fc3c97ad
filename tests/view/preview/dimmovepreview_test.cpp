// The rubber band of Move Point(s) on a dimension: the parts its engine
// moves are drawn where the point goes, and a second drawing with the
// inverting pen erases the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "view/preview/previewfixture.h"
#include "view/preview/resizepreview.h"

namespace previewtest {
namespace {

// Drags points of one stored linear dimension and looks at the preview in two ways. The first test
// reads the recorded polylines to see which parts are drawn and where; the second draws twice into
// an image and expects the first pass to vanish. Grab must run before each preview, which takes
// the entity and point index from the document's drag state and the new position from the cursor
// argument.
constexpr unsigned kLinearDimension = 75;
const std::string kLinear = std::string("+,((((((((((,000050\x05" "C\x07" "100") + "\x14" "400000000034Arial";
// Index of the point (50, 195) in the list that AddLinear stores.
constexpr int kTextBase = 10;
// Four corners, with the first repeated to close the frame.
constexpr int kFramePoints = 5;

class DimMovePreviewTest : public PreviewTest {
 protected:
  // An X dimension of (0, 0) to (100, 50), its line at y = 200, text 10 high.
  std::int32_t AddLinear() {
    PointWorkBuffer work;
    // The extension lines start 10 units from the measured points and run 5 past the dimension
    // line at y = 200. That line is broken from x = 35 to 65, 15 units either side of the text's
    // middle.
    const std::vector<PointRecord> pts = {Pt(0, 0),   Pt(100, 50), Pt(0, 10),   Pt(0, 205),
                                          Pt(100, 60), Pt(100, 205), Pt(35, 200), Pt(0, 200),
                                          Pt(65, 200), Pt(100, 200), Pt(50, 195), Pt(50, 205)};
    for (std::size_t i = 0; i < pts.size(); ++i) work[static_cast<int>(i)] = pts[i];
    EXPECT_EQ(doc.AddEntity(kLinearDimension, work.data(), static_cast<int>(pts.size()), kLinear, 0), 1);
    return doc.GetEntityCount() - 1;
  }
  void Grab(std::int32_t entity, int index) {
    doc.m_dragPick.edit.entity = entity;
    doc.m_dragPick.edit.index = index;
  }
};

TEST_F(DimMovePreviewTest, DraggedTextPointDrawsTheTextFrameAtTheCursor) {
  Grab(AddLinear(), kTextBase);
  DrawMovePointsPreview(&dc, &view, buffer.data(), Pt(150, 100));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u) << "the frame alone: the lines do not move";
  ASSERT_EQ(lines[0].size(), static_cast<std::size_t>(kFramePoints));
  EXPECT_EQ(lines[0].front(), lines[0].back());
  // Centred about the base point, 1 to 11 units above it.
  const IntPoint bottomLeft = lines[0][0], topRight = lines[0][2];
  // Only the middle is compared in x, so the test does not depend on the width of the text; Near
  // absorbs the rounding of the halved sum.
  const int middle = (bottomLeft.x + topRight.x) / 2;
  EXPECT_TRUE(Near(IntPoint{middle, bottomLeft.y}, Client(Pt(150, 101))));
  EXPECT_TRUE(Near(IntPoint{middle, topRight.y}, Client(Pt(150, 111))));
}

TEST_F(DimMovePreviewTest, TwiceWithTheInvertingPenRestoresTheImage) {
  // One dimension serves all three cases, so a preview that altered it would upset the later ones.
  const std::int32_t dim = AddLinear();
  struct Case {
    const char* what;
    int index;
    PointRecord cursor;
  };
  const Case cases[] = {
      {"text point", kTextBase, Pt(150, 100)},
      {"measured point", 1, Pt(140, 40)},
      {"dimension line", 7, Pt(0, 260)},
  };
  for (const Case& c : cases) {
    platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
    view.OnPrepareDC(&image);
    // This mode stores NOT (pen XOR pixel): red over white gives red, and red over that red gives
    // white again.
    image.SetROP2(platform::kR2NotXorPen);
    image.SelectPen(platform::SolidPen(platform::Rgb(255, 0, 0)));
    const platform::Image before = image.Image();
    Grab(dim, c.index);
    DrawMovePointsPreview(&image, &view, buffer.data(), c.cursor);
    EXPECT_FALSE(image.Image() == before) << c.what << ": the moved parts show";
    DrawMovePointsPreview(&image, &view, buffer.data(), c.cursor);
    EXPECT_TRUE(image.Image() == before) << c.what;
  }
}

}  // namespace
}  // namespace previewtest
