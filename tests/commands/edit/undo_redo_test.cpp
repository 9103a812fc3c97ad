// Undo and Redo through the dispatch: whole-table snapshots of the drawing
// and both stores around moves, erases and new steps, the linked files'
// references, the handle points and the roll-back of failed commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "commands/edit/tablesnapshot.h"
#include "document/dispatchfixture.h"
#include "support/tempdir.h"
#include "document/cachefixture.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kCmdErase = 10111;
constexpr std::uint16_t kCmdMove = 10169;
constexpr std::uint16_t kCmdTrimOneLine = 10155;
constexpr std::uint16_t kCmdMakePlane = 10314;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr std::uint16_t kCmdRedo = 57644;

class UndoRedoTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    a = AddLine(0, 0, 100, 0);
    b = AddLine(0, 50, 100, 50);
    c = Add(kEntStringBearing, {Pt(200, 0), Pt(210, 0)}, "label");
    doc.ClearUndoHistory();
  }

  // A move of the selection by dx, as the dispatch runs one: the step
  // saved for the move, the points changed in place, the step finished.
  void MoveSelection(double dx) {
    UndoStepScope step(doc, kCmdMove, nullptr, 0);
    ASSERT_EQ(step.Saved(), 1);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      if (!(doc.GetEntityFlags(e) & kMarkSelected)) continue;
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      std::vector<PointRecord> pts(r.pointCount);
      doc.GetPoints(pts.data(), r.pointCount, r.firstPoint);
      for (PointRecord& p : pts) p.x += dx;
      ASSERT_TRUE(doc.PutPoints(pts.data(), r.pointCount, r.firstPoint, 0));
      ASSERT_TRUE(doc.UpdateEntityExtents(e, 1));
    }
  }
  int Run(std::uint16_t command) { return doc.DispatchCommand(command, 0); }
  snapshot::Tables Now(std::initializer_list<const char*> files = {}) { return snapshot::Take(doc, files); }

  std::int32_t a = -1;
  std::int32_t b = -1;
  std::int32_t c = -1;
};

TEST_F(UndoRedoTest, MoveUndoRedoUndoSwapsTheSavedCopiesBackAndForth) {
  Select({a});
  const auto before = Now();
  MoveSelection(30);
  const auto moved = Now();
  ASSERT_NE(moved.content, before.content);
  ASSERT_EQ(moved.undoCopies.size(), 1u);

  ASSERT_EQ(Run(kCmdUndo), 1);
  const auto undone = Now();
  EXPECT_EQ(undone.content, before.content) << "the old place is back";
  EXPECT_TRUE(undone.undoCopies.empty());
  ASSERT_EQ(undone.redoCopies.size(), 1u) << "the moved line waits in the redo store";
  EXPECT_EQ(undone.undoAvailable, 0);
  EXPECT_EQ(undone.redoAvailable, 1);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const bool back = doc.GetEntityType(e) == kEntVector && (doc.GetEntityFlags(e) & kMarkSelected);
    EXPECT_EQ(GetRedoMark(doc, e), back ? 1 : 0) << e;
    EXPECT_EQ(GetUndoMark(doc, e), -1) << "saved with the drawing " << e;
  }

  ASSERT_EQ(Run(kCmdRedo), 1);
  snapshot::ExpectSame(Now(), moved, "redo gives the state after the move, marks and stores too");
  ASSERT_EQ(Run(kCmdUndo), 1);
  snapshot::ExpectSame(Now(), undone, "a second undo after the redo");
  EXPECT_EQ(doc.GetSelectionListCount(), 1) << "the line comes back selected";
}

