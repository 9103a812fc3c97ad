// The option boxes of a running command on the built program under a real
// X server. With the strip form on, Chamfer's strip lies over the main
// toolbar, a depth out of range brings the range message and the old value
// back, a typed depth makes the chamfer and Esc ends the command. With it
// off, the floating box opens at its remembered place, and after a move and
// a restart it opens where it was left.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/draw/image.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::DrivenRun;
using xvfbtest::kDrawMenu;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeVector = 1;
constexpr char kLine[] = "key:l";
// The Change menu's title and its Chamfer item's letter.
constexpr char kChangeMenu[] = "click:215,8";
constexpr char kChamferItem[] = "key:f";
// The main toolbar, right under the menu bar: a row of buttons 21 high
// within margins of 3.
constexpr int kMenuBarHeight = 23;
constexpr int kToolbarHeight = 21 + 2 * 3;
// The strip lies 2 pixels lower than the bar and 2 wider on each side.
constexpr int kStripOverhang = 2;
// The depth field of Chamfer's strip, right of its label.
constexpr int kDepthFieldX = 150;
constexpr double kTypedDepth = 10.0;
constexpr char kTypedDepthText[] = "type:10";
constexpr char kDefaultDepthText[] = "3.00";

// The corner of the two lines and a point on each, away from it.
constexpr int kCornerX = 500, kCornerY = 500;
constexpr int kStartX = 250, kEndY = 250;

std::vector<std::string> DrawLine(int x1, int y1, int x2, int y2) {
  return {kDrawMenu, kLine, Click(x1, y1), Click(x2, y2), "key:Return", "wait:1"};
}

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

// The share of pixels of the rectangle that differ between two dumps.
double DifferingShare(const platform::Image& a, const platform::Image& b, int left, int top, int right, int bottom) {
  int differing = 0, all = 0;
  for (int y = std::max(0, top); y < std::min({a.Height(), b.Height(), bottom}); ++y)
    for (int x = std::max(0, left); x < std::min({a.Width(), b.Width(), right}); ++x) {
      ++all;
      if ((a.Pixel(x, y) & 0xFFFFFFu) != (b.Pixel(x, y) & 0xFFFFFFu)) ++differing;
    }
  return all == 0 ? 0.0 : static_cast<double>(differing) / all;
}

class XvfbOptionDialogs : public xvfbtest::XvfbDriven {
 protected:
  void WriteSettings(bool singleLine, int left = 0, int top = 0) {
    std::string text = "[General Options]\nUseSingleLine=" + std::string(singleLine ? "1" : "0") + "\n";
    if (!singleLine)
      text += "[Command Dialog]\nPositionX=" + std::to_string(left) + "\nPositionY=" + std::to_string(top) + "\n";
    sandbox_.root.Write("HALV97.INI", text);
  }
};

