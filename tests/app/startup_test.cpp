// Start-up without a display: the command-line switches, the normal start,
// idle work and the settings written at exit and read at the next start.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/halvapp.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/usersettings.h"
#include "startupfixture.h"
#include "support/busdaemon.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

using Switch = StartCommandLine::Switch;

// One command line with the value expected in every field of the parse result. The line doubles as
// the label of a failure, so a new row needs a text of its own.
struct ParseCase {
  const char* line;
  Switch switchName;
  bool noDrawing;
  bool embedding;
  bool automation;
  const char* fileName;
};

// The whole line is matched, without regard to case and with either "-" or "/" in front. What
// matches no switch becomes the file name unchanged: "-x" keeps its dash, and "my drawing.hv" is
// not split at the blank. "-newer" shows that a switch name at the start of a longer word does not
// count, while "-e", "/Edit" and "-empty" are spellings of the same request.
TEST(StartupCommandLine, SwitchesAndFileNames) {
  const ParseCase cases[] = {
      {"-regserver", Switch::kRegServer, false, false, false, ""},
      {"/RegServer", Switch::kRegServer, false, false, false, ""},
      {"-REGSERVER", Switch::kRegServer, false, false, false, ""},
      {"/unregserver", Switch::kUnregServer, false, false, false, ""},
      {"-Reset", Switch::kReset, false, false, false, ""},
      {"-new", Switch::kNew, false, false, false, ""},
      {"-NEW", Switch::kNew, false, false, false, ""},
      // A switch name with more text is no switch: the line is a file name.
      {"-regserver now", Switch::kNone, false, false, false, "-regserver now"},
      {"-newer", Switch::kNone, false, false, false, "-newer"},
      {"-empty", Switch::kNone, true, false, false, ""},
      {"-e", Switch::kNone, true, false, false, ""},
      {"/Edit", Switch::kNone, true, false, false, ""},
      {"-Embedding", Switch::kNone, false, true, false, ""},
      {"/automation", Switch::kNone, false, false, true, ""},
      {"", Switch::kNone, false, false, false, ""},
      {"plan.hv", Switch::kNone, false, false, false, "plan.hv"},
      {"-x", Switch::kNone, false, false, false, "-x"},
      {"my drawing.hv", Switch::kNone, false, false, false, "my drawing.hv"},
  };
  // The checks go on after a mismatch, so one run reports all the wrong rows. Parsing is a static
  // call and needs no application object.
  for (const ParseCase& c : cases) {
    const StartCommandLine cl = CHALVApp::ParseCommandLine(c.line);
    EXPECT_EQ(cl.switchName, c.switchName) << c.line;
    EXPECT_EQ(cl.noDrawing, c.noDrawing) << c.line;
    EXPECT_EQ(cl.embedding, c.embedding) << c.line;
    EXPECT_EQ(cl.automation, c.automation) << c.line;
    EXPECT_EQ(cl.fileName, c.fileName) << c.line;
  }
}

// The commands start-up left in the queue for the main frame, in order.
std::vector<std::uint16_t> PostedCommands(CHALVApp& app) {
  std::vector<std::uint16_t> ids;
  platform::Message msg;
  // Messages are taken out of the queue, so a second call returns only what was posted since the
  // first. Some tests call this just to clear away the commands of the start.
  while (app.m_messageLoop.PeekMessage(msg, platform::kPmRemove)) {
    // Messages of other kinds are removed and dropped here too. A test that wants to see a quit
    // message must not call this between the action and its check.
    if (msg.message == platform::kWmCommand) ids.push_back(platform::CommandIdOf(msg.wParam));
  }
  return ids;
}

