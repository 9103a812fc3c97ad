// The pan drag's preview: the window's picture moves by the drag, with or
// without the back buffer; without one what it uncovers shows no
// entities; the drawing keeps them.

#include <gtest/gtest.h>

#include "view/preview/previews.h"
#include "view/viewwin_fixture.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kDx = 30;
constexpr int kDy = -20;

class PanPreviewTest : public viewwin::ViewFixture {};

TEST_F(PanPreviewTest, ThePictureMovesByTheDrag) {
  for (const bool backBuffer : {true, false}) {
    SCOPED_TRACE(backBuffer ? "back buffer" : "window only");
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    AddLine(-60, -40, 50, 70);
    AddLine(-100, 30, 90, 10);
    AddLine(-200, -150, 200, 150);  // through the strips the drag uncovers
    CHALVView v(&doc);
    Show(v, kWidth, kHeight);
    v.SetBackBufferEnabled(backBuffer);
    v.Invalidate(true);
    v.UpdateWindowNow();
    const platform::Image before = Grab(v);
    ASSERT_GT(CountNonPaper(before), 0);

    // The drag from the cursor point to a point kDx, kDy pixels off it.
    v.cursorPoint = PointRecord{0.0, 0.0, 0.0, 1.0, 0};
    platform::IntPoint start;
    v.WorldToClient(v.cursorPoint, start);
    PointRecord points[2] = {v.cursorPoint, v.cursorPoint};
    v.ClientToWorldAtDepth({start.x + kDx, start.y + kDy}, points[1]);
    const std::int32_t entities = doc.GetEntityCount();
    DrawPanPreview(nullptr, &v, points, 2);
    EXPECT_EQ(doc.GetEntityCount(), entities);

    const platform::Image after = Grab(v);
    int compared = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int sx = x - kDx, sy = y - kDy;
        if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) {
          // Uncovered: the back buffer holds the drawing around the window;
          // without one the strip is repainted without the entities.
          if (!backBuffer) {
            ASSERT_EQ(after.Pixel(x, y) & 0xFFFFFF, viewwin::kPaperRgb) << x << "," << y;
          }
          continue;
        }
        ASSERT_EQ(after.Pixel(x, y) & 0xFFFFFF, before.Pixel(sx, sy) & 0xFFFFFF) << x << "," << y;
        ++compared;
      }
    EXPECT_GT(compared, 0);
  }
}

TEST_F(PanPreviewTest, OnePointDoesNothing) {
  AddLine(-60, -40, 50, 70);
  CHALVView v(&doc);
  Show(v, kWidth, kHeight);
  const platform::Image before = Grab(v);
  PointRecord points[1] = {PointRecord{40.0, 40.0, 0.0, 1.0, 0}};
  DrawPanPreview(nullptr, &v, points, 1);
  EXPECT_EQ(Diff(Grab(v), before), "same");
}

}  // namespace
