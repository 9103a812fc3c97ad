// The rubber band of Move Point(s) on a chamfer, arc, diameter or radius
// dimension: the rebuilt dimension is drawn where the point goes, and a
// second drawing with the inverting pen erases the first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "view/preview/previewfixture.h"
#include "view/preview/resizepreview.h"

namespace previewtest {
namespace {

// Stores one dimension per case, grabs one of its points through the document's drag state and
// draws the Move Point(s) preview twice into a white image. The first drawing must change the
// image and the second must bring it back. That holds only if both passes cover the same pixels,
// so the preview must leave the stored dimension and the grab as they were.
const std::string kFont = "\x14" "400000000034Arial";
const std::string kChamfer = std::string("(,(((+000050\x05L") + kFont;
// The literal is split because a hex escape takes in every hex digit after it: joined up, the C
// would become part of \x05 and the 100 part of \x07.
const std::string kArc = std::string("(,(((+000050\x05" "C\x07" "100") + kFont;
const std::string kRadial = std::string("(,(((+000050\x05L") + kFont;

// The text is held by reference, so it must name a string that outlives the table, as the
// constants above do.
struct Stored {
  const char* what;
  unsigned type;
  const std::string& text;
  std::vector<PointRecord> points;  // text 10 high
  int index;                        // the grabbed point
  PointRecord cursor;
};

std::vector<Stored> Dimensions() {
  // e is the sine and cosine of 45 degrees, and r, about 223.6, is the distance of (200, 100) from
  // the arc's centre at the origin. The last two arc points thus lie on the diagonal at r + 5 and
  // r + 15, which makes the text 10 high.
  const double e = std::sqrt(0.5);
  const double r = std::hypot(200.0, 100.0);
  return {
      {"chamfer leader start", 80, kChamfer,
       {Pt(0, 0), Pt(100, 100), Pt(200, 0), Pt(100, 0), Pt(50, 50), Pt(220, -5), Pt(220, 5)}, 4, Pt(60, 50)},
      {"chamfer text", 80, kChamfer,
       {Pt(0, 0), Pt(100, 100), Pt(200, 0), Pt(100, 0), Pt(50, 50), Pt(220, -5), Pt(220, 5)}, 6, Pt(240, 30)},
      {"arc end", 77, kArc,
       {Pt(0, 0), Pt(200, 100), Pt(100, 200), Pt(100 + 10 * e, 10 * e), Pt(200 + 5 * e, 100 + 5 * e),
        Pt(10 * e, 100 + 10 * e), Pt(100 + 5 * e, 200 + 5 * e), Pt(100, 0), Pt(0, 100),
        Pt(e * r + 5 * e, e * r + 5 * e), Pt(e * r + 15 * e, e * r + 15 * e)},
       8, Pt(0, 150)},
      {"radius circle point", 76, kRadial,
       {Pt(0, 0), Pt(0, 0), Pt(0, 0), Pt(100, 0), Pt(0, 0), Pt(100, 0), Pt(0, 0), Pt(0, 0), Pt(100, 0), Pt(200, 0),
        Pt(210, -5), Pt(210, 5)},
       8, Pt(120, 40)},
  };
}

class DimKindsMovePreviewTest : public PreviewTest {
 protected:
  // Returns the index of the last entity, which is the new one only if AddEntity succeeded.
  std::int32_t Add(const Stored& s) {
    PointWorkBuffer work;
    for (std::size_t i = 0; i < s.points.size(); ++i) work[static_cast<int>(i)] = s.points[i];
    EXPECT_EQ(doc.AddEntity(s.type, work.data(), static_cast<int>(s.points.size()), s.text, 0), 1) << s.what;
    return doc.GetEntityCount() - 1;
  }
};

TEST_F(DimKindsMovePreviewTest, TwiceWithTheInvertingPenRestoresTheImage) {
  for (const Stored& s : Dimensions()) {
    SCOPED_TRACE(s.what);
    const std::int32_t dim = Add(s);
    platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
    view.OnPrepareDC(&image);
    image.SetROP2(platform::kR2NotXorPen);
    image.SelectPen(platform::SolidPen(platform::Rgb(255, 0, 0)));
    const platform::Image before = image.Image();
    doc.m_dragPick.edit.entity = dim;
    doc.m_dragPick.edit.index = s.index;
    DrawMovePointsPreview(&image, &view, buffer.data(), s.cursor);
    // Without this check a preview that draws nothing would pass the test.
    EXPECT_FALSE(image.Image() == before) << "the rebuilt dimension shows";
    DrawMovePointsPreview(&image, &view, buffer.data(), s.cursor);
    EXPECT_TRUE(image.Image() == before);
  }
}

}  // namespace
}  // namespace previewtest