// Runs the real application inside a temporary folder. Start makes one run and End finishes it;
// the sandbox lives for the whole test, so a second Start finds the files the first run left. That
// is how the tests follow settings from one run to the next.
class StartupTest : public ::testing::Test {
 protected:
  // A run with the command line; the application stays for the checks.
  bool Start(const std::string& line) {
    // End must come before another Start in the same test. The assignment builds the new
    // application while the old one still exists and then destroys the old one without its
    // ExitInstance, so that run's exit work would be skipped.
    app = std::make_unique<CHALVApp>();
    boxes = std::make_unique<testsupport::RecordingMessageBox>();
    // Folder and command line are set before InitInstance, so the run works on the sandbox from
    // its first step.
    app->m_strProgramFolder = sandbox.Folder();
    app->m_strCommandLine = line;
    return app->InitInstance();
  }
  // ExitInstance and the application's end (the settings write).
  void End() {
    // The recorder goes before ExitInstance, so boxes can be checked only between Start and End.
    // Each Start makes a new one, so the counts begin at zero again.
    boxes.reset();
    // The test for null lets End run twice: TearDown calls it again after a test that ended its
    // run itself, or that was skipped before any Start. ExitInstance is called even when
    // InitInstance returned false.
    if (app) app->ExitInstance();
    app.reset();
  }
  // GoogleTest calls this after a failed assertion or a skip as well, so the application has ended
  // before the sandbox member is destroyed.
  void TearDown() override { End(); }

  std::string SettingsFile() const { return sandbox.root.File("HALV97.INI"); }

  // Declared first and therefore destroyed last, after the application and the recorder that work
  // in it.
  startuptest::ProgramSandbox sandbox;
  std::unique_ptr<CHALVApp> app;
  std::unique_ptr<testsupport::RecordingMessageBox> boxes;
};

// What each switch leaves behind, and that the run ends without settings.
struct SwitchCase {
  const char* line;
  bool initResult;
  bool userStoreKept;         // the store of the application title
  bool productStoreKept;      // the "Halvorine 97" store
  bool keyFilesKept;          // HV97KEY.SYS and HV97MENU.SYS
  bool summaryKept;           // "General-Summary" and the bar sections
  // Set for the two registration switches, the same rows in which InitInstance returns false; the
  // other two leave the queue without a quit message.
  bool quitPosted;
};

// Each row fills both stores and writes both key files, makes one run and then looks at what is
// left on disk. "/unregserver" takes away the product store and the key files but leaves the
// title's store whole; "-reset" clears only sections inside the title's store; "/NEW" removes that
// store altogether.
TEST_F(StartupTest, EachSwitchDoesItsWorkAndEndsTheRunWithoutSettings) {
  const SwitchCase cases[] = {
      {"-REGSERVER", false, true, true, true, true, true},
      {"/unregserver", false, true, false, false, true, true},
      {"-reset", true, true, true, true, false, false},
      {"/NEW", true, false, true, true, false, false},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.line);
    platform::UserSettings store(sandbox.UserStore());
    store.WriteInt("Window Size", "Left", 10);
    store.WriteInt("General-Summary", "Bars", 3);
    // The three bar sections are numbered from 0 without a gap, in step with the count of 3 in the
    // summary, so a reset has a complete set to work on.
    for (const char* bar : {"General-Bar0", "General-Bar1", "General-Bar2"}) store.WriteInt(bar, "Visible", 1);
    platform::UserSettings product(sandbox.UserStore("Halvorine 97"));
    product.WriteInt("General-Bar0", "Visible", 1);
    sandbox.root.Write("HV97KEY.SYS", "keys");
    sandbox.root.Write("HV97MENU.SYS", "menu");

    EXPECT_EQ(Start(c.line), c.initResult);
    EXPECT_TRUE(app->m_startup.switchRan);
    // The code is 0 also where InitInstance returned false: for a switch, false means that the
    // work is done, not that it failed.
    EXPECT_EQ(app->m_startup.exitCode, 0);
    EXPECT_EQ(app->m_pMainWnd, nullptr) << "a switch run makes no main frame";
    // The queue belongs to the application, so it has to be read before End destroys it. It is
    // read to its end because other messages may stand before the quit message.
    bool quit = false;
    platform::Message msg;
    while (app->m_messageLoop.PeekMessage(msg, platform::kPmRemove)) quit = quit || msg.message == platform::kWmQuit;
    EXPECT_EQ(quit, c.quitPosted);
    End();

    // End has called ExitInstance by now, so this shows that the exit itself held back the
    // settings.
    EXPECT_FALSE(platform::FileExists(SettingsFile())) << "no settings after a switch";
    EXPECT_EQ(platform::FileExists(sandbox.root.File("HV97KEY.SYS")), c.keyFilesKept);
    EXPECT_EQ(platform::FileExists(sandbox.root.File("HV97MENU.SYS")), c.keyFilesKept);
    EXPECT_EQ(platform::FileExists(sandbox.UserStore("Halvorine 97")), c.productStoreKept);
    EXPECT_EQ(platform::FileExists(sandbox.UserStore()), c.userStoreKept);
    // After "/NEW" there is no store to open, so the summary column of that row is not checked.
    if (c.userStoreKept) {
      // The store is opened anew, so the checks go by what the run left on disk and not by the
      // object that filled it.
      platform::UserSettings after(sandbox.UserStore());
      EXPECT_EQ(after.HasSection("General-Summary"), c.summaryKept);
      EXPECT_EQ(after.HasSection("General-Bar0"), c.summaryKept);
      EXPECT_EQ(after.HasSection("General-Bar2"), c.summaryKept);
      EXPECT_EQ(after.GetInt("Window Size", "Left", 0), 10) << "the placement stays";
    }
    // Fresh state for the next switch.
    std::remove(sandbox.UserStore().c_str());
    std::remove(sandbox.UserStore("Halvorine 97").c_str());
  }
}