TEST_F(XvfbOptionDialogs, TheStripCoversTheToolbarRefusesAZeroDepthAndChamfersAtTheTypedOne) {
  WriteSettings(true);
  std::vector<std::string> steps{"focus"};
  Append(steps, DrawLine(kStartX, kCornerY, kCornerX, kCornerY));
  Append(steps, DrawLine(kCornerX, kCornerY, kCornerX, kEndY));
  // The strip's field is reached by a click; 0 is refused on leaving it,
  // the message is answered, and the field is copied out.
  const std::string field = Click(kDepthFieldX, kMenuBarHeight + kStripOverhang + kToolbarHeight / 2);
  Append(steps, {"shot:toolbar", kChangeMenu, kChamferItem, "wait:1", "shot:strip", field, "key:ctrl+a", "type:0",
                 "key:Tab", "wait:1", "shot:refused", "key:Return", "wait:1", "key:ctrl+a", "key:ctrl+c", "wait:1",
                 "cliptextout:kept", "key:ctrl+a", kTypedDepthText, "key:Return", "wait:1", Click(400, kCornerY),
                 Click(kCornerX, 400), "wait:1", "key:Escape", "wait:1", "shot:ended"});
  double unit = 0.0;
  auto [run, entities] = RunAndRead(steps, &unit);

  // Nothing floats before the command; then exactly the strip, over the bar.
  EXPECT_TRUE(run.Popups("toolbar").empty());
  const std::vector<QRect> strip = run.Popups("strip");
  ASSERT_EQ(strip.size(), 1u) << "the strip shows";
  const QRect window = run.Window("strip");
  const QRect placed = strip.front();
  EXPECT_EQ(placed.left(), window.left() - kStripOverhang);
  EXPECT_EQ(placed.width(), window.width() + 2 * kStripOverhang);
  EXPECT_EQ(placed.height(), kToolbarHeight) << "as high as the toolbar";
  EXPECT_EQ(placed.top(), window.top() + kMenuBarHeight + kStripOverhang) << "over the toolbar";

  // In the dumps the toolbar's rows are covered by the strip, while the
  // menu bar above and the drawing window below it stay as they were.
  const platform::Image before = run.Shot("toolbar");
  const platform::Image covered = run.Shot("strip");
  ASSERT_FALSE(before.IsNull());
  ASSERT_FALSE(covered.IsNull());
  const int top = placed.top() - window.top();
  const int bottom = top + placed.height();
  EXPECT_GT(DifferingShare(before, covered, 0, top, 600, bottom), 0.5) << "the toolbar is covered";
  EXPECT_LT(DifferingShare(before, covered, 0, 0, 600, top - kStripOverhang - 1), 0.02) << "the menu bar";
  EXPECT_LT(DifferingShare(before, covered, 0, bottom + 2, 600, bottom + 8), 0.02) << "the drawing window";

  // The range message comes as a box of its own; the old depth comes back.
  const std::vector<QRect> refused = run.Popups("refused");
  ASSERT_EQ(refused.size(), 2u) << "strip and message";
  EXPECT_TRUE(refused.front() == placed || refused.back() == placed) << "the strip stays where it was";
  EXPECT_EQ(run.Value("kept"), kDefaultDepthText);

  // Esc ends the command and its strip.
  EXPECT_TRUE(run.Popups("ended").empty());

  // Two shortened lines and the chamfer between them: each line stops the
  // typed depth before the corner.
  ASSERT_EQ(entities.size(), 3u);
  ASSERT_GT(unit, 0.0);
  for (const SavedEntity& e : entities) {
    EXPECT_EQ(e.type, kTypeVector);
    ASSERT_GE(e.points.size(), 2u);
  }
  // The chamfer is the one slanted line.
  std::string seen;
  const SavedEntity* chamfer = nullptr;
  for (const SavedEntity& e : entities) {
    const PointRecord& a = e.points[0];
    const PointRecord& b = e.points[1];
    seen += "(" + std::to_string(a.x) + "," + std::to_string(a.y) + ")-(" + std::to_string(b.x) + "," +
            std::to_string(b.y) + ") ";
    if (std::abs(a.x - b.x) > 1e-6 && std::abs(a.y - b.y) > 1e-6) chamfer = &e;
  }
  ASSERT_NE(chamfer, nullptr) << seen;
  const PointRecord& a = chamfer->points[0];
  const PointRecord& b = chamfer->points[1];
  EXPECT_NEAR(std::abs(a.x - b.x), kTypedDepth * unit, 1e-6 * unit) << seen;
  EXPECT_NEAR(std::abs(a.y - b.y), kTypedDepth * unit, 1e-6 * unit) << seen;
}

TEST_F(XvfbOptionDialogs, TheFloatingBoxOpensWhereItWasLastLeftAfterARestart) {
  constexpr int kSavedLeft = 300, kSavedTop = 200;
  constexpr int kMovedLeft = 520, kMovedTop = 410;
  WriteSettings(false, kSavedLeft, kSavedTop);
  std::vector<std::string> opening{"focus"};
  Append(opening, DrawLine(kStartX, kCornerY, kCornerX, kCornerY));
  Append(opening, {kChangeMenu, kChamferItem, "wait:1", "shot:opened"});

  std::vector<std::string> moving = opening;
  Append(moving, {xvfbtest::At("popupmove", kMovedLeft, kMovedTop), "wait:1", "shot:moved"});
  const DrivenRun first = Drive(xvfbtest::kNoWindowManager, moving);
  ASSERT_EQ(first.Popups("opened").size(), 1u) << "the floating box shows";
  EXPECT_EQ(first.Popups("opened").front().topLeft(), QPoint(kSavedLeft, kSavedTop));
  ASSERT_EQ(first.Popups("moved").size(), 1u);
  EXPECT_EQ(first.Popups("moved").front().topLeft(), QPoint(kMovedLeft, kMovedTop));

  const DrivenRun second = Drive(xvfbtest::kNoWindowManager, opening);
  ASSERT_EQ(second.Popups("opened").size(), 1u);
  EXPECT_EQ(second.Popups("opened").front().topLeft(), QPoint(kMovedLeft, kMovedTop)) << "where it was left";
}

}  // namespace
