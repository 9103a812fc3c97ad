// The edit commands on the built program under a real X server: two lines
// drawn with the mouse are filleted by two clicks and the fillet is undone;
// a selection turned in the rotate drag mode shows its turned picture before
// the click; Angle between two lines reports the angle of two lines drawn at
// 30 degrees.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::At;
using xvfbtest::Click;
using xvfbtest::kDrawMenu;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeVector = 1;
constexpr std::uint8_t kTypeArc = 16;
constexpr char kLine[] = "key:l";
// The Change menu's title and its Fillet item's letter.
constexpr char kChangeMenu[] = "click:215,8";
constexpr char kFilletItem[] = "key:z";
constexpr char kRotateItem[] = "key:o";
// The Tools menu's title and its Angle between two lines item's letter.
constexpr char kToolsMenu[] = "click:382,8";
constexpr char kAngleItem[] = "key:n";

std::vector<std::string> DrawLine(int x1, int y1, int x2, int y2) {
  return {kDrawMenu, kLine, Click(x1, y1), Click(x2, y2), "key:Return", "wait:1"};
}

// Black (ink) pixels in a rectangle of the dump.
int InkPixels(const platform::Image& shot, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(shot.Height(), bottom); ++y)
    for (int x = std::max(0, left); x < std::min(shot.Width(), right); ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) == 0u) ++n;
  return n;
}

using XvfbEdits = xvfbtest::XvfbDriven;

// The corner of the two lines and a point on each, away from it.
constexpr int kCornerX = 500, kCornerY = 500;
constexpr int kStartX = 250, kEndY = 250;

TEST_F(XvfbEdits, TwoClicksFilletTwoLinesAndUndoPutsTheCornerBack) {
  std::vector<std::string> steps{"focus"};
  for (const std::string& s : DrawLine(kStartX, kCornerY, kCornerX, kCornerY)) steps.push_back(s);
  for (const std::string& s : DrawLine(kCornerX, kCornerY, kCornerX, kEndY)) steps.push_back(s);
  const std::vector<std::string> filleting{"shot:lines", kChangeMenu, kFilletItem, "wait:1",
                                           Click(400, kCornerY), Click(kCornerX, 400), "wait:1", "shot:fillet",
                                           "key:Escape", "key:ctrl+z", "wait:1", "shot:undone", "key:ctrl+y", "wait:1"};
  steps.insert(steps.end(), filleting.begin(), filleting.end());
  double unit = 0.0;
  auto [run, entities] = RunAndRead(steps, &unit);

  ASSERT_EQ(entities.size(), 3u) << "two shortened lines and the arc";
  int lines = 0, arcs = 0;
  for (const SavedEntity& e : entities) {
    lines += e.type == kTypeVector ? 1 : 0;
    arcs += e.type == kTypeArc ? 1 : 0;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(arcs, 1);

  const platform::Image before = run.Shot("lines");
  const platform::Image fillet = run.Shot("fillet");
  ASSERT_FALSE(before.IsNull());
  ASSERT_FALSE(fillet.IsNull());
  EXPECT_GT(InkPixels(before, kCornerX - 2, kCornerY - 2, kCornerX + 3, kCornerY + 3), 0) << "the corner before";
  EXPECT_EQ(InkPixels(fillet, kCornerX - 2, kCornerY - 2, kCornerX + 3, kCornerY + 3), 0) << "the corner is gone";
  const platform::IntRect area = testsupport::ViewArea(fillet, 300);
  ASSERT_GT(area.Width(), 0);
  testsupport::CompareWithGolden(fillet.Copy(area.left, area.top, area.Width(), area.Height()), "xvfb_fillet.png",
                                 0.002);
  EXPECT_EQ(testsupport::DifferingPixelShareIn(run.Shot("undone"), before, area), 0.0) << "undo gives the corner back";
}

// In the rotate drag mode (on at start) a drag turns the selected line's
// picture about its handle point before any click ends the command.
TEST_F(XvfbEdits, ARotateDragShowsTheTurnedPictureBeforeTheClick) {
  constexpr int kRow = 500;
  std::vector<std::string> steps{"focus"};
  for (const std::string& s : DrawLine(250, kRow, 500, kRow)) steps.push_back(s);
  const std::vector<std::string> rotating{Click(400, kRow), "wait:1", "shot:selected", kChangeMenu, kRotateItem,
                                         "wait:1", At("down", 600, kRow), At("move", 600, 480), At("move", 590, 420),
                                         At("move", 580, 380), "wait:1", "shot:turning", "up", "key:Escape",
                                         "wait:1"};
  steps.insert(steps.end(), rotating.begin(), rotating.end());
  auto [run, entities] = RunAndRead(steps);
  const platform::Image selected = run.Shot("selected");
  const platform::Image turning = run.Shot("turning");
  ASSERT_FALSE(selected.IsNull());
  ASSERT_FALSE(turning.IsNull());
  // Above the line, where nothing was drawn, the turned picture shows.
  EXPECT_EQ(InkPixels(selected, 300, kRow - 60, 520, kRow - 10), 0);
  EXPECT_GT(InkPixels(turning, 300, kRow - 60, 520, kRow - 10), 20) << "the turned picture follows the drag";
  EXPECT_EQ(entities.size(), 1u);
}

// Degrees of a text such as 29°59'55.3" (degrees, minutes, seconds).
double DegreesOf(const std::string& text) {
  double degrees = 0.0, minutes = 0.0, seconds = 0.0;
  const std::size_t d = text.find("\u00B0");
  if (d == std::string::npos) return std::stod(text);
  degrees = std::stod(text.substr(0, d));
  const std::size_t m = text.find('\'', d);
  if (m != std::string::npos) {
    minutes = std::stod(text.substr(d + 2, m - d - 2));
    const std::size_t q = text.find('"', m);
    if (q != std::string::npos) seconds = std::stod(text.substr(m + 1, q - m - 1));
  }
  return degrees + minutes / 60.0 + seconds / 3600.0;
}

// A level line and one at 30 degrees from the same point (56 up for 97
// across: 29.9998 degrees on the screen's grid of pixels); the result box
// holds the angle in its first field, which is copied out.
TEST_F(XvfbEdits, AngleBetweenTwoLinesShowsThirtyForLinesAtThirtyDegrees) {
  std::vector<std::string> steps{"focus"};
  for (const std::string& s : DrawLine(300, 500, 500, 500)) steps.push_back(s);
  for (const std::string& s : DrawLine(300, 500, 397, 444)) steps.push_back(s);
  const std::vector<std::string> measuring{kToolsMenu, kAngleItem, "wait:1", Click(450, 500), Click(373, 458),
                                           "wait:1", "shot:result", "key:ctrl+a", "key:ctrl+c", "wait:1",
                                           "cliptextout:angle", "key:Return", "wait:1"};
  steps.insert(steps.end(), measuring.begin(), measuring.end());
  auto [run, entities] = RunAndRead(steps);
  EXPECT_EQ(run.Popups("result").size(), 1u) << "the result box shows";
  const std::string angle = run.Value("angle");
  ASSERT_FALSE(angle.empty());
  EXPECT_NEAR(DegreesOf(angle), 30.0, 0.01) << angle;
  EXPECT_EQ(entities.size(), 2u) << "measuring changes nothing";
}

}  // namespace