// The summary section is what lets a reset touch the bars. Without it all six bar sections, 0 to
// 5, stay, although they are numbered without a gap.
TEST_F(StartupTest, ResetWithoutSummaryKeepsTheBarSections) {
  platform::UserSettings store(sandbox.UserStore());
  for (int n = 0; n <= 5; ++n) store.WriteInt("General-Bar" + std::to_string(n), "Visible", 1);
  EXPECT_TRUE(Start("-RESET"));
  End();
  platform::UserSettings after(sandbox.UserStore());
  for (int n = 0; n <= 5; ++n) EXPECT_TRUE(after.HasSection("General-Bar" + std::to_string(n))) << n;
}

TEST_F(StartupTest, ResetStopsAtTheFirstMissingBarSection) {
  platform::UserSettings store(sandbox.UserStore());
  store.WriteInt("General-Summary", "Bars", 2);
  // Section 2 is left out on purpose. The reset counts up from 0, removes 0 and 1, finds no 2 and
  // stops, so 3 survives.
  for (int n : {0, 1, 3}) store.WriteInt("General-Bar" + std::to_string(n), "Visible", 1);
  EXPECT_TRUE(Start("-reset"));
  End();
  platform::UserSettings after(sandbox.UserStore());
  EXPECT_FALSE(after.HasSection("General-Bar0"));
  EXPECT_FALSE(after.HasSection("General-Bar1"));
  EXPECT_TRUE(after.HasSection("General-Bar3"));
}

