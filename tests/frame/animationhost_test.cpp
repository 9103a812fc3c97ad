// The animation commands on a real main frame: the mode brings up the
// Animation bar and the Time Line and takes them down again, the bar's and
// the Time Line's commands show and hide them, a command that moves the
// selection records a keyframe while the Time Line is shown, and leaving
// the mode with an animation asks to save it as a template, which is then
// saved and applied by name.

#include "frame/animationhost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/commandroads.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "frame/bars/animationbar.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "platform/window/messages.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/later.h"
#include "support/widgetapp.h"
#include "ui/dialogs/animation/templatenamedialog.h"
#include "ui/dialogs/animation/timelinedialog.h"

namespace {

constexpr std::uint16_t kAnimationMode = kCmdAnimationMode;
// Sent straight to the document with DispatchCommand, not routed through the frame as Run does.
constexpr std::uint16_t kAnimationStep = 10628;
constexpr std::uint16_t kViewerLeft = 10052;  // not run here: no view
constexpr std::uint16_t kEraseCommand = 10111;
constexpr int kKeysY = 18;
constexpr char kTemplate[] = "Spin";

// The x of the middle of a frame's cell in the Time Line: cells are 10 wide and start at 60, so
// cell 15 gives 60 + 150 + 5 = 215.
int CellX(int cell) { return 60 + 10 * cell + 5; }

// Each test gets a loaded main frame whose active document holds four selected lines. Commands go
// in through Run, and what they post stays queued until Posted takes it out, so a test runs the
// follow-up commands itself.
class AnimationOnTheFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    RegisterCommandRoads();
    // Set before LoadFrame, so that settings the frame touches while loading belong to this
    // fixture's own directory.
    frame().SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
    ASSERT_TRUE(frame().LoadFrame());
    frame().Window()->Show();
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    // A square of four lines, all selected.
    const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
      // The buffer has the full work capacity although only the first two points are filled; the
      // count passed to AddEntity says how many belong to the line.
      std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
      points[0] = PointRecord{corners[i][0], corners[i][1], 0, 0, 0};
      points[1] = PointRecord{corners[i + 1][0], corners[i + 1][1], 0, 0, 0};
      ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, "", 0), 1);
      // The loop counter serves as the entity index, which holds because the document was just
      // reset and the lines are added in order.
      doc.OrEntityFlags(i, kMarkSelected);
    }
    // The marks were set directly on the entities, so the selection list has to be rebuilt from
    // them before a command can move the selection.
    doc.RebuildSelectionList();
    frame().SetActiveChildDocument(&doc);
  }
  // `doc` is destroyed before `scoped`, so the frame would outlive the drawing. The Time Line and
  // the active child are dropped here, while the document they refer to still exists.
  void TearDown() override {
    frame().m_pTimeLineDialog.reset();
    frame().SetActiveChildDocument(nullptr);
  }
  CMainFrame& frame() { return scoped.frame; }
  // A new host for each question, so its answer comes from the frame, the application and the
  // document, not from anything a host remembers.
  FrameAnimationHost Host() { return FrameAnimationHost(frame(), scoped.app, doc); }
  bool Run(std::uint16_t id, std::uint16_t origin = 0) {
    frame().m_routing.inputOrigin = origin;
    return frame().RouteCommand(id, origin);
  }
  // `enabled` starts as true, so a false result proves that a handler turned the command off,
  // while a true one may only mean that nobody objected.
  CommandUpdateState Update(std::uint16_t id) {
    CommandUpdateState state;
    state.id = id;
    state.enabled = true;
    frame().RouteCommandUpdate(state);
    return state;
  }
  // The commands posted to the frame (taken out).
  std::vector<std::uint16_t> Posted() {
    std::vector<std::uint16_t> ids;
    platform::Message m;
    // Every message is removed, but only the frame's commands are kept; the others are dropped
    // without being dispatched. The guard ends the loop after 1000 messages should the queue never
    // run empty.
    for (int guard = 0; guard < 1000 && scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      if (m.target == frame().Handle() && m.message == platform::kWmCommand)
        ids.push_back(platform::CommandIdOf(m.wParam));
    return ids;
  }
  std::vector<std::int32_t> Keyframes() const {
    std::vector<std::int32_t> frames;
    for (const Keyframe& k : doc.m_animationKeys.frames) frames.push_back(k.frame);
    return frames;
  }
  // The Time Line chooses the frame; the selection is moved as a drag in
  // animation mode moves it (the step command with the drag's matrix).
  void MoveSelectionAt(int frameCell, double dx) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(frame().m_pTimeLineDialog);
    CTimeLineDialog& line = *frame().m_pTimeLineDialog;
    line.WindowProc(platform::kWmLButtonDown, 0, platform::MakeLParam(CellX(frameCell), kKeysY));
    line.WindowProc(platform::kWmLButtonUp, 0, platform::MakeLParam(CellX(frameCell), kKeysY));
    double matrix[16];
    IdentityMatrix4(matrix);
    // Element 3 is the x translation. The matrix is one step relative to the present place, so 5
    // at frame 15 followed by 3 at frame 30 adds up to 8.
    matrix[3] = dx;
    doc.SetAnimationMatrix(matrix);
    AnimationTransform moved = ResetAnimationTransform();
    moved.translation.x = dx;
    // The same move is given twice, as a matrix and as a transform, and both must be set before
    // the step command is dispatched.
    doc.SetAnimationTransform(moved);
    EXPECT_EQ(doc.DispatchCommand(kAnimationStep, 0), 1);
  }

  // The order of these members matters: `handler` is built from `scoped.frame`, so `scoped` has to
  // come first, and it is then destroyed last.
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  CHALVDoc doc;
  DrawingCommandMapHandler handler{scoped.frame};
};

}  // namespace

