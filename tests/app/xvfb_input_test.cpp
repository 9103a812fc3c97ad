// Live input on the built program under a real X server: points clicked
// and keyed into the drawing commands, taken back with Escape and finished
// with Enter or a double click, in a plan view on the snap grid and in the
// turned view of a new 3-D drawing. Each run saves its drawing through the
// File menu at the end and the test reads it back, so what the user entered
// is checked entity by entity.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "platform/draw/image.h"
#include "platform/system/profile.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeVector = 1;
constexpr std::uint8_t kTypeCircle = 16;
using xvfbtest::Click;
using xvfbtest::kDrawMenu;
constexpr char kLine[] = "key:l";
constexpr char kCurve[] = "key:k Return";  // three items share the letter: the first is marked
constexpr char kCircleCentreRadius[] = "key:m";
// The point dialogs sit in the Draw menu's last item, a submenu: Up from the
// top reaches it, Return opens it.
constexpr char kPointControl[] = "key:Up Return";
constexpr char kPointXyz[] = "key:x";
// The snap grid of a new drawing, in drawing units.
constexpr double kGridSpacing = 8.0;
// The radius Circle (center-radius) starts with.
constexpr double kStartRadius = 160.0;

// The world units of one drawing unit of the last drawing read.
double g_savedUnit = 0.0;

// Types and point counts, for failure messages.
std::string Summary(const std::vector<SavedEntity>& entities) {
  std::string out;
  for (const SavedEntity& e : entities)
    out += std::to_string(e.type) + "/" + std::to_string(e.points.size()) + " ";
  return out;
}

bool OnGrid(double value) {
  const double steps = value / kGridSpacing;
  return std::fabs(steps - std::round(steps)) < 1e-9;
}

class XvfbInput : public xvfbtest::XvfbDriven {
 protected:
  void Setting(const std::string& section, const std::string& key, const std::string& value) {
    platform::ProfileWriteString(section, key, value, sandbox_.root.File("HALV97.INI"));
  }
  // Runs the steps, saves, and reads the drawing back.
  std::pair<DrivenRun, std::vector<SavedEntity>> RunAndRead(std::vector<std::string> steps) {
    return XvfbDriven::RunAndRead(std::move(steps), &g_savedUnit);
  }
};