TEST_F(StartupTest, NormalStartMakesANewDrawingAndPostsSelectMode) {
  ASSERT_TRUE(Start(""));
  ASSERT_NE(app->m_pMainWnd, nullptr);
  ASSERT_NE(app->m_pDocTemplate, nullptr);
  EXPECT_TRUE(app->m_startup.complete);
  EXPECT_TRUE(app->m_startup.settingsLoaded);
  ASSERT_EQ(app->m_pDocTemplate->DocumentCount(), 1u);
  CHALVDoc* doc = app->m_pDocTemplate->Document(0);
  EXPECT_EQ(app->m_pMainWnd->GetActiveChildDocument(), doc);
  EXPECT_EQ(app->GetCurrentDocument(), doc);
  EXPECT_EQ(app->m_pDocTemplate->GetTitle(doc), "Untitled-1");
  // With no settings file the select mode command is 10000; a stored 2DSelect of 0 makes it 10001,
  // as later tests show.
  EXPECT_EQ(PostedCommands(*app), std::vector<std::uint16_t>{10000});
  EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(StartupTest, NoDrawingSwitchStartsEmptyAndPostsNoStartupPrograms) {
  // Both start-up programs are set up, so their absence from the queue can only come from the
  // switch. They are read from HV97DEF.INI, not from the settings file written at exit.
  platform::ProfileWriteString("Startup Program", "Executable", "tool", sandbox.root.File("HV97DEF.INI"));
  platform::ProfileWriteString("Startup Program", "Tarquell", "prog.tqx", sandbox.root.File("HV97DEF.INI"));
  ASSERT_TRUE(Start("-e"));
  EXPECT_EQ(app->m_pDocTemplate->DocumentCount(), 0u);
  EXPECT_EQ(app->m_pMainWnd->GetActiveChildDocument(), nullptr);
  EXPECT_EQ(PostedCommands(*app), std::vector<std::uint16_t>{10000});
}

TEST_F(StartupTest, StartupProgramsArePostedExecutableFirstThenSelectMode) {
  platform::ProfileWriteString("Startup Program", "Executable", "tool", sandbox.root.File("HV97DEF.INI"));
  platform::ProfileWriteString("Startup Program", "Tarquell", "prog.tqx", sandbox.root.File("HV97DEF.INI"));
  platform::ProfileWriteString("Select Mode", "2DSelect", "0", SettingsFile());
  ASSERT_TRUE(Start(""));
  // The executable's command, 11999, has the higher number but comes first. The whole vector is
  // compared, so a changed order fails as well as a missing command.
  EXPECT_EQ(PostedCommands(*app), (std::vector<std::uint16_t>{11999, 11499, 10001}));
  EXPECT_EQ(app->m_n2DSelect, 0);
  EXPECT_EQ(app->m_n2DSelectCopy1, 0);
  EXPECT_EQ(app->m_n2DSelectCopy2, 0);
}

TEST_F(StartupTest, FileThatCannotBeOpenedIsReportedAndTheStartGoesOn) {
  ASSERT_TRUE(Start(sandbox.root.File("missing.hv")));
  // No empty drawing takes the place of the file that failed: the run goes on with no document,
  // unlike a start without a file name.
  EXPECT_EQ(app->m_pDocTemplate->DocumentCount(), 0u);
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_NE(boxes->boxes[0].text.find("missing.hv"), std::string::npos);
  EXPECT_TRUE(app->m_startup.complete);
}

TEST_F(StartupTest, ExistingFileThatIsNoDrawingIsReportedAndTheStartGoesOn) {
  const std::string file = sandbox.root.Write("plan.hv", "not read");
  ASSERT_TRUE(Start(file));
  EXPECT_EQ(app->m_pDocTemplate->DocumentCount(), 0u);
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, file + " is not a drawing that Halvorine can open.");
  EXPECT_TRUE(app->m_startup.complete);
}

TEST_F(StartupTest, TipIsPendingOnlyWithTheTipsFileAndWithoutAFileName) {
  ASSERT_TRUE(Start(""));
  EXPECT_FALSE(app->m_startup.tipPending) << "no tips file";
  End();
  // The tips file stays in the sandbox for the third run too, so there the file name alone keeps
  // the tip away.
  sandbox.root.Write("HV97TIPS.TXT", "tip\n");
  ASSERT_TRUE(Start("-e"));
  EXPECT_TRUE(app->m_startup.tipPending) << "-e still shows the tip";
  End();
  ASSERT_TRUE(Start(sandbox.root.File("missing.hv")));
  EXPECT_FALSE(app->m_startup.tipPending) << "a file name never shows the tip";
}

// The standard D-Bus variable from which a program learns the address of its session bus. The
// tests clear it or point it at a private daemon before Start.
constexpr char kSessionBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";

TEST_F(StartupTest, EmbeddingIsRefusedAndAutomationNeedsASessionBus) {
  const startuptest::ScopedEnv noBus(kSessionBusVariable, std::nullopt);
  EXPECT_FALSE(Start("-Embedding"));
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, "Halvorine cannot serve embedded drawings.");
  EXPECT_EQ(app->m_startup.exitCode, 1);
  End();
  EXPECT_FALSE(platform::FileExists(SettingsFile())) << "refused before the settings were loaded";
  EXPECT_FALSE(Start("/Automation"));
  // One box again, not two, since the second Start brought a new recorder.
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, "Halvorine cannot be driven by other programs: the session bus cannot be reached.");
  EXPECT_EQ(app->m_startup.exitCode, 1);
  End();
  // An ordinary run goes on without automation.
  EXPECT_TRUE(Start(""));
  EXPECT_EQ(app->m_automation.server, nullptr);
}

