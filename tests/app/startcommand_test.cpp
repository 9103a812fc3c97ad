/*
 * Drives the command engine of a drawing: commands are started through the application, given
 * points and finished through the document, and the tests then look at the running command, the
 * command stack, the entities and the messages left in the queue. EngineTest does this without a
 * frame window, ShownFrameTest with one, where option boxes get real windows. A start can replace
 * the running command or interrupt it, and the stack level tells which happened. Option boxes come
 * from makers registered by class name, so a test that needs one registers its own and keeps the
 * registration alive. The application, frame and document are shared within a test, so loops reset
 * what an earlier pass may have left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "app/optionboxes.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/completionbuilders.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kLine = 10025;
constexpr std::uint16_t kBox = 10029;
constexpr std::uint16_t kArc = 10068;
constexpr std::uint16_t kTangentArc = 10603;
constexpr std::uint16_t kMerge = 10043;
constexpr std::uint16_t kSelectionPick = 10157;
constexpr std::uint16_t kUserMacro = 11005;
constexpr std::uint16_t kEnter = 10073;
// Recorded as the command to repeat after both Merge and Load Symbol, in place of their own ids.
constexpr std::uint16_t kRepeatableInsert = 10711;
constexpr std::uint16_t kOriginRepeat = 8;
constexpr std::uint16_t kArcSingleLine = 8009;
constexpr std::uint16_t kArcFloating = 8224;
constexpr int kNotEditableLayer = 2;

// An option box that counts its deletions and whose exchange can be made to fail.
struct TestBox : CCommandOptionDialog {
  // The counter belongs to the caller and must outlive the box, whose destructor still writes to
  // it.
  explicit TestBox(int* deleted) : deleted_(deleted) {}
  ~TestBox() override { ++*deleted_; }
  // Filling the box (false) succeeds whatever rejects says; reading it back (true) is counted and
  // fails while rejects is set.
  bool UpdateData(bool saveAndValidate) override {
    if (saveAndValidate) ++reads;
    return !(saveAndValidate && rejects);
  }
  bool rejects = false;
  int reads = 0;
  int* deleted_;
};

// WM_COMMANDs the macro runner was sent.
class RunnerWindow : public platform::MessageTarget {
 public:
  explicit RunnerWindow(platform::MessageLoop& loop) : MessageTarget(loop) {}
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) override {
    // Holds what was delivered straight to the window. Posted messages stay in the queue until
    // TakePosted fetches them, so the two ways of reporting can be told apart.
    if (message == platform::kWmCommand) sent.push_back(platform::CommandIdOf(wParam));
    return 0;
  }
  std::vector<std::uint16_t> sent;
};

// A 2-D drawing with one view, active in a main frame without a window.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : view(&doc) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.AddView(&view);
    frame().SetActiveChildDocument(&doc);
    frame().SetActiveChildView(&view);
  }
  ~EngineTest() override {
    // The boxes are destroyed here, while boxesDeleted still exists. It is declared after doc, so
    // it is gone by the time doc's own destructor runs.
    doc.DestroyOptionBox(0);
    doc.DestroyOptionBox(1);
    frame().SetActiveChildView(nullptr);
    frame().SetActiveChildDocument(nullptr);
  }

  CHALVApp& app() { return scoped.app; }
  CMainFrame& frame() { return scoped.frame; }
  // The assertion leaves just this helper, not the calling test, which goes on with the failure
  // recorded.
  void Enter(double x, double y) { ASSERT_EQ(doc.AddCommandPoint(PointRecord{x, y, 0.0, 0.0, 0}), 1); }
  // StartCommand has no parameter for the origin; it is put into the frame's routing first. Tests
  // that call StartCommand directly run with whatever origin was there before.
  int Start(std::uint16_t id, std::uint16_t flags, std::uint16_t origin = kOriginMenu) {
    frame().m_routing.inputOrigin = origin;
    return app().StartCommand(&doc, id, flags);
  }
  // Takes the queued messages for the target without running them.
  std::vector<std::uint16_t> TakePosted(platform::WindowHandle target) {
    std::vector<std::uint16_t> ids;
    platform::Message m;
    // Messages for other targets are removed as well and lost, so a test can ask for one target's
    // messages at a time. The limit of 1000 ends the loop if messages keep coming.
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      if (m.target == target && m.message == platform::kWmCommand) ids.push_back(platform::CommandIdOf(m.wParam));
    return ids;
  }
  void AddLine(double x0, double y0, double x1, double y1, int layer = 1) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    pts[0] = PointRecord{x0, y0, 0.0, 0.0, 0};
    pts[1] = PointRecord{x1, y1, 0.0, 0.0, 0};
    ASSERT_EQ(doc.AddEntity(kEntVector, pts.data(), 2, std::string(), 0), 1);
    // The new entity is the last one, hence count minus one.
    doc.SetEntityLayer(doc.GetEntityCount() - 1, layer);
  }

  // Declared first, so the application exists before the document and the view are built and is
  // destroyed after them.
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  CHALVView view;
  int boxesDeleted = 0;
  // The class has a maker just as long as the returned object lives, so the caller must keep it in
  // a variable. The maker uses the fixture's counter, so the registration must not outlive the
  // fixture.
  std::unique_ptr<OptionBoxClassRegistration> RegisterTestBox(const char* boxClass, bool rejects = false) {
    return std::make_unique<OptionBoxClassRegistration>(boxClass, [this, rejects] {
      auto box = std::make_unique<TestBox>(&boxesDeleted);
      box->rejects = rejects;
      return box;
    });
  }
};

// ---- Ending the running command ---------------------------------------------------

TEST_F(EngineTest, StartingLineEndsTheRunningLineByItsPointCount) {
  // A second Line ends the first. With points (0,0) and (10,0) one entity is built; with the
  // single point (0,0) there is nothing to build and the point is dropped.
  struct Case {
    int points;
    std::int32_t entitiesAfter;
  } cases[] = {{2, 1}, {1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    doc.ResetDocument();
    ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
    for (int i = 0; i < c.points; ++i) Enter(i * 10.0, 0.0);
    ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
    EXPECT_EQ(doc.GetEntityCount(), c.entitiesAfter);
    EXPECT_EQ(doc.m_wRunningCommand, kLine);
    EXPECT_EQ(doc.m_nEnteredPoints, 0);
    // Level 1 again: the new Line takes the place of the ended one instead of lying above it.
    EXPECT_EQ(doc.GetCommandStackTop(), 1);
    EXPECT_EQ(doc.GetCommandIdAt(1), kLine);
  }
}

TEST_F(EngineTest, TheIdleCommandIsEndedOnlyWhilePointsAreEnteredForIt) {
  for (int points : {0, 1}) {
    SCOPED_TRACE(points);
    // Cleared in each pass, so a pressed button seen below comes from this start.
    frame().m_commandButtons = {};
    // The idle command is put in place by hand, as running command and as stack entry, so that
    // points can be entered for it.
    doc.m_wRunningCommand = kCmdSelect2D;
    doc.StartCommandEntry(kCmdSelect2D, 0);
    for (int i = 0; i < points; ++i) Enter(1.0, 1.0);
    ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
    // Finishing a command resets the bars' buttons; only an ended 10000 gets there.
    EXPECT_EQ(frame().m_commandButtons.commandBarFirstPressed, points > 0);
    EXPECT_EQ(doc.m_wRunningCommand, kLine);
  }
}

TEST_F(EngineTest, AHeldToolboxButtonKeepsThePressedButtonsAndItsRepeatCommand) {
  for (std::uint16_t origin : {kOriginMenu, kOriginRepeat}) {
    SCOPED_TRACE(origin);
    frame().m_commandButtons = {};
    frame().m_commandButtons.repeatCommand = kLine;
    ASSERT_EQ(Start(kLine, kStartEndRunning, origin), 1);
    // The first start may have set this flag. Clearing it leaves the second start, which ends a
    // Line with two points, as the one under test.
    frame().m_commandButtons.commandBarFirstPressed = false;
    Enter(0.0, 0.0);
    Enter(5.0, 0.0);
    ASSERT_EQ(Start(kLine, kStartEndRunning, origin), 1);
    // From the menu the ending sets the first button and clears the repeat command to 0. From
    // origin 8 both stay as they were: false and Line.
    const bool repeat = origin == kOriginRepeat;
    EXPECT_EQ(frame().m_commandButtons.commandBarFirstPressed, !repeat) << "the ending got 0x0100 only from origin 8";
    EXPECT_EQ(frame().m_commandButtons.repeatCommand, repeat ? kLine : 0);
  }
}

TEST_F(EngineTest, AZeroFlagWordOnlyOpensTheBox) {
  ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
  Enter(0.0, 0.0);
  Enter(5.0, 0.0);
  // The maker is needed for the last check: without one the slot would stay empty whatever the
  // start did.
  auto reg = RegisterTestBox("CArcDialog");
  // 0x8000 alone from a menu is a zero word once the typed-line bit is taken off.
  ASSERT_EQ(Start(kArc, kStartTyped), 1);
  // Line still runs with both points and has built nothing, so Arc was not started; the box in
  // slot 0 is all that came of the call.
  EXPECT_EQ(doc.m_wRunningCommand, kLine);
  EXPECT_EQ(doc.m_nEnteredPoints, 2);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_NE(doc.m_engine.optionBoxes[0], nullptr);
}

// ---- Option boxes -------------------------------------------------------------------------

TEST(OptionBoxTable, NamesBoxesByFoldedIdAndCountsOnlyRegisteredClassesAsBuilt) {
  // A start of the program earlier in this process may have registered the real boxes.
  constexpr std::uint16_t kCircle = 10030;
  // The class name is looked up from the command id, so this clears the maker under the name the
  // table itself uses.
  for (const std::uint16_t id : {kArc, kCircle}) UnregisterOptionBoxClass(FindOptionBoxTemplate(id)->boxClass);
  EXPECT_TRUE(IsOptionBoxCommand(kArc));
  EXPECT_TRUE(IsOptionBoxCommand(12000));  // Load Symbol's box
  EXPECT_TRUE(IsOptionBoxCommand(57637));
  EXPECT_FALSE(IsOptionBoxCommand(kLine));
  EXPECT_FALSE(IsOptionBoxCommand(kUserMacro));  // Macro Execute has none
  EXPECT_FALSE(IsOptionBoxBuilt(kArc));
  int deleted = 0;
  {
    OptionBoxClassRegistration reg("CArcDialog", [&] { return std::make_unique<TestBox>(&deleted); });
    // 10219 and 10602 are answered by the maker registered for Arc's class, so several ids share
    // one box. Circle has a class of its own without a maker and stays unbuilt.
    EXPECT_TRUE(IsOptionBoxBuilt(10219));
    EXPECT_FALSE(IsOptionBoxBuilt(kCircle));
    // The returned box is not kept, so it is deleted at the end of this statement; that is the one
    // deletion counted below.
    EXPECT_NE(MakeOptionBox(10602), nullptr);
  }
  EXPECT_EQ(deleted, 1);
  // The registration ended with its scope, so the class has no maker again.
  EXPECT_FALSE(IsOptionBoxBuilt(kArc));
  EXPECT_EQ(MakeOptionBox(kArc), nullptr);
}

TEST_F(EngineTest, ACommandRunsWithoutItsBoxWhenTheBoxCannotBeMade) {
  // No maker for the box: a start of the program earlier in this process
  // registered the real ones.
  UnregisterOptionBoxClass("CArcDialog");
  // A missing maker is no error for the start: it returns 1 and the slot stays empty.
  ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kArc);
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
}

TEST_F(EngineTest, AUserMacroItemIsCurrentUnfoldedAndOpensNoBox) {
  // With a maker for this class at hand, the empty slot below means that its box was not asked
  // for, not that it could not be made.
  auto reg = RegisterTestBox("CMergeOptionDialog");
  ASSERT_EQ(Start(kUserMacro, kStartEndRunning), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kUserMacro);
  EXPECT_EQ(doc.GetCommandIdAt(1), kUserMacro);
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
}

TEST_F(EngineTest, WithAHiddenFrameTheBoxIsMadeWithoutAWindowAndGoesWithItsCommand) {
  auto reg = RegisterTestBox("CArcDialog");
  ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
  // The document owns the box. This pointer is dead once Line has been started below, so it is not
  // used after that.
  auto* box = doc.m_engine.optionBoxes[0];
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->hasWindow);
  ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
  EXPECT_EQ(boxesDeleted, 1);
}

TEST_F(EngineTest, FinishingWithKeepLeavesTheCommandCurrentWithItsBox) {
  auto reg = RegisterTestBox("CArcDialog");
  ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
  Enter(0.0, 0.0);
  Enter(1.0, 1.0);
  // Keep finishes the work but not the command: the points go, from the document and from the
  // stack entry alike, while the command and its box stay.
  doc.ExecuteCommand(kArc, kFinishBuildAndKeep, 0, nullptr);
  EXPECT_EQ(doc.m_wRunningCommand, kArc);
  EXPECT_EQ(doc.m_nEnteredPoints, 0);
  EXPECT_EQ(doc.GetCommandPointCountAt(1), 0);
  EXPECT_NE(doc.m_engine.optionBoxes[0], nullptr);
  EXPECT_EQ(boxesDeleted, 0);
}

TEST_F(EngineTest, TangentArcStartsWithItsLengthAtMostTheWholeCircle) {
  constexpr std::size_t kRadiusSlot = 3;
  constexpr std::size_t kLengthSlot = 4;
  constexpr double kRadius = 10.0;
  // The circumference for radius 10, 2 * pi * 10. A length of 100 is cut down to it at the start,
  // and 20 is shorter and stays.
  constexpr double kCircle = 62.83185307179586;
  auto reg = RegisterTestBox("CArc6Dialog");
  struct Case {
    double length;
    double started;
  } cases[] = {{100.0, kCircle}, {20.0, 20.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The options are set before the start because the limit is applied while the command starts.
    app().m_cmdOptions.circle[kRadiusSlot] = kRadius;
    app().m_cmdOptions.circle[kLengthSlot] = c.length;
    ASSERT_EQ(Start(kTangentArc, kStartEndRunning), 1);
    EXPECT_NEAR(app().m_cmdOptions.circle[kLengthSlot], c.started, 1e-9);
  }
}

// A frame with a shown window: the boxes get their windows and are read back.
class ShownFrameTest : public EngineTest {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests can rely on a loaded and
    // shown frame.
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    // Set before LoadFrame, so that the frame keeps its user store in the test's own folder.
    frame().SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
    ASSERT_TRUE(frame().LoadFrame());
    frame().Window()->Show();
  }
};

TEST_F(ShownFrameTest, TheSingleLineSettingChoosesTheTemplate) {
  auto reg = RegisterTestBox("CArcDialog");
  struct Case {
    std::int32_t singleLine;
    std::uint16_t templateId;
    bool strip;
  } cases[] = {{1, kArcSingleLine, true}, {0, kArcFloating, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.singleLine);
    // The setting takes effect when the box is made. The second pass starts Arc again, which ends
    // the first Arc and its box, so the new value gets a new box.
    doc.m_nUseSingleLine = c.singleLine;
    ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
    // Fetched anew in each pass, since the box of the pass before went with its command.
    auto* box = doc.m_engine.optionBoxes[0];
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->hasWindow);
    EXPECT_TRUE(box->windowShown);
    EXPECT_EQ(box->windowTemplate, c.templateId);
    EXPECT_EQ(box->stripForm, c.strip);
  }
}

TEST_F(ShownFrameTest, WithTheFrameMinimisedTheBoxIsHiddenAndTheCommandRuns) {
  frame().Window()->SetPlacement(platform::WindowPlacement{{0, 0, 800, 600}, true, false});
  if (!frame().IsFrameMinimised()) GTEST_SKIP() << "the window system keeps the frame restored";
  auto reg = RegisterTestBox("CArcDialog");
  ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
  auto* box = doc.m_engine.optionBoxes[0];
  ASSERT_NE(box, nullptr);
  // The window is made but not shown: a minimised frame changes the visibility of the box, not
  // whether the command gets one.
  EXPECT_TRUE(box->hasWindow);
  EXPECT_FALSE(box->windowShown);
  EXPECT_EQ(doc.m_wRunningCommand, kArc);
}

TEST_F(ShownFrameTest, ABoxThatRejectsItsValuesIsPutBackAndStillClosedWithItsCommand) {
  constexpr std::size_t kRadiusSlot = 3;
  constexpr double kRadius = 16.0;
  app().m_cmdOptions.circle[kRadiusSlot] = kRadius;
  auto reg = RegisterTestBox("CArc6Dialog", /*rejects=*/true);
  ASSERT_EQ(Start(kTangentArc, kStartEndRunning), 1);
  // The cast holds because the maker registered above builds a TestBox for this class.
  auto* box = static_cast<TestBox*>(doc.m_engine.optionBoxes[0]);
  ASSERT_NE(box, nullptr);
  // The box shows lengths in drawing units, so the number times the unit gives back the stored
  // radius of 16.
  EXPECT_DOUBLE_EQ(box->number[0] * doc.m_dDrawingUnit, kRadius) << "the box starts from the settings";
  box->number[0] = 999.0;  // typed, then refused by the box
  // Ending the command reads the box back, which fails. The 999 must not reach the settings, and
  // the refusal must not keep Line from starting or the box from being deleted.
  ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.circle[kRadiusSlot], kRadius);
  EXPECT_EQ(boxesDeleted, 1);
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
  EXPECT_EQ(doc.m_wRunningCommand, kLine);
}

