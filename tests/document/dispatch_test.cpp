// The immediate-command dispatch: which commands run, the undo generations
// they leave, the failure report and roll-back, the failure-reported flag,
// the select-mode toggle, and undo and redo through it.

#include <gtest/gtest.h>

#include "dispatchfixture.h"
#include "document/readhost.h"
#include "platform/memory/memory.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kSelect2D = 10000;
constexpr std::uint16_t kSelect3D = 10001;
constexpr std::uint16_t kToggleSelectMode = 10132;
constexpr std::uint16_t kSetSelectionHandles = 10166;
constexpr std::uint16_t kRegenerate = 10040;
constexpr std::uint16_t kSameAs = 10673;
constexpr std::uint16_t kUndo = 57643;
constexpr std::uint16_t kRedo = 57644;
constexpr std::int32_t kRed = 0x020000FF;

using DispatchTest = DispatchFixture;

// Commands whose executors are not built (and ids of no case at all) run
// nothing: no undo step, no undo marks, no message, result 0.
TEST_F(DispatchTest, CommandWithoutBuiltCaseDoesNothingSilently) {
  const std::int32_t line = AddLine(0, 0, 10, 0);
  Select({line});
  for (const std::uint16_t id : {std::uint16_t{10316} /* Show Slide */,
                                 std::uint16_t{10344} /* Generate Slides */}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(CHALVDoc::HasDispatchCase(id));
    doc.m_engine.quietFailure = true;
    EXPECT_EQ(doc.DispatchCommand(id, 0), 0);
    EXPECT_EQ(GetUndoMark(doc, line), 0);
    EXPECT_EQ(doc.UndoTables().entityCount, 0);
    EXPECT_TRUE(doc.m_engine.quietFailure);  // not even the flag is touched
  }
  EXPECT_TRUE(boxes.boxes.empty());
  for (const std::uint16_t id : {kSelect2D, kSelect3D, kToggleSelectMode, kSetSelectionHandles, kSameAs, kUndo, kRedo,
                                 std::uint16_t{10111} /* Erase */, std::uint16_t{10133} /* Select All */,
                                 std::uint16_t{10371} /* Erase Last */, std::uint16_t{10194} /* Selection Mirror */,
                                 std::uint16_t{11000} /* user macro: Macro Execute */})
    EXPECT_TRUE(CHALVDoc::HasDispatchCase(id)) << id;
  for (const std::uint16_t id : {std::uint16_t{10158} /* box pick */, std::uint16_t{10418} /* its automation form */})
    EXPECT_TRUE(CHALVDoc::HasDispatchCase(id)) << id;
}

// After an immediate command the entities it made join its step (mark 0
// becomes 1); the select modes touch no undo state.
TEST_F(DispatchTest, UndoGenerationsAfterImmediateCommands) {
  const std::int32_t line = AddLine(0, 0, 10, 0);
  ASSERT_EQ(GetUndoMark(doc, line), 0);
  for (const std::uint16_t mode : {kSelect2D, kSelect3D}) {
    Enter(mode, {});
    EXPECT_EQ(doc.DispatchCommand(mode, 0), 1);
    EXPECT_EQ(GetUndoMark(doc, line), 0) << mode;
  }
  Enter(kSetSelectionHandles, {Pt(5, 5)});
  EXPECT_EQ(doc.DispatchCommand(kSetSelectionHandles, 0), 1);
  EXPECT_EQ(GetUndoMark(doc, line), 1);
  EXPECT_EQ(doc.Handles().count, 1);
  EXPECT_EQ(doc.Handles().points[0].x, 5.0);
}

// Set Drawing Handles keeps up to three entered points as the drawing's
// handles, which the writer saves with the drawing; the internal clear
// empties them.
TEST_F(DispatchTest, DrawingHandlesAreSetWrittenAndCleared) {
  AddLine(0, 0, 10, 0);
  constexpr std::uint16_t kSetDrawingHandles = 10010, kClearDrawingHandles = 10408;
  struct Case {
    std::vector<PointRecord> entered;
    std::int32_t kept;
  };
  const Case cases[] = {
      {{Pt(5, 5)}, 1},
      {{Pt(1, 2), Pt(3, 4), Pt(5, 6)}, 3},
      {{Pt(1, 2), Pt(3, 4), Pt(5, 6), Pt(7, 8)}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered.size());
    ASSERT_EQ(doc.PushCommandEntry(kSetDrawingHandles, 0), 1);
    for (const PointRecord& p : c.entered) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    ASSERT_EQ(doc.DispatchCommand(kSetDrawingHandles, 0), 1);
    doc.PopCommandEntry();
    ASSERT_EQ(doc.DrawingHandles().count, c.kept);
    const std::vector<PointRecord> written = DocumentSaveSources(doc).StoredHandles();
    ASSERT_EQ(written.size(), static_cast<std::size_t>(c.kept));
    for (std::int32_t i = 0; i < c.kept; ++i) {
      EXPECT_EQ(written[static_cast<std::size_t>(i)].x, c.entered[static_cast<std::size_t>(i)].x);
      EXPECT_EQ(written[static_cast<std::size_t>(i)].y, c.entered[static_cast<std::size_t>(i)].y);
    }
  }
  EXPECT_EQ(doc.Handles().count, 0) << "the selection's handles are another list";
  ASSERT_EQ(doc.DispatchCommand(kClearDrawingHandles, 0), 1);
  EXPECT_EQ(doc.DrawingHandles().count, 0);
  EXPECT_TRUE(DocumentSaveSources(doc).StoredHandles().empty());
}

