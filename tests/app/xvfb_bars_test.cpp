// The bars of the built program on a real X server: the main window's bars
// at start in both button looks, a Main Toolbox fly-out held open, a
// button's status text and tip, and the bar layout kept across a restart (a floating bar that a smaller
// screen leaves outside is brought back). Pictures are taken with a fixed
// style, font set and scale factor and compared within a small tolerance.

#include <gtest/gtest.h>

#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image.h"
#include "startupfixture.h"
#include "support/golden.h"
#include "support/xwdimage.h"
#include "xvfbdriven.h"

namespace {

namespace fs = std::filesystem;

using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;
using xvfbtest::XvfbDriven;

// A little room for anti-aliased text and the window system's shifts.
constexpr double kBarTolerance = 0.01;
// The tip and the status text are mostly text: a little more.
constexpr double kTextTolerance = 0.03;

// Points of the main window with large buttons (31 x 29) and no window
// manager: the Main Toolbox's column at the left below the main toolbar.
constexpr int kToolboxX = 25;
constexpr int kLineGroupY = 147;   // button 2, the line tools
constexpr int kArrayGroupY = 292;  // button 7, Array
// The handles (the dotted grips) of the main toolbar and the Snap Toolbox.
constexpr int kMainToolbarGripX = 8, kMainToolbarGripY = 38;
constexpr int kSnapGripX = 25, kSnapGripY = 466;
// Where the bars are dropped: in the right dock, and far right in the
// drawing area (beyond a smaller screen's right edge).
constexpr int kRightDockX = 1265, kSnapDropY = 500;
constexpr int kFloatDropX = 1100, kFloatDropY = 600;

constexpr int kStatusBarHeight = 30;
constexpr int kStrayBarSpot = 100;
constexpr char kSmallScreen[] = "1024x768x24";

// The bars' pictures do not depend on the machine: one style, one font
// family, no scaling. The program started by the tests inherits these.
class XvfbBars : public XvfbDriven {
 protected:
  XvfbBars()
      : fontsEnv_("FONTCONFIG_FILE", sandbox_.root.File("fonts.conf")),
        styleEnv_("QT_STYLE_OVERRIDE", "Fusion"),
        scaleEnv_("QT_SCALE_FACTOR", "1"),
        highDpiEnv_("QT_ENABLE_HIGHDPI_SCALING", "0"),
        dpiEnv_("QT_FONT_DPI", "96") {
    sandbox_.root.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                      "<fontconfig>\n  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                      "  <cachedir>" + sandbox_.root.File("fontcache") +
                                          "</cachedir>\n</fontconfig>\n");
  }