// The mode command is a toggle, as are the bar, Time Line and loop commands. Hiding the Time Line
// keeps its dialog, with its place and keyframes; leaving the mode destroys it and clears the
// keyframes.
TEST_F(AnimationOnTheFrame, TheModeBringsUpTheBarAndTheTimeLineAndTakesThemDown) {
  ASSERT_FALSE(Host().AnimationBarVisible());
  EXPECT_TRUE(Update(kAnimationMode).enabled);
  EXPECT_TRUE(Run(kAnimationMode));
  ASSERT_TRUE(doc.m_bAnimationMode);
  EXPECT_TRUE(Host().AnimationBarVisible());
  EXPECT_TRUE(frame().TimeLineShown());
  EXPECT_EQ(frame().m_pTimeLineDialog->Document(), &doc);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0})) << "the Time Line records the frame it opens on";
  EXPECT_TRUE(Update(kCmdAnimationControlPanel).checked);
  EXPECT_TRUE(Update(kCmdAnimationTimeLine).checked);
  for (std::uint16_t id : {kCmdFirstFrame, kCmdPlayAnimation, kCmdLastFrame, kCmdAnimationLoop})
    EXPECT_TRUE(CAnimationBar::ButtonEnabled(id)) << id;

  // The Time Line and the bar hide and show again.
  CTimeLineDialog* line = frame().m_pTimeLineDialog.get();
  // Moved by the user, it comes back where it was left.
  const platform::Rect first = line->WindowRect();
  line->MoveWindow(first.left + 30, first.top - 20);
  EXPECT_TRUE(Run(kCmdAnimationTimeLine));
  EXPECT_FALSE(frame().TimeLineShown());
  EXPECT_FALSE(Update(kCmdAnimationTimeLine).checked);
  EXPECT_TRUE(Run(kCmdAnimationTimeLine));
  EXPECT_TRUE(frame().TimeLineShown());
  EXPECT_EQ(frame().m_pTimeLineDialog.get(), line) << "the same dialog";
  EXPECT_EQ(line->WindowRect().left, first.left + 30);
  EXPECT_EQ(line->WindowRect().top, first.top - 20);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0})) << "showing it again records nothing";
  EXPECT_TRUE(Run(kCmdAnimationControlPanel));
  EXPECT_FALSE(Host().AnimationBarVisible());
  EXPECT_TRUE(Run(kCmdAnimationControlPanel));
  EXPECT_TRUE(Host().AnimationBarVisible());
  EXPECT_TRUE(Run(kCmdAnimationLoop));
  EXPECT_TRUE(doc.m_bAnimationLoop);

  // One keyframe: leaving asks nothing.
  EXPECT_TRUE(Run(kAnimationMode));
  EXPECT_FALSE(doc.m_bAnimationMode);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(Host().AnimationBarVisible());
  EXPECT_EQ(frame().m_pTimeLineDialog, nullptr);
  EXPECT_TRUE(Keyframes().empty());
  // The queue is emptied here for the first time in this test, so nothing else the commands above
  // posted to the frame is still waiting.
  EXPECT_EQ(Posted(), (std::vector<std::uint16_t>{kCmdRegenerateAllViews})) << "the bar was up";
  EXPECT_FALSE(Update(kCmdAnimationTimeLine).enabled);
}

