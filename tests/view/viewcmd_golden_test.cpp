// What a view paints before and after Fit to Window and a Zoom In, through
// the view's own painting (windowless: it paints into its image), compared
// with tests/view/data/golden/viewcmd_*.png (HALV_UPDATE_GOLDEN=1 rewrites).

#include <gtest/gtest.h>

#include "platform/draw/image.h"
#include <cstdlib>
#include <string>

#include "platform/draw/bitmap.h"
#include "support/golden.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;


platform::Image Painted(CHALVView& view) {
  view.cursorFeedback = 0;
  view.Invalidate(true);
  view.UpdateWindowNow();
  platform::Bitmap grabbed;
  if (!view.GrabClientImage(grabbed)) return platform::Image();
  return grabbed.Image();
}

void Compare(const platform::Image& image, const std::string& name) { testsupport::CompareWithGolden(image, name); }

TEST(ZoomGolden, FitToWindowThenZoomIn) {
  Drawing d(true, 1, 240, 180);
  // A small house far off the window's centre.
  d.AddLine(P(300, 300), P(340, 300));
  d.AddLine(P(340, 300), P(340, 330));
  d.AddLine(P(340, 330), P(320, 345));
  d.AddLine(P(320, 345), P(300, 330));
  d.AddLine(P(300, 330), P(300, 300));
  CHALVView& v = d.view();
  v.OnInitialUpdate();
  v.currentView.viewZoom = 0.5;
  v.BuildViewTransform();
  const platform::Image before = Painted(v);
  Compare(before, "viewcmd_before.png");

  CHALVZoom(&d.doc).FitToWindow(v, 1);
  const platform::Image fitted = Painted(v);
  Compare(fitted, "viewcmd_fit.png");
  EXPECT_NE(before, fitted);

  const PointRecord corner = P(340, 300);
  CHALVZoom(&d.doc).Zoom(v, kCmdZoomIn, &corner, 1);
  Compare(Painted(v), "viewcmd_zoom.png");
}

}  // namespace
