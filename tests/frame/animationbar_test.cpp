// The animation bar's owner-drawn items and the bitmap bar's copy.
#include <gtest/gtest.h>

#include "document/halvdoc.h"
#include "frame/bars/animationbar.h"
#include "frame/dialogservices.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"

namespace {

// Pixels read back as 0xAARRGGBB, while bitmap fill colours have red in the low byte: the 0x0000FF
// given to the bitmap bar's target below reads back as 0xffff0000.
constexpr std::uint32_t kFacePixel = 0xffc0c0c0;
constexpr std::uint32_t kBlackPixel = 0xff000000;

// The fill is green, a colour different from every one the painted items are checked for, so a
// pixel still reading 0xff00ff00 was never painted. The bitmap is declared before the DC, so it
// outlives the DC it is selected into.
struct Canvas {
  Canvas() { dc.SelectBitmap(&bitmap); }
  platform::Bitmap bitmap{100, 40, 0x00FF00};
  platform::MemoryDC dc;
  std::uint32_t At(int x, int y) const { return dc.Surface()->Pixel(x, y); }
};

// DrawItem's result tells whether the id is one of the bar's items, not whether anything was
// painted: 1234 gives false, while a known id with a null document gives true and leaves the
// canvas green.
TEST(AnimationBarTest, ItemsPaintOnlyWithADrawing) {
  CAnimationBar bar;
  EXPECT_EQ(bar.m_strFrame, "0");
  CHALVDoc doc;
  Canvas canvas;
  const platform::Rect item{0, 0, 60, 30};
  EXPECT_FALSE(bar.DrawItem(canvas.dc, 1234, item, 0, &doc));
  ASSERT_TRUE(bar.DrawItem(canvas.dc, CAnimationBar::kFrameNumberId, item, 0, nullptr));
  EXPECT_EQ(canvas.At(10, 10), 0xff00ff00u) << "no drawing: nothing painted";
  ASSERT_TRUE(bar.DrawItem(canvas.dc, CAnimationBar::kFrameNumberId, item, 0, &doc));
  EXPECT_EQ(canvas.At(10, 10), kBlackPixel);
  ASSERT_TRUE(bar.DrawItem(canvas.dc, CAnimationBar::kDarkBoxId, item, 0, &doc));
  EXPECT_EQ(canvas.At(30, 15), kBlackPixel);
  // 0x0004 is the item state bit for a disabled item; the calls above pass 0.
  ASSERT_TRUE(bar.DrawItem(canvas.dc, CAnimationBar::kDarkBoxId, item, 0x0004, &doc));
  EXPECT_EQ(canvas.At(30, 15), 0xff808080u) << "disabled: grey";
}

TEST(AnimationBarTest, RunningIndicatorIsTheOtherPictureInverted) {
  CAnimationBar bar;
  CHALVDoc doc;
  // Centring puts the picture at x = (100 - 84) / 2 = 8 and y = (40 - 22) / 2 = 9, so the points
  // (20, 15) and (58, 20) read below both lie inside it.
  const platform::Rect item{0, 0, 100, 40};
  Canvas stopped;
  ASSERT_TRUE(bar.DrawItem(stopped.dc, CAnimationBar::kRunIndicatorId, item, 0, &doc));
  doc.m_animation.playing = true;
  Canvas running;
  ASSERT_TRUE(bar.DrawItem(running.dc, CAnimationBar::kRunIndicatorId, item, 0, &doc));
  // The 84 x 22 picture sits centred: its face-grey background inverted.
  EXPECT_EQ(stopped.At(20, 15), kFacePixel);
  // Inversion flips the colour bytes and keeps alpha: 0xc0 ^ 0xff = 0x3f.
  EXPECT_EQ(running.At(20, 15), 0xff3f3f3fu);
  // The middle differs: a square when stopped, a triangle's tip running.
  EXPECT_NE(stopped.At(58, 20) ^ 0x00ffffff, running.At(58, 20));
}

// The bar's window from its template: the items lie inside it, a new bar
// shows "0" in green on black with a drawing, nothing without one; the
// buttons are enabled.
TEST(AnimationBarTest, TheWindowPaintsItsItemsAndBlocksItsButtons) {
  HALV_REQUIRE_WIDGETS();
  constexpr std::uint32_t kGreenPixel = 0xff00ff00;
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  const CHALVDoc* active = nullptr;
  CAnimationBar bar;
  CAnimationBar::Links links;
  // The lambda captures the pointer by reference, so assigning `active` later switches the bar's
  // drawing without another Create.
  links.activeDocument = [&] { return active; };
  ASSERT_TRUE(bar.Create(links));
  EXPECT_FALSE(bar.Create(links)) << "one window";
  platform::ControlBarWindow& window = *bar.Window();
  EXPECT_EQ(window.Id(), CAnimationBar::kBarId);
  const platform::Rect number = bar.ItemRect(CAnimationBar::kFrameNumberId);
  ASSERT_GT(number.Width(), 0);
  for (int id : {CAnimationBar::kDarkBoxId, CAnimationBar::kFrameNumberId, CAnimationBar::kRunIndicatorId, 4184, 4191}) {
    const platform::Rect r = bar.ItemRect(id);
    EXPECT_GT(r.Width(), 0) << id;
    // Right and bottom are exclusive, so an item may end exactly at the client edge.
    EXPECT_LE(r.right, window.ClientWidth()) << id;
    EXPECT_LE(r.bottom, window.ClientHeight()) << id;
  }
  const auto countOf = [](const platform::Image& image, const platform::Rect& r, std::uint32_t pixel) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += image.Pixel(x, y) == pixel ? 1 : 0;
    return n;
  };
  platform::Image shown = window.GrabClient();
  EXPECT_EQ(countOf(shown, number, kBlackPixel), 0) << "no drawing: the items stay unpainted";
  active = &doc;
  // The bar isn't told that `active` changed, so the repaint is asked for here.
  window.Invalidate();
  shown = window.GrabClient();
  const int black = countOf(shown, number, kBlackPixel);
  const int green = countOf(shown, number, kGreenPixel);
  EXPECT_GT(black, number.Width() * number.Height() / 2);
  EXPECT_GT(green, 0) << "the digit 0";
  // No Invalidate follows: the new text has to show in the next grab without one.
  bar.SetFrameText("12");
  shown = window.GrabClient();
  EXPECT_GT(countOf(shown, number, kGreenPixel), green) << "two digits";