// ---- Interrupts and the stack --------------------------------------------------------------

TEST_F(EngineTest, ZoomInterruptingArcResumesArcWithItsPointsAndANewBox) {
  auto reg = RegisterTestBox("CArcDialog");
  ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
  Enter(3.0, 4.0);
  // A forced start lays Zoom on top of Arc. Arc keeps its entry at level 1, marked to be resumed,
  // and its point with it.
  ASSERT_EQ(Start(kCmdZoom, kStartForce), 1);
  EXPECT_EQ(boxesDeleted, 1) << "the interrupted command's box is closed";
  EXPECT_EQ(doc.m_wRunningCommand, kCmdZoom);
  EXPECT_EQ(doc.GetCommandStackTop(), 2);
  EXPECT_EQ(doc.GetStartFlagsAt(1) & kStartResume, kStartResume);
  // The count belongs to the command on top, so it is 0 for Zoom although Arc has one point
  // waiting.
  EXPECT_EQ(doc.m_nEnteredPoints, 0);

  // Finishing Zoom takes its entry off and brings Arc back with its point (3,4). Its box was
  // deleted at the interrupt, so the one found below was made anew.
  doc.ExecuteCommand(kCmdZoom, kFinishImmediate, 0, nullptr);
  EXPECT_EQ(doc.m_wRunningCommand, kArc);
  EXPECT_EQ(doc.GetCommandStackTop(), 1);
  EXPECT_EQ(doc.m_nEnteredPoints, 1);
  PointRecord p{};
  doc.GetCommandPoint(p, 0);
  EXPECT_EQ(p.x, 3.0);
  EXPECT_EQ(p.y, 4.0);
  EXPECT_NE(doc.m_engine.optionBoxes[0], nullptr);
}

