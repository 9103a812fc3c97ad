// Keyboard customisation on the built program under a real X server, as a
// user does it: Options on the Keyboard page, Rysuj, Linia, New Key L with
// Ctrl and Shift, Assign, Save As Default, OK. The key then starts Line
// (its prompt in the status bar, as the menu's Linia shows it), the opened
// Rysuj menu shows the key beside Linia, and a restart keeps both; a key
// assigned without Save As Default is gone after a restart. On the Menu
// page a separator and an item for a program are put on the File menu and
// kept by Save As Default: after a restart both are there and the item
// starts its program; Reset brings the built-in menu back and deletes
// HV97MENU.SYS.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/image.h"
#include "platform/storage/filebytes.h"
#include "support/golden.h"
#include "ui/options/keyfile.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;

constexpr int kStatusStrip = 18;  // the status bar's height, near enough
constexpr char kView[] = "move:640,500";

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

// The keys that open the sheet on the Keyboard page through the typed
// command, pick Rysuj and the first item starting with `letter` on it and
// the key `key` with Ctrl and Shift, and Assign.
std::vector<std::string> AssignSteps(const std::string& letter, const std::string& key) {
  return {"focus",      kView,          "key:space",  "wait:1",     "type:Keyboard", "key:Return",
          "waitwindow:Options", "wait:1", "key:alt+c", "type:R",    "wait:1",        "key:alt+o",
          "type:" + letter, "wait:1",   "key:alt+n",  "type:" + key, "wait:1",       "key:Tab",
          "key:Tab",    "key:space",    "key:Tab",    "key:space",  "key:Tab",       "key:space",
          "wait:1"};
}

platform::Image StatusStrip(const platform::Image& shot) {
  return shot.Copy(0, shot.Height() - kStatusStrip, shot.Width() / 2, kStatusStrip);
}

class XvfbCustomize : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names));
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
  }
  std::vector<platform::AcceleratorEntry> SavedKeys() {
    platform::FileBytes bytes;
    if (!bytes.Read(sandbox_.root.File("HV97KEY.SYS"))) return {};
    const auto read = ParseKeyboardFile(bytes.View());
    return read ? read->entries : std::vector<platform::AcceleratorEntry>();
  }
};

TEST_F(XvfbCustomize, AnAssignedKeyStartsItsCommandShowsInTheMenuAndOutlivesARestart) {
  std::vector<std::string> steps{"focus", kView, "wait:1", "shot:idle"};
  Append(steps, AssignSteps("L", "L"));
  // Save As Default is the next button; then the list takes the focus back,
  // so that Return is the sheet's OK.
  Append(steps, {"key:Tab", "key:space", "wait:1", "key:alt+c", "key:Return", "wait:1"});
  Append(steps, {"focus", kView, "key:ctrl+shift+l", "wait:1", "shot:key", "key:Escape", "wait:1",
                 xvfbtest::kDrawMenu, "wait:1", "screen:menu", xvfbtest::kLineItem, "wait:1", kView, "wait:1",
                 "shot:chosen", "key:Escape", "wait:1"});
  const DrivenRun run = Drive(kNoWindowManager, steps);

  const auto saved = SavedKeys();
  const platform::AcceleratorEntry wanted{15, 'L', 10025};  // virtual, no inversion, Shift, Ctrl
  EXPECT_NE(std::find(saved.begin(), saved.end(), wanted), saved.end()) << "HV97KEY.SYS holds the key";
  const platform::Image idle = run.Shot("idle");
  const platform::Image key = run.Shot("key");
  const platform::Image chosen = run.Shot("chosen");
  ASSERT_FALSE(idle.IsNull());
  ASSERT_FALSE(key.IsNull());
  ASSERT_FALSE(chosen.IsNull());
  EXPECT_NE(StatusStrip(idle), StatusStrip(key)) << "the key started a command";
  EXPECT_EQ(StatusStrip(key), StatusStrip(chosen)) << "the prompt is Line's, as the menu starts it";
  const platform::Image menu = testsupport::ReadXwdImage(testsupport::ReadFile(run.DumpPath("menu.xwd")));
  ASSERT_FALSE(menu.IsNull());
  testsupport::CompareWithGolden(menu.Copy(150, 20, 280, 60), "xvfb_customize_draw_menu.png", 0.02);

  // A restart reads HV97KEY.SYS: the key and the menu text are there.
  const DrivenRun again = Drive(kNoWindowManager, {"focus", kView, "wait:1", "shot:idle", "key:ctrl+shift+l",
                                                   "wait:1", "shot:key", "key:Escape", "wait:1", xvfbtest::kDrawMenu,
                                                   "wait:1", "screen:menu", "key:Escape", "wait:1"});
  const platform::Image againKey = again.Shot("key");
  ASSERT_FALSE(againKey.IsNull());
  EXPECT_EQ(StatusStrip(againKey), StatusStrip(key));
  const platform::Image againMenu = testsupport::ReadXwdImage(testsupport::ReadFile(again.DumpPath("menu.xwd")));
  ASSERT_FALSE(againMenu.IsNull());
  testsupport::CompareWithGolden(againMenu.Copy(150, 20, 280, 60), "xvfb_customize_draw_menu.png", 0.02);
}

