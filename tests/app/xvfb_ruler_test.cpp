// The rulers of a 2-D drawing window of the built program on a real X
// server: the horizontal one along the top with the origin button in the
// corner, the vertical one down the left, both with the labels and ticks of
// the view's scale; the cursor mark follows the pointer over the drawing.
// Pictures are taken with a fixed style, font set and scale factor and
// compared within a small tolerance.

#include <gtest/gtest.h>

#include <string>

#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"  // the window places the X server reports, as QRects

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;

constexpr double kRulerTolerance = 0.01;  // labels are text
// Where the rulers of the first drawing window lie in the main window
// (no window manager, the screen of XvfbDriven): the horizontal ruler along
// the window's top from its corner, the vertical one below the corner.
constexpr int kRulerLeft = 47, kRulerTop = 76;
constexpr int kThickness = 35;
constexpr int kHorizontalLength = 700, kVerticalLength = 500;
// A point of the drawing the pointer rests on.
constexpr int kPointerX = 640, kPointerY = 400;
constexpr std::uint32_t kMagenta = 0xFF00FF;

platform::Image HorizontalRuler(const platform::Image& shot) {
  return shot.Copy(kRulerLeft, kRulerTop, kHorizontalLength, kThickness);
}
platform::Image VerticalRuler(const platform::Image& shot) {
  return shot.Copy(kRulerLeft, kRulerTop + kThickness, kThickness, kVerticalLength);
}
int MagentaIn(const platform::Image& image, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += (image.Pixel(x, y) & 0xFFFFFFu) == kMagenta ? 1 : 0;
  return n;
}

class XvfbRuler : public xvfbtest::XvfbFixedLook {
 protected:
  XvfbRuler() {
    // Rulers shown, ten subdivisions a unit.
    sandbox_.root.Write("HALV97.INI", "[Ruler]\nShow=1\nDivision=10\n");
  }
};

// A new 2-D drawing shows the rulers with the origin button in the corner
// and labels in drawing units from the origin; over the drawing the
// pointer's mark runs across each ruler at the pointer's place.
TEST_F(XvfbRuler, ANewDrawingShowsBothRulersAndTheMarkFollowsThePointer) {
  const DrivenRun run = Drive(kNoWindowManager, {"shot:start", "focus", xvfbtest::At("move", kPointerX - 5, kPointerY),
                                                 xvfbtest::At("move", kPointerX, kPointerY), "wait:1", "shot:mark"});
  const platform::Image start = run.Shot("start");
  ASSERT_FALSE(start.IsNull());
  testsupport::CompareWithGolden(HorizontalRuler(start), "xvfb_ruler_horizontal.png", kRulerTolerance);
  testsupport::CompareWithGolden(VerticalRuler(start), "xvfb_ruler_vertical.png", kRulerTolerance);
  EXPECT_EQ(MagentaIn(start, 0, 0, start.Width(), start.Height()), 0) << "no mark before the pointer comes";

  const platform::Image mark = run.Shot("mark");
  ASSERT_FALSE(mark.IsNull());
  const platform::Image across = HorizontalRuler(mark);
  const platform::Image down = VerticalRuler(mark);
  const int x = kPointerX - kRulerLeft;
  const int y = kPointerY - kRulerTop - kThickness;
  EXPECT_GT(MagentaIn(across, x, 0, x + 1, kThickness), kThickness / 2) << "the mark down the horizontal ruler";
  EXPECT_GT(MagentaIn(down, 0, y, kThickness, y + 1), kThickness / 2) << "the mark across the vertical ruler";
  EXPECT_EQ(MagentaIn(across, 0, 0, x - 1, kThickness) + MagentaIn(across, x + 2, 0, across.Width(), kThickness), 0);
}

}  // namespace