  // The step buttons, Stop and the loop switch are enabled: their commands
  // have their roads.
  for (int id : CAnimationBar::kButtonIds) EXPECT_TRUE(CAnimationBar::ButtonEnabled(id)) << id;
  EXPECT_TRUE(CAnimationBar::ButtonEnabled(CAnimationBar::kDarkBoxId));
  EXPECT_TRUE(CAnimationBar::ButtonEnabled(CAnimationBar::kRunIndicatorId));
}

TEST(BitmapBarTest, TheBackgroundTakesTheButtonFace) {
  CHVBitmapBar bar;
  platform::Bitmap target(12, 11, 0x0000FF);
  bar.CopyBitmap(target);
  EXPECT_EQ(target.Image().Pixel(0, 0), 0xffff0000u) << "nothing loaded: nothing copied";
  ASSERT_TRUE(bar.LoadBitmap(5398));
  EXPECT_FALSE(bar.LoadBitmap(1));
  // Loaded again after the refused id, so the copy below doesn't depend on what a failed load
  // leaves behind.
  ASSERT_TRUE(bar.LoadBitmap(5398));
  bar.CopyBitmap(target);
  EXPECT_EQ(target.Image().Pixel(0, 0), kFacePixel);
  EXPECT_EQ(target.Image().Pixel(3, 0), kBlackPixel);
}

}  // namespace