TEST_F(UndoRedoTest, TwoCommandsUndoneTwiceGiveTheStateBeforeTheFirst) {
  Select({a, c});
  const auto start = Now();
  MoveSelection(-5);
  const auto afterMove = Now();
  ASSERT_EQ(Run(kCmdErase), 1);
  const auto afterErase = Now();
  ASSERT_EQ(doc.GetEntityCount(), 1);

  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(Now().content, afterMove.content);
  EXPECT_EQ(doc.m_nUndoSteps, 1) << "the move is still to undo";
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(Now().content, start.content);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_EQ(Run(kCmdUndo), 1) << "the command runs; there is nothing left to change";
  EXPECT_EQ(Now().content, start.content);

  ASSERT_EQ(Run(kCmdRedo), 1);
  EXPECT_EQ(Now().content, afterMove.content);
  ASSERT_EQ(Run(kCmdRedo), 1);
  snapshot::ExpectSame(Now(), afterErase, "both steps redone");
  EXPECT_EQ(doc.m_nRedoSteps, 0);
}

// An erase leaves nothing of undo mark 1 in the drawing: its undo only
// re-adds the copies.
TEST_F(UndoRedoTest, AnEraseIsUndoneByReAddingItsCopies) {
  Select({b, c});
  const auto before = Now();
  ASSERT_EQ(Run(kCmdErase), 1);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) EXPECT_NE(GetUndoMark(doc, e), 1);
  const auto erased = Now();
  ASSERT_EQ(erased.undoCopies.size(), 2u);

  ASSERT_EQ(Run(kCmdUndo), 1);
  const auto undone = Now();
  EXPECT_EQ(undone.content, before.content) << "records, points and the text come back";
  EXPECT_TRUE(undone.redoCopies.empty()) << "nothing left the drawing, so nothing to keep";
  EXPECT_EQ(undone.redoAvailable, 1) << "the re-added entities are what a redo takes out";
  ASSERT_EQ(Run(kCmdRedo), 1);
  snapshot::ExpectSame(Now(), erased, "redo erases them again");
}

TEST_F(UndoRedoTest, ANewCommandAfterUndoEmptiesTheRedoStore) {
  Select({a});
  MoveSelection(10);
  ASSERT_EQ(Run(kCmdUndo), 1);
  ASSERT_EQ(doc.RedoTables().entityCount, 1);
  Select({c});
  ASSERT_EQ(Run(kCmdErase), 1);
  EXPECT_EQ(doc.RedoTables().entityCount, 0);
  EXPECT_EQ(doc.m_nRedoSteps, 0);
  const auto now = Now();
  EXPECT_EQ(Run(kCmdRedo), 1);
  snapshot::ExpectSame(Now(), now, "redo has nothing to do");
  EXPECT_EQ(doc.m_nRedoSteps, 0);
}

TEST_F(UndoRedoTest, HandlePointAfterUndoIsTheCentreOfTheSelection) {
  Select({a, b});
  MoveSelection(20);
  doc.SetHandlePoints(nullptr, 0);
  ASSERT_EQ(Run(kCmdUndo), 1);
  ASSERT_EQ(doc.GetSelectionListCount(), 2);
  const auto& handles = doc.Handles();
  ASSERT_EQ(handles.count, 1);
  EXPECT_DOUBLE_EQ(handles.points[0].x, 50.0);
  EXPECT_DOUBLE_EQ(handles.points[0].y, 25.0);

  // Handle points that are there stay; no selection leaves none.
  const PointRecord kept = Pt(7, 7);
  doc.SetHandlePoints(&kept, 1);
  ASSERT_EQ(Run(kCmdRedo), 1);
  EXPECT_EQ(doc.Handles().count, 1);
  EXPECT_DOUBLE_EQ(doc.Handles().points[0].x, 7.0);
  doc.ClearSelection(1);
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(doc.GetSelectionListCount(), 2) << "the copies were saved selected";
  doc.ClearSelection(1);
  ASSERT_EQ(Run(kCmdRedo), 1);
  EXPECT_EQ(doc.GetSelectionListCount(), 0);
  EXPECT_EQ(doc.Handles().count, 0);
}

// With the shading mode the entities are not drawn one by one: the box
// they cover is repainted once and the shaded picture is out of date.
TEST_F(UndoRedoTest, ShadingModeRepaintsTheGatheredBoxOnce) {
  Select({a});
  MoveSelection(30);
  app().m_nShadingMode = 1;
  doc.m_nShadedImageValid = 1;
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(doc.m_nShadedImageValid, 0);
  doc.m_nShadedImageValid = 1;
  ASSERT_EQ(Run(kCmdRedo), 1);
  EXPECT_EQ(doc.m_nShadedImageValid, 0);
  app().m_nShadingMode = 0;
}

