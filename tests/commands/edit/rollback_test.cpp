// The dispatch's roll-back of a failed edit: whichever allocation fails, a
// command that saved its step either completes or leaves the drawing, its
// marks and both stores exactly as they were, also when the failure was
// the drawing table's next block (after which the store refuses appends).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "commands/edit/tablesnapshot.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "platform/memory/memory.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kBreakLines = 10477;
constexpr std::uint16_t kScale = 10192;
constexpr std::uint16_t kUndo = 57643;
// Allocations that fail in a row: a block is tried once more after a
// compaction.
constexpr int kFailuresPerBlock = 2;
// Entities before the command: the table's first block full but for one
// record, so the command's second new entity needs the next block.
constexpr std::int32_t kEntitiesBefore = EntityTable::kPerBlock - 1;

class RollbackTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    app().m_cmdOptions.scale = {1.0f, 1.0f, 1.0f, 1.0f};
  }

  // Unselected filler lines up to kEntitiesBefore less the command's own.
  void Fill(std::int32_t own) {
    for (std::int32_t i = 0; doc.GetEntityCount() < kEntitiesBefore - own; ++i)
      AddLine(5000 + i, 5000, 5000 + i, 5001);
  }
  void SelectAllFrom(std::int32_t first) {
    for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  void SetHandle(const PointRecord& at) {
    CHALVDoc::SelectionHandles& h = doc.Handles();
    h.count = 1;
    h.points[0] = at;
  }


 public:
  // The drawings of the commands (public: the test's table points at them).
  // Break Line of a selected polyline of four points: three pieces added.
  void BreakLineDrawing() {
    Fill(1);
    const std::int32_t first = doc.GetEntityCount();
    Add(kEntVector, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)});
    SelectAllFrom(first);
  }
  // Selection Scale of a line and two circles by 2 in x alone: each circle
  // is replaced by an added ellipse, the line scaled in place.
  void ScaleDrawing() {
    Fill(3);
    const std::int32_t first = doc.GetEntityCount();
    AddLine(0, 0, 10, 0);
    Add(kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(10, 0)});
    Add(kEntCircleArc, {Pt(50, 0), Pt(60, 0), Pt(0, 60)});
    SelectAllFrom(first);
    SetHandle(Pt(0, 0));
    app().m_cmdOptions.scale = {2.0f, 1.0f, 1.0f, 1.0f};
  }
};

// Each allocation of the run failing in turn. A failed run shows the
// message, and the drawing with its marks, both stores and the undo and
// redo flags are as before; when the table's block was the one refused,
// the store still says so and refuses a later append. One run meets the
// block, one fails without a refusal, and one completes.
TEST_F(RollbackTest, EveryAllocationFailingInTurnCompletesOrLeavesTheDrawingWhole) {
  struct Case {
    const char* name;
    std::uint16_t id;
    void (RollbackTest::*build)();
  };
  const Case cases[] = {
      {"Break Line", kBreakLines, &RollbackTest::BreakLineDrawing},
      {"Selection Scale making ellipses", kScale, &RollbackTest::ScaleDrawing},
  };
  for (const Case& c : cases) {
    bool blockRefused = false;
    bool failedPlainly = false;
    bool completed = false;
    for (int succeed = 0;; ++succeed) {
      SCOPED_TRACE(std::string(c.name) + ", allocations had before the failure: " + std::to_string(succeed));
      doc.ResetDocument();
      (this->*c.build)();
      doc.ClearUndoHistory();
      const snapshot::Tables before = snapshot::Take(doc);
      boxes.boxes.clear();
      Enter(c.id, {});
      int result = 0;
      int refused = 0;
      {
        platform::ScopedAllocFailure fail(succeed, kFailuresPerBlock);
        result = doc.DispatchCommand(c.id, 0);
        refused = fail.failures();
      }
      doc.PopCommandEntry();
      if (result == 1) {
        completed = true;
        EXPECT_NE(snapshot::Take(doc).content, before.content);
      } else {
        EXPECT_EQ(FailureBoxes(), 1);
        snapshot::ExpectSame(snapshot::Take(doc), before, "after the roll-back");
        if ((doc.GetStoreStatus() & kStoreOutOfMemory) != 0) {
          blockRefused = true;
          std::vector<PointRecord> line(PointWorkBuffer::kCapacity);
          line[1] = Pt(1, 1);
          EXPECT_EQ(doc.AddEntity(kEntVector, line.data(), 2, std::string(), 0), 0)
              << "later appends are still refused";
        } else {
          failedPlainly = true;
        }
      }
      if (refused == 0) break;  // the run made fewer allocations than succeed
    }
    EXPECT_TRUE(blockRefused) << c.name << ": one run met the table's next block";
    EXPECT_TRUE(failedPlainly) << c.name;
    EXPECT_TRUE(completed) << c.name;
  }
}

// After a roll-back under a refused block the history before the command
// still works: undoing the earlier step gives back the drawing before it.
TEST_F(RollbackTest, TheStepBeforeARolledBackCommandStillUndoes) {
  bool blockRefused = false;
  for (int succeed = 0; !blockRefused; ++succeed) {
    SCOPED_TRACE(succeed);
    ASSERT_LT(succeed, 64) << "no run met the table's next block";
    doc.ResetDocument();
    BreakLineDrawing();
    doc.ClearUndoHistory();
    const snapshot::Tables original = snapshot::Take(doc);
    // The earlier step: the polyline scaled in place.
    SetHandle(Pt(0, 0));
    app().m_cmdOptions.scale = {2.0f, 2.0f, 1.0f, 1.0f};
    Enter(kScale, {});
    ASSERT_EQ(doc.DispatchCommand(kScale, 0), 1);
    doc.PopCommandEntry();
    const snapshot::Tables scaled = snapshot::Take(doc);

    Enter(kBreakLines, {});
    int result = 0;
    {
      platform::ScopedAllocFailure fail(succeed, kFailuresPerBlock);
      result = doc.DispatchCommand(kBreakLines, 0);
    }
    doc.PopCommandEntry();
    blockRefused = result == 0 && (doc.GetStoreStatus() & kStoreOutOfMemory) != 0;
    if (!blockRefused) continue;
    snapshot::ExpectSame(snapshot::Take(doc), scaled, "after the roll-back");
    Enter(kUndo, {});
    EXPECT_EQ(doc.DispatchCommand(kUndo, 0), 1);
    doc.PopCommandEntry();
    EXPECT_EQ(snapshot::Take(doc).content, original.content);
    EXPECT_NE(doc.GetStoreStatus() & kStoreOutOfMemory, 0) << "the refusal stays until the reset";
  }
}

}  // namespace
}  // namespace dispatchtest
