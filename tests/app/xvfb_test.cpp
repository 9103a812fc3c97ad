// The built program on a real X server: it starts, shows its main window,
// ends through File Exit and leaves its settings written.

#include <gtest/gtest.h>


#include <algorithm>

#include <filesystem>
#include <string>

#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/usersettings.h"
#include "startupfixture.h"
#include "support/golden.h"
#include "support/tempdir.h"
#include "support/xwdimage.h"
#include "xvfbfixture.h"

namespace {

namespace fs = std::filesystem;

using xvfbtest::BuiltProgram;
using xvfbtest::FindOnPath;
using xvfbtest::Quoted;
using xvfbtest::ReadResults;

// The program runs inside a shell script, so its findings come back only through the results file,
// which is read after the whole run has ended.
TEST(XvfbProgram, StartsShowsItsWindowEndsThroughFileExitAndWritesSettings) {
  const std::string xvfb = FindOnPath("xvfb-run");
  // A missing tool skips the test rather than failing it, and this comes before any file is
  // copied.
  if (xvfb.empty() || FindOnPath("xwininfo").empty() || FindOnPath("xprop").empty())
    GTEST_SKIP() << "xvfb-run and the X utilities are not installed";
  const std::string built = BuiltProgram();
  ASSERT_FALSE(built.empty()) << "the halvorine executable was not found beside the tests";

  // The program keeps its settings beside itself: run a copy in a folder of
  // its own, with the user's folders in the sandbox too.
  startuptest::ProgramSandbox sandbox;
  const std::string program = sandbox.root.File("halvorine");
  // copy_file carries the file's permissions over, so the copy can be executed, and it throws if
  // the target already exists.
  fs::copy_file(built, program);
  const std::string results = sandbox.root.File("results.txt");
  const std::string script = std::string(HALV_TEST_DATA_DIR) + "/../xvfb_run.sh";

  // The xcb setting makes Qt use the X server whatever the caller's environment says. With -a,
  // xvfb-run picks a free server number, so runs side by side do not collide. A hang ends after 60
  // seconds with status 124, which fails the check below.
  const std::string command = "env QT_QPA_PLATFORM=xcb timeout 60 " + Quoted(xvfb) + " -a -s '-screen 0 1024x768x24' sh " +
                              Quoted(script) + " " + Quoted(program) + " " + Quoted(results) + " >/dev/null 2>&1";
  // Output went to /dev/null, so the log beside the results file is the only account of a failure;
  // it is read only when the check fails.
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(results + ".log");

  const std::map<std::string, std::string> seen = ReadResults(results);
  // The map is const, so values are read with at(), which throws for a key that was not written.
  // An empty value stops here because the checks below describe this window.
  ASSERT_FALSE(seen.at("window").empty()) << "no main window appeared";
  EXPECT_EQ(seen.at("pid"), seen.at("started")) << "the window belongs to the program";
  // X reports IsViewable only when the window and all its ancestors are mapped.
  EXPECT_EQ(seen.at("map"), "IsViewable");
  EXPECT_NE(seen.at("class").find("halvorine"), std::string::npos);
  EXPECT_EQ(seen.at("exit"), "0") << testsupport::ReadFile(results + ".log");

  // The settings file beside the program, and the window placement that
  // the frame writes when File Exit closes it.
  const std::string settings = sandbox.root.File("HALV97.INI");
  ASSERT_TRUE(platform::FileExists(settings));
  // The default of -1 differs from the expected 1, so a missing key fails instead of passing
  // unnoticed.
  EXPECT_EQ(platform::ProfileReadInt("Select Mode", "2DSelect", -1, settings), 1);
  platform::UserSettings store(sandbox.UserStore());
  // Only the presence of the section is checked, not the placement stored in it.
  EXPECT_TRUE(store.HasSection("Window Size"));
}


TEST(XvfbProgram, ShowsADrawingNamedOnTheCommandLineAsTheGoldenPicture) {
  const std::string xvfb = FindOnPath("xvfb-run");
  if (xvfb.empty() || FindOnPath("xwininfo").empty() || FindOnPath("xwd").empty())
    GTEST_SKIP() << "xvfb-run, xwininfo and xwd are not installed";
  const std::string built = BuiltProgram();
  ASSERT_FALSE(built.empty()) << "the halvorine executable was not found beside the tests";

  startuptest::ProgramSandbox sandbox;
  const std::string program = sandbox.root.File("halvorine");
  fs::copy_file(built, program);
  // A house of lines, drawn in a plan view.
  CHALVDoc drawn;
  drawn.m_n2DDrawing = 1;
  // Each row is x1, y1, x2, y2: four walls closing a 200 by 120 rectangle, then two roof lines
  // meeting at (100, 190).
  const double house[][4] = {{0, 0, 200, 0},    {200, 0, 200, 120}, {200, 120, 0, 120},
                             {0, 120, 0, 0},    {0, 120, 100, 190}, {100, 190, 200, 120}};
  for (const auto& l : house) doctest::AddLine(drawn, l[0], l[1], l[2], l[3]);
  const std::string drawing = sandbox.root.File("house.hv");
  // The drawing must be on disk before the launch, as the program receives only its path.
  ASSERT_EQ(CompoundDocument(drawn).SaveDocument(drawing, ContainerSaveOptions{}), 1);

  const std::string results = sandbox.root.File("results.txt");
  const std::string dump = sandbox.root.File("shot.xwd");
  const std::string script = std::string(HALV_TEST_DATA_DIR) + "/../xvfb_view.sh";
  const std::string command = "env QT_QPA_PLATFORM=xcb timeout 60 " + Quoted(xvfb) + " -a -s '-screen 0 1024x768x24' sh " +
                              Quoted(script) + " " + Quoted(program) + " " + Quoted(drawing) + " " + Quoted(results) +
                              " " + Quoted(dump) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(results + ".log");
  const std::map<std::string, std::string> seen = ReadResults(results);
  ASSERT_FALSE(seen.at("window").empty()) << "no main window appeared";
  // Everything below depends on the dump, so a failed one ends the test here.
  ASSERT_EQ(seen.at("dump"), "0");
  EXPECT_EQ(seen.at("exit"), "0") << testsupport::ReadFile(results + ".log");

  const platform::Image shot = testsupport::ReadXwdImage(testsupport::ReadFile(dump));
  ASSERT_FALSE(shot.IsNull()) << "the window dump could not be read";
  const platform::IntRect area = testsupport::ViewArea(shot, 200);
  ASSERT_FALSE(area.IsEmpty()) << "no drawing view in the window";
  // Cropping to the drawing view keeps the menus and the window's frame out of the comparison.
  const platform::Image view = shot.Copy(area.left, area.top, area.Width(), area.Height());
  // Counts pure black pixels. The mask drops the top byte, so 0xFF000000 counts as ink while a
  // grey such as 0xFF808080 does not.
  int inked = 0;
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x) inked += (view.Pixel(x, y) & 0xFFFFFFu) == 0u;
  // An empty view is reported in plain words here, and the comparison below still runs.
  EXPECT_GT(inked, 300) << "the drawing is not shown";
  testsupport::CompareWithGolden(view, "xvfb_house_view.png", 0.005);
}

