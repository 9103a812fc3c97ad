#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/halvapp.h"
#include "app/coresettings.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "frame/statusbar.h"
#include "platform/usersettings.h"
#include "platform/window.h"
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
  void Timer(unsigned id) { loop().SendMessage(frame().Handle(), platform::kWmTimer, id, 0); }
  std::vector<Message> TakeQueued() {
    std::vector<Message> out;
    Message m;
    while (loop().PeekMessage(m, platform::kPmRemove)) out.push_back(m);
    return out;
  }

  testsupport::ScopedApp scoped;
};

// ---- Timers ----------------------------------------------------------------------------

TEST_F(FrameLife, TimersActByTheirId) {
  frame().m_bClickWindow = 1;
  frame().m_nAutoSave = 1;
  Timer(999);
  EXPECT_EQ(frame().m_bClickWindow, 1);
  EXPECT_EQ(frame().m_bAutoSavePending, 0);
  Timer(kTimerClickWindow);
  EXPECT_EQ(frame().m_bClickWindow, 0);
  EXPECT_EQ(frame().m_bAutoSavePending, 0);
  Timer(kTimerAutoSave);
  EXPECT_EQ(frame().m_bAutoSavePending, 1);

  frame().m_bAutoSavePending = 0;
  frame().m_nAutoSave = 0;
  Timer(kTimerAutoSave);
  EXPECT_EQ(frame().m_bAutoSavePending, 0) << "auto-save off: the timer only stops";
}

TEST_F(FrameLife, AutoSaveIsOffForContainersAndEmbeddings) {
  CHALVDoc doc;
  struct Case {
    bool withDoc, container, embedded;
    std::int32_t flag;
    bool on;
  };
  const Case cases[] = {
      {true, false, false, 1, true},  {true, false, false, 0, false}, {true, true, false, 1, false},
      {true, false, true, 1, true},   {false, false, false, 1, true}, {false, false, true, 1, false},
  };
  for (const Case& c : cases) {
    doc.m_bCreatedForContainer = c.container;
    app().m_bEmbedded = c.embedded ? 1 : 0;
    frame().SetActiveChildDocument(c.withDoc ? &doc : nullptr);
    frame().m_nAutoSave = c.flag;
    EXPECT_EQ(frame().IsAutoSaveOn(), c.on) << c.withDoc << c.container << c.embedded << c.flag;
  }
  frame().SetActiveChildDocument(nullptr);
  app().m_bEmbedded = 0;
}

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
  frame().m_nAutoSave = 1;
  frame().m_nAutoSaveMinutes = 3;
  EXPECT_FALSE(frame().AutoSaveIdle(docs).ran) << "not due yet";
  Timer(kTimerAutoSave);
  const AutoSaveIdleResult r = frame().AutoSaveIdle(docs);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.saved, 1);
  EXPECT_EQ(r.timerMs, 180000u);
  EXPECT_EQ(frame().m_bAutoSavePending, 0);
  EXPECT_TRUE(loop().KillTimer(frame().Handle(), kTimerAutoSave)) << "the timer was started again";

  frame().m_bAutoSavePending = 1;
  frame().m_nAutoSave = 0;
  EXPECT_FALSE(frame().AutoSaveIdle(docs).ran) << "switched off meanwhile";
}