TEST_F(XvfbCustomize, AKeyAssignedWithoutSaveAsDefaultIsGoneAfterARestart) {
  std::vector<std::string> steps{"focus", kView, "wait:1", "shot:idle"};
  Append(steps, AssignSteps("L", "L"));
  Append(steps, {"key:alt+c", "key:Return", "wait:1", "focus", kView, "key:ctrl+shift+l", "wait:1", "shot:key",
                 "key:Escape", "wait:1"});
  const DrivenRun run = Drive(kNoWindowManager, steps);
  const platform::Image idle = run.Shot("idle");
  ASSERT_FALSE(idle.IsNull());
  EXPECT_NE(StatusStrip(idle), StatusStrip(run.Shot("key"))) << "the key works in this run";
  EXPECT_FALSE(std::filesystem::exists(sandbox_.root.File("HV97KEY.SYS")));
  const DrivenRun again = Drive(kNoWindowManager, {"focus", kView, "wait:1", "shot:idle", "key:ctrl+shift+l",
                                                   "wait:1", "shot:key"});
  const platform::Image againIdle = again.Shot("idle");
  ASSERT_FALSE(againIdle.IsNull());
  EXPECT_EQ(StatusStrip(againIdle), StatusStrip(again.Shot("key"))) << "the key does nothing after a restart";
}

// The Menu page through the typed command, Plik edited at its first
// position: a separator, then the program of the executable folder.
TEST_F(XvfbCustomize, MenuItemsForAProgramAndASeparatorOutliveARestartUntilReset) {
  const std::string programs = sandbox_.root.File("programs");
  std::filesystem::create_directory(programs);
  const std::string mark = sandbox_.root.File("ran.txt");
  {
    std::ofstream(programs + "/mark.sh") << "#!/bin/sh\necho ran > '" << mark << "'\n";
  }
  ::chmod((programs + "/mark.sh").c_str(), 0755);
  {
    std::ofstream(sandbox_.root.File("HALV97.INI")) << "[Path Options]\nExecutableDir=" << programs << "\n";
  }
  const std::string script = sandbox_.root.File("HV97MENU.SYS");
  const std::vector<std::string> openPage{"focus", kView, "key:space", "wait:1", "type:CustomizeMenu", "key:Return",
                                          "waitwindow:Options", "wait:1"};
  std::vector<std::string> steps = openPage;
  // Separator: Commands, then past Menu to Change and the position (the
  // name and Change are off) to Add.
  Append(steps, {"key:alt+o", "type:>", "wait:1", "key:Tab", "key:Tab", "key:Tab", "key:space", "wait:1"});
  // The program: the Executable category, its file (the list's label turns
  // to "Files:", without a mnemonic), then past the lists and the name to
  // Add; Save As Default five buttons on.
  Append(steps, {"key:alt+c", "type:Ex", "wait:1", "key:Tab", "type:m", "wait:1", "key:Tab", "key:Tab", "key:Tab",
                 "key:Tab", "key:space", "wait:1", "key:Tab", "key:Tab", "key:Tab", "key:Tab", "key:Tab", "key:space",
                 "wait:1", "key:alt+c", "key:Return", "wait:1"});
  Drive(kNoWindowManager, steps);
  ASSERT_TRUE(std::filesystem::exists(script));
  const std::string saved = testsupport::ReadFile(script);
  EXPECT_NE(saved.find("        MENUITEM \"mark\","), std::string::npos) << saved.substr(0, 400);
  EXPECT_NE(saved.find("        MENUITEM SEPARATOR\r\n        MENUITEM \"&Nowy"), std::string::npos);

  // After a restart: the item is first on Plik and starts the program.
  const DrivenRun again = Drive(kNoWindowManager, {"focus", kView, "wait:1", xvfbtest::kFileMenu, "wait:1",
                                                   "screen:custom", "key:Down", "key:Return", "wait:1"});
  for (int i = 0; i < 100 && !std::filesystem::exists(mark); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(mark)) << "the item started its program";
  const auto menuOf = [](const DrivenRun& run, const char* name) {
    const platform::Image screen = testsupport::ReadXwdImage(testsupport::ReadFile(run.DumpPath(name)));
    return screen.IsNull() ? screen : screen.Copy(0, 20, 280, 60);
  };
  testsupport::CompareWithGolden(menuOf(again, "custom.xwd"), "xvfb_customize_file_menu.png", 0.02);

  // Reset: the built-in menu, the script gone.
  std::vector<std::string> reset = openPage;
  Append(reset, {"key:alt+r", "wait:1", "key:alt+c", "key:Return", "wait:1", "focus", kView, xvfbtest::kFileMenu,
                 "wait:1", "screen:reset", "key:Escape", "wait:1"});
  const DrivenRun afterReset = Drive(kNoWindowManager, reset);
  EXPECT_FALSE(std::filesystem::exists(script));
  const platform::Image resetMenu = menuOf(afterReset, "reset.xwd");
  ASSERT_FALSE(resetMenu.IsNull());
  testsupport::CompareWithGolden(resetMenu, "xvfb_customize_builtin_file_menu.png", 0.02);
}

}  // namespace