// A termination request must end the program in every state, not only
// when it is idle: here while the box that refuses a file is up (a loop of
// the window system's own, inside the start-up).
TEST(XvfbProgram, EndsOnSigtermWhileAMessageBoxIsUp) {
  const std::string xvfb = FindOnPath("xvfb-run");
  if (xvfb.empty() || FindOnPath("xwininfo").empty()) GTEST_SKIP() << "xvfb-run and xwininfo are not installed";
  const std::string built = BuiltProgram();
  ASSERT_FALSE(built.empty()) << "the halvorine executable was not found beside the tests";
  startuptest::ProgramSandbox sandbox;
  const std::string program = sandbox.root.File("halvorine");
  fs::copy_file(built, program);
  // The name has a drawing's extension, so only the content shows that it is none.
  const std::string notADrawing = sandbox.root.File("notes.hv");
  sandbox.root.Write("notes.hv", "these are notes, not a drawing");

  const std::string results = sandbox.root.File("results.txt");
  const std::string script = std::string(HALV_TEST_DATA_DIR) + "/../xvfb_term.sh";
  const std::string command = "env QT_QPA_PLATFORM=xcb timeout 60 " + Quoted(xvfb) + " -a -s '-screen 0 1024x768x24' sh " +
                              Quoted(script) + " " + Quoted(program) + " " + Quoted(notADrawing) + " " +
                              Quoted(results) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(results + ".log");
  const std::map<std::string, std::string> seen = ReadResults(results);
  // The main window and the message box.
  ASSERT_EQ(seen.at("windows"), "2") << testsupport::ReadFile(results + ".log");
  ASSERT_EQ(seen.at("ended"), "yes") << "the program stayed after SIGTERM";
  // A shell reports a process killed by SIGTERM as 143 (128 + 15), so 0 asks for an orderly exit,
  // not just an end.
  EXPECT_EQ(seen.at("exit"), "0") << testsupport::ReadFile(results + ".log");
}

}  // namespace
