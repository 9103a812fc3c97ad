// The built program on a real X server, driven by a client of another bus
// library (python3-dbus) on a private bus: the toolbar switch hides and
// shows the toolbar on the screen, and a client that locked the menus and
// hid the window leaves the bus with the window shown and its menus opening.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/draw/image.h"
#include "support/busdaemon.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;

// The band at the top of the main window that holds the menu bar and the
// toolbar below it.
constexpr int kBarBandHeight = 90;

int DifferingPixels(const platform::Image& a, const platform::Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += (a.Pixel(x, y) & 0xFFFFFFu) != (b.Pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
  return n;
}

class XvfbAutomation : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::system("/usr/bin/python3 -c 'import dbus' 2>/dev/null") != 0)
      GTEST_SKIP() << "python3-dbus is not installed (scripts/install-deps.sh brings it)";
    if (!daemon_.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
  }
  platform::Image Band(const DrivenRun& run, const std::string& shot) {
    const platform::Image image = run.Shot(shot);
    return image.IsNull() ? image : image.Copy(0, 0, image.Width(), kBarBandHeight);
  }

  testsupport::BusDaemon daemon_;
  // The program and the client find the private bus here.
  startuptest::ScopedEnv busEnv_{"DBUS_SESSION_BUS_ADDRESS", daemon_.Address()};
};

TEST_F(XvfbAutomation, TheToolbarSwitchHidesAndShowsTheBarAndALeavingClientGivesTheProgramBack) {
  const DrivenRun run = Drive(kNoWindowManager, {"shot:before", "client:toolbar-off", "shot:off", "client:toolbar-on",
                                                 "shot:on", "client:lock-hide-leave", "shot:after",
                                                 xvfbtest::kFileMenu, "shot:menu"});
  EXPECT_EQ(run.Value("toolbar-off.switch"), "0") << testsupport::ReadFile(sandbox_.root.File("results-1.txt.log"));
  EXPECT_EQ(run.Value("toolbar-on.switch"), "1");
  const platform::Image before = Band(run, "before");
  ASSERT_FALSE(before.IsNull());
  EXPECT_GT(DifferingPixels(before, Band(run, "off")), 0) << "the toolbar stayed on the screen";
  EXPECT_EQ(DifferingPixels(before, Band(run, "on")), 0) << "the toolbar did not come back as it was";

  // Locked and hidden by a client that then left: visible again, and a
  // click on the menu bar opens its menu.
  EXPECT_EQ(run.Value("locked"), "0");
  EXPECT_EQ(run.Value("hidden"), "0");
  EXPECT_EQ(run.Value("visible.hidden"), "0");
  EXPECT_EQ(run.Value("visible.after"), "1");
  EXPECT_EQ(run.Window("after"), run.Window("before"));
  EXPECT_FALSE(run.Popups("menu").empty()) << "the File menu did not open";
}

}  // namespace
