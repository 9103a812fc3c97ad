// The bars of the built program on a real X server: the main window's bars
// at start in both button looks and after a change of look, a Main Toolbox
// fly-out held open and a tool picked from it, a button's status text and
// tip, and the bar layout kept across a restart (a floating bar that a
// smaller screen leaves outside is brought back; a button named without a
// status text shows its name as its tip; under a window manager a
// bar floated before the restart stands above the main window again, not
// behind it). Pictures are taken with a
// fixed style, font set and scale factor and compared within a small
// tolerance.

#include <gtest/gtest.h>


#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/draw/image.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "startupfixture.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "support/widgetapp.h"
#include "support/xwdimage.h"
#include "xvfbdriven.h"  // the window places the X server reports, as QRects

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
constexpr int kLargeButtonWidth = 31, kLargeButtonHeight = 29;
// The third tool of the line group's fly-out (a row right of the button).
constexpr int kArrowToolX = 119, kArrowToolY = 157;
// The handles (the dotted grips) of the main toolbar and the Snap Toolbox.
constexpr int kMainToolbarGripX = 8, kMainToolbarGripY = 38;
constexpr int kSnapGripX = 25, kSnapGripY = 466;
// Where the bars are dropped: in the right dock, and far right in the
// drawing area (beyond a smaller screen's right edge).
constexpr int kRightDockX = 1265, kSnapDropY = 500;
constexpr int kFloatDropX = 1100, kFloatDropY = 600;

// The Color Toolbox docked at the right: its first group's swatch (black).
constexpr int kColorGroupX = 1253, kColorGroupY = 90;
// The View Toolbox in a row of its own below the main toolbar, where the
// kept layout puts it: its grip at the row's left.
constexpr int kViewBarGripX = 8, kViewBarGripY = 80;
constexpr int kViewBarId = 5000;
// The Tools menu's title (it opens the options sheet by its first item).
constexpr char kToolsMenu[] = "click:382,8";
// The Toolbox page of the options sheet: from the first page, Ctrl+Tab
// past View, General, Grid, Layer, Material and Light Source.
constexpr int kPagesBeforeToolbox = 6;
// The band at the left of the window that holds the docked toolboxes.
constexpr int kLeftDockBand = 48;

constexpr int kStatusBarHeight = 30;
// The top bands compared: the menu bar with the empty top dock, and with
// a main toolbar of small buttons.
constexpr int kMenuAndEmptyDock = 33;
constexpr int kMenuAndSmallToolbar = 50;
constexpr int kStrayBarSpot = 100;
constexpr char kSmallScreen[] = "1024x768x24";
constexpr int kSmallScreenWidth = 1024;
// How far from the pointer a tip may open.
constexpr int kTipReach = 40;

// Each generic family of the font set starts with its DejaVu face.
constexpr char kDejaVuFirst[] =
    "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
    "  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>\n"
    "  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>\n";

// The window system's texts in DejaVu; the program's own texts (a text
// button's) in the stand-in of their face.
class XvfbBars : public xvfbtest::XvfbFixedLook {
 protected:
  XvfbBars() : XvfbFixedLook(kDejaVuFirst) {}