TEST_F(FrameLife, TheClickWindowClosesAfterItsTimer) {
  EnsureApplication();
  frame().StartClickWindow();
  EXPECT_EQ(frame().m_bClickWindow, 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (frame().m_bClickWindow && std::chrono::steady_clock::now() < deadline) ASSERT_TRUE(loop().PumpMessage());
  EXPECT_EQ(frame().m_bClickWindow, 0);
  EXPECT_FALSE(loop().KillTimer(frame().Handle(), kTimerClickWindow)) << "the click window fires once";

  frame().m_nAutoSave = 1;
  EXPECT_TRUE(frame().StartAutoSaveTimer());
  frame().m_nAutoSave = 0;
  EXPECT_FALSE(frame().StartAutoSaveTimer());
}

// ---- Settings at exit ---------------------------------------------------------------------------

TEST_F(FrameLife, SettingsAtExitAreWrittenAndReadBack) {
  CMainFrame& f = frame();
  f.m_bShowToolBar = 0;
  f.m_bShowStatusBar = 0;
  f.m_bShowCommandTool = 0;
  f.m_bShowColorTool = 1;
  f.m_bShowViewTool = 1;
  f.m_bShowSnapTool = 0;
  f.m_bShowMaterialTool = 1;
  f.m_bShowToolTips = 0;
  f.m_bShowScrollBars = 0;
  f.m_nAutoSave = 1;
  f.m_nAutoSaveMinutes = 25;
  f.m_symbolDialogRect = {10, 20, 300, 400};
  f.SetCommandLineHistory({"line 1,1", "circle"});
  ASSERT_TRUE(WriteIniInt("Coord Bar", "Show", 0));  // never read by this frame (no WM_SIZE)
  loop().SendMessage(f.Handle(), platform::kWmClose, 0, 0);

  EXPECT_EQ(ReadIniInt("Coord Bar", "Show", 7), 0) << "an unread flag is written back as it stood";
  EXPECT_EQ(ReadIniInt("Symbol Dialog", "right", 0), 300);
  EXPECT_EQ(ReadIniInt("Symbol Dialog", "bottom", 0), 400);
  EXPECT_EQ(ReadIniString("Command Line", "CmdLine01"), "circle");

  CMainFrame next;
  loop().SendMessage(next.Handle(), platform::kWmSize, 0, 0);
  EXPECT_EQ(next.m_bShowToolBar, 0);
  EXPECT_EQ(next.m_bShowStatusBar, 0);
  EXPECT_EQ(next.m_bShowCommandTool, 0);
  EXPECT_EQ(next.m_bShowColorTool, 1);
  EXPECT_EQ(next.m_bShowViewTool, 1);
  EXPECT_EQ(next.m_bShowSnapTool, 0);
  EXPECT_EQ(next.m_bShowMaterialTool, 1);
  EXPECT_EQ(next.m_bShowToolTips, 0);
  EXPECT_EQ(next.m_bShowScrollBars, 0);
  EXPECT_EQ(next.m_nShowCoordBar, 0);
  EXPECT_EQ(next.m_nAutoSave, 1);
  EXPECT_EQ(next.m_nAutoSaveMinutes, 25);
  EXPECT_EQ(next.m_symbolDialogRect, (std::array<std::int32_t, 4>{10, 20, 300, 400}));
  EXPECT_EQ(next.CommandLineHistory(), (std::vector<std::string>{"line 1,1", "circle"}));
}

TEST_F(FrameLife, DestroyRunsOnceAndEndsTheRun) {
  frame().SetCommandLineHistory({"a"});
  loop().SendMessage(frame().Handle(), platform::kWmClose, 0, 0);
  const auto queued = TakeQueued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].message, platform::kWmQuit);
  EXPECT_EQ(app().m_bRecording, 0);

  // A second close or destroy writes nothing and posts nothing.
  ASSERT_TRUE(WriteIniString("Command Line", "CmdLine00", "changed"));
  loop().SendMessage(frame().Handle(), platform::kWmClose, 0, 0);
  frame().OnDestroy();
  EXPECT_TRUE(TakeQueued().empty());
  EXPECT_EQ(ReadIniString("Command Line", "CmdLine00"), "changed");
}

TEST_F(FrameLife, AShorterHistoryLeavesNoStaleLines) {
  for (int n = 0; n < 6; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "CmdLine%02d", n);
    ASSERT_TRUE(WriteIniString("Command Line", key, "old"));
  }
  {
    CMainFrame f;
    ASSERT_EQ(f.CommandLineHistory().size(), 6u);
    f.SetCommandLineHistory({"only"});
    EXPECT_TRUE(f.WriteCommandLineHistory());
  }
  CMainFrame next;
  EXPECT_EQ(next.CommandLineHistory(), (std::vector<std::string>{"only"}));
}

