/*
 * Checks the main frame's life from its timers and settings to the close that ends the run. The
 * tests mostly send messages to the frame's handle through the application's loop, then look at
 * the frame's state or at what it left in the queue. Settings travel through the INI store: a
 * closing frame writes them, and a second frame built afterwards reads them back. Tests with real
 * timers or windows need the widget application first. Active documents and views are locals of
 * the tests, so they are taken off the frame before they go.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/halvapp.h"
#include "app/coresettings.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "frame/statusbar.h"
#include "frame/toolbarbase.h"
#include "platform/system/usersettings.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"
#include "view/halvview.h"

namespace {

using platform::kWmCommand;
using platform::Message;

// Real timers need an application object; one serves the whole process.
void EnsureApplication() { testsupport::EnsureWidgetApp(); }

class FrameLife : public ::testing::Test {
 protected:
  CHALVApp& app() { return scoped.app; }
  CMainFrame& frame() { return scoped.frame; }
  platform::MessageLoop& loop() { return app().m_messageLoop; }
  // Sends the timer message straight to the frame, so a test can play a timer's firing without
  // waiting for the clock.
  void Timer(unsigned id) { loop().SendMessage(frame().Handle(), platform::kWmTimer, id, 0); }
  // Empties the queue as it reads, so a later check sees only the messages queued since.
  std::vector<Message> TakeQueued() {
    std::vector<Message> out;
    Message m;
    while (loop().PeekMessage(m, platform::kPmRemove)) out.push_back(m);
    return out;
  }

  // gtest builds a new fixture for each test, so every test starts with its own application and
  // frame.
  testsupport::ScopedApp scoped;
};

// ---- Timers ----------------------------------------------------------------------------

TEST_F(FrameLife, TimersActByTheirId) {
  // Both kinds of timer get something to act on first, so a timer that did the other one's work
  // would show. An unknown id such as 999 must change neither.
  frame().m_bClickWindow = true;
  frame().m_autoSave.mode = 1;
  Timer(999);
  EXPECT_TRUE(frame().m_bClickWindow);
  EXPECT_FALSE(frame().m_autoSave.pending);
  Timer(kTimerClickWindow);
  EXPECT_FALSE(frame().m_bClickWindow);
  EXPECT_FALSE(frame().m_autoSave.pending);
  Timer(kTimerAutoSave);
  EXPECT_TRUE(frame().m_autoSave.pending);

  frame().m_autoSave.pending = false;
  frame().m_autoSave.mode = 0;
  Timer(kTimerAutoSave);
  EXPECT_FALSE(frame().m_autoSave.pending) << "auto-save off: the timer only stops";
}

TEST_F(FrameLife, AutoSaveIsOffForContainersAndEmbeddings) {
  CHALVDoc doc;
  struct Case {
    bool withDoc, container, embedded;
    std::int32_t flag;
    bool on;
  };
  // With an active drawing its own container flag decides and the embedded start does not count;
  // without a drawing the embedded start switches auto-save off. A mode of 0 is off even for a
  // plain drawing.
  const Case cases[] = {
      {true, false, false, 1, true},  {true, false, false, 0, false}, {true, true, false, 1, false},
      {true, false, true, 1, true},   {false, false, false, 1, true}, {false, false, true, 1, false},
  };
  for (const Case& c : cases) {
    doc.m_embedding.createdForContainer = c.container;
    app().m_startup.embedded = c.embedded;
    frame().SetActiveChildDocument(c.withDoc ? &doc : nullptr);
    frame().m_autoSave.mode = c.flag;
    EXPECT_EQ(frame().IsAutoSaveOn(), c.on) << c.withDoc << c.container << c.embedded << c.flag;
  }
  frame().SetActiveChildDocument(nullptr);
  app().m_startup.embedded = false;
}

// A drawing that can be auto-saved without a file: saving is counted and reported as successful,
// and marking it saved clears the modified flag.
class FakeDrawing : public AutoSaveTarget {
 public:
  bool IsModified() const override { return modified; }
  int RunningCommand() const override { return command; }
  bool AutoSave() override { return ++saves, true; }
  void MarkAutoSaved() override { modified = false; }
  bool modified = true;
  int command = 10001;
  int saves = 0;
};

TEST_F(FrameLife, AutoSaveIdleSavesWhenTheTimerHasFired) {
  EnsureApplication();
  FakeDrawing drawing;
  std::vector<AutoSaveTarget*> docs{&drawing};
  frame().m_autoSave.mode = 1;
  frame().m_autoSave.minutes = 3;
  // The mode is on and the drawing modified, but no timer has set the pending flag yet, so nothing
  // runs.
  EXPECT_FALSE(frame().AutoSaveIdle(docs).ran) << "not due yet";
  Timer(kTimerAutoSave);
  const AutoSaveIdleResult r = frame().AutoSaveIdle(docs);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.saved, 1);
  // 3 minutes are 3 * 60 * 1000 = 180000 milliseconds.
  EXPECT_EQ(r.timerMs, 180000u);
  EXPECT_FALSE(frame().m_autoSave.pending);
  // KillTimer succeeds only for a running timer, which proves the restart and stops the timer as
  // well.
  EXPECT_TRUE(loop().KillTimer(frame().Handle(), kTimerAutoSave)) << "the timer was started again";

  // A save may still be pending when the user switches auto-save off; the mode is what counts when
  // idle time comes.
  frame().m_autoSave.pending = true;
  frame().m_autoSave.mode = 0;
  EXPECT_FALSE(frame().AutoSaveIdle(docs).ran) << "switched off meanwhile";
}

TEST_F(FrameLife, TheClickWindowClosesAfterItsTimer) {
  EnsureApplication();
  frame().StartClickWindow();
  EXPECT_TRUE(frame().m_bClickWindow);
  // The limit makes a timer that does not end the click window fail the check below instead of
  // keeping the loop going for ever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (frame().m_bClickWindow && std::chrono::steady_clock::now() < deadline) ASSERT_TRUE(loop().PumpMessage());
  EXPECT_FALSE(frame().m_bClickWindow);
  EXPECT_FALSE(loop().KillTimer(frame().Handle(), kTimerClickWindow)) << "the click window fires once";

  frame().m_autoSave.mode = 1;
  EXPECT_TRUE(frame().StartAutoSaveTimer());
  frame().m_autoSave.mode = 0;
  // The answer tells whether a timer was started, so with the mode at 0 it is false.
  EXPECT_FALSE(frame().StartAutoSaveTimer());
}

// ---- Settings at exit ---------------------------------------------------------------------------

TEST_F(FrameLife, SettingsAtExitAreWrittenAndReadBack) {
  CMainFrame& f = frame();
  // On and off are mixed among the flags, so a value written under another bar's key is likely to
  // show.
  f.m_barShown.toolBar = false;
  f.m_barShown.statusBar = false;
  f.m_barShown.commandTool = false;
  f.m_barShown.colorTool = true;
  f.m_barShown.viewTool = true;
  f.m_barShown.snapTool = false;
  f.m_barShown.materialTool = true;
  f.m_barShown.toolTips = false;
  f.m_barShown.scrollBars = false;
  f.m_autoSave.mode = 1;
  f.m_autoSave.minutes = 25;
  f.m_symbolLibrary.windowRect = {10, 20, 300, 400};
  f.SetCommandLineHistory({"line 1,1", "circle"});
  ASSERT_TRUE(WriteIniInt("Coord Bar", "Show", 0));  // never read by this frame (no WM_SIZE)
  // Closing the frame is what writes the settings; the fields set above reach the INI store only
  // here.
  loop().SendMessage(f.Handle(), platform::kWmClose, 0, 0);

  // The default of 7 is neither of the flag's values, so a 0 can only have come from the store.
  EXPECT_EQ(ReadIniInt("Coord Bar", "Show", 7), 0) << "an unread flag is written back as it stood";
  EXPECT_EQ(ReadIniInt("Symbol Dialog", "right", 0), 300);
  EXPECT_EQ(ReadIniInt("Symbol Dialog", "bottom", 0), 400);
  // History keys count from 00, so the second line is stored under CmdLine01.
  EXPECT_EQ(ReadIniString("Command Line", "CmdLine01"), "circle");

  CMainFrame next;
  // The coordinate bar's flag is read on WM_SIZE, so the new frame needs this message before its
  // coordBar can be compared.
  loop().SendMessage(next.Handle(), platform::kWmSize, 0, 0);
  EXPECT_FALSE(next.m_barShown.toolBar);
  EXPECT_FALSE(next.m_barShown.statusBar);
  EXPECT_FALSE(next.m_barShown.commandTool);
  EXPECT_TRUE(next.m_barShown.colorTool);
  EXPECT_TRUE(next.m_barShown.viewTool);
  EXPECT_FALSE(next.m_barShown.snapTool);
  EXPECT_TRUE(next.m_barShown.materialTool);
  EXPECT_FALSE(next.m_barShown.toolTips);
  EXPECT_FALSE(next.m_barShown.scrollBars);
  EXPECT_EQ(next.m_barShown.coordBar, 0);
  EXPECT_EQ(next.m_autoSave.mode, 1);
  EXPECT_EQ(next.m_autoSave.minutes, 25);
  EXPECT_EQ(next.m_symbolLibrary.windowRect, (std::array<std::int32_t, 4>{10, 20, 300, 400}));
  EXPECT_EQ(next.CommandLineHistory(), (std::vector<std::string>{"line 1,1", "circle"}));
}

TEST_F(FrameLife, DestroyRunsOnceAndEndsTheRun) {
  frame().SetCommandLineHistory({"a"});
  loop().SendMessage(frame().Handle(), platform::kWmClose, 0, 0);
  const auto queued = TakeQueued();
  // The quit message must be the only one left in the queue after the close.
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].message, platform::kWmQuit);
  EXPECT_FALSE(app().m_macro.recording);

  // A second close or destroy writes nothing and posts nothing.
  ASSERT_TRUE(WriteIniString("Command Line", "CmdLine00", "changed"));
  loop().SendMessage(frame().Handle(), platform::kWmClose, 0, 0);
  frame().OnDestroy();
  EXPECT_TRUE(TakeQueued().empty());
  EXPECT_EQ(ReadIniString("Command Line", "CmdLine00"), "changed");
}

TEST_F(FrameLife, AShorterHistoryLeavesNoStaleLines) {
  // Six stored lines stand for an earlier, longer history. Writing a single line must also remove
  // the other five, or the next frame would read them back behind it.
  for (int n = 0; n < 6; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "CmdLine%02d", n);
    ASSERT_TRUE(WriteIniString("Command Line", key, "old"));
  }
  {
    // The constructor reads the history, so this frame starts with the six old lines.
    CMainFrame f;
    ASSERT_EQ(f.CommandLineHistory().size(), 6u);
    f.SetCommandLineHistory({"only"});
    EXPECT_TRUE(f.WriteCommandLineHistory());
  }
  CMainFrame next;
  EXPECT_EQ(next.CommandLineHistory(), (std::vector<std::string>{"only"}));
}

TEST_F(FrameLife, AnEmbeddingWritesOnlyTheHistory) {
  app().m_startup.embedded = true;
  frame().m_barShown.toolBar = false;
  frame().m_autoSave.minutes = 42;
  frame().SetCommandLineHistory({"kept"});
  frame().OnDestroy();
  // -5 is only the default given here, so getting it back means the key was not written.
  EXPECT_EQ(ReadIniInt("Tool Bar", "Show", -5), -5);
  EXPECT_EQ(ReadIniInt("Auto Save", "Minutes", -5), -5);
  EXPECT_EQ(ReadIniString("Command Line", "CmdLine00"), "kept");
  app().m_startup.embedded = false;
}

TEST_F(FrameLife, WindowPlacementRoundTripsThroughTheUserStore) {
  const std::string file = scoped.settingsDir.path() + "/user/Halvorine.ini";
  // Points the user store into the test's own settings directory, so the placement is not written
  // to the real user's file.
  frame().SetUserStoreFile(file);
  platform::UserSettings store = frame().UserStore();
  EXPECT_EQ(store.FilePath(), file);
  // A store without a placement gives no value, so a caller can tell it from a stored rectangle.
  EXPECT_FALSE(ReadWindowPlacement(store).has_value());
  // The two flags are opposite in each pass, so both are checked with true and false, and a mix-up
  // between them would show.
  for (bool minimized : {false, true}) {
    platform::WindowPlacement p;
    p.normal = {12, 34, 812, 634};
    p.minimized = minimized;
    p.maximized = !minimized;
    ASSERT_TRUE(WriteWindowPlacement(store, p));
    const auto back = ReadWindowPlacement(frame().UserStore());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->normal, p.normal);
    EXPECT_EQ(back->minimized, minimized);
    EXPECT_EQ(back->maximized, !minimized);
    EXPECT_EQ(store.GetInt("Window Size", "Icon", -1), minimized ? 1 : 0);
  }
}

// ---- Activation and the end of the session -----------------------------------------------------

TEST_F(FrameLife, ActivationAnswersTheMacroWaitCodes) {
  // Only lends its handle as the macro runner's window. The commands are posted, and the test
  // takes them from the queue, so its window procedure has nothing to do.
  struct Runner : platform::MessageTarget {
    using MessageTarget::MessageTarget;
    platform::LResult WindowProc(platform::MsgId, platform::WParam, platform::LParam) override { return 0; }
  } runner(loop());
  CHALVDoc doc;
  CHALVView view(&doc);
  frame().m_macroWait.runnerWindow = runner.Handle();
  const auto activate = [&](bool on) { loop().SendMessage(frame().Handle(), platform::kWmActivateApp, on ? 1 : 0, 0); };

  // Without an active drawing the codes wait.
  frame().m_macroWait.waitCode = kMacroWaitActivate;
  activate(true);
  EXPECT_EQ(frame().m_macroWait.waitCode, kMacroWaitActivate);
  EXPECT_TRUE(TakeQueued().empty());

  frame().SetActiveChildDocument(&doc);
  frame().SetActiveChildView(&view);
  activate(false);  // the wrong direction leaves the code alone
  EXPECT_EQ(frame().m_macroWait.waitCode, kMacroWaitActivate);
  EXPECT_FALSE(frame().m_bAppActive);
  // The direction now fits the code and there is an active drawing, so the code is cleared and the
  // runner is told by one posted command.
  activate(true);
  EXPECT_EQ(frame().m_macroWait.waitCode, 0);
  EXPECT_TRUE(frame().m_bAppActive);
  auto queued = TakeQueued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].target, runner.Handle());
  EXPECT_EQ(queued[0].message, kWmCommand);
  EXPECT_EQ(platform::CommandIdOf(queued[0].wParam), kCmdMacroFinished);

  frame().m_macroWait.waitCode = kMacroWaitDeactivate;
  activate(false);
  EXPECT_EQ(frame().m_macroWait.waitCode, 0);
  queued = TakeQueued();
  ASSERT_EQ(queued.size(), 1u);
  // Unlike the activation command, which goes to the runner, this one goes to the frame itself.
  EXPECT_EQ(queued[0].target, frame().Handle());
  EXPECT_EQ(platform::CommandIdOf(queued[0].wParam), kCmdMacroDeactivated);

  frame().SetActiveChildView(nullptr);
  frame().SetActiveChildDocument(nullptr);
}

TEST_F(FrameLife, TheEndOfTheSessionClosesWithoutAsking) {
  CHALVDoc doc;
  doc.SetModifiedFlag(true);
  frame().SetActiveChildDocument(&doc);
  // The answer 1 agrees to the end of the session. The drawing's modified flag is cleared on the
  // way, so the close that follows has nothing to ask about.
  EXPECT_EQ(loop().SendMessage(frame().Handle(), platform::kWmQueryEndSession, 0, 0), 1);
  EXPECT_FALSE(doc.IsModified());
  const auto queued = TakeQueued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].message, platform::kWmQuit) << "the frame was closed";
  frame().SetActiveChildDocument(nullptr);
}

}  // namespace

namespace {

TEST_F(FrameLife, TheWindowIsMadeByLoadFrameAndItsPlacementKeptAtExit) {
  EnsureApplication();
  // Set before the window is made and closed, so the placement kept at exit lands in the test's
  // directory.
  frame().SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
  ASSERT_TRUE(frame().LoadFrame());
  ASSERT_NE(frame().Window(), nullptr);
  EXPECT_EQ(frame().Window()->Target(), frame().Handle());
  EXPECT_TRUE(frame().LoadFrame()) << "a second call keeps the window";
  ASSERT_NE(frame().m_pStatusBar, nullptr) << "the window has its prompt bar";
  EXPECT_EQ(frame().m_pStatusBar->PaneText(0), "Ready");
  CHALVDoc doc;
  frame().SetActiveChildDocument(&doc);
  const std::string own = "Pick the first point";
  // The drawing's own prompt text replaces "Ready" in the first pane.
  frame().ShowCommandPrompt(0, &own);
  EXPECT_EQ(frame().m_pStatusBar->PaneText(0), own);
  frame().SetActiveChildDocument(nullptr);
  loop().SendMessage(frame().Handle(), platform::kWmClose, 0, 0);
  // Closing releases the window, so the placement has to be stored before that; the check below
  // reads it back.
  EXPECT_EQ(frame().Window(), nullptr);
  const auto placement = ReadWindowPlacement(frame().UserStore());
  ASSERT_TRUE(placement.has_value());
  EXPECT_FALSE(placement->minimized);
}

// ---- The main toolbar --------------------------------------------------------------------

// The frame's window comes with the main toolbar docked in it, its buttons
// the string table's main-toolbar list, shown or hidden as "Tool Bar"
// "Show" says; a frame serving a container makes none.
TEST_F(FrameLife, TheWindowComesWithTheMainToolbarAsItsShowFlagSays) {
  HALV_REQUIRE_WIDGETS();
  constexpr int kMainToolBarId = 59392;
  struct Case {
    bool shown;
    bool embedded;
  };
  // The third case has the show flag on as well, so the missing toolbar can only come from serving
  // a container.
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "shown " << c.shown << " embedded " << c.embedded);
    // The flag and the embedded state are set before the frame is built, and each case gets a new
    // frame, so no toolbar is left from the case before.
    WriteIniInt("Tool Bar", "Show", c.shown ? 1 : 0);
    app().m_startup.embedded = c.embedded;
    CMainFrame f;
    f.SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
    ASSERT_TRUE(f.LoadFrame());
    if (c.embedded) {
      EXPECT_EQ(f.m_pMainToolBar, nullptr);
      continue;
    }
    ASSERT_NE(f.m_pMainToolBar, nullptr);
    const CHVToolBar& bar = *f.m_pMainToolBar;
    EXPECT_EQ(bar.Id(), kMainToolBarId);
    EXPECT_TRUE(bar.HasParentWindow()) << "docked in the frame";
    EXPECT_EQ(bar.IsVisible(), c.shown);
    // A hidden toolbar still has its parent window but does not count as docked.
    EXPECT_EQ(f.IsMainToolBarDocked(), c.shown);
    const std::vector<std::int32_t>& commands = f.ToolboxCommands(kListMainToolbar);
    // The count is compared first, so the loop below cannot run past the command list, and the
    // list must not be empty, or the loop would check nothing.
    ASSERT_EQ(bar.ButtonCount(), static_cast<int>(commands.size()));
    ASSERT_FALSE(commands.empty());
    for (int i = 0; i < bar.ButtonCount(); ++i)
      EXPECT_EQ(bar.Button(i).command, static_cast<std::uint16_t>(commands[static_cast<std::size_t>(i)])) << i;
  }
  app().m_startup.embedded = false;
}

}  // namespace
