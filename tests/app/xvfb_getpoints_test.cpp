// A client's GetPoints under a real X server: the program waits for the
// user's three clicks and gives the client their client coordinates; the
// lines the client draws through them pass through the clicked pixels and
// look as a headless view draws the saved drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "support/busdaemon.h"
#include "support/golden.h"
#include "view/viewcmd_fixture.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;

struct Click {
  int x, y;  // main-window coordinates, inside the drawing view
};
constexpr Click kClicks[] = {{220, 260}, {520, 330}, {380, 560}};
// The longest run of paper a view row has (how the view is found in a shot).
constexpr int kViewRun = 200;
constexpr double kPictureTolerance = 0.003;
// How far from a clicked pixel the drawn line may pass (the pointer's
// hot spot and the line's rounding).
constexpr int kNearPixels = 2;

bool InkNear(const platform::Image& image, int x, int y) {
  const std::uint32_t paper = image.Pixel(x + 40, y + 40);
  for (int dy = -kNearPixels; dy <= kNearPixels; ++dy)
    for (int dx = -kNearPixels; dx <= kNearPixels; ++dx)
      if (image.Pixel(x + dx, y + dy) != paper) return true;
  return false;
}

class XvfbGetPoints : public xvfbtest::XvfbFixedLook {};

TEST_F(XvfbGetPoints, ThreeClicksGiveTheirClientCoordinatesAndLinesThroughThem) {
  if (std::system("/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-dbus and python3-gi are not installed (scripts/install-deps.sh brings them)";
  testsupport::BusDaemon daemon;
  if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
  const startuptest::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", daemon.Address());
  const std::string folder = sandbox_.root.path();
  const std::string asked = sandbox_.root.File("asked");
  const std::string drawn = sandbox_.root.File("drawn");
  const std::string saved = sandbox_.root.File("lines.hv");
  const std::string client = "/usr/bin/python3 '" + std::string(HALV_TEST_DATA_DIR) + "/getpoints_client.py' '" +
                             daemon.Address() + "' '" + folder + "' '" + saved + "' > '" +
                             sandbox_.root.File("client.log") + "' 2>&1 &";
  ASSERT_EQ(std::system(client.c_str()), 0);

  // The clicks come once the client's request is on the bus and the
  // program has taken it; the shot once the client has drawn and saved.
  std::vector<std::string> steps{"focus", "shot:before", "waitfile:" + asked};
  for (const Click& c : kClicks) steps.push_back(xvfbtest::Click(c.x, c.y));
  for (const char* s : {"move:1270,1010"}) steps.push_back(s);
  steps.push_back("waitfile:" + drawn);
  steps.push_back("shot:lines");
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);

  const std::map<std::string, std::string> seen = xvfbtest::ReadResults(sandbox_.root.File("points.txt"));
  ASSERT_EQ(seen.count("received"), 1u) << testsupport::ReadFile(sandbox_.root.File("client.log"))
                                        << testsupport::ReadFile(sandbox_.root.File("points.txt"));
  ASSERT_EQ(seen.at("received"), "3");
  EXPECT_EQ(seen.at("setpoints"), "3");
  EXPECT_EQ(seen.at("lines"), "0");
  EXPECT_EQ(seen.at("saveas"), "0");
  double p[3][3];
  for (int i = 0; i < 3; ++i) {
    std::stringstream in(seen.at("p" + std::to_string(i)));
    in >> p[i][0] >> p[i][1] >> p[i][2];
  }
  // Client coordinates follow the screen: one scale for both clicks
  // apart from the first, x to the right, y upwards.
  const double scaleX1 = (p[1][0] - p[0][0]) / (kClicks[1].x - kClicks[0].x);
  const double scaleX2 = (p[2][0] - p[0][0]) / (kClicks[2].x - kClicks[0].x);
  const double scaleY1 = (p[1][1] - p[0][1]) / (kClicks[0].y - kClicks[1].y);
  const double scaleY2 = (p[2][1] - p[0][1]) / (kClicks[0].y - kClicks[2].y);
  EXPECT_GT(scaleX1, 0.0);
  EXPECT_NEAR(scaleX2, scaleX1, scaleX1 * 0.02);
  EXPECT_NEAR(scaleY1, scaleX1, scaleX1 * 0.02);
  EXPECT_NEAR(scaleY2, scaleX1, scaleX1 * 0.02);

  // The lines pass through the clicked pixels.
  const platform::Image before = run.Shot("before");
  const platform::Image after = run.Shot("lines");
  ASSERT_FALSE(before.IsNull());
  ASSERT_FALSE(after.IsNull());
  for (const Click& c : kClicks) {
    EXPECT_FALSE(InkNear(before, c.x, c.y)) << c.x << "," << c.y;
    EXPECT_TRUE(InkNear(after, c.x, c.y)) << c.x << "," << c.y;
  }

  // A view without a window draws the saved drawing the same.
  const platform::IntRect area = testsupport::ViewArea(after, kViewRun);
  ASSERT_FALSE(area.IsEmpty()) << "no drawing view";
  const platform::Image screen = after.Copy(area.left, area.top, area.Width(), area.Height());
  viewcmdtest::Drawing d(true, 1, area.Width(), area.Height());
  ASSERT_EQ(CompoundDocument(d.doc).OpenDocument(saved), 1);
  CHALVView& view = d.view();
  view.cursorFeedback = 0;
  view.Invalidate(true);
  view.UpdateWindowNow();
  platform::Bitmap grabbed;
  ASSERT_TRUE(view.GrabClientImage(grabbed));
  const platform::Image headless = grabbed.Image();
  const double share = testsupport::DifferingPixelShare(screen, headless);
  if (share > kPictureTolerance) {
    platform::ImageSavePng(headless, ::testing::TempDir() + "headless_getpoints.png");
    platform::ImageSavePng(screen, ::testing::TempDir() + "screen_getpoints.png");
  }
  EXPECT_LE(share, kPictureTolerance) << "the screen differs from the headless view (" << ::testing::TempDir()
                                      << "headless_getpoints.png)";
}

}  // namespace