TEST_F(FrameLife, AnEmbeddingWritesOnlyTheHistory) {
  app().m_bEmbedded = 1;
  frame().m_bShowToolBar = 0;
  frame().m_nAutoSaveMinutes = 42;
  frame().SetCommandLineHistory({"kept"});
  frame().OnDestroy();
  EXPECT_EQ(ReadIniInt("Tool Bar", "Show", -5), -5);
  EXPECT_EQ(ReadIniInt("Auto Save", "Minutes", -5), -5);
  EXPECT_EQ(ReadIniString("Command Line", "CmdLine00"), "kept");
  app().m_bEmbedded = 0;
}

TEST_F(FrameLife, WindowPlacementRoundTripsThroughTheUserStore) {
  const std::string file = scoped.settingsDir.path() + "/user/Halvorine.ini";
  frame().SetUserStoreFile(file);
  platform::UserSettings store = frame().UserStore();
  EXPECT_EQ(store.FilePath(), file);
  EXPECT_FALSE(ReadWindowPlacement(store).has_value());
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
  struct Runner : platform::MessageTarget {
    using MessageTarget::MessageTarget;
    platform::LResult WindowProc(platform::MsgId, platform::WParam, platform::LParam) override { return 0; }
  } runner(loop());
  CHALVDoc doc;
  CHALVView view(&doc);
  frame().m_hMacroRunner = runner.Handle();
  const auto activate = [&](bool on) { loop().SendMessage(frame().Handle(), platform::kWmActivateApp, on ? 1 : 0, 0); };

  // Without an active drawing the codes wait.
  frame().m_nMacroWaitCode = kMacroWaitActivate;
  activate(true);
  EXPECT_EQ(frame().m_nMacroWaitCode, kMacroWaitActivate);
  EXPECT_TRUE(TakeQueued().empty());

  frame().SetActiveChildDocument(&doc);
  frame().SetActiveChildView(&view);
  activate(false);  // the wrong direction leaves the code alone
  EXPECT_EQ(frame().m_nMacroWaitCode, kMacroWaitActivate);
  EXPECT_EQ(frame().m_bAppActive, 0);
  activate(true);
  EXPECT_EQ(frame().m_nMacroWaitCode, 0);
  EXPECT_EQ(frame().m_bAppActive, 1);
  auto queued = TakeQueued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].target, runner.Handle());
  EXPECT_EQ(queued[0].message, kWmCommand);
  EXPECT_EQ(platform::CommandIdOf(queued[0].wParam), kCmdMacroFinished);

  frame().m_nMacroWaitCode = kMacroWaitDeactivate;
  activate(false);
  EXPECT_EQ(frame().m_nMacroWaitCode, 0);
  queued = TakeQueued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].target, frame().Handle());
  EXPECT_EQ(platform::CommandIdOf(queued[0].wParam), kCmdMacroDeactivated);

  frame().SetActiveChildView(nullptr);
  frame().SetActiveChildDocument(nullptr);
}

TEST_F(FrameLife, TheEndOfTheSessionClosesWithoutAsking) {
  CHALVDoc doc;
  doc.SetModifiedFlag(true);
  frame().SetActiveChildDocument(&doc);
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
  frame().ShowCommandPrompt(0, &own);
  EXPECT_EQ(frame().m_pStatusBar->PaneText(0), own);
  frame().SetActiveChildDocument(nullptr);
  loop().SendMessage(frame().Handle(), platform::kWmClose, 0, 0);
  EXPECT_EQ(frame().Window(), nullptr);
  const auto placement = ReadWindowPlacement(frame().UserStore());
  ASSERT_TRUE(placement.has_value());
  EXPECT_FALSE(placement->minimized);
}

}  // namespace