TEST_F(EngineTest, ClearingAfterAnInterruptDiscardsTheInterruptedCommand) {
  ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
  Enter(1.0, 1.0);
  ASSERT_EQ(Start(kCmdZoom, kStartForce), 1);
  // Decides which idle command follows a cleared stack: with 0 it is the 3-D selection, although
  // the drawing is set up as 2-D.
  app().m_n2DSelect = 0;
  // Without the clear flag Arc-like resuming would bring Line back; with it Line's entry and its
  // point go too and level 0 is empty.
  doc.ExecuteCommand(kCmdZoom, kFinishImmediate | kFinishClearStack, 0, nullptr);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdSelect3D);
  EXPECT_EQ(doc.GetCommandStackTop(), 0);
  EXPECT_EQ(doc.GetCommandIdAt(0), 0);
  EXPECT_EQ(doc.m_nEnteredPoints, 0);
}

TEST_F(EngineTest, AnInterruptWithoutRoomOnTheStackIsRefusedAndChangesNothing) {
  auto reg = RegisterTestBox("CArcDialog");
  ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
  auto* box = doc.m_engine.optionBoxes[0];
  ASSERT_NE(box, nullptr);
  Enter(1.0, 1.0);
  // The size before the refused start; it is compared below to show that a failed growth leaves
  // the stack block as it was.
  const std::size_t blockBytes = platform::MemSize(doc.CommandStackBlock());
  {
    // Allocation fails only inside this scope. A second stack entry needs more memory, so the
    // start has to give up.
    platform::ScopedAllocFailure noMemory;
    EXPECT_EQ(Start(kCmdZoom, kStartForce), 0);
  }
  EXPECT_EQ(platform::MemSize(doc.CommandStackBlock()), blockBytes);
  EXPECT_EQ(doc.m_wRunningCommand, kArc);
  // The room must be secured before the running command is touched. If its box were closed or its
  // resume flag set first, the refusal would leave Arc half interrupted.
  EXPECT_EQ(doc.m_engine.optionBoxes[0], box) << "the running command keeps its box";
  EXPECT_EQ(boxesDeleted, 0);
  EXPECT_EQ(doc.GetCommandStackTop(), 1);
  EXPECT_EQ(doc.GetStartFlagsAt(1) & kStartResume, 0);
  EXPECT_EQ(doc.m_nEnteredPoints, 1);
  // With memory again the same interrupt is taken.
  EXPECT_EQ(Start(kCmdZoom, kStartForce), 1);
  EXPECT_EQ(doc.GetCommandStackTop(), 2);
}

