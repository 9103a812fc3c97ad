/*
 * Runs the whole program through HalvMain in a sandbox folder: once until idle with its window up,
 * and once with a switch that must end the run before a window shows.
 */
#include <gtest/gtest.h>

#include "app/halvapp.h"
#include "app/halvmain.h"
#include "platform/system/paths.h"
#include "platform/window/window.h"
#include "startupfixture.h"

TEST(Start, ComesUpOffscreenWithTitleAndShutsDownCleanly) {
  startuptest::ProgramSandbox sandbox;
  char arg0[] = "halvorine";
  char* argv[] = {arg0, nullptr};
  bool shown = false;
  std::string title;
  HalvMainOptions options;
  options.exitWhenIdle = true;
  options.programFolder = sandbox.Folder();
  // Called during the run. The values are copied to locals because they are checked after HalvMain
  // has returned.
  options.onShown = [&](platform::FrameWindow& w) {
    shown = w.IsVisible();
    title = w.Title();
    EXPECT_NE(HalvApp(), nullptr);
  };
  EXPECT_EQ(HalvMain(1, argv, options), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(title, "Halvorine");
  EXPECT_EQ(HalvApp(), nullptr) << "the application object is gone after the run";
  EXPECT_TRUE(platform::FileExists(sandbox.root.File("HALV97.INI"))) << "settings written at exit";
}

TEST(StartupSwitchRun, EndsWithoutAWindowAndWithCodeZero) {
  startuptest::ProgramSandbox sandbox;
  char arg0[] = "halvorine";
  char arg1[] = "-RESET";
  char* argv[] = {arg0, arg1, nullptr};
  bool shown = false;
  HalvMainOptions options;
  // exitWhenIdle is left unset, so the switch itself has to make HalvMain return.
  options.programFolder = sandbox.Folder();
  options.onShown = [&](platform::FrameWindow&) { shown = true; };
  EXPECT_EQ(HalvMain(2, argv, options), 0);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(platform::FileExists(sandbox.root.File("HALV97.INI")));
}