// 10132 runs as the mode it switches to and becomes the current command;
// as a select mode it leaves the undo marks alone.
TEST_F(DispatchTest, SelectModeToggleFoldsOntoTheOtherMode) {
  const std::int32_t line = AddLine(0, 0, 10, 0);
  app().m_n2DSelect = 1;
  EXPECT_EQ(doc.DispatchCommand(kToggleSelectMode, 0), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kSelect3D);
  EXPECT_EQ(app().m_n2DSelect, 0);
  EXPECT_EQ(doc.DispatchCommand(kToggleSelectMode, 0), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kSelect2D);
  EXPECT_EQ(app().m_n2DSelect, 1);
  EXPECT_EQ(app().m_n2DSelectCopy1, 1);
  EXPECT_EQ(GetUndoMark(doc, line), 0);
}

// Without a work buffer nothing runs, and the user is told once.
TEST_F(DispatchTest, NoWorkBufferReportsCommandFailedOnce) {
  AddLine(0, 0, 10, 0);
  const auto before = Take();
  Enter(kSetSelectionHandles, {Pt(5, 5)});
  {
    platform::ScopedAllocFailure failing;
    EXPECT_EQ(doc.DispatchCommand(kSetSelectionHandles, 0), 0);
  }
  EXPECT_EQ(FailureBoxes(), 1);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(doc.Handles().count, 0);
  EXPECT_FALSE(doc.m_engine.quietFailure);
}

// The failure-reported flag lasts for one dispatch: it silences that
// dispatch's failure only and is clear afterwards, whatever the result.
TEST_F(DispatchTest, QuietFailureIsClearedAfterEachDispatch) {
  // A command that succeeds with the flag left over.
  doc.m_engine.quietFailure = true;
  Enter(kSetSelectionHandles, {Pt(1, 1)});
  EXPECT_EQ(doc.DispatchCommand(kSetSelectionHandles, 0), 1);
  EXPECT_FALSE(doc.m_engine.quietFailure);
  // A view command without a view of the document fails quietly.
  settings.app.frame.SetActiveChildView(nullptr);
  EXPECT_EQ(doc.DispatchCommand(kRegenerate, 0), 0);
  EXPECT_FALSE(doc.m_engine.quietFailure);
  EXPECT_EQ(FailureBoxes(), 0);
  // A view of another drawing is no view of this one.
  CHALVDoc other;
  other.ResetDocument();
  CHALVView otherView(&other);
  settings.app.frame.SetActiveChildView(&otherView);
  EXPECT_EQ(doc.DispatchCommand(kRegenerate, 0), 0);
  EXPECT_EQ(FailureBoxes(), 0);
  settings.app.frame.SetActiveChildView(&view);
}

// Same As whose attribute step stops part-way (a 3-D text whose points
// span no plane, after a line that was already changed): one "Command
// failed!" and the drawing as before, undo still unavailable.
TEST_F(DispatchTest, FailedSameAsIsReportedAndRolledBack) {
  const std::int32_t templ = Add(kEntText2D, {Pt(0, 0), Pt(20, 0), Pt(20, 10), Pt(0, 10)}, "T");
  doc.SetEntityColor(templ, kRed);
  const std::int32_t line = AddLine(100, 50, 200, 50);
  const std::int32_t flat =
      Add(kEntText3D, {Pt(300, 0), Pt(310, 0), Pt(320, 0), Pt(330, 0)}, "flat");
  ASSERT_EQ(doc.GetEntityType(flat), kEntText3D);
  doc.ClearUndoHistory();
  Select({line, flat});
  const auto before = Take();

  Enter(kSameAs, {Pt(10, 0)});
  EXPECT_EQ(doc.DispatchCommand(kSameAs, 0), 0);
  EXPECT_EQ(FailureBoxes(), 1);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_FALSE(doc.m_engine.quietFailure);
}

// Same As through the dispatch, then Undo and Redo through it.
TEST_F(DispatchTest, SameAsThenUndoAndRedo) {
  const std::int32_t templ = AddLine(-50, 0, 50, 0);
  doc.SetEntityColor(templ, kRed);
  doc.SetEntityLayer(templ, 7);
  const std::int32_t line = AddLine(100, 50, 200, 50);
  doc.ClearUndoHistory();
  Select({line});
  const auto before = Take();

  Enter(kSameAs, {Pt(0, 0)});
  ASSERT_EQ(doc.DispatchCommand(kSameAs, 0), 1);
  const auto after = Take();
  EXPECT_NE(after, before);
  EXPECT_EQ(doc.GetEntityColor(line), kRed);
  EXPECT_EQ(doc.GetEntityLayer(line), 7);
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  // The user's selection is back; the template is not selected.
  EXPECT_EQ(doc.GetEntityFlags(line) & kMarkSelected, kMarkSelected);
  EXPECT_EQ(doc.GetEntityFlags(templ) & kMarkSelected, 0);
  EXPECT_EQ(FailureBoxes(), 0);

  EXPECT_EQ(doc.DispatchCommand(kUndo, 0), 1);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_EQ(doc.m_nRedoSteps, 1);

  EXPECT_EQ(doc.DispatchCommand(kRedo, 0), 1);
  EXPECT_EQ(Take(), after);
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  EXPECT_EQ(doc.m_nRedoSteps, 0);
}

// A pick that hits nothing leaves the selection and the drawing alone.
TEST_F(DispatchTest, SameAsWithoutTemplateChangesNothing) {
  AddLine(-50, 0, 50, 0);
  const std::int32_t line = AddLine(100, 50, 200, 50);
  doc.ClearUndoHistory();
  Select({line});
  const auto before = Take();
  Enter(kSameAs, {Pt(0, -200)});
  EXPECT_EQ(doc.DispatchCommand(kSameAs, 0), 1);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(doc.GetEntityFlags(line) & kMarkSelected, kMarkSelected);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

}  // namespace
}  // namespace dispatchtest
