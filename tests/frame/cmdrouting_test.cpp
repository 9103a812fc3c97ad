/*
 * Drives the main frame's command routing with WM_COMMANDs sent through the application's message
 * loop, then checks what reached a recording handler, what the frame left in its routing and wait
 * state and what it posted to itself. The fixture hooks one document and one handler into the
 * frame for each test. The handler's log shows that a command got through, and its probe count
 * that the frame asked whether a command is enabled. Posted commands stay in the queue until a
 * test takes them out, so their presence and absence can both be checked. Later tests cover the
 * automation wait, which pumps the loop until the document is marked finished, and some plain
 * queries.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

using platform::kWmCommand;
using platform::MakeCommandWParam;
using platform::Message;

// A delivered or queued command with its origin. The defaulted comparison lets whole logs be
// compared at once, so order and count are checked along with the values.
struct Routed {
  std::uint16_t id;
  std::uint16_t origin;
  bool operator==(const Routed&) const = default;
};

// A handler that takes a set of commands, logs them and answers update
// probes from a table (ids without an entry have no update handler).
class RecordingHandler : public FrameCommandHandler {
 public:
  // Logs first and decides afterwards, so a command refused through `takes` is still in the log.
  // Whether a command arrived is read from the log; whether it was handled is read from the result
  // of Send.
  bool HandleCommand(std::uint16_t id, std::uint16_t origin) override {
    log.push_back({id, origin});
    if (onCommand) onCommand(id);
    return takes.empty() || takes.count(id) != 0;
  }
  // Counts the probe before the lookup, so ids without an entry count too. A missing entry returns
  // false and leaves the state alone; an entry of false does answer the probe and disables the
  // command.
  bool UpdateCommand(CommandUpdateState& state) override {
    ++probes;
    auto it = update.find(state.id);
    if (it == update.end()) return false;
    state.Enable(it->second);
    return true;
  }
  std::set<std::uint16_t> takes;  // empty: every command
  std::map<std::uint16_t, bool> update;
  // Runs inside the frame's dispatch of the command, so a test can look at routing state that is
  // gone once Send returns. May be left empty.
  std::function<void(std::uint16_t)> onCommand;
  std::vector<Routed> log;
  int probes = 0;
};

// The macro runner's window: logs the commands it is sent.
class RunnerWindow : public platform::MessageTarget {
 public:
  using MessageTarget::MessageTarget;
  // Keeps the id without its origin and answers 0 to every message, so the runner is judged by
  // what it was sent and not by a reply.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) override {
    if (message == kWmCommand) commands.push_back(platform::CommandIdOf(wParam));
    return 0;
  }
  std::vector<std::uint16_t> commands;
};

class CommandRouting : public ::testing::Test {
 protected:
  // The frame is handed the addresses of doc and handler here and keeps them until the destructor
  // takes them back.
  CommandRouting() {
    app().m_startup.complete = true;
    frame().SetActiveChildDocument(&doc);
    frame().AddCommandHandler(&handler);
  }
  // Members are destroyed in reverse order, so handler and doc go before the frame inside
  // `scoped`. The frame has to let go of both here, while they still exist.
  ~CommandRouting() override {
    frame().RemoveCommandHandler(&handler);
    frame().SetActiveChildDocument(nullptr);
  }
  CHALVApp& app() { return scoped.app; }
  CMainFrame& frame() { return scoped.frame; }
  platform::MessageLoop& loop() { return app().m_messageLoop; }

  // SendMessage delivers at once, so the log and the routing state can be read on the next line. A
  // true result means the command was dealt with, which covers one the frame swallowed as well as
  // one a handler took.
  bool Send(std::uint16_t id, std::uint16_t origin) {
    return loop().SendMessage(frame().Handle(), kWmCommand, MakeCommandWParam(id, origin), 0) != 0;
  }
  // The WM_COMMANDs queued for the frame, taken out of the queue.
  std::vector<Routed> TakeQueuedCommands() {
    std::vector<Routed> out;
    Message m;
    // The filter leaves other kinds of message in the queue, but a WM_COMMAND for another window
    // is removed too and does not appear in the result.
    while (loop().PeekMessage(m, platform::kPmRemove, kWmCommand, kWmCommand)) {
      if (m.target == frame().Handle()) out.push_back({platform::CommandIdOf(m.wParam), platform::CommandOriginOf(m.wParam)});
    }
    return out;
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  RecordingHandler handler;
};

// A command with its whole road that the interface locks hold back (the
// scroll-bar switch of the view).
constexpr std::uint16_t kCmdScrollBars = 10321;
constexpr std::uint16_t kCmdCone3D = 10062;  // refused in 2-D drawings

// The origin has to arrive in two places: as the handler's argument and in inputOrigin, which
// still holds it after Send because this handler opens no CommandAckScope. The scroll-bar id lies
// outside the assigned-file ranges, so assignedFileSource stays 0.
TEST_F(CommandRouting, EveryOriginIsRecordedAndRoutedWithTheCommand) {
  for (std::uint16_t origin : {platform::kOriginMenu, platform::kOriginAccelerator, platform::kOriginFile,
                               platform::kOriginMacro, platform::kOriginToolRepeat, platform::kOriginCommandLine,
                               platform::kOriginUserMenu, platform::kOriginAutomation}) {
    handler.log.clear();
    EXPECT_TRUE(Send(kCmdScrollBars, origin)) << origin;
    EXPECT_EQ(handler.log, (std::vector<Routed>{{kCmdScrollBars, origin}})) << origin;
    EXPECT_EQ(frame().m_routing.inputOrigin, origin);
    EXPECT_EQ(frame().m_routing.assignedFileSource, 0);
  }
  // Id 1 only makes the set nonempty, since an empty set would take the scroll-bar command as
  // well.
  handler.takes = {1};
  EXPECT_FALSE(Send(kCmdScrollBars, 0)) << "a command nobody takes is not handled";
}

// Ids from 25000 to 26499 form blocks of 500 and reach the handler as the first id of their block:
// 25999 arrives as 25500. The id really sent is kept in assignedFileCommand, and
// assignedFileSource tells how it came, 99 from the menu and 1 from the other origins tried. The
// ids just outside, 24999 and 26500, pass unchanged with source 0.
TEST_F(CommandRouting, AssignedFileRangesAreFoldedToTheirFirstId) {
  struct Case {
    std::uint16_t id, origin, routed;
    std::int32_t state;
  };
  const Case cases[] = {
      {25001, platform::kOriginAccelerator, 25000, 1}, {25001, platform::kOriginMenu, 25000, 99},
      {25000, platform::kOriginCommandLine, 25000, 1}, {25499, platform::kOriginMacro, 25000, 1},
      {25500, platform::kOriginAccelerator, 25500, 1}, {25999, platform::kOriginMenu, 25500, 99},
      {26000, platform::kOriginAccelerator, 26000, 1}, {26499, platform::kOriginAutomation, 26000, 1},
      {26500, platform::kOriginAccelerator, 26500, 0}, {24999, platform::kOriginAccelerator, 24999, 0},
  };
  for (const Case& c : cases) {
    handler.log.clear();
    // Reset for each row so that the id of an earlier row cannot satisfy the check.
    // assignedFileSource is not reset: row 26500 follows one that left it at 1, so the frame
    // itself has to bring it back to 0.
    frame().m_routing.assignedFileCommand = 0;
    Send(c.id, c.origin);
    ASSERT_EQ(handler.log.size(), 1u) << c.id;
    EXPECT_EQ(handler.log[0], (Routed{c.routed, c.origin})) << c.id;
    EXPECT_EQ(frame().m_routing.assignedFileSource, c.state) << c.id << " origin " << c.origin;
    if (c.state != 0) {
      EXPECT_EQ(frame().m_routing.assignedFileCommand, c.id);
    }
  }
}

// A 2-D drawing blocks the cone command. Send still answers true, because dropping the command
// counts as dealing with it, so only the empty log shows that it did not run.
TEST_F(CommandRouting, BlockedCommandsAreDroppedAndEndAnAutomationWait) {
  doc.m_n2DDrawing = 1;
  for (std::uint16_t origin :
       {platform::kOriginMenu, platform::kOriginAccelerator, platform::kOriginMacro, platform::kOriginCommandLine}) {
    // Both flags start opposite to what the end of a wait leaves behind, so the frame touching
    // them for one of these origins would show.
    doc.m_bCommandFinished = false;
    doc.m_bBusy = true;
    EXPECT_TRUE(Send(kCmdCone3D, origin));
    EXPECT_FALSE(doc.m_bCommandFinished) << origin;
    EXPECT_TRUE(doc.m_bBusy) << origin;
  }
  EXPECT_TRUE(handler.log.empty());

  // From automation the awaited document's wait ends, also when it is not
  // the active drawing.
  CHALVDoc awaited;
  awaited.m_bBusy = true;
  frame().m_macroWait.awaitedDocument = &awaited;
  // The dropped command never runs and so cannot report its own end; without this step the
  // automation caller would go on waiting. doc still carries the flags of the last loop round,
  // unfinished and busy, so the checks below see them change.
  EXPECT_TRUE(Send(kCmdCone3D, platform::kOriginAutomation));
  EXPECT_TRUE(doc.m_bCommandFinished);
  EXPECT_FALSE(doc.m_bBusy);
  EXPECT_TRUE(awaited.m_bCommandFinished);
  EXPECT_FALSE(awaited.m_bBusy);
  EXPECT_TRUE(handler.log.empty());
  EXPECT_TRUE(TakeQueuedCommands().empty());
  // The document is a local of this test, so the frame must not keep its address past this point.
  frame().m_macroWait.awaitedDocument = nullptr;
}

// Lock 1 lets origin 4 through and lock 2 lets automation through; the scroll-bar command from the
// other origins tried is dropped. Of the four sends under lock 1 two are logged: the one from
// origin 4, and zoom in, which passes even from origin 0.
TEST_F(CommandRouting, InterfaceLocksLetOnlyTheirOwnOriginThrough) {
  RunnerWindow runner(loop());
  app().m_macro.runnerWindow = &runner;
  app().m_nUILock = 1;  // a macro program holds the interface
  Send(kCmdScrollBars, 0);
  Send(kCmdScrollBars, platform::kOriginAutomation);
  Send(kCmdScrollBars, 4);
  Send(10038, 0);  // zoom in stays allowed
  EXPECT_EQ(handler.log, (std::vector<Routed>{{kCmdScrollBars, 4}, {10038, 0}}));

  handler.log.clear();
  app().m_nUILock = 2;  // automation holds it
  Send(kCmdScrollBars, 4);
  Send(kCmdScrollBars, platform::kOriginAutomation);
  EXPECT_EQ(handler.log, (std::vector<Routed>{{kCmdScrollBars, platform::kOriginAutomation}}));
  // The lock and the pointer to the local runner window are put back before the window goes out of
  // scope.
  app().m_nUILock = 0;
  app().m_macro.runnerWindow = nullptr;
}

// The lock comes ahead of every other step seen here: the send answers true, yet nothing is
// probed, recorded, routed or posted.
TEST_F(CommandRouting, LockedCommandsAreSwallowedBeforeTheOriginIsTaken) {
  frame().m_routing.commandsLocked = true;
  // None of the three sends carries this origin, so an overwritten value would show.
  frame().m_routing.inputOrigin = platform::kOriginCommandLine;
  // With this entry a lock tested too late would give itself away, as an accelerator is probed
  // before its command runs and a menu command after it.
  handler.update[kCmdScrollBars] = false;
  for (std::uint16_t origin : {platform::kOriginMenu, platform::kOriginAccelerator, platform::kOriginAutomation})
    EXPECT_TRUE(Send(kCmdScrollBars, origin));
  EXPECT_TRUE(handler.log.empty());
  EXPECT_EQ(handler.probes, 0);
  EXPECT_EQ(frame().m_routing.inputOrigin, platform::kOriginCommandLine);
  EXPECT_TRUE(TakeQueuedCommands().empty());
  frame().m_routing.commandsLocked = false;
}

// After the run the frame probes the command, and the answer "disabled" makes it post a
// select-mode command to itself: the 2-D one while m_n2DSelect is 1, the 3-D one while it is 0.
// The entry is disabled from the start, but from the menu the command still runs first.
TEST_F(CommandRouting, ACommandDisabledByItsRunReturnsToSelectMode) {
  handler.update[kCmdScrollBars] = false;
  handler.update[10063] = true;
  app().m_n2DSelect = 1;
  Send(kCmdScrollBars, platform::kOriginMenu);
  EXPECT_EQ(TakeQueuedCommands(), (std::vector<Routed>{{kCmdSelectMode2D, 0}}));
  app().m_n2DSelect = 0;
  Send(kCmdScrollBars, platform::kOriginMenu);
  EXPECT_EQ(TakeQueuedCommands(), (std::vector<Routed>{{kCmdSelectMode3D, 0}}));

  // Only an answer of "disabled" brings the return to select mode. 10063 is answered as enabled
  // and 10106 is not answered at all, so neither leaves a post.
  Send(10063, 0);  // still enabled
  Send(10106, 0);  // no update handler
  EXPECT_TRUE(TakeQueuedCommands().empty());

  // The disabled entry makes a probe visible twice, in the count and as a posted select-mode
  // command.
  handler.update[kCmdAppExit] = false;
  const int probes = handler.probes;
  Send(kCmdAppExit, 0);
  EXPECT_EQ(handler.probes, probes) << "Exit is never probed";
  EXPECT_TRUE(TakeQueuedCommands().empty());
}

// A command of origin 4 is acknowledged by two roads. kCmdMacroTaken is sent straight to the
// runner window and is there while the work goes on; kCmdMacroFinished is posted to the frame and
// waits in the queue when Send returns.
TEST_F(CommandRouting, MacroCommandsAreAcknowledgedBeforeAndAfter) {
  RunnerWindow runner(loop());
  frame().m_macroWait.runnerWindow = runner.Handle();
  std::vector<std::uint16_t> seenByRunnerDuringWork;
  // No send here uses this value, so a callback that never ran cannot pass for origin 4.
  std::uint16_t originSeen = 0xFFFF;
  handler.onCommand = [&](std::uint16_t) {
    // The scope takes the origin over and clears the frame's copy, so during the work it has to be
    // read from the scope.
    CommandAckScope ack(frame());
    originSeen = ack.Origin();
    EXPECT_EQ(frame().m_routing.inputOrigin, 0) << "begin resets the origin";
    // Copied at this moment, because the runner's list after Send could not tell whether the
    // notice came before or after the work.
    seenByRunnerDuringWork = runner.commands;
    EXPECT_TRUE(TakeQueuedCommands().empty()) << "nothing is posted before the work";
  };
  Send(kCmdScrollBars, 4);
  EXPECT_EQ(originSeen, 4);
  EXPECT_EQ(seenByRunnerDuringWork, (std::vector<std::uint16_t>{kCmdMacroTaken}));
  EXPECT_EQ(TakeQueuedCommands(), (std::vector<Routed>{{kCmdMacroFinished, 0}}));
  // Still a single entry: the end of the command went to the frame's queue and not to the runner.
  EXPECT_EQ(runner.commands, (std::vector<std::uint16_t>{kCmdMacroTaken}));

  // Other origins are not acknowledged to the runner.
  runner.commands.clear();
  for (std::uint16_t origin : {platform::kOriginMenu, platform::kOriginAccelerator, platform::kOriginCommandLine})
    Send(kCmdScrollBars, origin);
  EXPECT_TRUE(runner.commands.empty());
  EXPECT_TRUE(TakeQueuedCommands().empty());

  // Without a runner window the command still reports its end.
  frame().m_macroWait.runnerWindow = platform::kNoWindow;
  Send(kCmdScrollBars, 4);
  EXPECT_TRUE(runner.commands.empty());
  EXPECT_EQ(TakeQueuedCommands(), (std::vector<Routed>{{kCmdMacroFinished, 0}}));
}

// The scope marks a document finished only for an automation command, and only when the frame has
// an awaited document. The last send has doc awaited but comes from the command line, so the flag
// stays false.
TEST_F(CommandRouting, AutomationAcknowledgementFinishesTheAwaitedDocument) {
  handler.onCommand = [&](std::uint16_t) { CommandAckScope ack(frame()); };
  Send(kCmdScrollBars, platform::kOriginAutomation);
  EXPECT_FALSE(doc.m_bCommandFinished) << "no awaited document: nothing marked";
  frame().m_macroWait.awaitedDocument = &doc;
  Send(kCmdScrollBars, platform::kOriginAutomation);
  EXPECT_TRUE(doc.m_bCommandFinished);
  doc.m_bCommandFinished = false;
  Send(kCmdScrollBars, platform::kOriginCommandLine);
  EXPECT_FALSE(doc.m_bCommandFinished);
  frame().m_macroWait.awaitedDocument = nullptr;
}

// ---- The automation wait --------------------------------------------------------------------

TEST_F(CommandRouting, RunCommandAndWaitRunsTheCommandUntilTheDocumentFinishes) {
  // Noted from inside the handler, since awaitedDocument is null again when RunCommandAndWait
  // returns.
  bool awaitedDuringRun = false;
  handler.onCommand = [&](std::uint16_t id) {
    // onCommand runs even for ids outside `takes`. Without this check, 10106 offered to this
    // handler would mark the document busy again and post itself anew.
    if (id != kCmdScrollBars) return;
    awaitedDuringRun = frame().m_macroWait.awaitedDocument == &doc;
    // The work takes a few rounds of the loop before it ends.
    doc.m_bBusy = true;
    loop().PostMessage(frame().Handle(), kWmCommand, MakeCommandWParam(10106, 0), 0);
  };
  // Plays the end of the work: 10106 arrives in a later round of the loop and marks the document
  // finished. RunCommandAndWait has to keep dispatching messages until then.
  RecordingHandler finisher;
  finisher.takes = {10106};
  finisher.onCommand = [&](std::uint16_t) {
    doc.m_bBusy = false;
    doc.m_bCommandFinished = true;
  };
  // With an empty set this handler would take 10106 too and could keep it from the finisher.
  handler.takes = {kCmdScrollBars};
  frame().AddCommandHandler(&finisher);
  std::uint16_t status = 0;
  frame().RunCommandAndWait(&doc, kCmdScrollBars, status);
  frame().RemoveCommandHandler(&finisher);
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(handler.log.empty());
  // Only the first entry is checked, as 10106 may also be logged here before it is declined.
  EXPECT_EQ(handler.log[0], (Routed{kCmdScrollBars, platform::kOriginAutomation}));
  EXPECT_TRUE(awaitedDuringRun);
  EXPECT_EQ(frame().m_macroWait.awaitedDocument, nullptr);
  // The wait uses up the mark the finisher set, so it does not stay behind for a later wait.
  EXPECT_FALSE(doc.m_bCommandFinished);
  EXPECT_FALSE(doc.m_bBusy);
}

// Tries three reasons for a refusal: a blocked command, locked commands and no document. The
// caller learns of each through `status`, which is set to 0 before each call so that an earlier
// refusal cannot pass for a new one.
TEST_F(CommandRouting, ARefusedAutomationCommandGetsStatusSixty) {
  doc.m_n2DDrawing = 1;
  frame().m_routing.inputOrigin = platform::kOriginCommandLine;
  std::uint16_t status = 0;
  frame().RunCommandAndWait(&doc, kCmdCone3D, status);
  EXPECT_EQ(status, kAutomationStatusBusy);
  EXPECT_EQ(frame().m_routing.inputOrigin, platform::kOriginCommandLine) << "the origin is left as it was";
  EXPECT_TRUE(TakeQueuedCommands().empty());
  EXPECT_EQ(frame().m_macroWait.awaitedDocument, nullptr);

  doc.m_n2DDrawing = 0;
  frame().m_routing.commandsLocked = true;
  status = 0;
  frame().RunCommandAndWait(&doc, kCmdScrollBars, status);
  EXPECT_EQ(status, kAutomationStatusBusy);
  frame().m_routing.commandsLocked = false;

  status = 0;
  frame().RunCommandAndWait(nullptr, kCmdScrollBars, status);
  EXPECT_EQ(status, kAutomationStatusBusy);
  EXPECT_TRUE(handler.log.empty());
}

TEST_F(CommandRouting, SomeAutomationCommandsAreNotWaitedFor) {
  for (std::uint16_t command : {kCmdCalculator, kCmdAppExit}) {
    std::uint16_t status = 0;
    // The call returns with the command still in the queue and no document awaited. Taking it out
    // below also keeps it from running.
    frame().RunCommandAndWait(&doc, command, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(handler.log.empty()) << "posted, not yet run";
    EXPECT_EQ(TakeQueuedCommands(), (std::vector<Routed>{{command, platform::kOriginAutomation}}));
    EXPECT_EQ(frame().m_macroWait.awaitedDocument, nullptr);
  }
  // There is no help viewer: its two commands are refused, not posted.
  for (std::uint16_t command : {kCmdHelpIndex, kCmdHelpUsing}) {
    std::uint16_t status = 0;
    frame().RunCommandAndWait(&doc, command, status);
    EXPECT_EQ(status, kAutomationStatusBusy) << command;
    EXPECT_TRUE(TakeQueuedCommands().empty()) << command;
  }
}

// Command 0 posts nothing and goes straight to the wait. The mark set beforehand is what ends that
// wait, and it is cleared on the way out.
TEST_F(CommandRouting, CommandZeroOnlyWaitsAndTheEndOfTheRunEndsAWait) {
  doc.m_bCommandFinished = true;
  std::uint16_t status = 0;
  frame().RunCommandAndWait(&doc, 0, status);
  EXPECT_TRUE(TakeQueuedCommands().empty());
  EXPECT_FALSE(doc.m_bCommandFinished);

  // A command that never finishes: the quit request ends the wait and
  // stays pending for the outer loops.
  handler.onCommand = [&](std::uint16_t) { loop().PostQuitMessage(0); };
  frame().RunCommandAndWait(&doc, kCmdScrollBars, status);
  EXPECT_EQ(handler.log.size(), 1u);
  EXPECT_TRUE(loop().IsQuitPending());
  EXPECT_EQ(frame().m_macroWait.awaitedDocument, nullptr);
}

// ---- Queries ------------------------------------------------------------------------------------

TEST_F(CommandRouting, FileCommandsToolboxMembershipAndPointLocks) {
  for (std::uint32_t id : {10043u, 10066u, 10185u, 10209u, 10332u, 10340u, 10354u, 10359u, 10471u})
    EXPECT_EQ(CMainFrame::IsFileCommand(id), 1) << id;
  // Besides neighbours of real file commands, the list has 0x10000 + 10043, whose low 16 bits
  // equal a file command. It must be refused, so the id has to be compared at its full width.
  for (std::uint32_t id : {0u, 10042u, 10044u, 10472u, 0x10000u + 10043u}) EXPECT_EQ(CMainFrame::IsFileCommand(id), 0) << id;

  EXPECT_TRUE(frame().IsCommandOnToolbox(10025));
  EXPECT_TRUE(frame().IsCommandOnToolbox(10091));   // on the toolbox, no fly-out group
  EXPECT_TRUE(frame().IsCommandOnToolbox(10606));   // in a fly-out group
  EXPECT_FALSE(frame().IsCommandOnToolbox(10161));  // 3-D drawing
  EXPECT_FALSE(frame().IsCommandOnToolbox(0)) << "empty group slots are not commands";
  doc.m_n2DDrawing = 1;
  EXPECT_TRUE(frame().IsCommandOnToolbox(10161)) << "in 2-D it counts as 10029";
  EXPECT_FALSE(frame().IsCommandOnHotToolbox(10025));

  // One row of release flags with the mode bits before and after. The angle flag clears 0x11 and
  // keeps the distance lock, the distance flag does the reverse, and with neither nothing changes.
  // With both set, the last row shows bits outside 0x11 going as well: 0x0402 becomes 0.
  struct Lock {
    std::int32_t releaseAngle, releaseDistance;
    std::uint32_t before, after;
  };
  constexpr std::uint32_t kDistance = CMainFrame::kConstraintFixedDistance;
  constexpr std::uint32_t kAngleModes = 0x11;  // angle-mode bits below the distance lock
  const Lock locks[] = {{1, 1, kDistance | kAngleModes, 0},
                        {1, 0, kDistance | kAngleModes, kDistance},
                        {0, 1, kDistance | kAngleModes, kAngleModes},
                        {0, 0, kDistance | kAngleModes, kDistance | kAngleModes},
                        {1, 1, 0x0402, 0}};
  for (const Lock& l : locks) {
    frame().m_pointConstraints.releaseAngleOnSet = l.releaseAngle;
    frame().m_pointConstraints.releaseDistanceOnSet = l.releaseDistance;
    frame().m_pointConstraints.modes = l.before;
    frame().ClearPointLocks();
    EXPECT_EQ(frame().m_pointConstraints.modes, l.after) << l.releaseAngle << l.releaseDistance;
  }
}

TEST_F(CommandRouting, AssignedFileMenuItemsAreUpdatedByTheFrame) {
  // Each block follows the command that opens its kind of file.
  struct Item {
    std::uint16_t id, opener;
  };
  for (const Item& item : {Item{20000, 10123}, Item{20499, 10123}, Item{20500, 10429}, Item{21999, 10706},
                           Item{22999, 10043}}) {
    // Starting from both values proves that the frame writes the flag and does not just leave what
    // it found.
    for (bool before : {false, true}) {
      CommandUpdateState state;
      state.id = item.id;
      state.enabled = before;
      EXPECT_TRUE(frame().RouteCommandUpdate(state)) << item.id;
      EXPECT_EQ(state.enabled, app().IsCommandBlocked(item.opener, 1, nullptr) == 0) << item.id;
    }
  }
  // 19999 and 23000 lie one step outside the range, whose ends 20000 and 22999 are tried above.
  CommandUpdateState other;
  other.id = 23000;
  EXPECT_FALSE(frame().UpdateAssignedFileItem(other));
  other.id = 19999;
  EXPECT_FALSE(frame().UpdateAssignedFileItem(other));
}

}  // namespace

// An accelerator follows its menu item: a command shown greyed does not run
// from its keys (Ctrl+Z with nothing to undo), while the menu and the other
// roads still reach it.
TEST_F(CommandRouting, AnAcceleratorOfAGreyedCommandDoesNothing) {
  // For an accelerator the probe comes before the run and ends it, so there is no select-mode post
  // either. Send still answers true, since the key has been dealt with.
  handler.update[kCmdScrollBars] = false;
  handler.log.clear();
  EXPECT_TRUE(Send(kCmdScrollBars, platform::kOriginAccelerator));
  EXPECT_TRUE(handler.log.empty()) << "not routed";
  EXPECT_TRUE(TakeQueuedCommands().empty());
  handler.update[kCmdScrollBars] = true;
  Send(kCmdScrollBars, platform::kOriginAccelerator);
  EXPECT_EQ(handler.log.size(), 1u) << "enabled: it runs";
}