  // The program's settings file beside it: the button look, and the Color
  // Toolbox shown (it starts hidden) so that every side has its bars.
  void WriteSettings(bool large, bool colour, const std::string& shown = "[Color Tool]\nShow=1\n") {
    sandbox_.root.Write("HALV97.INI", std::string("[Toolbar Button]\nSize=") + (large ? "1" : "0") +
                                          "\nColor=" + (colour ? "1" : "0") + "\n" + shown);
  }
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
// button's help texts, then a group's fly-out held open and a tool picked
// from it.
TEST_F(XvfbBars, LargeColourBarsTheirHelpTextsAndAHeldFlyOutsPick) {
  WriteSettings(true, true);
  const DrivenRun run = Drive(kNoWindowManager,
                              {"shot:start", "focus", xvfbtest::At("move", kToolboxX - 1, kArrayGroupY - 2),
                               xvfbtest::At("move", kToolboxX, kArrayGroupY), "waitpopup", "screen:hover",
                               "shot:hoverWindows", xvfbtest::At("down", kToolboxX, kLineGroupY), "screen:flyout",
                               "shot:flyoutWindows", xvfbtest::At("move", kArrowToolX, kArrowToolY), "up",
                               "shot:picked", xvfbtest::At("down", kColorGroupX, kColorGroupY), "screen:colourFlyout",
                               "shot:colourFlyoutWindows", "up"});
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
  EXPECT_LT(std::abs(tip.left() - kToolboxX), kTipReach);
  EXPECT_GT(tip.top(), kArrayGroupY);
  EXPECT_LT(tip.top(), kArrayGroupY + kTipReach);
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

  // The held button released over its third tool closes the fly-out and
  // puts that tool's image (a line with an arrowhead) on the group's button.
  for (const QRect& shown : run.Popups("picked")) EXPECT_NE(shown, flyout) << "the fly-out stayed open";
  const QRect groupButton(kToolboxX - kLargeButtonWidth / 2, kLineGroupY - kLargeButtonHeight / 2, kLargeButtonWidth,
                          kLargeButtonHeight);
  const platform::Image picked = Crop(run.Shot("picked"), groupButton);
  EXPECT_GT(testsupport::DifferingPixelShare(picked, Crop(start, groupButton)), kBarTolerance)
      << "the group's button kept its image";
  testsupport::CompareWithGolden(picked, "xvfb_bars_picked_tool.png", kBarTolerance);

  // A colour group's swatch held 300 ms opens the group's eight colours in
  // a row beside the bar, kept on the screen (the bar is at its right edge).
  // (The swatch's tip may show beside it.)
  QRect colourFlyout;
  for (const QRect& r : run.Popups("colourFlyoutWindows"))
    if (r.width() > colourFlyout.width()) colourFlyout = r;
  ASSERT_FALSE(colourFlyout.isNull()) << "no colour fly-out opened";
  EXPECT_LE(colourFlyout.right(), start.Width());
  EXPECT_LE(colourFlyout.top(), kColorGroupY);
  EXPECT_GT(colourFlyout.width(), 4 * colourFlyout.height()) << "not a row";
  testsupport::CompareWithGolden(ScreenPart(run, "colourFlyout", colourFlyout), "xvfb_bars_colour_flyout.png",
                                 kBarTolerance);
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

// The View and Material Toolboxes shown by their settings, the View
// Toolbox docked at the top where the kept layout put it: the Material
// Toolbox floats at its start place; the View Toolbox dragged by its grip
// into the right dock stands in rows of four there; and a custom toolbox
// file loaded on the Toolbox page docks at the left with a command's
// image, a text button and an external bitmap.
TEST_F(XvfbBars, TheViewBarDockedAtTheRightTheMaterialBarAndALoadedCustomToolbox) {
  WriteSettings(true, true, "[Color Tool]\nShow=1\n[View Tool]\nShow=1\n[Material Tool]\nShow=1\n");
  sandbox_.root.Write("config/Tessaloom/Halvorine.ini",
                      "[General-Summary]\nBars=1\n[General-Bar0]\nBarID=" + std::to_string(kViewBarId) +
                          "\nVisible=1\nFloating=0\nSide=0\nRow=1\nOrder=0\n");
  // The toolbox file names its tools' files in the program's folder.
  const std::string data = std::string(HALV_TEST_DATA_DIR) + "/toolbox/";
  for (const char* file : {"mine.hvt", "disc.bmp"}) fs::copy_file(data + file, sandbox_.root.File(file));
  sandbox_.root.Write("hello.tqs", "");
  std::vector<std::string> steps = {"shot:start", "screen:startScreen"};
  DragSteps(kViewBarGripX, kViewBarGripY, kRightDockX, kSnapDropY, steps);
  steps.push_back("shot:docked");
  for (const std::string& step : {std::string("focus"), std::string(kToolsMenu), std::string("key:o"),
                                  std::string("key:Return"), std::string("waitwindow:Options"), std::string("wait:1")})
    steps.push_back(step);
  // The sheet opens on its first page: on to the Toolbox page.
  for (int k = 0; k < kPagesBeforeToolbox; ++k) steps.push_back("key:ctrl+Tab");
  for (const std::string& step : {std::string("wait:1"), std::string("key:alt+l"), std::string("wait:1"),
                                  "type:" + sandbox_.root.File("mine.hvt"), std::string("key:Return"),
                                  std::string("wait:1"), std::string("shot:loaded")})
    steps.push_back(step);
  const DrivenRun run = Drive(kNoWindowManager, steps);

  const std::vector<QRect> floating = run.Popups("start");
  ASSERT_EQ(floating.size(), 1u) << "the Material Toolbox floats, alone";
  const QRect material = floating.front();
  EXPECT_EQ(material.topLeft(), QPoint(kStrayBarSpot, kStrayBarSpot));
  testsupport::CompareWithGolden(ScreenPart(run, "startScreen", material), "xvfb_bars_material.png", kBarTolerance);

  EXPECT_EQ(run.Popups("docked").size(), 1u) << "the View Toolbox floats: " << run.Value("docked.popups");
  const platform::Image docked = run.Shot("docked");
  ASSERT_FALSE(docked.IsNull());
  testsupport::CompareWithGolden(docked, "xvfb_bars_view_docked_right.png", kBarTolerance);

  EXPECT_EQ(run.Value("Options"), "shown");
  const platform::Image loaded = run.Shot("loaded");
  ASSERT_FALSE(loaded.IsNull());
  // The sheet (still open, its changes are live) lies right of the band.
  testsupport::CompareWithGolden(loaded.Copy(0, 0, kLeftDockBand, loaded.Height()), "xvfb_bars_custom_toolbox.png",
                                 kBarTolerance);
}

// A bar that floats from the start (the Material Toolbox, which docks only
// at the sides) is pulled by its grip into the right dock: it docks there,
// and stays docked after a restart.
TEST_F(XvfbBars, ABarFloatingFromTheStartDocksWhenDraggedByItsGrip) {
  const std::string shown = "[Color Tool]\nShow=1\n[Material Tool]\nShow=1\n";
  WriteSettings(true, true, shown);
  // The grip runs down the floating bar's left edge.
  constexpr int kGripInset = 4;
  std::vector<std::string> steps = {"shot:start"};
  DragSteps(kStrayBarSpot + kGripInset, kStrayBarSpot + 2 * kGripInset, kRightDockX, kSnapDropY, steps);
  steps.push_back("wait:1");
  steps.push_back("shot:docked");
  const DrivenRun run = Drive(kNoWindowManager, steps);
  ASSERT_EQ(run.Popups("start").size(), 1u) << "the Material Toolbox should float at the start";
  EXPECT_TRUE(run.Popups("docked").empty()) << "the Material Toolbox still floats: " << run.Value("docked.popups");

  const DrivenRun again = Drive(kNoWindowManager, {"shot:restarted"});
  EXPECT_TRUE(again.Popups("restarted").empty()) << "the Material Toolbox floats again after the restart";
}

// The parts of a window that show the docked bars: the bands along its
// top (`top` rows: the menu bar and the top dock), left and right edges
// (the drawing windows between them take the room the bars leave, and a
// new start sizes them afresh).
std::vector<platform::Image> DockBands(const platform::Image& window, int top) {
  constexpr int kSideBand = 48;
  return {window.Copy(0, 0, window.Width(), top), window.Copy(0, 0, kSideBand, window.Height()),
          window.Copy(window.Width() - kSideBand, 0, kSideBand, window.Height())};
}

// Each band's share of differing pixels within the tolerance.
void ExpectSameBands(const platform::Image& got, const platform::Image& wanted, int top, const char* what) {
  const std::vector<platform::Image> a = DockBands(got, top), b = DockBands(wanted, top);
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_LE(testsupport::DifferingPixelShare(a[i], b[i]), kBarTolerance) << what << ", dock band " << i;
}

// An X server of this test process's own (on the first free display) for
// windows made in the process itself; stopped when the scope ends.
class OwnXServer {
 public:
  OwnXServer(const testsupport::TempDir& dir, const std::string& screen) {
    const std::string displayFile = dir.File("own-display"), pidFile = dir.File("own-xvfb.pid");
    const std::string command = "Xvfb -displayfd 5 -screen 0 " + screen + " -nolisten tcp 5>" +
                                xvfbtest::Quoted(displayFile) + " 2>/dev/null & echo $! >" + xvfbtest::Quoted(pidFile);
    if (std::system(command.c_str()) != 0) return;
    pid_ = std::atoi(testsupport::ReadFile(pidFile).c_str());
    for (int i = 0; i < 200 && display_.empty(); ++i) {
      const std::string text = testsupport::ReadFile(displayFile);
      if (text.find('\n') != std::string::npos) display_ = ":" + text.substr(0, text.find('\n'));
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~OwnXServer() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  const std::string& Display() const { return display_; }

 private:
  int pid_ = 0;
  std::string display_;
};

// Lets the window system paint what changed.
void LetItPaint() {
  constexpr int kExposeLimitMs = 60000;
  EXPECT_TRUE(platform::SettleShownWindows(kExposeLimitMs)) << "a shown window was never exposed";
}

// A dump of this process's shown main window (null when none shows).
platform::Image DumpOwnWindow(const testsupport::TempDir& dir, const std::string& name) {
  const std::string ids = dir.File(name + ".id"), dump = dir.File(name + ".xwd");
  const std::string find = "xdotool search --all --onlyvisible --pid " + std::to_string(::getpid()) +
                           " --name '^Halvorine' >" + xvfbtest::Quoted(ids) + " 2>/dev/null";
  if (std::system(find.c_str()) != 0) return {};
  const std::string found = testsupport::ReadFile(ids);
  const std::string id = found.substr(0, found.find('\n'));
  if (id.empty()) return {};
  const std::string grab = "xwd -silent -id " + id + " >" + xvfbtest::Quoted(dump) + " 2>/dev/null";
  if (std::system(grab.c_str()) != 0) return {};
  return testsupport::ReadXwdImage(testsupport::ReadFile(dump));
}

// A new button look is taken over by the running frame: after the change
// from large colour to small monochrome buttons its window shows what a
// frame made in small monochrome buttons shows. The frame lives in this
// process, on an X server of its own: the case runs in a process of its
// own (tests/app/CMakeLists.txt).
TEST_F(XvfbBars, ANewButtonLookRedrawsEveryBarWithoutARestart) {
  // Tall enough for the large buttons' columns at the left.
  constexpr int kFrameWidth = 900, kFrameHeight = 860;
  const OwnXServer server(sandbox_.root, xvfbtest::kScreen);
  ASSERT_FALSE(server.Display().empty()) << "the X server did not start";
  const startuptest::ScopedEnv display("DISPLAY", server.Display());
  const startuptest::ScopedEnv platformEnv("QT_QPA_PLATFORM", "xcb");
  HALV_REQUIRE_WIDGETS();
  testsupport::ScopedApp scoped;
  const std::string userFile = sandbox_.root.File("bars-user.ini");
  WriteIniInt("Color Tool", "Show", 1);
  const auto makeFrame = [&] {
    auto f = std::make_unique<CMainFrame>();
    f->SetUserStoreFile(userFile);
    EXPECT_TRUE(f->LoadFrame());
    if (platform::FrameWindow* w = f->Window()) {
      w->Resize(kFrameWidth, kFrameHeight);
      w->Show();
    }
    LetItPaint();
    return f;
  };
  scoped.app.m_nButtonSize = 1;
  scoped.app.m_nColorButtons = 1;
  scoped.app.ApplyButtonGeometry();
  platform::Image large, refreshed, fresh;
  {
    auto f = makeFrame();
    large = DumpOwnWindow(sandbox_.root, "large");
    f->RefreshBarLook(false, false);
    LetItPaint();
    refreshed = DumpOwnWindow(sandbox_.root, "refreshed");
  }
  {
    auto f = makeFrame();
    fresh = DumpOwnWindow(sandbox_.root, "fresh");
  }
  ASSERT_FALSE(large.IsNull() || refreshed.IsNull() || fresh.IsNull()) << "the frame's window was not found";
  EXPECT_GT(testsupport::DifferingPixelShare(refreshed, large), kBarTolerance) << "the new look changed nothing";
  ASSERT_EQ(refreshed.Width(), fresh.Width());
  ASSERT_EQ(refreshed.Height(), fresh.Height());
  ExpectSameBands(refreshed, fresh, kMenuAndSmallToolbar, "refreshed and made in the look");
  testsupport::CompareWithGolden(refreshed, "xvfb_bars_refreshed_small_mono.png", kBarTolerance);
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
  EXPECT_GE(floating.front().left(), kSmallScreenWidth) << "the toolbar should float beyond a smaller screen's edge";

  const DrivenRun again = Drive(kNoWindowManager, {"shot:restarted", "screen:restartedScreen"});
  const platform::Image after = again.Shot("restartedScreen");
  // Without the main toolbar the top band is the menu bar and the empty
  // dock below it.
  ExpectSameBands(after, before, kMenuAndEmptyDock, "after the restart");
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

// A button whose command the string table names without a status text
// (the Main Toolbox's line group: "Line") shows its name as its tip; it
// showed none, and neither did most buttons.
TEST_F(XvfbBars, AButtonNamedWithoutAStatusTextShowsItsNameAsItsTip) {
  WriteSettings(true, true);
  const DrivenRun run = Drive(kNoWindowManager, {"focus", xvfbtest::At("move", kToolboxX - 1, kLineGroupY - 2),
                                                 xvfbtest::At("move", kToolboxX, kLineGroupY), "waitpopup",
                                                 "screen:hover", "shot:hoverWindows"});
  const std::vector<QRect> tips = run.Popups("hoverWindows");
  ASSERT_EQ(tips.size(), 1u) << "no tip is shown";
  const QRect tip = tips.front();
  EXPECT_LT(std::abs(tip.left() - kToolboxX), kTipReach);
  EXPECT_GT(tip.top(), kLineGroupY);
  EXPECT_LT(tip.top(), kLineGroupY + kTipReach);
  const platform::Image hover = run.Shot("hover");
  ASSERT_FALSE(hover.IsNull());
  testsupport::CompareWithGolden(Crop(hover, tip), "xvfb_bars_line_tip.png", kTextTolerance);
}

// Under a window manager: the Snap Toolbox floated over the drawing area
// (floated in a run without one, where the drag's points are the window's
// own) stands above the main window after a restart, where it floated. It
// was floated while the main window was not yet shown, and the window
// manager stacked the main window, mapped after it, above it: the bar was
// hidden behind it. (A screen dump does not show it: the window manager's
// frame of another depth leaves its pixels undefined in a dump of the
// screen, so the stacking is asked of the window manager.)
TEST_F(XvfbBars, AFloatingBarStandsAboveTheMainWindowAfterARestart) {
  if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
  WriteSettings(true, true);
  std::vector<std::string> steps;
  DragSteps(kSnapGripX, kSnapGripY, kFloatDropX, kFloatDropY, steps);
  steps.push_back("shot:moved");
  const DrivenRun moved = Drive(kNoWindowManager, steps);
  const std::vector<QRect> floating = moved.Popups("moved");
  ASSERT_EQ(floating.size(), 1u) << "the Snap Toolbox does not float";

  const DrivenRun again = Drive(xvfbtest::kOpenbox, {"waitpopup", "stacking:bars", "shot:restarted"});
  const std::vector<QRect> floatingAgain = again.Popups("restarted");
  ASSERT_EQ(floatingAgain.size(), 1u) << "the Snap Toolbox does not float after the restart";
  EXPECT_EQ(floatingAgain.front(), floating.front());
  EXPECT_EQ(again.Value("bars"), " above");
}

}  // namespace