// A step that copied and changed nothing (a trim that cut nothing ages the
// marks only) is undone by lowering the marks: the step below it can then
// be undone too.
TEST_F(UndoRedoTest, AStepThatChangedNothingDoesNotBlockTheStepsBelow) {
  const auto before = Now();
  const std::int32_t added = AddLine(300, 0, 400, 0);
  doc.FinishUndoStep();
  {
    UndoStepScope trim(doc, kCmdTrimOneLine, nullptr, 0);
    ASSERT_EQ(trim.Saved(), 1);
  }
  EXPECT_EQ(GetUndoMark(doc, added), 2);
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(GetUndoMark(doc, added), 1);
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(Now().content, before.content) << "the line of the step below is undone";
}

// In the animation mode an entity that an undo takes out leaves its
// per-entity matrix behind; the others keep theirs.
TEST_F(UndoRedoTest, AnUndoneEntityDropsItsAnimationMatrix) {
  constexpr double kShift[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::int32_t added = AddLine(300, 0, 400, 0);
  doc.FinishUndoStep();
  for (const std::int32_t e : {a, added}) {
    ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
    doc.m_entityMatrices.SetLast(e, kShift);
  }
  doc.m_bAnimationMode = true;
  ASSERT_EQ(Run(kCmdUndo), 1);
  doc.m_bAnimationMode = false;
  EXPECT_EQ(doc.m_entityMatrices.Find(added), -1);
  EXPECT_NE(doc.m_entityMatrices.Find(a), -1);
  EXPECT_EQ(doc.m_entityMatrices.Count(), 1);
}

// ---- Linked files ------------------------------------------------------------------------

class UndoLinkedFilesTest : public UndoRedoTest {
 protected:
  void SetUp() override {
    UndoRedoTest::SetUp();
    CHALVDoc source;
    doctest::AddLine(source, 0, 0, 10, 0);
    symbolFile = dir.File("door.hvs");
    ASSERT_TRUE(cachetest::WriteDrawingFile(source, symbolFile));
    ASSERT_EQ(doc.CreateBlankPicture(4, 4, kPicture), 1);
    // Two of each, so each file keeps a use while one entity is away.
    for (int i = 0; i < 2; ++i) {
      symbols[i] = Add(kEntSymbol, {Pt(i * 20, 100), Pt(i * 20 + 10, 100), Pt(i * 20 + 10, 110), Pt(i * 20, 110)},
                       symbolFile);
      ASSERT_EQ(doc.AcquireSymbol(symbolFile, symbolFile, 0), 1);
      pictures[i] = Add(kEntBitmap, {Pt(i * 20, 200), Pt(i * 20 + 4, 200), Pt(i * 20 + 4, 203), Pt(i * 20, 203)},
                        kPicture);
    }
    ASSERT_EQ(doc.AcquirePicture(kPicture, kPicture, 0), 1);
    doc.ClearUndoHistory();
  }
  int Uses(bool symbol) {
    return symbol ? doc.SymbolLinks().UseCount(symbolFile) : doc.PictureLinks().UseCount(kPicture);
  }

  static constexpr const char* kPicture = "photo.bmp";
  testsupport::TempDir dir;
  std::string symbolFile;
  std::int32_t symbols[2] = {-1, -1};
  std::int32_t pictures[2] = {-1, -1};
};

TEST_F(UndoLinkedFilesTest, ReferencesLeaveAndComeBackWithTheirEntities) {
  ASSERT_EQ(Uses(true), 2);
  ASSERT_EQ(Uses(false), 2);
  Select({symbols[1], pictures[1]});
  ASSERT_EQ(Run(kCmdErase), 1);
  EXPECT_EQ(Uses(true), 1);
  EXPECT_EQ(Uses(false), 1);

  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(Uses(true), 2) << "the re-added symbol takes its reference again";
  EXPECT_EQ(Uses(false), 2);
  ASSERT_EQ(Run(kCmdRedo), 1);
  EXPECT_EQ(Uses(true), 1);
  EXPECT_EQ(Uses(false), 1);

  // A move swaps an entity for its copy: one reference given back, one taken.
  doc.ClearSelection(1);
  Select({symbols[0], pictures[0]});
  MoveSelection(5);
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(Uses(true), 1);
  EXPECT_EQ(Uses(false), 1);
  ASSERT_EQ(Run(kCmdRedo), 1);
  EXPECT_EQ(Uses(true), 1);
  EXPECT_EQ(Uses(false), 1);
  EXPECT_TRUE(doc.FindSymbol(symbolFile)) << "still used: still cached";
}

TEST_F(UndoLinkedFilesTest, SnapshotsHoldTheReferenceCounts) {
  Select({symbols[0], pictures[1]});
  const auto before = Now({symbolFile.c_str(), kPicture});
  ASSERT_EQ(Run(kCmdErase), 1);
  const auto erased = Now({symbolFile.c_str(), kPicture});
  ASSERT_EQ(Run(kCmdUndo), 1);
  const auto undone = Now({symbolFile.c_str(), kPicture});
  EXPECT_EQ(undone.content, before.content);
  EXPECT_EQ(undone.links, before.links);
  ASSERT_EQ(Run(kCmdRedo), 1);
  snapshot::ExpectSame(Now({symbolFile.c_str(), kPicture}), erased, "redo of the erase");
}

// ---- Roll-back of failed commands ----------------------------------------------------------

// Make Plane copies what it changes itself: when it takes nothing (nothing
// selected, or a plane selected already) the step's opening is given back,
// so one undo still takes back the step before it whole.
class MakePlaneTakingNothing : public UndoRedoTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MakePlaneTakingNothing, LeavesTheHistoryAsItWas) {
  const bool planeSelected = GetParam();
  const std::int32_t plane = Add(kEntPlane, {Pt(0, 300), Pt(50, 300), Pt(50, 350), Pt(0, 300)});
  doc.ClearUndoHistory();
  Select({a});
  const auto before = Now();
  MoveSelection(40);
  const auto moved = Now();
  doc.ClearSelection(1);
  if (planeSelected) Select({plane});
  Enter(kCmdMakePlane, {});
  EXPECT_EQ(Run(kCmdMakePlane), 1);
  EXPECT_EQ(Now().undoCopies, moved.undoCopies) << "the move's copy is still the most recent";
  ASSERT_EQ(Run(kCmdUndo), 1);
  EXPECT_EQ(Now().content, before.content) << "one undo takes the move back";
}