TEST_F(EngineTest, AnInputLockRefusesOtherCommandsUnlessForced) {
  // Either of the two lock words is enough to refuse a command, so each is tried with the other at
  // 0.
  for (std::size_t lock = 0; lock < 2; ++lock) {
    SCOPED_TRACE(lock);
    // The lock of the pass before would refuse the Line started next.
    app().m_wInputLock = {0, 0};
    ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
    app().m_wInputLock[lock] = 10301;
    EXPECT_EQ(Start(kArc, kStartEndRunning), 0);
    EXPECT_EQ(doc.m_wRunningCommand, kLine);
    EXPECT_EQ(Start(10301, kStartEndRunning), 1) << "the holder itself passes";
    // Force gets past the lock although Zoom is not its holder.
    EXPECT_EQ(Start(kCmdZoom, kStartForce), 1);
    EXPECT_EQ(doc.m_wRunningCommand, kCmdZoom);
  }
  app().m_wInputLock = {0, 0};
}

TEST_F(EngineTest, LineWithKeepStaysCurrentAfterBuilding) {
  ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
  Enter(0.0, 0.0);
  Enter(10.0, 0.0);
  doc.ExecuteCommand(kLine, kFinishBuildAndKeep, 0, nullptr);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kLine);
  EXPECT_EQ(doc.m_nEnteredPoints, 0);
  EXPECT_EQ(doc.GetCommandPointCountAt(1), 0);
  // The command is recorded for repeating even though it was kept and has not left the stack.
  EXPECT_EQ(doc.m_engine.lastRepeatCommand, kLine);
}