TEST_F(StartupTest, ARunForAutomationServesTheApplicationObjectUntilItsBusGoes) {
  HALV_REQUIRE_WIDGETS();
  testsupport::BusDaemon daemon;
  if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
  // Set before Start, so that the application connects to the test's daemon and not to the user's
  // own session bus.
  const startuptest::ScopedEnv bus(kSessionBusVariable, daemon.Address());
  ASSERT_TRUE(Start("/Automation"));
  EXPECT_TRUE(boxes->boxes.empty());
  ASSERT_NE(app->m_automation.server, nullptr);
  EXPECT_EQ(app->m_pDocTemplate->DocumentCount(), 0u) << "a run for a client opens no drawing of its own";
  if (platform::FrameWindow* window = app->m_pMainWnd->Window()) EXPECT_FALSE(window->IsVisible());

  std::string whyNot;
  std::unique_ptr<platform::bus::SessionBus> client = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(client) << whyNot;
  const platform::bus::Reply version =
      client->GetProperty("Halvorine.Application", "/Halvorine/Application", "Halvorine.Application", "ProgramVersion");
  ASSERT_FALSE(version.Failed()) << version.errorMessage;
  // A reply with no value or with a value of another type throws here, which GoogleTest reports as
  // a failure of this test.
  EXPECT_EQ(std::get<std::string>(version.values.at(0)), "9.00");
  client.reset();

  // The bus goes: the run is asked to end (its main window gets WM_CLOSE).
  daemon.Stop();
  platform::Message close;
  bool asked = false;
  // The application learns of the lost bus some time after the stop, so the queue is polled. 20000
  // turns with a sleep of 1 ms give it at least 20 seconds; the loop ends at the first hit.
  for (int turn = 0; turn < 20000 && !asked; ++turn) {
    // Both ends of the message range are the close message, so other messages cannot be mistaken
    // for it.
    asked = app->m_messageLoop.PeekMessage(close, 0, platform::kWmClose, platform::kWmClose);
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(asked);
}

TEST_F(StartupTest, AClientRunsTheActiveDrawingsCommands) {
  HALV_REQUIRE_WIDGETS();
  testsupport::BusDaemon daemon;
  if (!daemon.Running()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/install-deps.sh brings it)";
  const startuptest::ScopedEnv bus(kSessionBusVariable, daemon.Address());
  // The command names come from the program's name file.
  sandbox.root.Write("HV97CMD.INI",
                     testsupport::ReadFile(std::string(HALV_TEST_DATA_DIR) + "/../../../resources/files/HV97CMD.INI"));
  ASSERT_TRUE(Start(""));
  CHALVDoc* doc = app->m_pMainWnd->GetActiveChildDocument();
  ASSERT_NE(doc, nullptr);
  PointRecord line[2] = {{0, 0, 0, 1, 0}, {10, 5, 0, 1, 0}};
  // One entity is enough to tell the steps below apart: the selection goes from 0 to 1 and back,
  // and erasing leaves the drawing empty.
  ASSERT_EQ(doc->AddEntity(kEntVector, line, 2, "", 1), 1);

  std::string whyNot;
  auto client = platform::bus::SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(client) << whyNot;
  constexpr char kApp[] = "Halvorine.Application";
  const platform::bus::Reply active = client->GetProperty(kApp, "/Halvorine/Application", kApp, "ActiveDocument");
  ASSERT_FALSE(active.Failed()) << active.errorMessage;
  const std::string document = std::get<platform::bus::ObjectPath>(active.values.at(0)).path;
  EXPECT_EQ(document, "/Halvorine/Document/1");

  auto run = [&](const std::string& member, const std::vector<platform::bus::Value>& arguments) {
    const platform::bus::Reply reply = client->Call(kApp, document, "Halvorine.Document", member, arguments);
    EXPECT_FALSE(reply.Failed()) << member << ": " << reply.errorMessage;
    // A failed call yields -100, which no check below expects, so the comparison fails as well and
    // nothing is read from an empty reply.
    return reply.Failed() ? std::int16_t{-100} : std::get<std::int16_t>(reply.values.at(0));
  };
  // An unknown command name is an ordinary reply with the result 50, not a bus error, and leaves
  // the selection alone.
  EXPECT_EQ(run("Command", {std::string("nosuch"), platform::bus::ObjectPath{}}), 50);
  EXPECT_EQ(doc->CountSelected(), 0);
  // A command that needs nothing more runs at once and reports 0.
  EXPECT_EQ(run("SelectAll", {}), 0);
  EXPECT_EQ(doc->CountSelected(), 1);
  EXPECT_EQ(run("ClearSelection", {}), 0);
  EXPECT_EQ(doc->CountSelected(), 0);
  // Selected again because ClearSelection has just emptied the selection, and Erase works on what
  // is selected.
  EXPECT_EQ(run("SelectAll", {}), 0);
  EXPECT_EQ(run("Command", {std::string("Erase"), platform::bus::ObjectPath{}}), 0);
  EXPECT_EQ(doc->GetEntityCount(), 0);

  // Two points handed over, then Lines without more: the line is drawn
  // between them (client coordinates are drawing units from the origin).
  EXPECT_EQ(run("SetPoint", {0.0, 0.0, 0.0}), 0);
  EXPECT_EQ(run("SetPoint", {3.0, 4.0, 0.0}), 0);
  EXPECT_EQ(run("GetPointSetNum", {}), 2);
  EXPECT_EQ(run("Lines", {false}), 0);
  // Exactly one, because the first line was erased above; this is the line built from the two
  // points handed over.
  ASSERT_EQ(doc->GetEntityCount(), 1);
  EntityRecord drawn{};
  doc->GetEntityRecord(0, drawn);
  EXPECT_EQ(drawn.entityType, kEntVector);
  EXPECT_EQ(drawn.pointCount, 2);

  // A parameter object belongs to its maker and goes on its Release.
  const platform::bus::Reply made = client->Call(kApp, document, "Halvorine.Document", "AutoParameter", {});
  ASSERT_FALSE(made.Failed()) << made.errorMessage;
  const std::string parameter = std::get<platform::bus::ObjectPath>(made.values.at(0)).path;
  ASSERT_FALSE(client->SetProperty(kApp, parameter, "Halvorine.AutoParameter", "radius", 2.5).Failed());
  EXPECT_EQ(std::get<double>(client->GetProperty(kApp, parameter, "Halvorine.AutoParameter", "radius").values.at(0)),
            2.5);
  EXPECT_FALSE(client->Call(kApp, parameter, "Halvorine.Object", "Release", {}).Failed());
  // After the release the path itself is gone, so the bus answers with its standard error for an
  // unknown object, not with one about the property.
  EXPECT_EQ(client->GetProperty(kApp, parameter, "Halvorine.AutoParameter", "radius").errorName,
            "org.freedesktop.DBus.Error.UnknownObject");
}

TEST_F(StartupTest, MissingHatchFileEndsTheRunWithCodeZero) {
  std::remove(sandbox.root.File("HVHATCH.SYS").c_str());
  EXPECT_FALSE(Start(""));
  // The start stops, yet with code 0, whereas the refused "-Embedding" run ends with 1.
  EXPECT_EQ(app->m_startup.exitCode, 0);
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, "HVHATCH.SYS was not found.");
}

