// The back buffer: creation on the first paint, paints served by a copy,
// growth, shift with strip redraws, the full redraw and the switch.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/draw/dc.h"
#include "viewwin_fixture.h"

namespace {

using platform::Bitmap;
using platform::IntPoint;
using platform::IntRect;
using platform::MemoryDC;
using viewwin::ViewFixture;

class BackBufferTest : public ViewFixture {
 protected:
  // A drawing spread well beyond the window, so every part of the buffer
  // holds something. The lines are upright and level: clipped anywhere
  // they keep their pixels, so a copy and a direct drawing agree exactly.
  void AddSpread() {
    for (int i = -6; i <= 6; ++i) {
      AddLine(i * 50.0 + 3, -400.0, i * 50.0 + 3, 400.0, 0x02000000 | (0x10 * (i + 7)));
      AddLine(-600.0, i * 40.0 + 7, 600.0, i * 40.0 + 7, 0x02FF0000);
    }
  }
  // What the window should show: every entity drawn straight into an
  // image with the view's scroll applied.
  platform::Image Reference(CHALVView& v) {
    MemoryDC dc;
    Bitmap image(v.clientWidth, v.clientHeight, 0xFFFFFF);
    dc.SelectBitmap(&image);
    v.OnPrepareDC(&dc);
    doc.DrawAllEntities(&dc, &v, nullptr, 1, nullptr);
    dc.SelectBitmap(nullptr);
    return image.Image();
  }
  void ScrollTo(CHALVView& v, int x, int y) {
    v.currentView.scrollState.position[0] = x;
    v.currentView.scrollState.position[1] = y;
    v.Invalidate(false);
    v.UpdateWindowNow();
  }
};

TEST_F(BackBufferTest, FirstPaintOfAnEmptyDrawingMakesTheBufferAndDrawsOnlyTheGrid) {
  doc.m_bShowGrid = true;
  doc.m_nGridType = 1;  // grid in the XY plane
  Show(view, 200, 120);
  ASSERT_NE(view.BackBuffer(), nullptr);
  EXPECT_EQ(view.BackBuffer()->Width(), 400);
  EXPECT_EQ(view.BackBuffer()->Height(), 240);
  const IntRect client = view.LogicalClientRect();
  EXPECT_EQ(view.backBufferOrigin, (IntPoint{client.left - 100, client.top - 60}));
  EXPECT_EQ(view.paintCounters.entityWalks, 0);
  EXPECT_EQ(view.backBufferCreated, 1);
  EXPECT_EQ(doc.m_nBackBufferDrawing, 0);
  EXPECT_GT(CountNonPaper(Grab(view)), 0);  // the grid

  doc.m_bShowGrid = false;
  CHALVView second(&doc);
  Show(second, 200, 120);
  ASSERT_NE(second.BackBuffer(), nullptr);
  EXPECT_TRUE(second.BackBuffer()->Image().IsUniform()) << "nothing drawn into it: its pixels are not written yet";
  EXPECT_EQ(second.BackBuffer()->Image().UniformPixel() & 0xFFFFFFu, platform::ColorRefToRgb32(static_cast<platform::ColorRef>(AppPaperColor())));
  EXPECT_EQ(CountNonPaper(Grab(second)), 0);
  EXPECT_EQ(second.paintCounters.entityWalks, 0);
}

TEST_F(BackBufferTest, PaintInsideTheCoverageCopiesAndDrawsNoEntity) {
  AddSpread();
  Show(view, 200, 150);
  const platform::Image first = Grab(view);
  EXPECT_EQ(Diff(first, Reference(view)), "same");
  const int walks = view.paintCounters.entityWalks;
  // The new buffer was filled whole: a scroll of a quarter window in each
  // direction is served by the copy alone and still shows everything.
  const IntRect client = view.LogicalClientRect();
  ScrollTo(view, client.left + 50, client.top - 37);
  EXPECT_EQ(view.paintCounters.entityWalks, walks);
  EXPECT_EQ(Diff(Grab(view), Reference(view)), "same");
  view.Invalidate(true);
  view.UpdateWindowNow();
  EXPECT_EQ(view.paintCounters.entityWalks, walks);
}

TEST_F(BackBufferTest, ScrollOutOfTheBufferShiftsItAndRedrawsTwoStrips) {
  AddSpread();
  Show(view, 200, 150);
  const IntRect client = view.LogicalClientRect();
  struct Case {
    int dx, dy;
  };
  for (const Case c : {Case{130, 90}, Case{-130, -90}}) {
    SCOPED_TRACE(c.dx);
    const int walks = view.paintCounters.entityWalks;
    ScrollTo(view, client.left + c.dx, client.top + c.dy);
    // Re-centred on the client area: the origin moved with the scroll.
    const IntRect now = view.LogicalClientRect();
    EXPECT_EQ(view.backBufferOrigin, (IntPoint{now.left - 100, now.top - 75}));
    // The client area lay partly outside the old buffer (one walk), then
    // one strip across and one strip down.
    EXPECT_EQ(view.paintCounters.entityWalks, walks + 3);
    EXPECT_EQ(Diff(Grab(view), Reference(view)), "same");
    // The strips completed the buffer: a small step inside it is a copy.
    const int after = view.paintCounters.entityWalks;
    ScrollTo(view, now.left + (c.dx > 0 ? 40 : -40), now.top);
    EXPECT_EQ(view.paintCounters.entityWalks, after);
    EXPECT_EQ(Diff(Grab(view), Reference(view)), "same");
    ScrollTo(view, client.left, client.top);
  }
}

TEST_F(BackBufferTest, WindowGrownBeyondHalfTheBufferGrowsIt) {
  AddSpread();
  Show(view, 200, 150);  // buffer 400 x 300
  struct Case {
    int width, height;
    bool grows;
  };
  // Growth when the client exceeds (W + 32) / 2 = 216 or (H + 32) / 2 = 166.
  for (const Case c : {Case{216, 166, false}, Case{217, 150, true}, Case{200, 167, true}}) {
    SCOPED_TRACE(c.width * 1000 + c.height);
    CHALVView v(&doc);
    Show(v, 200, 150);
    v.SetClientSize(c.width, c.height);
    v.Invalidate(true);
    v.UpdateWindowNow();
    ASSERT_NE(v.BackBuffer(), nullptr);
    EXPECT_EQ(v.BackBuffer()->Width(), c.grows ? 2 * c.width : 400);
    EXPECT_EQ(v.BackBuffer()->Height(), c.grows ? 2 * c.height : 300);
    EXPECT_EQ(Diff(Grab(v), Reference(v)), "same");
  }
}

TEST_F(BackBufferTest, ResizeKeepsTheOldImageCentred) {
  Show(view, 400, 300);
  ASSERT_EQ(view.BackBuffer()->Width(), 800);
  // Mark the old buffer's corners.
  Bitmap* buffer = const_cast<Bitmap*>(view.BackBuffer());
  buffer->Image().SetPixel(0, 0, 0xFF0000);
  buffer->Image().SetPixel(799, 599, 0x00FF00);
  const IntPoint origin = view.backBufferOrigin;
  MemoryDC window;
  ASSERT_EQ(view.ResizeBackBuffer(&doc, &window, 1000, 700), 1);
  const Bitmap* grown = view.BackBuffer();
  ASSERT_EQ(grown->Width(), 1000);
  ASSERT_EQ(grown->Height(), 700);
  EXPECT_EQ(grown->Image().Pixel(100, 50) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(grown->Image().Pixel(899, 649) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(grown->Image().Pixel(99, 49) & 0xFFFFFF, viewwin::kPaperRgb);
  EXPECT_EQ(view.backBufferOrigin, (IntPoint{origin.x - 100, origin.y - 50}));
  EXPECT_EQ(doc.m_nBackBufferDrawing, 1);
}

TEST_F(BackBufferTest, ShiftMovesTheContentsAndFillsWhatCameInWithPaper) {
  Show(view, 100, 80);
  Bitmap* buffer = const_cast<Bitmap*>(view.BackBuffer());
  buffer->Image().Fill(0x0000FF);
  const IntPoint origin = view.backBufferOrigin;
  MemoryDC window;
  ASSERT_EQ(view.ShiftBackBuffer(&doc, &window, 30, -20), 1);
  const platform::Image& shifted = view.BackBuffer()->Image();
  EXPECT_EQ(shifted.Width(), 200);
  EXPECT_EQ(shifted.Height(), 160);
  EXPECT_EQ(shifted.Pixel(29, 10) & 0xFFFFFF, viewwin::kPaperRgb);
  EXPECT_EQ(shifted.Pixel(30, 139) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shifted.Pixel(30, 140) & 0xFFFFFF, viewwin::kPaperRgb);
  EXPECT_EQ(view.backBufferOrigin, (IntPoint{origin.x - 30, origin.y + 20}));

  view.DeleteBackBuffer();
  EXPECT_EQ(view.ShiftBackBuffer(&doc, &window, 1, 1), 0);
  EXPECT_EQ(view.ResizeBackBuffer(&doc, &window, 10, 10), 0);
}

TEST_F(BackBufferTest, RedrawWithoutBufferInvalidatesIn3DAndDrawsDirectlyIn2D) {
  AddSpread();
  for (int twoD : {0, 1}) {
    SCOPED_TRACE(twoD);
    doc.m_n2DDrawing = twoD;
    CHALVView v(&doc);
    v.SetClientSize(160, 120);
    v.OnInitialUpdate();
    v.cursorFeedback = 0;
    v.SetBackBufferEnabled(false);
    const int paints = v.paintCounters.paints;
    const int walks = v.paintCounters.entityWalks;
    v.RedrawView();
    EXPECT_EQ(v.BackBuffer(), nullptr);
    if (twoD) {
      EXPECT_EQ(v.paintCounters.paints, paints);  // drawn straight into the window
      EXPECT_EQ(v.paintCounters.entityWalks, walks + 1);
    } else {
      EXPECT_EQ(v.paintCounters.paints, paints + 1);  // the paint redrew it
    }
    EXPECT_EQ(Diff(Grab(v), Reference(v)), "same");
  }
}

TEST_F(BackBufferTest, RedrawRecentresTheBufferOnTheWindowAndRefillsIt) {
  AddSpread();
  Show(view, 200, 150);
  view.currentView.scrollState.position[0] += 500;  // far outside the buffer
  const int walks = view.paintCounters.entityWalks;
  view.RedrawView();
  const IntRect client = view.LogicalClientRect();
  EXPECT_EQ(view.backBufferOrigin, (IntPoint{client.left - 100, client.top - 75}));
  EXPECT_EQ(view.paintCounters.entityWalks, walks + 1);
  EXPECT_EQ(Diff(Grab(view), Reference(view)), "same");
  EXPECT_EQ(doc.m_nBackBufferDrawing, 0);
  // The whole buffer was drawn: half a window further is a copy.
  ScrollTo(view, client.left + 100, client.top + 75);
  EXPECT_EQ(view.paintCounters.entityWalks, walks + 1);
  EXPECT_EQ(Diff(Grab(view), Reference(view)), "same");
}

TEST_F(BackBufferTest, PaintLockedErasesPaintsAndRedrawsNothing) {
  AddSpread();
  Show(view, 120, 90);
  const platform::Image before = Grab(view);
  const int paints = view.paintCounters.paints;
  const int walks = view.paintCounters.entityWalks;
  doc.SetEntityColor(0, 0x020000FF);
  for (int lock : {0, 1}) {
    SCOPED_TRACE(lock);
    if (lock) view.PaintLock().held = 1;
    else view.paintLocked = 1;
    view.Invalidate(true);
    view.UpdateWindowNow();
    view.RedrawView();
    EXPECT_EQ(Grab(view), before);
    EXPECT_EQ(view.paintCounters.paints, paints);
    EXPECT_EQ(view.paintCounters.entityWalks, walks);
    view.PaintLock().held = 0;
    view.paintLocked = 0;
  }
}

TEST_F(BackBufferTest, FailedCreationTurnsBufferingOffAndRedrawsInvalidate) {
  AddSpread();
  doc.m_n2DDrawing = 0;
  Show(view, 120, 90);
  MemoryDC window;
  // Far too wide for any bitmap.
  EXPECT_EQ(view.CreateBackBuffer(&doc, &window, 200000000, 2), 0);
  EXPECT_EQ(view.backBufferOn, 0);
  EXPECT_EQ(view.BackBuffer(), nullptr);
  const int paints = view.paintCounters.paints;
  view.RedrawView();
  EXPECT_EQ(view.paintCounters.paints, paints + 1);
  EXPECT_EQ(view.BackBuffer(), nullptr);
  EXPECT_EQ(Diff(Grab(view), Reference(view)), "same");
}

TEST_F(BackBufferTest, SwitchedOffAndOnAgainTheNextPaintMakesANewBuffer) {
  AddSpread();
  Show(view, 120, 90);
  view.SetBackBufferEnabled(false);
  EXPECT_EQ(view.BackBuffer(), nullptr);
  view.SetBackBufferEnabled(true);
  view.Invalidate(true);
  view.UpdateWindowNow();
  ASSERT_NE(view.BackBuffer(), nullptr);
  EXPECT_EQ(view.BackBuffer()->Width(), 240);
  const int walks = view.paintCounters.entityWalks;
  const IntRect client = view.LogicalClientRect();
  ScrollTo(view, client.left + 30, client.top + 20);
  EXPECT_EQ(view.paintCounters.entityWalks, walks);
  EXPECT_EQ(Diff(Grab(view), Reference(view)), "same");
}

TEST_F(BackBufferTest, GoldenSmallDrawingThroughTheBuffer) {
  AddLine(-80, -60, 80, 60, 0x020000FF);
  AddLine(-80, 60, 80, -60, 0x02008000);
  AddLine(-100, 0, 100, 0, 0x02FF0000);
  AddLine(0, -70, 0, 70, 0x02000000);
  Show(view, 240, 180);
  // Scrolled within the buffer: the picture is the buffer's copy.
  const IntRect client = view.LogicalClientRect();
  ScrollTo(view, client.left + 30, client.top + 20);
  const platform::Image image = Grab(view);
  const std::string path = std::string(HALV_TEST_DATA_DIR) + "/golden/viewwin_scrolled.png";
  const char* update = std::getenv("HALV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(platform::ImageSavePng(image, path));
    return;
  }
  platform::Image stored;
  ASSERT_TRUE(platform::ImageLoadPng(path, stored)) << path;
  EXPECT_EQ(image, stored);
}

}  // namespace