INSTANTIATE_TEST_SUITE_P(NothingOrAPlaneSelected, MakePlaneTakingNothing, ::testing::Bool());

// A save of undo state whose copy fails takes itself back: the older
// copies keep their ages and no entity is marked.
TEST_F(UndoRedoTest, AFailedUndoSaveLeavesNoHalfStep) {
  Select({a});
  MoveSelection(10);
  const auto moved = Now();
  // Fill the undo store's record table to its last block so the next
  // copies cannot be stored.
  StoreTables& t = doc.UndoTables();
  const std::int32_t realCopies = t.entityCount;
  EntityRecord blank{};
  blank.undoMark = 50;
  while (t.entities.BlockCount() < EntityTable::kMaxBlocks || t.entityCount < t.entities.Capacity() - 1)
    ASSERT_TRUE(AppendUndoRecord(doc, blank, nullptr));
  Select({b, c});
  std::vector<int> marks;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) marks.push_back(GetUndoMark(doc, e));
  EXPECT_EQ(SaveUndoForCommand(doc, kCmdErase, nullptr, 0), 0);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) EXPECT_EQ(GetUndoMark(doc, e), marks[e]) << e;
  std::vector<std::string> copies;
  for (std::int32_t i = 0; i < realCopies; ++i) copies.push_back(snapshot::CopyText(doc, true, i));
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, moved.undoCopies) << "the move's copy still has age 1";
  EXPECT_EQ(GetUndoRecordMark(doc, t.entityCount - 1), 50) << "the rest aged back too";
}

}  // namespace
}  // namespace dispatchtest