TEST_F(EngineTest, TheLastRepeatableCommand) {
  struct Case {
    std::uint16_t id;
    std::uint16_t flags;
    std::uint16_t stored;
  } cases[] = {
      {kMerge, kFinishBuildAndClear, kRepeatableInsert},
      {kCmdLoadSymbol, kFinishBuildAndClear, kRepeatableInsert},
      {kLine, kFinishBuildAndClear, kLine},
      {kSelectionPick, kFinishImmediate, 0},              // not repeatable
      {kLine, kFinishImmediate | kFinishNoResume, 0},     // not recorded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The engine's own record, with no builder supplied (a start of the
    // program earlier in this process supplied the real ones, and Merge's
    // would look for its file).
    CompletionBuilderScope noBuilder(c.id, {});
    // Cleared so that a 0 in the table means nothing was recorded in this pass, not that an older
    // value was missing.
    doc.m_engine.lastRepeatCommand = 0;
    ASSERT_EQ(Start(c.id, kStartEndRunning), 1);
    doc.ExecuteCommand(c.id, c.flags, 0, nullptr);
    EXPECT_EQ(doc.m_engine.lastRepeatCommand, c.stored);
  }
}

// Neighbouring ids with different answers, such as 10060 and 10061 or 10184 and 10185, fix the
// edges between repeatable and other commands; a change in a range shows up here.
TEST(RepeatableCommands, Table) {
  struct Case {
    std::uint16_t id;
    int repeatable;
  } cases[] = {
      {10000, 0}, {10002, 0}, {10003, 1}, {10009, 0}, {10025, 1}, {10053, 1}, {10054, 0}, {10060, 0},
      {10061, 1}, {10073, 0}, {10074, 1}, {10081, 0}, {10142, 1}, {10143, 0}, {10150, 0}, {10157, 0},
      {10158, 0}, {10184, 0}, {10185, 1}, {10374, 0}, {10381, 0}, {10382, 1}, {10718, 0}, {10711, 1},
      {57643, 0}, {57647, 1}, {57648, 0}, {57652, 0}, {57653, 1}, {11005, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRepeatableCommand(c.id), c.repeatable) << c.id;
}

// ---- Filing new entities ------------------------------------------------------------------

TEST_F(EngineTest, SelectAsCreatedSkipsEntitiesOnLayersThatAreNotEditable) {
  app().m_nSelectAsCreated = 1;
  // Visible alone, without the right to edit, is what keeps the second line out of the selection.
  doc.SetLayerStatus(kNotEditableLayer, kLayerVisible);
  AddLine(0, 0, 1, 1);
  AddLine(2, 2, 3, 3, kNotEditableLayer);
  AddLine(4, 4, 5, 5);
  doc.m_wRunningCommand = kLine;
  doc.FileCreatedEntities(0);
  EXPECT_EQ(doc.GetSelectionListCount(), 2);
  // Indices 0 and 2: the skipped entity leaves a gap and does not end the pass over the new ones.
  EXPECT_EQ(doc.GetSelectionListIndices(), (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(doc.GetEntityFlags(1), 0);
  // One handle for two selected lines; it stands at (4,4), the start of the third line, not at the
  // start of the first.
  ASSERT_EQ(doc.Handles().count, 1);
  EXPECT_EQ(doc.Handles().points[0].x, 4.0) << "the first point of the last selected one";
}

// One line is too few for a group, three lines made by Line get one, and three made under Box do
// not.
TEST_F(EngineTest, GroupAsCreatedNeedsTwoEntitiesAndSkipsCommandsThatGroupThemselves) {
  struct Case {
    std::uint16_t command;
    int entities;
    bool grouped;
  } cases[] = {{kLine, 1, false}, {kLine, 3, true}, {kBox, 3, false}};
  app().m_nGroupAsCreated = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case starts with an empty drawing, so its entities begin at index 0.
    doc.ResetDocument();
    for (int i = 0; i < c.entities; ++i) AddLine(i, 0, i, 1);
    doc.m_wRunningCommand = c.command;
    doc.FileCreatedEntities(0);
    // 0 means no group. The other entities are compared with this one, which proves a shared group
    // in the grouped case and none in the others.
    const std::int16_t group = doc.GetEntityGroup(0);
    EXPECT_EQ(group != 0, c.grouped);
    for (int i = 1; i < c.entities; ++i) EXPECT_EQ(doc.GetEntityGroup(i), group);
    if (c.grouped) {
      EXPECT_EQ(doc.IsGroupIdUsed(group), 1);
    }
  }
}

// Goes the whole way from start to build, where the tests above call FileCreatedEntities
// themselves.
TEST_F(EngineTest, ABuiltLineIsSelectedAsCreated) {
  app().m_nSelectAsCreated = 1;
  ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
  Enter(0.0, 0.0);
  Enter(10.0, 0.0);
  doc.ExecuteCommand(kLine, kFinishBuildAndClear, 0, nullptr);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetSelectionListCount(), 1);
  EXPECT_EQ(doc.GetEntityFlags(0), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdSelect2D);
}

// ---- The macro hand-shake -------------------------------------------------------------------

TEST_F(EngineTest, AMacroCommandEndedByAnotherReportsWhenTheLaterOneFinishes) {
  RunnerWindow runner(app().m_messageLoop);
  frame().m_macroWait.runnerWindow = runner.Handle();
  // Taking the macro's command is reported by a message sent to the runner at once, so it is found
  // in sent and not in the queue.
  ASSERT_EQ(Start(kLine, kStartEndRunning, platform::kOriginMacro), 1);
  EXPECT_EQ(runner.sent, std::vector<std::uint16_t>{kCmdMacroTaken});
  EXPECT_EQ(doc.GetStartFlagsAt(1) & kStartMacro, kStartMacro);
  Enter(0.0, 0.0);
  Enter(10.0, 0.0);

  // Arc comes from the menu, yet it takes over the duty to report from the Line it ended. If the
  // flag were lost here, the runner would wait for a finish that does not come.
  ASSERT_EQ(Start(kArc, kStartEndRunning, kOriginMenu), 1);
  EXPECT_EQ(doc.GetEntityCount(), 1) << "the macro's Line was finished";
  // The macro is not told at this point, although its own command is done.
  EXPECT_TRUE(TakePosted(runner.Handle()).empty());
  EXPECT_EQ(doc.GetStartFlagsAt(1) & kStartMacro, kStartMacro) << "Arc reports for the macro";
  EXPECT_EQ(runner.sent.size(), 1u);

  // The finish is posted, unlike the earlier report, so it has to be fetched from the queue.
  doc.ExecuteCommand(kArc, kFinishClearStack, 0, nullptr);
  EXPECT_EQ(TakePosted(runner.Handle()), std::vector<std::uint16_t>{kCmdMacroFinished});
  EXPECT_EQ(doc.m_engine.lastRepeatCommand, 0) << "nothing is recorded while a macro runs";
  // The runner is a local of this test and goes before the frame does, so the frame must not keep
  // its handle.
  frame().m_macroWait.runnerWindow = platform::kNoWindow;
}

// ---- Hand-over of supplied points ------------------------------------------------------------

TEST_F(EngineTest, SuppliedPointsCompleteTheCommandWhenItHasEnough) {
  struct Case {
    std::uint16_t command;
    int points;
    bool moreInput;
    bool completes;
  } cases[] = {
      {kLine, 2, false, true},   // wants 2
      {kLine, 1, false, false},  // waits for the second
      {kLine, 2, true, false},   // more input follows
      {kBox, 2, true, true},     // but two is already the Box's maximum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " with " << c.points);
    if (c.moreInput) app().AddPendingParameter(kParamMoreInputFollows, "");
    // Gives points with x = 0, 4 and y = 7, as the text a macro would supply.
    for (int i = 0; i < c.points; ++i) app().AddPendingPoint(kParamPoint, std::to_string(i * 4) + ",7,0");
    ASSERT_EQ(Start(c.command, kStartEndRunning, platform::kOriginMacro), 1);
    EXPECT_EQ(doc.m_nEnteredPoints, c.points);
    // The start takes the supplied points over and frees the list, so they cannot reach a second
    // command.
    EXPECT_EQ(app().m_hPendingPoints.get(), nullptr);
    const std::vector<std::uint16_t> posted = TakePosted(frame().Handle());
    // The command is not finished inside the start: an Enter is posted to the frame, and
    // completing waits until that message is run.
    EXPECT_EQ(posted, c.completes ? std::vector<std::uint16_t>{kEnter} : std::vector<std::uint16_t>{});
    if (!c.completes) {
      PointRecord last{};
      doc.GetCommandPoint(last, c.points - 1);
      EXPECT_EQ(view.cursorPoint.x, last.x) << "the cursor waits on the last point";
      EXPECT_EQ(view.cursorPoint.y, last.y);
    }
    // The posted Enter was taken out above and not run, so the command is ended here before the
    // next case.
    doc.ExecuteCommand(c.command, kFinishClearStack, 0, nullptr);
  }
  app().m_bMoreInputFollows = false;
}

TEST_F(EngineTest, AMenuCommandLeavesSuppliedPointsAlone) {
  app().AddPendingPoint(kParamPoint, "1,2,0");
  app().AddPendingPoint(kParamPoint, "3,4,0");
  ASSERT_EQ(Start(kLine, kStartEndRunning, kOriginMenu), 1);
  // The origin decides: points supplied for a macro stay in the list when the command comes from
  // the menu.
  EXPECT_EQ(doc.m_nEnteredPoints, 0);
  EXPECT_EQ(app().PendingPointCount(), 2u);
  EXPECT_TRUE(TakePosted(frame().Handle()).empty());
  // No command took the points, so the test frees them itself.
  app().FreePendingPoints();
}

TEST_F(EngineTest, AutomationPointsCollectedAheadStayWithTheCommand) {
  doc.m_automationPoint = PointRecord{5.0, 6.0, 0.0, 1.0, 0};
  // Each automation start of 10428 adds the document's current automation point to the same entry,
  // so two starts give one level with (5,6) and (8,6).
  ASSERT_EQ(app().StartCommand(&doc, 10428, kStartAutomation), 1);
  doc.m_automationPoint = PointRecord{8.0, 6.0, 0.0, 1.0, 0};
  ASSERT_EQ(app().StartCommand(&doc, 10428, kStartAutomation), 1);
  EXPECT_EQ(doc.GetCommandPointCountAt(1), 2);
  EXPECT_EQ(doc.m_nEnteredPoints, 2);
  // Line replaces 10428 at level 1 and inherits its two points, unlike a normal start, which
  // begins with none.
  ASSERT_EQ(app().StartCommand(&doc, kLine, kStartAutomation), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kLine);
  EXPECT_EQ(doc.GetCommandIdAt(1), kLine);
  EXPECT_EQ(doc.m_nEnteredPoints, 2);
  // Line has its two points: Enter is posted to complete it.
  EXPECT_EQ(TakePosted(frame().Handle()), std::vector<std::uint16_t>{kEnter});
}

TEST_F(EngineTest, AnAutomationCommandReportsItsFinishToTheWaitingCaller) {
  // Both flags start as false so that the finish has to turn them on; a caller waits for the first
  // one.
  doc.m_bCommandFinished = false;
  doc.m_bDialogsAllowed = false;
  ASSERT_EQ(app().StartCommand(&doc, kCmdZoom, kStartAutomation), 1);
  EXPECT_TRUE(frame().m_commandButtons.automationCommand);
  doc.ExecuteCommand(kCmdZoom, kFinishImmediate, 0, nullptr);
  EXPECT_TRUE(doc.m_bCommandFinished);
  EXPECT_TRUE(doc.m_bDialogsAllowed);
}

TEST_F(EngineTest, ARepeatingToolboxButtonPostsItsCommandAgainWithTheRepeatOrigin) {
  frame().m_commandButtons.repeatMode = true;
  frame().m_commandButtons.repeatCommand = kLine;
  ASSERT_EQ(Start(kLine, kStartEndRunning, kOriginRepeat), 1);
  Enter(0.0, 0.0);
  Enter(1.0, 0.0);
  doc.ExecuteCommand(kLine, kFinishBuildAndClear, 0, nullptr);
  // The queue is read directly instead of through TakePosted, so that messages for other targets
  // and the origin in wParam are seen too.
  std::vector<platform::Message> posted;
  platform::Message m;
  while (app().m_messageLoop.PeekMessage(m, platform::kPmRemove)) posted.push_back(m);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].target, frame().Handle());
  EXPECT_EQ(posted[0].wParam, platform::MakeCommandWParam(kLine, kOriginRepeat));
  EXPECT_NE(doc.m_wRunningCommand, kCmdSelect2D) << "no idle command while the repeat is posted";
}