TEST_F(AnimationOnTheFrame, CommandsThatMoveTheSelectionRecordAKeyframeWhileTheTimeLineShows) {
  ASSERT_TRUE(Run(kAnimationMode));
  MoveSelectionAt(15, 5.0);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));
  MoveSelectionAt(30, 3.0);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15, 30}));
  // The last keyframe holds the whole way: 5 + 3.
  double matrix[16];
  // The four lines are selected and move together, so the first entity's matrix stands for all of
  // them.
  doc.m_entityMatrices.MatrixAt(doc.m_entityMatrices.Find(0), matrix);
  EXPECT_DOUBLE_EQ(matrix[3], 8.0);
  // Frames chosen again show their keyframes' places.
  for (const auto& [cell, x] : {std::pair{0, 0.0}, std::pair{15, 5.0}, std::pair{30, 8.0}, std::pair{0, 0.0}}) {
    CTimeLineDialog& line = *frame().m_pTimeLineDialog;
    line.WindowProc(platform::kWmLButtonDown, 0, platform::MakeLParam(CellX(cell), kKeysY));
    line.WindowProc(platform::kWmLButtonUp, 0, platform::MakeLParam(CellX(cell), kKeysY));
    doc.m_entityMatrices.MatrixAt(doc.m_entityMatrices.Find(0), matrix);
    EXPECT_DOUBLE_EQ(matrix[3], x) << cell;
  }
  // The loop above ended on frame 0, so the jump to the last keyframe really has to move the
  // lines.
  EXPECT_TRUE(Run(kCmdLastFrame));
  doc.m_entityMatrices.MatrixAt(doc.m_entityMatrices.Find(0), matrix);
  EXPECT_DOUBLE_EQ(matrix[3], 8.0);
  EXPECT_TRUE(Run(kCmdFirstFrame));
  doc.m_entityMatrices.MatrixAt(doc.m_entityMatrices.Find(0), matrix);
  EXPECT_DOUBLE_EQ(matrix[3], 0.0);
  // A step of nothing on an existing keyframe: choosing frame 15 brings back its 5, and 5 + 0 must
  // be stored again, not the 0 of the first frame shown before.
  MoveSelectionAt(15, 0.0);
  doc.m_entityMatrices.MatrixAt(doc.m_entityMatrices.Find(0), matrix);
  EXPECT_DOUBLE_EQ(matrix[3], 5.0);

  // The Time Line hidden: no keyframe.
  ASSERT_TRUE(Run(kCmdAnimationTimeLine));
  // Set directly, since the hidden Time Line can't choose it. Frame 20 has no keyframe yet, so a
  // recording would show up as a fourth entry.
  doc.m_animation.frame = 20;
  double step[16];
  IdentityMatrix4(step);
  doc.SetAnimationMatrix(step);
  // The step itself still succeeds; only the recording is left out.
  EXPECT_EQ(doc.DispatchCommand(kAnimationStep, 0), 1);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15, 30}));
  EXPECT_FALSE(IsAnimationKeyCommand(kEraseCommand));
  EXPECT_TRUE(IsAnimationKeyCommand(kViewerLeft));
}