TEST_F(XvfbInput, PlanViewOnTheSnapGridTakesClicksKeysEscapeEnterAndDoubleClicks) {
  Setting("Grid Options", "SnapGrid", "1");
  // Points inside the first drawing window's view (it opens at the top left).
  const int x0 = 200, y0 = 200;
  auto [run, entities] = RunAndRead({
      "focus",
      // Line: three clicks and Enter.
      kDrawMenu, kLine, Click(x0, y0), Click(x0 + 90, y0 + 10), Click(x0 + 150, y0 + 80), "key:Return", "wait:1",
      "shot:line",
      // Escape takes the third point back; the next click goes on from the second.
      kDrawMenu, kLine, Click(x0, y0 + 250), Click(x0 + 80, y0 + 250), Click(x0 + 80, y0 + 330), "key:Escape",
      Click(x0 + 160, y0 + 250), "key:Return",
      // Three points and four Escapes: the command is gone, Enter builds nothing.
      kDrawMenu, kLine, Click(x0 + 300, y0), Click(x0 + 340, y0), Click(x0 + 380, y0), "key:Escape", "key:Escape",
      "key:Escape", "key:Escape", "key:Return",
      // Circle (center-radius): one click.
      kDrawMenu, kCircleCentreRadius, Click(x0 + 400, y0 + 300),
      // Insert enters the cursor point; the arrow keys step the cursor.
      kDrawMenu, kLine, "move:" + std::to_string(x0 + 20) + "," + std::to_string(y0 + 150), "key:Insert",
      "key:Right", "key:Right", "key:Right", "key:Insert", "key:Return",
      // A double click finishes a Curve.
      kDrawMenu, kCurve, Click(x0 + 300, y0 + 100), Click(x0 + 340, y0 + 160), "dblclick:" +
      std::to_string(x0 + 400) + "," + std::to_string(y0 + 100)});

  ASSERT_EQ(entities.size(), 5u) << "two lines, a circle, a keyed line and a curve: " << Summary(entities);
  const SavedEntity& line = entities[0];
  ASSERT_EQ(line.type, kTypeVector);
  ASSERT_EQ(line.points.size(), 3u);
  for (const PointRecord& p : line.points) EXPECT_TRUE(OnGrid(p.x) && OnGrid(p.y)) << p.x << " " << p.y;

  const SavedEntity& steppedBack = entities[1];
  ASSERT_EQ(steppedBack.type, kTypeVector);
  ASSERT_EQ(steppedBack.points.size(), 3u);
  EXPECT_DOUBLE_EQ(steppedBack.points[2].y, steppedBack.points[0].y) << "the point after the Escape replaced the third";
  EXPECT_GT(steppedBack.points[2].x, steppedBack.points[1].x);

  const SavedEntity& circle = entities[2];
  ASSERT_EQ(circle.type, kTypeCircle);
  ASSERT_GE(circle.points.size(), 2u);
  EXPECT_NEAR(std::hypot(circle.points[1].x - circle.points[0].x, circle.points[1].y - circle.points[0].y),
              kStartRadius, 1e-6);

  const SavedEntity& keyed = entities[3];
  ASSERT_EQ(keyed.type, kTypeVector);
  ASSERT_EQ(keyed.points.size(), 2u);
  EXPECT_DOUBLE_EQ(keyed.points[1].y, keyed.points[0].y) << "Right steps along x";
  EXPECT_GT(keyed.points[1].x, keyed.points[0].x);

  EXPECT_NE(entities[4].type, kTypeVector) << "the double click finished a curve";
  EXPECT_GE(entities[4].points.size(), 3u);

  const platform::Image shot = run.Shot("line");
  ASSERT_FALSE(shot.IsNull());
  const platform::IntRect area = testsupport::ViewArea(shot, 200);
  ASSERT_GE(area.Width(), 300) << "no drawing view in the window";
  testsupport::CompareWithGolden(shot.Copy(area.left, area.top, area.Width(), area.Height()), "xvfb_line_on_grid.png");
}

TEST_F(XvfbInput, TurnedViewOfANew3DDrawingEntersPointsOnTheCursorPlane) {
  Setting("Startup Settings", "StartAs2D", "0");
  auto [run, entities] =
      RunAndRead({"focus", kDrawMenu, kLine, Click(250, 250), Click(400, 300), Click(330, 420), "key:Return"});
  ASSERT_EQ(entities.size(), 1u) << Summary(entities);
  ASSERT_EQ(entities[0].points.size(), 3u);
  const std::vector<PointRecord>& p = entities[0].points;
  // The plane is level 0 of one world axis: every point keeps that coordinate.
  int onPlane = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const auto coordinate = [axis](const PointRecord& r) { return axis == 0 ? r.x : axis == 1 ? r.y : r.z; };
    bool all = true;
    for (const PointRecord& r : p) all = all && std::fabs(coordinate(r)) < 1e-6;
    onPlane += all ? 1 : 0;
  }
  EXPECT_EQ(onPlane, 1) << "the points lie in one axis plane and spread in the other two";
}

TEST_F(XvfbInput, PointXyzEntersTheTypedPointIntoTheRunningLine) {
  constexpr double kTypedX = 30.0;
  constexpr double kTypedY = 40.0;
  auto [run, entities] = RunAndRead({"focus", kDrawMenu, kLine, Click(200, 200), kDrawMenu, kPointControl, kPointXyz,
                                     "wait:1", "type:30", "key:Tab", "type:40", "key:Return", "key:Return"});
  ASSERT_EQ(entities.size(), 1u) << Summary(entities);
  ASSERT_EQ(entities[0].points.size(), 2u);
  // Typed in drawing units, stored in world units.
  EXPECT_DOUBLE_EQ(entities[0].points[1].x, kTypedX * g_savedUnit);
  EXPECT_DOUBLE_EQ(entities[0].points[1].y, kTypedY * g_savedUnit);
}

}  // namespace