TEST_F(EngineTest, ThePointAccessorsWorkOnTheTopEntryOnly) {
  ASSERT_EQ(Start(kLine, kStartEndRunning), 1);
  Enter(1.0, 2.0);
  ASSERT_EQ(Start(kCmdZoom, kStartForce), 1);
  Enter(7.0, 8.0);
  doc.SetCommandText("zoom text");
  // Index 1 lies just past the single point entered for Zoom. The slot is written but the count
  // stays 1, so the copies below leave (9,9) out.
  doc.SetCommandPoint(PointRecord{9.0, 9.0, 0.0, 0.0, 0}, 1);
  EXPECT_EQ(doc.GetCommandPointCountAt(2), 1) << "storing a point leaves the count";

  // The document is given no size for this buffer, so it has room for the largest number of points
  // a command can hold.
  std::vector<PointRecord> points(CHALVDoc::kCommandMaxPoints);
  std::uint16_t id = 0;
  std::int32_t count = -1;
  std::string text;
  doc.GetCommandStackTop(id, points.data(), count, text);
  EXPECT_EQ(id, kCmdZoom);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(points[0].x, 7.0);
  EXPECT_EQ(text, "zoom text");
  // Starts with one element to show that the points are appended: Zoom's point lands at index 1.
  std::vector<PointRecord> list(1);
  doc.CopyCommandPointsToList(list, count);
  ASSERT_EQ(list.size(), 2u) << "appended to what the list held";
  EXPECT_EQ(list[1].x, 7.0);

  CHALVDoc empty;  // no stack block: nothing is read or written
  empty.SetCommandPoint(PointRecord{1.0, 1.0, 1.0, 0.0, 0}, 0);
  empty.CopyCommandPoints(points.data(), count);
  // The count is set to 0 and does not keep the 1 from the calls before.
  EXPECT_EQ(count, 0);
  list.clear();
  empty.CopyCommandPointsToList(list, count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(list.empty());
}

// ---- The active drawing view ------------------------------------------------------------------

TEST_F(EngineTest, TheActiveViewIsOnlyTheDrawingsOwnView) {
  EXPECT_EQ(doc.ActiveDrawingView(), &view);
  CHALVDoc other;
  // The frame's active view belongs to doc, so another drawing gets null and not a view that shows
  // something else.
  EXPECT_EQ(other.ActiveDrawingView(), nullptr);
}

}  // namespace

// ---- The boxes belong to the drawing ------------------------------------------------

TEST_F(EngineTest, AnOpenBoxGoesWithTheDrawingsResetAndItsEnd) {
  const auto registration = RegisterTestBox("CArcDialog");
  ASSERT_EQ(Start(kArc, kStartEndRunning), 1);
  ASSERT_NE(doc.m_engine.optionBoxes[0], nullptr);
  // Arc is still running, so the reset has to delete the box itself rather than leave it to the
  // command's end.
  doc.ResetDocument();
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
  EXPECT_EQ(boxesDeleted, 1) << "the reset deletes the running command's box";

  {
    CHALVDoc other;
    other.ResetDocument();
    // Put straight into the slot, without a command. The drawing takes ownership, and the closing
    // brace runs the destructor that must delete it.
    other.m_engine.optionBoxes[0] = new TestBox(&boxesDeleted);
  }
  EXPECT_EQ(boxesDeleted, 2) << "a drawing that ends deletes its box";
}