// Leaving takes three commands: the mode command asks and posts the save command, saving posts the
// mode command again, and that one leaves without asking. The test runs each posted command by
// hand.
TEST_F(AnimationOnTheFrame, LeavingAnAnimationAsksToSaveItsTemplateWhichIsThenAppliedByName) {
  ASSERT_TRUE(Run(kAnimationMode));
  MoveSelectionAt(15, 5.0);
  ASSERT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));
  // Empties the queue, so the next call lists only what leaving the mode posts.
  Posted();
  // The box is answered while Run is still inside the command, so the answer has to be queued
  // first.
  boxes.answers.push_back(platform::kIdOk);
  EXPECT_TRUE(Run(kAnimationMode));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Save the animation template?");
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_TRUE(doc.m_bAnimationMode) << "kept until the template is saved";
  ASSERT_EQ(Posted(), (std::vector<std::uint16_t>{kCmdSaveAnimationTemplate}));

  // The name typed into the template name dialog, and Enter.
  const auto answer = [this](const char* typed) {
    // The name dialog is modal and holds Run until it closes, so the reply is prepared beforehand
    // and carried out from the message loop while the dialog is up.
    return std::make_unique<testsupport::Later>(scoped.app.m_messageLoop, [typed] {
      auto* box = dynamic_cast<CTemplateNameDialog*>(platform::Dialog::RunningModal());
      ASSERT_NE(box, nullptr);
      // A null text leaves the name the dialog came up with, and OK accepts it.
      if (typed) {
        box->WindowProc(platform::kWmCommand,
                        platform::MakeCommandWParam(CTemplateNameDialog::kNameEdit, platform::kEnSetFocus), 0);
        box->SetDlgItemText(CTemplateNameDialog::kNameEdit, typed);
      }
      box->WindowProc(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdOkButton, 0), 0);
    });
  };
  auto typed = answer(kTemplate);
  EXPECT_TRUE(Run(kCmdSaveAnimationTemplate));
  ASSERT_EQ(doc.Container().AnimationTemplates().size(), 1u);
  EXPECT_EQ(doc.Container().AnimationTemplates()[0].name, kTemplate);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(Posted(), (std::vector<std::uint16_t>{kAnimationMode}));
  EXPECT_TRUE(Run(kAnimationMode));
  EXPECT_FALSE(doc.m_bAnimationMode);
  EXPECT_EQ(boxes.boxes.size(), 1u) << "asked once";
  EXPECT_TRUE(Keyframes().empty());

  // Applied again in the mode (the stored name is offered first): the
  // keyframes come back.
  ASSERT_TRUE(Run(kAnimationMode));
  auto picked = answer(nullptr);
  EXPECT_TRUE(Run(kCmdApplyAnimationTemplate));
  // Entering the mode again had left only the keyframe of the opening frame; the one at 15 can
  // only come from the template.
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));
  EXPECT_EQ(doc.m_strAnimationTemplateName, kTemplate);
  // A name the drawing holds no template of changes nothing and fails.
  auto unknown = answer("Nothing");
  // Run is true because the command was routed; the failure shows in the message box and in the
  // unchanged keyframes and name.
  EXPECT_TRUE(Run(kCmdApplyAnimationTemplate));
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));
  EXPECT_EQ(doc.m_strAnimationTemplateName, kTemplate);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "Command failed!");
}

TEST_F(AnimationOnTheFrame, AClosingDrawingTakesItsTimeLineWithIt) {
  ASSERT_TRUE(Run(kAnimationMode));
  ASSERT_NE(frame().m_pTimeLineDialog, nullptr);
  // This drawing was never given to the frame, so forgetting its Time Line must not touch the one
  // that belongs to `doc`.
  CHALVDoc other;
  frame().ForgetTimeLineOf(&other);
  EXPECT_NE(frame().m_pTimeLineDialog, nullptr) << "another drawing's close leaves it";
  doc.OnCloseDocument();
  EXPECT_EQ(frame().m_pTimeLineDialog, nullptr);
  EXPECT_FALSE(frame().TimeLineShown());
}