TEST_F(StartupTest, SettingsAreWrittenAtExitAndReadBackAtTheNextStart) {
  ASSERT_TRUE(Start(""));
  app->m_n2DSelect = 0;
  app->m_nPointSelect = 1;
  app->AddSearchPath(0, "/pictures/");
  End();
  ASSERT_TRUE(platform::FileExists(SettingsFile()));
  // The fallback of 1 differs from the expected 0, so a key that was never written fails the
  // check.
  EXPECT_EQ(platform::ProfileReadInt("Select Mode", "2DSelect", 1, SettingsFile()), 0);
  EXPECT_EQ(platform::ProfileReadString("BITMAPPATH", "Path0", "", SettingsFile()), "/pictures/");

  ASSERT_TRUE(Start(""));
  EXPECT_EQ(app->m_n2DSelect, 0);
  EXPECT_EQ(app->m_nPointSelect, 1);
  ASSERT_EQ(app->m_searchPaths[0].size(), 1u);
  // The key is the path in upper case; the settings file keeps the spelling that was given.
  EXPECT_EQ(app->m_searchPaths[0][0].key, "/PICTURES/");
  EXPECT_EQ(PostedCommands(*app), std::vector<std::uint16_t>{10001});
}

TEST_F(StartupTest, SettingsAreWrittenOncePerRun) {
  ASSERT_TRUE(Start(""));
  EXPECT_TRUE(app->WriteSettingsAtExit());
  // The exit in TearDown is then a further request to write in the same run.
  EXPECT_FALSE(app->WriteSettingsAtExit());
}

