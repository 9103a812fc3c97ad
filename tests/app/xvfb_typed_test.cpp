// The typed command line on the built program under a real X server: the
// space bar opens the command-entry strip, the Circle (center-radius) name
// with its mode and radius is typed and Return runs it, and one click puts
// a circle of that radius where the click was; a view file saved from four
// windows brings all four back after three were closed. The program runs under a
// window manager, as a user's does: it gives the main window back its
// activation when the strip closes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::kOpenbox;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeCircleArc = 16;
constexpr double kTypedRadius = 50.0;
constexpr int kCenterX = 640, kCenterY = 500;

class XvfbTyped : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The command names live in the file the program finds beside itself.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names)) << names;
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
  }
};

TEST_F(XvfbTyped, ATypedCircleLineAndOneClickDrawTheCircle) {
  if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
  std::vector<std::string> steps{"focus", "key:space", "wait:1", "type:CircleCenterRadius 0,50",
                                 "key:Return", "wait:1", Click(kCenterX, kCenterY), "wait:1",
                                 "key:Escape", "move:1000,900", "wait:1", "shot:circle"};
  const std::string saved = sandbox_.root.File("typed-circle.hv");
  for (const std::string& s : xvfbtest::SaveAsSteps(saved)) steps.push_back(s);
  const xvfbtest::DrivenRun run = Drive(kOpenbox, steps);
  double unit = 0.0;
  const std::vector<SavedEntity> entities = xvfbtest::ReadSavedDrawing(saved, &unit);

  ASSERT_EQ(entities.size(), 1u) << "one circle";
  const SavedEntity& circle = entities.front();
  EXPECT_EQ(circle.type, kTypeCircleArc);
  ASSERT_GE(circle.points.size(), 2u);
  // The second point lies on the circle: its distance from the center is
  // the typed radius in drawing units.
  const PointRecord& c = circle.points[0];
  const PointRecord& p = circle.points[1];
  ASSERT_GT(unit, 0.0);
  EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y, p.z - c.z) / unit, kTypedRadius, 1e-9);

  const platform::Image shot = run.Shot("circle");
  ASSERT_FALSE(shot.IsNull());
  const platform::IntRect area = testsupport::ViewArea(shot, 300);
  ASSERT_GT(area.Width(), 0);
  testsupport::CompareWithGolden(shot.Copy(area.left, area.top, area.Width(), area.Height()), "xvfb_typed_circle.png",
                                 0.002);
}

// The drawing goes to 3-D (four tiled windows), the layout is saved to a
// view file, three windows are closed and the view file opened again: the
// four windows are back where they were.
TEST_F(XvfbTyped, AViewFileBringsBackTheWindowsThatWereClosed) {
  if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
  const std::string viewFile = sandbox_.root.File("four.hvv");
  // Points inside the three small windows of the tiled layout.
  const int smallWindowX = 200;
  const int smallWindowY[] = {150, 470, 790};
  std::vector<std::string> steps{"focus", "key:space", "wait:1", "type:2DMode", "key:Return", "wait:2",
                                 "key:space", "wait:1", "type:ViewSave " + viewFile, "key:Return", "wait:2",
                                 "shot:saved"};
  for (int y : smallWindowY) {
    steps.push_back(Click(smallWindowX, y));
    steps.push_back("key:ctrl+F4");
    steps.push_back("wait:1");
  }
  for (const char* s : {"shot:closed", "key:space", "wait:1"}) steps.push_back(s);
  steps.push_back("type:ViewOpen " + viewFile);
  for (const char* s : {"key:Return", "wait:2", "shot:opened"}) steps.push_back(s);
  const xvfbtest::DrivenRun run = Drive(kOpenbox, steps);

  ASSERT_TRUE(std::filesystem::exists(viewFile));
  const platform::Image saved = run.Shot("saved");
  const platform::Image closed = run.Shot("closed");
  const platform::Image opened = run.Shot("opened");
  ASSERT_FALSE(saved.IsNull());
  ASSERT_FALSE(closed.IsNull());
  ASSERT_FALSE(opened.IsNull());
  EXPECT_GT(testsupport::DifferingPixelShare(closed, saved), 0.05) << "three windows were closed";
  // The same four windows in the same places; only the new windows' scroll
  // thumbs may stand elsewhere.
  EXPECT_LT(testsupport::DifferingPixelShare(opened, saved), 0.01) << "all four windows are back";
}

}  // namespace
