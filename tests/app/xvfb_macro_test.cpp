// Macro programs on the built program under a real X server: one started
// from the Macro menu writes into its output window, takes a number typed
// into its input box and two points clicked in the view, turns the drawn
// line red and redraws; an endless one stops at Escape without a box, and
// Stop Macro is greyed again.

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::DrivenRun;

constexpr char kMacroMenu[] = "key:alt+m";
constexpr char kRunProgramItem[] = "key:u";
// Where the line is drawn and the program's two points are clicked (main
// window coordinates, inside the first drawing window's view).
constexpr int kLineX0 = 300, kLineY0 = 300, kLineX1 = 500, kLineY1 = 350;
constexpr int kPointX0 = 200, kPointY0 = 500, kPointX1 = 330, kPointY1 = 600;
// Pictures with text: a few pixels of the font's edges may differ.
constexpr double kTextTolerance = 0.01;

platform::Image Crop(const platform::Image& image, const QRect& r) {
  return image.Copy(r.x(), r.y(), r.width(), r.height());
}

// Pixels of a band of rows of the image that pass the test.
template <typename Test>
int PixelsIn(const platform::Image& image, int top, int bottom, Test test) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, image.Height()); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t c = image.Pixel(x, y);
      if (test((c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu)) ++n;
    }
  return n;
}
// Text in black (an enabled item's).
bool Dark(unsigned r, unsigned g, unsigned b) { return r < 64 && g < 64 && b < 64; }
// The highlight of the marked item.
bool Highlight(unsigned r, unsigned g, unsigned b) { return b > 150 && r < 100 && g < 180; }

class XvfbMacro : public xvfbtest::XvfbFixedLook {
 protected:
  // The steps that start the program file through Macro, Run Program.
  static std::vector<std::string> StartSteps(const std::string& path) {
    return {"focus", kMacroMenu, kRunProgramItem, "wait:1", "type:" + path, "key:Return", "wait:1"};
  }
  static void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
  }
};

TEST_F(XvfbMacro, AProgramFromTheMenuWritesTakesInputAndPointsAndRedrawsTheLineRed) {
  const std::string program = sandbox_.root.Write(
      "DEMO.TQS",
      "PRECISION 0\n"
      "WINDOW 6, 30\n"
      "FOR I = 1 TO 4\n PRINT \"ROW\", I\nNEXT I\n"
      "INPUT \"How many\", N\n"
      "PRINT \"N IS\", N\n"
      "SETPOINT \"Two points\", 2\n"
      "POINTVAL X1, Y1, 1\n"
      "POINTVAL X2, Y2, 2\n"
      "OPEN \"O\", 1, \"SEEN.TXT\"\nPRINT #1, N, X1, Y1, X2, Y2\nCLOSE 1\n"
      "GETATTR 1, T, F, L, G, R, GR, B\n"
      "PUTATTR 1, T, F, L, G, 255, 0, 0\n"
      "REGEN\n"
      "PRINT \"DONE\"\n"
      "SETPOINT \"End\", 1\n");
  const std::string saved = sandbox_.root.File("after.hv");
  std::vector<std::string> steps = {"focus", xvfbtest::kDrawMenu, xvfbtest::kLineItem, Click(kLineX0, kLineY0),
                                    Click(kLineX1, kLineY1), "key:Return", "key:Escape", "wait:1", "shot:line"};
  Append(steps, StartSteps(program));
  Append(steps, {"wait:1", "type:3", "key:Return", "wait:1", "focus",
                 Click(kPointX0, kPointY0), Click(kPointX1, kPointY1), "wait:1", "shot:output", "screen:outputScreen",
                 // The point that ends the program.
                 Click(kPointX0, kPointY1), "wait:1", "shot:after"});
  Append(steps, xvfbtest::SaveAsSteps(saved));
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);

  // What the program took: the typed 3 and two different points.
  std::istringstream seen(testsupport::ReadFile(sandbox_.root.File("SEEN.TXT")));
  double n = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_TRUE(seen >> n >> x1 >> y1 >> x2 >> y2) << "the program wrote no points";
  EXPECT_EQ(n, 3.0);
  EXPECT_LT(x1, x2) << "the second click is to the right of the first";
  EXPECT_GT(y1, y2) << "and below it";

  // The output window showed the rows, the number and DONE.
  const std::vector<QRect> popups = run.Popups("output");
  ASSERT_EQ(popups.size(), 1u) << "the output window alone";
  testsupport::CompareWithGolden(Crop(run.Shot("outputScreen"), popups[0]), "xvfb_macro_output.png", kTextTolerance);

  // The line is red in the drawing and on the screen.
  CHALVDoc doc;
  ASSERT_EQ(CompoundDocument(doc).OpenDocument(saved), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(doc.GetEntityColor(0)) & 0xFFFFFFu, 0x0000FFu);
  const platform::Image after = run.Shot("after");
  ASSERT_FALSE(after.IsNull());
  EXPECT_TRUE(run.Popups("after").empty()) << "the output window closed with the program";
  // The view's area found while the line was black (ink): the red one cuts
  // the paper's runs.
  const platform::IntRect area = testsupport::ViewArea(run.Shot("line"), 300);
  ASSERT_GT(area.Width(), 0);
  testsupport::CompareWithGolden(after.Copy(area.left, area.top, area.Width(), area.Height()),
                                 "xvfb_macro_red_line.png", 0.002);
}

TEST_F(XvfbMacro, EscapeStopsAnEndlessProgramWithoutABoxAndStopMacroIsGreyedAgain) {
  // Its output window shows once the endless lines run; until Escape the
  // program is never idle, so the steps up to it do not wait for that.
  const std::string program =
      sandbox_.root.Write("LOOP.TQS", "WINDOW 3, 20\nPRINT \"ENDLESS\"\nTOP:\nGOTO TOP\n");
  std::vector<std::string> steps = {"focus", kMacroMenu, kRunProgramItem, "wait:1", "type:" + program,
                                    "press:Return", "seewindow:^Tarquell Output$", "press:Escape", "wait:1", "shot:stopped",
                                    kMacroMenu, "wait:1", "shot:stoppedMenu", "screen:stoppedMenuScreen",
                                    "key:Escape"};
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);
  EXPECT_TRUE(run.Popups("stopped").empty()) << "no box after Escape";

  // Run Program and Stop Macro, the menu's first two items. Opened from
  // the keyboard, the menu marks its first item that is not greyed: Run
  // Program once the program has stopped, with Stop Macro greyed (no black
  // text) again. (While a program runs, the interface takes only Escape.)
  const std::vector<QRect> stoppedMenu = run.Popups("stoppedMenu");
  ASSERT_EQ(stoppedMenu.size(), 1u) << "the menu opens again";
  const platform::Image stopped = Crop(run.Shot("stoppedMenuScreen"), stoppedMenu[0]);
  constexpr int kItemHeight = 22;
  constexpr int kFirstItemTop = 2;
  auto item = [&](int i, auto test) {
    return PixelsIn(stopped, kFirstItemTop + i * kItemHeight, kFirstItemTop + (i + 1) * kItemHeight, test);
  };
  EXPECT_GT(item(0, Highlight), 100) << "Run Program marked after the stop";
  EXPECT_EQ(item(1, Dark), 0) << "Stop Macro greyed again";
  EXPECT_EQ(item(1, Highlight), 0);
  testsupport::CompareWithGolden(stopped, "xvfb_macro_menu_stopped.png", kTextTolerance);
}

}  // namespace