TEST_F(StartupTest, IdleWorkWaitsForCountHundredAndForStartup) {
  ASSERT_TRUE(Start("-e"));
  app->m_bRedrawMenuBar = true;
  // True asks the message loop for another idle call, so the count can climb to 100, where the
  // work is done and the result turns false.
  EXPECT_TRUE(app->OnIdle(99));
  EXPECT_TRUE(app->m_bRedrawMenuBar) << "no application work below 100";
  EXPECT_FALSE(app->OnIdle(100));
  EXPECT_FALSE(app->m_bRedrawMenuBar);

  app->m_startup.complete = false;
  app->m_bRedrawMenuBar = true;
  EXPECT_FALSE(app->OnIdle(100));
  EXPECT_TRUE(app->m_bRedrawMenuBar) << "nothing before start-up completed";
}

TEST_F(StartupTest, FileExitClosesTheFrame) {
  ASSERT_TRUE(Start("-e"));
  PostedCommands(*app);
  CMainFrame* frame = app->m_pMainWnd;
  frame->Loop()->SendMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCmdAppExit, 0), 0);
  bool quit = false;
  platform::Message msg;
  while (app->m_messageLoop.PeekMessage(msg, platform::kPmRemove)) quit = quit || msg.message == platform::kWmQuit;
  EXPECT_TRUE(quit) << "the frame's destruction ends the loop";
}

// Exit during a playback only stops it; a command file being recorded is
// closed before the frame goes, also while recording is paused (its last
// lines reach the file); a drawing an auto-save marked unmodified is
// modified again, so that the close asks to save it.
TEST_F(StartupTest, ExitStopsAPlaybackFirstAndClosesTheRecording) {
  ASSERT_TRUE(Start(""));
  PostedCommands(*app);
  CMainFrame* frame = app->m_pMainWnd;
  CHALVDoc* doc = app->GetCurrentDocument();
  ASSERT_NE(doc, nullptr);
  const auto exitAndSeeQuit = [&] {
    frame->Loop()->SendMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCmdAppExit, 0), 0);
    bool quit = false;
    platform::Message msg;
    while (app->m_messageLoop.PeekMessage(msg, platform::kPmRemove)) quit = quit || msg.message == platform::kWmQuit;
    return quit;
  };
  constexpr std::int32_t kStopRequestedByExit = 2;
  doc->m_animation.playing = true;
  EXPECT_FALSE(exitAndSeeQuit());
  EXPECT_FALSE(doc->m_animation.playing);
  EXPECT_EQ(doc->m_nCloseAfterStop, kStopRequestedByExit);
  // Cleared so that the second exit does not start with the stop request of the first.
  doc->m_nCloseAfterStop = 0;

  const std::string recorded = sandbox.root.File("recorded.hvc");
  app->m_macro.recordFile = std::fopen(recorded.c_str(), "w");
  ASSERT_NE(app->m_macro.recordFile, nullptr);
  constexpr char kLastLine[] = "Line 0,0 10,10\n";
  // Text this short normally waits in the stream's buffer, so finding it in the file later shows
  // that the stream was really closed.
  std::fputs(kLastLine, app->m_macro.recordFile);
  app->m_macro.recording = true;
  app->m_macro.recordPaused = true;
  doc->SetModifiedFlag(false);
  doc->m_save.autoSaved = true;
  EXPECT_TRUE(exitAndSeeQuit());
  EXPECT_EQ(app->m_macro.recordFile, nullptr);
  EXPECT_FALSE(app->m_macro.recording);
  EXPECT_EQ(testsupport::ReadFile(recorded), kLastLine) << "the paused recording was flushed and closed";
  // The drawing is read after the frame has gone, so it must outlive the frame.
  EXPECT_TRUE(doc->IsModified());
  EXPECT_FALSE(doc->m_save.autoSaved);
}

