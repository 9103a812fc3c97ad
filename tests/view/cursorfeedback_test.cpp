// The crosshair (drawn with the inverting pen) and hiding and showing the
// feedback of the running command.

#include <gtest/gtest.h>

#include "platform/draw/image.h"

#include "platform/window/application.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// The crosshair stands in for a hidden mouse cursor only.
void HideMouseCursor(Drawing& d) { d.app.app.m_cursors.Apply(CursorChoice{CursorKind::kHidden, 0}); }

// A surface with some drawing on it, so that the inversion meets more than
// plain paper.
void PaintScene(platform::MemoryDC& dc) {
  // White paper first, then a block over x 150 to 260 and y 150 to 230. The slanted line passes
  // through the middle (200, 200) and so runs over the block as well as the paper.
  dc.FillRect(platform::IntRect{0, 0, 400, 400}, platform::SolidBrush(0xFFFFFF));
  dc.FillRect(platform::IntRect{150, 150, 260, 230}, platform::SolidBrush(0x3366CC));
  dc.SelectPen(platform::SolidPen(0x00AA00));
  dc.MoveTo(0, 205);
  dc.LineTo(400, 195);
}

TEST(CursorFeedback, DrawingTheCrosshairTwiceRestoresThePixels) {
  // Without live input DrawCursor draws nothing, and the check that the first drawing shows would
  // fail.
  const platform::ApplicationActiveOverride live(true);
  struct Case {
    const char* what;
    bool twoD;
    int fullCursor;
    PointRecord at;
  };
  const Case cases[] = {
      {"2-D small cross", true, 0, P(3, -2)},
      {"2-D full cross", true, 1, P(-20, 15)},
      {"3-D axis form", false, 0, P(5, 5, 5)},
      {"3-D long axes", false, 1, P(0, 0, 0)},
      {"partly outside the window", true, 0, P(-199, 199)},
  };
  for (const Case& c : cases) {
    Drawing d(c.twoD);
    // The axis form is drawn in the view the mouse was last in.
    if (!c.twoD) d.doc.m_input.clickedView = &d.view();
    // Needed in each case, since with the arrow showing there is no crosshair to test.
    HideMouseCursor(d);
    d.app.app.m_nCrosshair = c.fullCursor;
    platform::Bitmap bitmap(400, 400, 0xFFFFFF);
    platform::MemoryDC dc;
    dc.SelectBitmap(&bitmap);
    PaintScene(dc);
    // A copy of the pixels, taken after the scene is painted and before the first drawing, so both
    // comparisons refer to the same state.
    const platform::Image before = bitmap.Image();
    d.view().DrawCursor(&dc, c.at);
    EXPECT_NE(bitmap.Image(), before) << c.what << ": the first drawing shows";
    // Must be given the same point as the first drawing: inverting the same pixels again restores
    // them, while another point would leave the first cross and add a second.
    d.view().DrawCursor(&dc, c.at);
    EXPECT_EQ(bitmap.Image(), before) << c.what << ": the second erases";
    EXPECT_EQ(dc.GetROP2(), platform::kR2CopyPen) << "the raster mode is put back";
    // Takes the bitmap out of the device context before both go out of scope.
    dc.SelectBitmap(nullptr);
  }
}

TEST(CursorFeedback, CrosshairShowsTheCursorColourOnPaper) {
  const platform::ApplicationActiveOverride live(true);
  Drawing d;
  HideMouseCursor(d);
  // The top byte is not part of the colour: the pixel read back is 0x0000FF, with red in the
  // lowest byte.
  d.app.app.m_cr2dCursorColor = 0x020000FF;  // red
  d.app.app.m_crPaperColor = 0x02FFFFFF;
  platform::Bitmap bitmap(400, 400, 0xFFFFFF);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  d.view().DrawCursor(&dc, P(0, 0));
  platform::IntPoint c;
  d.view().WorldToClient(P(0, 0), c);
  // Read five pixels along the horizontal arm, away from the centre where the arms cross.
  EXPECT_EQ(dc.GetPixel(c.x + 5, c.y), 0x0000FFu);
  dc.SelectBitmap(nullptr);
}

TEST(CursorFeedback, PaperColouredCursorStillShows) {
  const platform::ApplicationActiveOverride live(true);
  Drawing d;
  HideMouseCursor(d);
  // The same white as the paper. A cross in that colour could not be seen, so the expected pixel
  // is black, 0xFFFFFF with its bits inverted.
  d.app.app.m_cr2dCursorColor = 0x02FFFFFF;
  d.app.app.m_crPaperColor = 0x02FFFFFF;
  platform::Bitmap bitmap(400, 400, 0xFFFFFF);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  d.view().DrawCursor(&dc, P(0, 0));
  platform::IntPoint c;
  d.view().WorldToClient(P(0, 0), c);
  EXPECT_EQ(dc.GetPixel(c.x + 5, c.y), 0x000000u) << "the paper's inverse instead";
  dc.SelectBitmap(nullptr);
}

TEST(CursorFeedback, NothingIsDrawnBeforeTheViewIsInitialisedOrWhenSilent) {
  Drawing d;
  platform::Bitmap bitmap(400, 400, 0xFFFFFF);
  platform::MemoryDC dc;
  dc.SelectBitmap(&bitmap);
  const platform::Image before = bitmap.Image();
  d.view().DrawCursor(&dc, P(0, 0));
  EXPECT_EQ(bitmap.Image(), before) << "the arrow is shown: no crosshair";
  HideMouseCursor(d);
  {
    // Scoped to this block, so that it has ended before the live override below begins.
    const platform::ApplicationActiveOverride notLive(false);
    d.view().DrawCursor(&dc, P(0, 0));
    EXPECT_EQ(bitmap.Image(), before) << "the input is not live (another program is active)";
  }
  const platform::ApplicationActiveOverride live(true);
  d.view().viewInitialised = 0;
  d.view().DrawCursor(&dc, P(0, 0));
  EXPECT_EQ(bitmap.Image(), before) << "not initialised";
  // Put back, so that the last check can fail for the silent mode alone.
  d.view().viewInitialised = 1;
  d.doc.m_bSilentMode = true;
  // Silent mode is paired with a command started by a macro; the push must succeed for the check
  // to mean anything.
  ASSERT_EQ(d.doc.PushCommandEntry(kCmdZoomWindow, CHALVDoc::kStartByMacro), 1);
  d.view().DrawCursor(&dc, P(0, 0));
  EXPECT_EQ(bitmap.Image(), before) << "a macro's command in silent mode";
  dc.SelectBitmap(nullptr);
}

TEST(CursorFeedback, HidingWithoutAPointCommandOnlyClearsTheFlagInEveryView) {
  Drawing d(true, 2);
  // With a command that takes no points there is no preview to erase, so the flag is all that has
  // to change.
  d.doc.m_wRunningCommand = kCmdZoomIn;  // takes no points
  d.view(0).HideCursorFeedback();
  EXPECT_EQ(d.view(0).cursorFeedback, 0);
  EXPECT_EQ(d.view(1).cursorFeedback, 0) << "the flag is the drawing's";
  // Called on the other view than the hiding was, to show that either view sets the flag for both.
  d.view(1).ShowCursorFeedback();
  EXPECT_EQ(d.view(0).cursorFeedback, 1);
  EXPECT_EQ(d.view(1).cursorFeedback, 1);
  EXPECT_FALSE(d.doc.m_bBusy) << "the guard of the repaint is gone";
}

}  // namespace
