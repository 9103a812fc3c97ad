// A custom toolbox on a real X server: a Main Toolbox button dragged onto
// it with the pointer joins it and is still there after a restart, and a
// click on one of its buttons starts that button's command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/profile.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::At;
using xvfbtest::DrivenRun;

constexpr int kMainToolboxId = 5001;
constexpr int kHotToolboxId = 3304;
constexpr int kLineCommand = 10025;
// Where the kept layout floats the two bars (screen points).
constexpr int kMainToolboxTop = 300;
constexpr int kHotToolboxTop = 520;
constexpr int kBarsLeft = 400;
// The bars' buttons start after the left and top margins.
constexpr int kMarginX = 6;
constexpr int kMarginY = 3;
constexpr int kStatusStrip = 18;  // the status bar's height, near enough
// A floating bar of small buttons is 35 pixels high, one of large ones 43.
constexpr int kLargeBarLeast = 39;

std::string FloatingBar(int index, int id, int top) {
  const std::string section = "[General-Bar" + std::to_string(index) + "]\n";
  return section + "BarID=" + std::to_string(id) + "\nVisible=1\nFloating=1\nSide=2\nRow=0\nOrder=0\nLeft=" +
         std::to_string(kBarsLeft) + "\nTop=" + std::to_string(top) + "\nRight=" + std::to_string(kBarsLeft + 400) +
         "\nBottom=" + std::to_string(top + 40) + "\n";
}

class XvfbHotToolbox : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped()) return;
    // One shown toolbox holding the line tool, and both bars floating in a row.
    sandbox_.root.Write("config/Tessaloom/Halvorine.ini",
                        "[Hot Toolboxes]\nNumber=1\n"
                        "[Hot Tool1]\nName=Mine\nShow=1\nHotToolNo=1\nHotToolCmd1=" + std::to_string(kLineCommand) +
                            "\n"
                            "[General-Summary]\nBars=2\n" +
                            FloatingBar(0, kMainToolboxId, kMainToolboxTop) +
                            FloatingBar(1, kHotToolboxId, kHotToolboxTop));
  }
  // The program's floating window nearest to the screen row.
  static QRect PopupAt(const DrivenRun& run, const std::string& shot, int top) {
    QRect best;
    for (const QRect& r : run.Popups(shot))
      if (best.isNull() || std::abs(r.top() - top) < std::abs(best.top() - top)) best = r;
    return best;
  }
  platform::ProfileFile Store() const { return platform::ProfileFile(sandbox_.UserStore()); }
};

TEST_F(XvfbHotToolbox, ADraggedButtonJoinsTheToolboxStaysAfterARestartAndItsButtonsStartTheirCommands) {
  // Where the bars came up.
  const DrivenRun probe = Drive(xvfbtest::kNoWindowManager, {"wait:1", "shot:probe"});
  const QRect window = probe.Window("probe");
  const QRect tools = PopupAt(probe, "probe", kMainToolboxTop);
  const QRect hot = PopupAt(probe, "probe", kHotToolboxTop);
  ASSERT_FALSE(tools.isNull());
  ASSERT_FALSE(hot.isNull());
  ASSERT_NE(tools, hot);
  // Large buttons are 31 x 29, small ones 23 x 21; a floating bar's window
  // adds a few pixels of its own around them.
  const bool large = hot.height() > kLargeBarLeast;
  const int buttonWidth = large ? 31 : 23;
  const int buttonHeight = large ? 29 : 21;
  const int inset = std::max(0, (hot.height() - buttonHeight - 2 * kMarginY) / 2);
  const auto firstButton = [&](const QRect& bar) {
    return QPoint(bar.left() + inset + kMarginX + buttonWidth / 2 - window.left(),
                  bar.top() + inset + kMarginY + buttonHeight / 2 - window.top());
  };
  const QPoint from = firstButton(tools);
  const QPoint onto = hot.center() - window.topLeft();
  const DrivenRun dragged =
      Drive(xvfbtest::kNoWindowManager,
            {"wait:1", "focus",
             "drag:" + std::to_string(from.x()) + "," + std::to_string(from.y()) + "," + std::to_string(onto.x()) +
                 "," + std::to_string(onto.y()),
             "wait:1", "shot:dropped"});
  EXPECT_EQ(PopupAt(dragged, "dropped", kHotToolboxTop).width(), hot.width() + buttonWidth)
      << "the toolbox grew by one button";
  const int added = Store().ReadInt("Hot Tool1", "HotToolCmd2", 0);
  EXPECT_EQ(Store().ReadInt("Hot Tool1", "HotToolNo", 0), 2);
  EXPECT_NE(added, 0);

  // After a restart the toolbox still holds it; its line button starts the
  // line, whose prompt replaces the one shown before.
  const QPoint line = firstButton(hot);
  const QPoint view = window.center() - window.topLeft();
  const DrivenRun again = Drive(xvfbtest::kNoWindowManager,
                                {"wait:1", "focus", At("move", view.x(), view.y()), "wait:1", "shot:before",
                                 xvfbtest::Click(line.x(), line.y()), At("move", view.x(), view.y()), "wait:1",
                                 "shot:after"});
  EXPECT_EQ(PopupAt(again, "before", kHotToolboxTop).width(), hot.width() + buttonWidth);
  EXPECT_EQ(Store().ReadInt("Hot Tool1", "HotToolNo", 0), 2);
  EXPECT_EQ(Store().ReadInt("Hot Tool1", "HotToolCmd2", 0), added);
  const platform::Image before = again.Shot("before");
  const platform::Image after = again.Shot("after");
  ASSERT_FALSE(before.IsNull());
  ASSERT_EQ(before.Width(), after.Width());
  ASSERT_EQ(before.Height(), after.Height());
  const int top = before.Height() - kStatusStrip;
  EXPECT_NE(before.Copy(0, top, before.Width() / 2, kStatusStrip), after.Copy(0, top, after.Width() / 2, kStatusStrip))
      << "the status bar shows the line's prompt";
}

}  // namespace