// The end of the run removes a drawing's auto-save copy only where the
// drawing's file holds all its work or its user declined the changes (and
// no auto-save wrote the copy since).
struct AutoSaveAtExitCase {
  const char* name;
  bool modified;
  bool autoSaved;
  bool declined;
  // Makes the test call AutoSave after the changes were declined, where the other columns only set
  // flags.
  bool autoSavedAfterDeclining;
  bool copyKept;
};

TEST_F(StartupTest, TheEndOfTheRunRemovesOnlyAnAutoSaveCopyWithNothingToLose) {
  const AutoSaveAtExitCase cases[] = {
      {"saved", false, false, false, false, false},
      {"changed", true, false, false, false, true},
      {"auto-saved, unchanged since", false, true, false, false, true},
      {"changes declined", true, false, true, false, false},
      {"auto-saved after declining", true, false, true, true, true},
  };
  for (const AutoSaveAtExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Start(""));
    PostedCommands(*app);
    CHALVDoc* doc = app->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(c.modified);
    doc->m_save.declinedToSave = c.declined;
    std::string copy = sandbox.root.Write("plan(AutoSave).hv", "copy");
    if (c.autoSavedAfterDeclining) {
      // Called after the modified and declined flags are set, so the save happens on a drawing
      // whose changes were already declined. It chooses its own file, so the name to check is
      // taken from the drawing.
      ASSERT_TRUE(doc->AutoSave());
      copy = doc->m_strAutoSaveFile;
    }
    doc->m_strAutoSaveFile = copy;
    // Set after AutoSave, so the row's value holds whatever the save did to the flag. In the last
    // row it is false, so the copy is not kept on account of this flag.
    doc->m_save.autoSaved = c.autoSaved;
    End();
    EXPECT_EQ(platform::FileExists(copy), c.copyKept);
    std::remove(copy.c_str());
  }
}

struct PlacementCase {
  int icon;
  int max;
  int showCommand;
  bool restoreMaximized;
};

// Icon wins over Max: with both at 1 the window starts minimized, and Max survives as
// restoreMaximized, so that restoring it leads to the maximized state. The placement is read again
// for each row within a single run.
TEST_F(StartupTest, WindowPlacementChoosesTheShowCommand) {
  const PlacementCase cases[] = {
      {1, 1, CHALVApp::kShowMinimized, true},
      {1, 0, CHALVApp::kShowMinimized, false},
      {0, 1, CHALVApp::kShowMaximized, true},
      {0, 0, CHALVApp::kShowNormal, false},
  };
  ASSERT_TRUE(Start("-e"));
  for (const PlacementCase& c : cases) {
    platform::UserSettings store = app->m_pMainWnd->UserStore();
    store.WriteInt("Window Size", "Icon", c.icon);
    store.WriteInt("Window Size", "Max", c.max);
    store.WriteInt("Window Size", "Left", 5);
    store.WriteInt("Window Size", "Bottom", 400);
    app->RestoreWindowPlacement();
    EXPECT_EQ(app->m_startup.showCommand, c.showCommand) << c.icon << c.max;
    EXPECT_EQ(app->m_windowPlacement.restoreMaximized, c.restoreMaximized) << c.icon << c.max;
    EXPECT_EQ(app->m_windowPlacement.left, 5);
    EXPECT_EQ(app->m_windowPlacement.bottom, 400);
  }
}

// The completion finds the drawing commands' builders once the program has
// started (a circle, a plane and a point mark stand for them).
TEST_F(StartupTest, StartSuppliesTheDrawingCommandsBuilders) {
  const std::uint16_t ids[] = {10030, 10069, 10457};
  // The builders are registered for the whole process, so an earlier test's start may have left
  // them there. Clearing them first proves that this start supplied them.
  for (const std::uint16_t id : ids) SetCompletionBuilder(id, nullptr);
  ASSERT_TRUE(Start(""));
  for (const std::uint16_t id : ids) EXPECT_TRUE(CHALVDoc::HasCompletionRow(id)) << id;
}

}  // namespace
