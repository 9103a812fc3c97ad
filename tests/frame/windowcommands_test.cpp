// The Window menu's arrangement commands reach the MDI client through the
// frame's routing while a drawing is active.

#include "frame/windowcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/halvdoc.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"

namespace {

constexpr std::uint16_t kCmdArrangeIcons = 57649;
constexpr std::uint16_t kCmdCascade = 57650;
constexpr std::uint16_t kCmdTileStacked = 57651;
constexpr std::uint16_t kCmdTileSideBySide = 57652;
// The four ids run on directly from 57648, Window New, which the frame must leave alone; a range
// check that starts one too low would take that command too.
constexpr std::uint16_t kArrangeCommands[] = {kCmdArrangeIcons, kCmdCascade, kCmdTileStacked, kCmdTileSideBySide};

// A child window target that takes nothing.
class QuietTarget : public platform::MessageTarget {
 public:
  explicit QuietTarget(platform::MessageLoop& loop) : MessageTarget(loop) {}
  platform::LResult WindowProc(platform::MsgId, platform::WParam, platform::LParam) override { return 0; }
};

class WindowCommandsTest : public ::testing::Test {
 protected:
  bool Enabled(std::uint16_t id) {
    CommandUpdateState state;
    state.id = id;
    // The frame has to take the update request before its answer counts; an id nobody handles thus
    // fails the test instead of passing for a disabled command.
    EXPECT_TRUE(app.frame.RouteCommandUpdate(state)) << id;
    return state.enabled;
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
};

TEST_F(WindowCommandsTest, EnabledOnlyWhileADrawingIsActiveAndTakenEvenWithout) {
  for (std::uint16_t id : kArrangeCommands) {
    EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(app.frame.RouteCommand(id, 0)) << "nothing without a drawing, but the command is the frame's";
  }
  app.frame.SetActiveChildDocument(&doc);
  for (std::uint16_t id : kArrangeCommands) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(app.frame.RouteCommand(57648, 0)) << "Window New belongs to the document framework";
}

TEST_F(WindowCommandsTest, TileAndCascadeArrangeTheChildWindowsOfTheFrame) {
  HALV_REQUIRE_WIDGETS();
  // Set before LoadFrame, so that the frame loads with a store file in the test's own settings
  // directory.
  app.frame.SetUserStoreFile(app.settingsDir.path() + "/user.ini");
  ASSERT_TRUE(app.frame.LoadFrame());
  platform::FrameWindow& window = *app.frame.Window();
  window.SetPlacement({{0, 0, 900, 700}, false, false});
  window.Show();
  // Both targets live to the end of the test, past the DestroyChild calls for the windows that use
  // their handles.
  QuietTarget first(*app.frame.Loop()), second(*app.frame.Loop());
  platform::ChildFrameWindow& a = window.CreateChild(first.Handle(), "a");
  platform::ChildFrameWindow& b = window.CreateChild(second.Handle(), "b");
  app.frame.SetActiveChildDocument(&doc);

  // Expectations are taken from the measured client area, not from 900 by 700, which is the
  // placement of the whole frame window.
  const platform::Rect area = window.MdiClientRect();
  ASSERT_TRUE(app.frame.RouteCommand(kCmdTileSideBySide, 0));
  // b was created last and is the active one, so it takes the left half's edge at 0 while a ends
  // at the right edge.
  EXPECT_EQ(b.WindowRect().left, 0) << "the active window comes first";
  EXPECT_EQ(a.WindowRect().right, area.Width());
  EXPECT_EQ(a.WindowRect().Height(), area.Height());
  ASSERT_TRUE(app.frame.RouteCommand(kCmdTileStacked, 0));
  EXPECT_EQ(b.WindowRect().top, 0);
  EXPECT_EQ(a.WindowRect().bottom, area.Height());
  EXPECT_EQ(a.WindowRect().Width(), area.Width());
  ASSERT_TRUE(app.frame.RouteCommand(kCmdCascade, 0));
  // Cascaded windows are smaller than the area and shifted against each other, unlike tiled ones,
  // which fill it in one direction.
  EXPECT_LT(a.WindowRect().Width(), area.Width());
  EXPECT_NE(a.WindowRect().left, b.WindowRect().left);

  a.Minimize();
  ASSERT_TRUE(app.frame.RouteCommand(kCmdArrangeIcons, 0));
  // The icon of the minimized window goes to the bottom left corner of the client area.
  EXPECT_EQ(a.WindowRect().left, 0);
  EXPECT_EQ(a.WindowRect().bottom, area.Height());
  window.DestroyChild(a);
  window.DestroyChild(b);
}

}  // namespace