  void SetUp() override {
    XvfbDriven::SetUp();
    if (!IsSkipped() && !fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
      GTEST_SKIP() << "the DejaVu fonts are not installed";
  }

  // The program's settings file beside it: the button look, and the Color
  // Toolbox shown (it starts hidden) so that every side has its bars.
  void WriteSettings(bool large, bool colour) {
    sandbox_.root.Write("HALV97.INI", std::string("[Toolbar Button]\nSize=") + (large ? "1" : "0") +
                                          "\nColor=" + (colour ? "1" : "0") + "\n[Color Tool]\nShow=1\n");
  }

  // Appends text to the per-user store (made with its folder).
  void AppendToUserStore(const std::string& text) {
    const fs::path store = sandbox_.UserStore();
    fs::create_directories(store.parent_path());
    std::ofstream(store, std::ios::app) << text;
  }

 private:
  startuptest::ScopedEnv fontsEnv_;
  startuptest::ScopedEnv styleEnv_;
  startuptest::ScopedEnv scaleEnv_;
  startuptest::ScopedEnv highDpiEnv_;
  startuptest::ScopedEnv dpiEnv_;
};

platform::Image Crop(const platform::Image& image, const QRect& r) {
  return image.Copy(r.left(), r.top(), r.width(), r.height());
}

// The screen dump's part a shown window covers.
platform::Image ScreenPart(const DrivenRun& run, const std::string& screen, const QRect& window) {
  return Crop(run.Shot(screen), window);
}

void DragSteps(int fromX, int fromY, int toX, int toY, std::vector<std::string>& steps) {
  // Through a point halfway, so that the bar leaves its dock before it
  // reaches the target.
  steps.push_back(xvfbtest::At("down", fromX, fromY));
  steps.push_back(xvfbtest::At("move", (fromX + toX) / 2, (fromY + toY) / 2));
  steps.push_back(xvfbtest::At("move", toX, toY));
  steps.push_back("up");
}

// One start in large colour buttons: the bars on their sides, then a
// button's help texts, then a group's fly-out held open.
TEST_F(XvfbBars, LargeColourBarsTheirHelpTextsAndAHeldFlyOut) {
  WriteSettings(true, true);
  const DrivenRun run = Drive(kNoWindowManager,
                              {"shot:start", "focus", xvfbtest::At("move", kToolboxX - 1, kArrayGroupY - 2),
                               xvfbtest::At("move", kToolboxX, kArrayGroupY), "wait:2", "screen:hover",
                               "shot:hoverWindows", xvfbtest::At("down", kToolboxX, kLineGroupY), "screen:flyout",
                               "shot:flyoutWindows", "up"});
  const platform::Image start = run.Shot("start");
  ASSERT_FALSE(start.IsNull());
  // The main toolbar at the top, the Main and Snap Toolboxes at the left,
  // the Color Toolbox at the right.
  testsupport::CompareWithGolden(start, "xvfb_bars_large_colour.png", kBarTolerance);

  // The status bar's first pane shows the button's long text, the tip its
  // short one, beside the pointer.
  const std::vector<QRect> tips = run.Popups("hoverWindows");
  ASSERT_EQ(tips.size(), 1u) << "no tip is shown";
  const QRect tip = tips.front();
  EXPECT_LT(std::abs(tip.left() - kToolboxX), 40);
  EXPECT_GT(tip.top(), kArrayGroupY);
  EXPECT_LT(tip.top(), kArrayGroupY + 40);
  const platform::Image hover = run.Shot("hover");
  ASSERT_FALSE(hover.IsNull());
  testsupport::CompareWithGolden(Crop(hover, tip), "xvfb_bars_tip.png", kTextTolerance);
  const QRect status(0, hover.Height() - kStatusBarHeight, hover.Width() / 2, kStatusBarHeight);
  testsupport::CompareWithGolden(Crop(hover, status), "xvfb_bars_status_text.png", kTextTolerance);

  // Held 300 ms, the line group's button opens its tools in a row to its
  // right (the toolbox is docked at the left).
  const std::vector<QRect> flyouts = run.Popups("flyoutWindows");
  ASSERT_EQ(flyouts.size(), 1u) << "no fly-out opened";
  const QRect flyout = flyouts.front();
  EXPECT_GT(flyout.left(), kToolboxX);
  EXPECT_LT(flyout.top(), kLineGroupY);
  EXPECT_GT(flyout.bottom(), kLineGroupY);
  EXPECT_GT(flyout.width(), 4 * flyout.height()) << "not a row";
  testsupport::CompareWithGolden(ScreenPart(run, "flyout", flyout), "xvfb_bars_line_flyout.png", kBarTolerance);
}

// The same bars in small monochrome buttons: smaller bars, black and white
// images (the colour swatches too), the fly-out marks in black.
TEST_F(XvfbBars, SmallMonochromeButtonsOnEveryBar) {
  WriteSettings(false, false);
  const DrivenRun run = Drive(kNoWindowManager, {"shot:start"});
  const platform::Image start = run.Shot("start");
  ASSERT_FALSE(start.IsNull());
  testsupport::CompareWithGolden(start, "xvfb_bars_small_mono.png", kBarTolerance);
}

// The parts of a screen that show the docked bars: the bands along the
// top, left and right edges (the drawing windows between them take the
// room the bars leave, and a new start sizes them afresh).
std::vector<platform::Image> DockBands(const platform::Image& screen) {
  constexpr int kTopBand = 33, kSideBand = 48;
  return {screen.Copy(0, 0, screen.Width(), kTopBand), screen.Copy(0, 0, kSideBand, screen.Height()),
          screen.Copy(screen.Width() - kSideBand, 0, kSideBand, screen.Height())};
}

// The Snap Toolbox moved to the right dock and the main toolbar floated
// come back so after a restart; started on a smaller screen, the floating
// bar that lies beyond its right edge floats again at (100, 100).
TEST_F(XvfbBars, TheBarLayoutSurvivesARestartAndStrayBarsComeBack) {
  WriteSettings(true, true);
  std::vector<std::string> steps;
  DragSteps(kSnapGripX, kSnapGripY, kRightDockX, kSnapDropY, steps);
  DragSteps(kMainToolbarGripX, kMainToolbarGripY, kFloatDropX, kFloatDropY, steps);
  steps.push_back("shot:moved");
  steps.push_back("screen:movedScreen");
  const DrivenRun moved = Drive(kNoWindowManager, steps);
  const platform::Image before = moved.Shot("movedScreen");
  ASSERT_FALSE(before.IsNull());
  testsupport::CompareWithGolden(before, "xvfb_bars_moved.png", kBarTolerance);
  const std::vector<QRect> floating = moved.Popups("moved");
  ASSERT_EQ(floating.size(), 1u) << "the main toolbar does not float";
  EXPECT_GE(floating.front().left(), 1024) << "the toolbar should float beyond a smaller screen's edge";

  const DrivenRun again = Drive(kNoWindowManager, {"shot:restarted", "screen:restartedScreen"});
  const platform::Image after = again.Shot("restartedScreen");
  const std::vector<platform::Image> wanted = DockBands(before), got = DockBands(after);
  for (std::size_t i = 0; i < wanted.size(); ++i)
    EXPECT_LE(testsupport::DifferingPixelShare(got[i], wanted[i]), kBarTolerance) << "dock band " << i;
  const std::vector<QRect> floatingAgain = again.Popups("restarted");
  ASSERT_EQ(floatingAgain.size(), 1u) << "the main toolbar does not float after the restart";
  EXPECT_EQ(floatingAgain.front(), floating.front());
  EXPECT_LE(testsupport::DifferingPixelShare(Crop(after, floating.front() & QRect(0, 0, after.Width(), after.Height())),
                                             Crop(before, floating.front() & QRect(0, 0, before.Width(), before.Height()))),
            kBarTolerance);

  screen_ = kSmallScreen;
  const DrivenRun small = Drive(kNoWindowManager, {"shot:small"});
  const std::vector<QRect> back = small.Popups("small");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back.front().topLeft(), QPoint(kStrayBarSpot, kStrayBarSpot));
  EXPECT_EQ(back.front().size(), floating.front().size()) << "a row floats again as the same row";
}

}  // namespace
