/*
 * Checks that undo and redo bring a drawing back exactly, and that a step which cannot be saved
 * leaves it intact. A step is saved before its command changes anything: copies of the affected
 * entities go into the undo store, and finishing the step marks what the command added. Undo swaps
 * the entities marked 1 for the copies marked 1 and keeps what it took out in the redo store; Redo
 * goes the other way. Marks count the age of a step from 1, the most recent; 0 belongs to a
 * running command and -1 lies outside the history.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "platform/memory/memory.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Points;
using doctest::Pt;

constexpr std::uint16_t kErase = 10111;
constexpr std::uint16_t kMove = 10169;

// One entity as bytes: its record without the place-dependent fields (first
// point, marks), its points with the extents points, and its text.
std::string EntityBytes(const CHALVDoc& doc, std::int32_t i) {
  EntityRecord r;
  doc.GetEntityRecord(i, r);
  std::vector<PointRecord> pts;
  if (r.firstPoint >= 0) {
    // Two extents points are stored after the entity's own and take part in the comparison, so an
    // entity of 3 points gives 5 records.
    pts.resize(static_cast<std::size_t>(r.pointCount) + 2);
    doc.GetEntityPointRange(i, 0, static_cast<std::int32_t>(pts.size()), pts.data());
  }
  std::string text;
  if (r.stringId != 0) doc.GetEntityTextCString(i, text);
  // An undone entity is added anew: its points and text may get another place, its marks change
  // and it comes back selected. These fields are zeroed so that they do not count; the serial is
  // left in and has to come back unchanged.
  r.firstPoint = 0;
  r.stringId = 0;
  r.undoMark = r.prevUndoMark = 0;
  r.redoMark = r.prevRedoMark = 0;
  r.mark = 0;
  std::string out(reinterpret_cast<const char*>(&r), sizeof r);
  out.append(reinterpret_cast<const char*>(pts.data()), pts.size() * sizeof(PointRecord));
  return out + "|" + text;
}

// The drawing as a sorted list of entities (a replay re-adds at the end), after
// checking that the point ranges follow each other without gaps.
std::vector<std::string> Snapshot(const CHALVDoc& doc) {
  std::vector<std::string> all;
  std::int32_t next = 0;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    if (r.firstPoint >= 0) {
      // Each entity with points must start where the one before ended. The entities of
      // UndoDrawing, of 2, 3 and 4 points, take 4, 5 and 6 places, so they start at 0, 4 and 9 and
      // the total is 15. Taking a Snapshot is therefore a check by itself.
      EXPECT_EQ(r.firstPoint, next) << "entity " << i;
      next += r.pointCount + 2;
    }
    all.push_back(EntityBytes(doc, i));
  }
  EXPECT_EQ(doc.GetPointCount(), next);
  std::sort(all.begin(), all.end());
  return all;
}

void Select(CHALVDoc& doc, std::int32_t entity) { doc.SetEntityFlags(entity, kMarkSelected); }

void EraseSelected(CHALVDoc& doc) { doc.DeleteMarkedEntities(kMarkSelected, 0); }

// A drawing saved under its own name: three entities, one with a text.
class UndoDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(0, 0), Pt(1, 1)}));
    ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(10, 0), Pt(11, 0), Pt(12, 3)}, "label"));
    ASSERT_TRUE(Add(doc, kEntCurve, Points{Pt(20, 0), Pt(21, 2), Pt(23, 1), Pt(24, 5)}));
    // Takes the three entities out of the history, with undo mark -1, so that no Undo of a test
    // can remove them as newly drawn.
    ClearUndoHistory(doc);
  }
  // Runs an erase of the given entity as the command engine does.
  // A drawing step that adds a text-bearing entity.
  void AddStep(const std::string& text) {
    // A new entity carries undo mark 0 until FinishUndoStep gives it 1; no copy is needed, since
    // undoing the step only has to remove it.
    ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(70, 0)}, text));
    FinishUndoStep(doc);
  }
  // The scope is opened before the erase, because the copies have to be taken while the entity is
  // still there; its destructor finishes the step when the helper returns. The entities after the
  // erased one move down by one index.
  void EraseStep(std::int32_t entity) {
    Select(doc, entity);
    UndoStepScope step(doc, kErase, nullptr, 0);
    ASSERT_EQ(step.Saved(), 1);
    EraseSelected(doc);
  }
  // Declared before doc, so the application exists before the document is built and outlives it.
  doctest::AppWithSettings app;
  CHALVDoc doc;
};

TEST_F(UndoDrawing, UndoOfAnEraseRestoresTheEntityAndRedoRemovesItAgain) {
  const auto before = Snapshot(doc);
  EraseStep(1);
  const auto erased = Snapshot(doc);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(doc.UndoTables().entityCount, 1);

  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), before) << "record, points and text come back exactly";
  // Undo adds the copy at the end of the drawing, so the former entity 1 is found again as the
  // last one.
  const std::int32_t back = doc.GetEntityCount() - 1;
  EXPECT_EQ(GetUndoMark(doc, back), -1) << "it had not changed since the save";
  // Redo mark 1 names the entity as one the next Redo takes out.
  EXPECT_EQ(GetRedoMark(doc, back), 1);
  EXPECT_EQ(doc.GetSelectionListCount(), 1) << "it comes back selected, in the selection list";
  EXPECT_EQ(doc.UndoTables().entityCount, 0);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_EQ(doc.m_nRedoSteps, 1);

  ASSERT_EQ(Redo(doc), 1);
  EXPECT_EQ(Snapshot(doc), erased);
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  EXPECT_EQ(doc.m_nRedoSteps, 0);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), before) << "the redo kept the copy needed to undo it again";
  EXPECT_EQ(doc.GetStoreStatus(), 0);
}

// The copies go through a work buffer: an entity of as many points has its
// two extents points besides, which the copy had refused (and with it the
// whole step).
TEST_F(UndoDrawing, AnEntityOfTheMostPointsComesBackWhole) {
  Points run(kMaxEntityPoints);
  // The y values run from 0 to 6 over and over while x rises, so a point lost or shifted in
  // copying shows in the Snapshot.
  for (int k = 0; k < run.count; ++k) run.buffer[static_cast<std::size_t>(k)] = Pt(k, k % 7);
  ASSERT_TRUE(Add(doc, kEntVector, std::move(run)));
  ClearUndoHistory(doc);
  const auto before = Snapshot(doc);
  EraseStep(3);
  const auto erased = Snapshot(doc);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), before);
  ASSERT_EQ(Redo(doc), 1);
  EXPECT_EQ(Snapshot(doc), erased);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), before);
}

TEST_F(UndoDrawing, AnEntityDrawnSinceTheSaveComesBackWithItsStep) {
  AddLine(doc, 50, 50, 60, 60);
  FinishUndoStep(doc);
  const std::int32_t line = doc.GetEntityCount() - 1;
  EXPECT_EQ(GetUndoMark(doc, line), 1);
  EraseStep(line);
  ASSERT_EQ(Undo(doc), 1);
  const std::int32_t back = doc.GetEntityCount() - 1;
  PointRecord p;
  doc.GetEntityPoint(back, 0, p);
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(GetUndoMark(doc, back), 1) << "its previous undo mark: made by the step now most recent";
  EXPECT_EQ(GetRedoMark(doc, back), 1);
  // Undoing the drawing step removes the line itself.
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(doc.GetEntityCount(), 3);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

TEST_F(UndoDrawing, UndoOfAMoveRestoresTheOldPointsAndExtents) {
  const auto before = Snapshot(doc);
  Select(doc, 2);
  // The old curve is copied now and the live one gets undo mark 1, so Undo can take out the moved
  // curve and put the copy back.
  UndoStepScope step(doc, kMove, nullptr, 0);
  ASSERT_EQ(step.Saved(), 1);
  EXPECT_EQ(GetUndoMark(doc, 2), 1);
  EXPECT_EQ(GetUndoMark(doc, 0), -1) << "an entity out of the history is not aged";
  // The move: every point of the curve 100 to the right, extents rebuilt.
  EntityRecord r;
  doc.GetEntityRecord(2, r);
  std::vector<PointRecord> pts(r.pointCount);
  doc.GetPoints(pts.data(), r.pointCount, r.firstPoint);
  for (PointRecord& p : pts) p.x += 100;
  ASSERT_TRUE(doc.PutPoints(pts.data(), r.pointCount, r.firstPoint, 0));
  // PutPoints replaces only the curve's own four points, moving x from 20 to 120 and so on;
  // without new extents the two points after them would still describe the old place.
  ASSERT_TRUE(doc.UpdateEntityExtents(2, 1));
  // The scope would otherwise stay open to the end of the test, and the Undo below would run
  // inside an unfinished step.
  step.Finish();
  const auto moved = Snapshot(doc);
  ASSERT_NE(moved, before);

  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), before);
  ASSERT_EQ(Redo(doc), 1);
  EXPECT_EQ(Snapshot(doc), moved);
}

TEST_F(UndoDrawing, UndoOfANewEntityRemovesItAndRedoBringsItBack) {
  const auto before = Snapshot(doc);
  ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(70, 0)}, "new text"));
  FinishUndoStep(doc);
  const auto added = Snapshot(doc);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), before);
  // The entity was drawn by the undone step and has no older copy, so Undo puts one in the redo
  // store when removing it; otherwise Redo would have nothing to add.
  EXPECT_EQ(doc.RedoTables().entityCount, 1);
  ASSERT_EQ(Redo(doc), 1);
  EXPECT_EQ(Snapshot(doc), added) << "its text comes back too";
  EXPECT_EQ(GetUndoMark(doc, doc.GetEntityCount() - 1), 1);
}

TEST_F(UndoDrawing, TwoStepsAreUndoneAndRedoneInOrder) {
  const auto start = Snapshot(doc);
  EraseStep(0);  // the line
  const auto afterFirst = Snapshot(doc);
  EraseStep(0);  // the text entity, now first
  const auto afterSecond = Snapshot(doc);
  ASSERT_EQ(doc.UndoTables().entityCount, 2);
  // Copies lie oldest first. Saving the second erase raises the first one's mark from 1 to 2, and
  // the Undo below lowers it to 1 again, so that each Undo works on the copies marked 1.
  EXPECT_EQ(GetUndoRecordMark(doc, 0), 2) << "the first step's copy aged";
  EXPECT_EQ(GetUndoRecordMark(doc, 1), 1);

  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), afterFirst);
  ASSERT_EQ(doc.UndoTables().entityCount, 1);
  EXPECT_EQ(GetUndoRecordMark(doc, 0), 1) << "lowered for the next undo";
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), start);
  EXPECT_EQ(Undo(doc), 0) << "nothing left to undo";
  EXPECT_EQ(Snapshot(doc), start);

  ASSERT_EQ(Redo(doc), 1);
  EXPECT_EQ(Snapshot(doc), afterFirst);
  ASSERT_EQ(Redo(doc), 1);
  EXPECT_EQ(Snapshot(doc), afterSecond);
  EXPECT_EQ(Redo(doc), 0);
  EXPECT_EQ(Snapshot(doc), afterSecond);
}

// ---- The step scope -------------------------------------------------------------------

// An erase of the first entity that adds a line and leaves early, the way a
// command gives up half-way: by returning or by throwing.
enum class Leave { kReturn, kThrow };
void EraseFirstAndLeave(CHALVDoc& doc, Leave leave) {
  Select(doc, 0);
  UndoStepScope step(doc, kErase, nullptr, 0);
  if (step.Saved() != 1) return;
  EraseSelected(doc);
  AddLine(doc, 90, 90, 91, 91);
  if (leave == Leave::kReturn) return;
  // The stack is unwound through the scope, whose destructor finishes the step just as on a
  // return.
  throw std::runtime_error("the command failed");
}

TEST_F(UndoDrawing, AStepLeftByAReturnOrAThrowIsStillFinished) {
  for (const Leave leave : {Leave::kReturn, Leave::kThrow}) {
    // The history is emptied for each pass, but the drawing is kept: after the first pass the
    // restored entity lies last, so the second pass erases the text entity.
    ClearUndoHistory(doc);
    const auto before = Snapshot(doc);
    if (leave == Leave::kThrow)
      EXPECT_THROW(EraseFirstAndLeave(doc, leave), std::runtime_error);
    else
      EraseFirstAndLeave(doc, leave);
    const std::int32_t line = doc.GetEntityCount() - 1;
    EXPECT_EQ(GetUndoMark(doc, line), 1) << "the line made by the command joined its step";
    EXPECT_EQ(doc.m_nUndoSteps, 1);
    ASSERT_EQ(Undo(doc), 1);
    EXPECT_EQ(Snapshot(doc), before) << "one undo takes back the erase and the line together";
    ASSERT_EQ(Redo(doc), 1);
    ASSERT_EQ(Undo(doc), 1);
    EXPECT_EQ(Snapshot(doc), before);
  }
}

TEST_F(UndoDrawing, AStepThatWasNotSavedIsNeverFinished) {
  UndoStepScope step(doc, 12345, nullptr, 0);  // a command without a rule
  EXPECT_EQ(step.Saved(), 0);
  EXPECT_FALSE(step.IsOpen());
  ASSERT_TRUE(AddLine(doc, 90, 90, 91, 91));
  // Without a saved step Finish does nothing: the line keeps mark 0 instead of getting 1, and no
  // undo step is counted.
  step.Finish();
  EXPECT_EQ(GetUndoMark(doc, doc.GetEntityCount() - 1), 0);
  EXPECT_EQ(doc.m_nUndoSteps, 0) << "no undo made available by a step not saved";
}

TEST_F(UndoDrawing, NestedStepsAreTwoStepsTheInnerOneUndoneFirst) {
  const auto start = Snapshot(doc);
  std::vector<std::string> afterOuter;
  {
    Select(doc, 0);
    UndoStepScope outer(doc, kErase, nullptr, 0);
    ASSERT_EQ(outer.Saved(), 1);
    EraseSelected(doc);
    afterOuter = Snapshot(doc);
    {
      // The outer erase moved the remaining entities down, so index 0 is now the text entity and
      // not the one already copied.
      Select(doc, 0);
      UndoStepScope inner(doc, kErase, nullptr, 0);
      ASSERT_EQ(inner.Saved(), 1);
      EraseSelected(doc);
    }
    EXPECT_TRUE(outer.IsOpen()) << "the inner scope finishes only its own step";
  }
  ASSERT_EQ(doc.UndoTables().entityCount, 2);
  // Age follows the order of saving, not of finishing: the outer scope ends last, yet its copy is
  // the older one with mark 2.
  EXPECT_EQ(GetUndoRecordMark(doc, 0), 2);
  EXPECT_EQ(GetUndoRecordMark(doc, 1), 1);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), afterOuter);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), start);
}

TEST_F(UndoDrawing, AnAbandonedStepLeavesItsEntitiesToTheNextFinishedStep) {
  {
    UndoStepScope step(doc, kErase, nullptr, 0);
    // An erase with nothing selected still counts as saved; it only has no copies.
    ASSERT_EQ(step.Saved(), 1);
    ASSERT_TRUE(AddLine(doc, 90, 90, 91, 91));
    step.Abandon();
    EXPECT_FALSE(step.IsOpen());
  }
  const std::int32_t line = doc.GetEntityCount() - 1;
  EXPECT_EQ(GetUndoMark(doc, line), 0) << "still the running command's";
  EraseStep(0);
  EXPECT_EQ(GetUndoMark(doc, line - 1), 1) << "finished with the erase that followed";
}

TEST_F(UndoDrawing, AMovedStepIsFinishedOnceByItsLastOwner) {
  const auto before = Snapshot(doc);
  // Opens an erase step on the first entity and hands the open scope to the caller, without
  // finishing it on the way out.
  const auto open = [&] {
    Select(doc, 0);
    return UndoStepScope(doc, kErase, nullptr, 0);
  };
  UndoStepScope kept = open();
  ASSERT_TRUE(kept.IsOpen());
  EraseSelected(doc);
  UndoStepScope taken(std::move(kept));
  EXPECT_FALSE(kept.IsOpen());  // NOLINT(bugprone-use-after-move): moved from on purpose
  ASSERT_TRUE(taken.IsOpen());
  ASSERT_TRUE(AddLine(doc, 90, 90, 91, 91));
  // Assigning another step finishes the one held first.
  taken = UndoStepScope(doc, 12345, nullptr, 0);
  EXPECT_FALSE(taken.IsOpen());
  EXPECT_EQ(GetUndoMark(doc, doc.GetEntityCount() - 1), 1);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(Snapshot(doc), before);
}

TEST_F(UndoDrawing, ANewStepAfterAnUndoEmptiesTheRedoStore) {
  AddStep("undone");
  ASSERT_EQ(Undo(doc), 1);
  ASSERT_EQ(doc.RedoTables().entityCount, 1);
  // Saving the erase makes the undone step unreachable, so its copy, points and text leave the
  // redo store and the redo marks go back to 0.
  EraseStep(0);
  EXPECT_EQ(doc.RedoTables().entityCount, 0);
  EXPECT_EQ(doc.RedoTables().pointCount, 0);
  // An empty text pool has 1 as its last used byte, not 0.
  EXPECT_EQ(doc.RedoTables().text.GetLastUsedByte(), 1);
  EXPECT_EQ(doc.m_nRedoSteps, 0);
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) EXPECT_EQ(GetRedoMark(doc, i), 0);
  const auto now = Snapshot(doc);
  EXPECT_EQ(Redo(doc), 0);
  EXPECT_EQ(Snapshot(doc), now);
}

TEST_F(UndoDrawing, StepsThatSaveNothingKeepTheRedoHistory) {
  AddStep("undone");
  ASSERT_EQ(Undo(doc), 1);
  const auto undone = Snapshot(doc);
  EXPECT_EQ(SaveUndoForCommand(doc, 12345, nullptr, 0), 0) << "a command without a rule";
  EXPECT_EQ(Snapshot(doc), undone);
  EXPECT_EQ(doc.RedoTables().entityCount, 1);
  EXPECT_EQ(doc.m_nRedoSteps, 1);
  CHALVDoc empty;
  EXPECT_EQ(SaveUndoForCommand(empty, 10371, nullptr, 0), 1) << "Erase Last on an empty drawing";
  EXPECT_EQ(empty.UndoTables().entityCount, 0);
  ASSERT_EQ(Redo(doc), 1) << "the redo history is still there";
  EXPECT_EQ(doc.GetEntityCount(), 4);
}

TEST_F(UndoDrawing, SaveUnderItsOwnNameEmptiesBothStoresAndGivesBackBlocks) {
  EraseStep(1);
  ASSERT_EQ(Undo(doc), 1);
  EraseStep(0);
  ASSERT_EQ(Undo(doc), 1);
  // Grow the undo store's point table past its first block.
  std::vector<PointRecord> many(PointTable::kPerBlock);
  ASSERT_TRUE(AppendUndoPoints(doc, many.data(), PointTable::kPerBlock));
  ASSERT_EQ(doc.UndoTables().points.Capacity(), 2 * PointTable::kPerBlock);
  // Counted after the growth and before the clearing: the one block given back is the second of
  // the point table, as the tables keep their first.
  const auto live = platform::MemLiveBlocks();

  ClearUndoHistory(doc);
  for (StoreTables* t : {&doc.UndoTables(), &doc.RedoTables()}) {
    EXPECT_EQ(t->entityCount, 0);
    EXPECT_EQ(t->pointCount, 0);
    EXPECT_EQ(t->points.Capacity(), PointTable::kPerBlock);
    EXPECT_EQ(t->entities.Capacity(), EntityTable::kPerBlock);
    EXPECT_EQ(t->text.GetIdCapacity(), TextPool::kInitialIds);
    EXPECT_EQ(t->text.GetLastUsedByte(), 1);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), live - 1);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_EQ(doc.m_nRedoSteps, 0);
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EXPECT_EQ(GetUndoMark(doc, i), -1);
    EXPECT_EQ(GetRedoMark(doc, i), 0);
  }
  const auto now = Snapshot(doc);
  EXPECT_EQ(Undo(doc), 0);
  EXPECT_EQ(Redo(doc), 0);
  EXPECT_EQ(Snapshot(doc), now);
}

// ---- The rules of the commands ------------------------------------------------------------

// Entities: 0, 1 on solid 5; 2 on solid 7; a grid of a header (3) and two
// rows (4, 5); 6 selected on a hidden layer; 7 selected, in group 9; 8 a plane.
class UndoRules : public ::testing::Test {
 protected:
  void SetUp() override { Fill(); }
  void Fill() {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(AddLine(doc, i, 0, i, 1));
    doc.SetEntitySolid(0, 5);
    doc.SetEntitySolid(1, 5);
    doc.SetEntitySolid(2, 7);
    ASSERT_TRUE(Add(doc, kEntGridHeader, Points(2)));
    ASSERT_TRUE(Add(doc, kEntGridRow, Points{Pt(0, 5), Pt(1, 5)}));
    ASSERT_TRUE(Add(doc, kEntGridRow, Points{Pt(0, 6), Pt(1, 6)}));
    ASSERT_TRUE(AddLine(doc, 6, 0, 6, 1));
    ASSERT_TRUE(AddLine(doc, 7, 0, 7, 1));
    ASSERT_TRUE(Add(doc, kEntPlane, Points{Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 0)}));
    doc.SetLayerStatus(3, kLayerEditable);
    doc.SetEntityLayer(6, 3);
    Select(doc, 6);
    Select(doc, 7);
    doc.SetEntityGroup(7, 9);
    // Mark 2 makes the outcomes distinct: 1 for an entity copied, 3 for one aged by the step and 2
    // for one left alone.
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) SetUndoMark(doc, i, 2);
  }
  // The entities of which the undo store holds a copy, found by their points.
  std::set<std::int32_t> Copied() {
    std::set<std::int32_t> found;
    StoreTables& t = doc.UndoTables();
    for (std::int32_t c = 0; c < t.entityCount; ++c) {
      EntityRecord copy;
      GetUndoRecord(doc, c, copy);
      for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
        EntityRecord r;
        doc.GetEntityRecord(i, r);
        PointRecord a{}, b{};
        if (copy.firstPoint >= 0) t.points.Read(copy.firstPoint, 1, &a);
        if (r.firstPoint >= 0) doc.GetPoints(&b, 1, r.firstPoint);
        if (r.entityType == copy.entityType && r.serial == copy.serial && doctest::Same(a, b)) found.insert(i);
      }
    }
    return found;
  }
  doctest::AppWithSettings app;
  CHALVDoc doc;
};

struct RuleCase {
  std::uint16_t command;
  std::vector<std::int32_t> picks;  // entity found at each entered point (-1 none)
  int result;
  std::set<std::int32_t> copied;
  int otherMark;  // undo mark of the entities not copied afterwards
  // Extrude and Surface Patch give their copied entities 0, the mark of a running command, which
  // finishing the step turns into 1.
  int copiedMark = 1;
};

TEST_F(UndoRules, EachRuleCopiesItsEntitiesAndAgesOrLeavesTheRest) {
  const std::vector<RuleCase> cases = {
      {kErase, {}, 1, {6, 7}, 3},
      {10306, {}, 1, {7}, 3},                    // selection on visible layers
      {10305, {}, 1, {0, 1, 2, 3, 4, 5, 7, 8}, 3},  // every visible entity
      {10309, {}, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 2},
      {10371, {}, 1, {8}, 3},                    // Erase Last
      {10155, {}, 1, {}, 3},                     // a trim copies its own
      {10337, {}, 1, {}, 2},                     // a point edit: left alone
      {10103, {0, 2}, 1, {0, 1, 2}, 3},          // both solids
      {10103, {0, 1}, 0, {}, 2},                 // second pick on the same solid
      {10103, {3, 2}, 0, {}, 2},                 // first pick on no solid
      {10104, {0, 7}, 1, {0, 1, 7}, 3},          // first solid, second's group
      {10178, {4}, 1, {3, 4, 5}, 3},             // Hammer on a row: its whole grid
      {10326, {1}, 1, {0, 1}, 3},                // Fillet Corner: the whole solid
      {10324, {6, 8}, 1, {6, 8}, 3},
      {10324, {6, -1}, 0, {}, 2},
      {10311, {-1, 8}, 1, {8}, 3},               // nearest plane found for both
      {10151, {-1, -1}, 1, {6, 7}, 2, 0},        // Extrude: undo mark 0, rest left
      {10151, {-1}, 0, {}, 2},                   // needs two entered points
      {10205, {2, -1, 8}, 1, {2, 8}, 2, 0},      // Surface Patch: misses skipped
      {10382, {}, 0, {}, 2},                     // no hit-tested entity
      {999, {}, 0, {}, 2},
  };
  for (const RuleCase& c : cases) {
    // A save changes marks and fills the store, so each case starts from a rebuilt drawing.
    doc.ResetDocument();
    Fill();
    std::vector<PointRecord> entered(c.picks.size());
    // Point n has x = n, which the picker uses as an index into picks: with picks {2, -1, 8} the
    // point at x 2 finds entity 8.
    for (std::size_t n = 0; n < entered.size(); ++n) entered[n] = Pt(static_cast<double>(n), 0);
    UndoPicker picker;
    picker.pick = [&](const PointRecord& at, std::uint16_t) { return c.picks[static_cast<std::size_t>(at.x)]; };
    picker.nearestPlane = [](const PointRecord&) { return 8; };
    const int result = SaveUndoForCommand(doc, c.command, entered.empty() ? nullptr : entered.data(),
                                          static_cast<std::int32_t>(entered.size()), picker);
    EXPECT_EQ(result, c.result) << c.command;
    EXPECT_EQ(Copied(), c.copied) << c.command;
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      // After a result of 0 nothing is copied and the marks are still 2: with picks {6, -1} the
      // copy of 6 is not kept once the second pick misses.
      const int expected = c.copied.count(i) ? c.copiedMark : c.otherMark;
      EXPECT_EQ(GetUndoMark(doc, i), expected) << c.command << " entity " << i;
    }
  }
}

TEST_F(UndoRules, UndoOfAWholeObjectRestoresEveryPart) {
  struct Case {
    std::uint16_t command;
    std::int32_t picks[2];
    std::vector<std::int32_t> removed;
  };
  // Both solids of a Solid Add; the grid of a Hammer (its header has no points).
  const Case cases[] = {{10103, {0, 2}, {0, 1, 2}}, {10178, {5, 5}, {3, 4, 5}}};
  for (const Case& c : cases) {
    doc.ResetDocument();
    Fill();
    // Fill leaves the undo marks at 2; clearing puts the entities out of the history, so the step
    // below is the only one to undo.
    ClearUndoHistory(doc);
    const auto before = Snapshot(doc);
    UndoPicker picker;
    picker.pick = [&](const PointRecord& at, std::uint16_t) { return c.picks[at.x == 0 ? 0 : 1]; };
    const PointRecord entered[2] = {Pt(0, 0), Pt(1, 0)};
    {
      UndoStepScope step(doc, c.command, entered, 2, picker);
      ASSERT_EQ(step.Saved(), 1) << c.command;
      // The command replaces the parts by one new entity.
      for (std::int32_t i : c.removed) doc.SetEntityFlags(i, kMarkWork);
      doc.DeleteMarkedEntities(kMarkWork, 0);
      ASSERT_TRUE(AddLine(doc, 40, 40, 41, 41));
    }
    const auto changed = Snapshot(doc);
    ASSERT_EQ(Undo(doc), 1) << c.command;
    EXPECT_EQ(Snapshot(doc), before) << c.command;
    ASSERT_EQ(Redo(doc), 1) << c.command;
    EXPECT_EQ(Snapshot(doc), changed) << c.command;
  }
}

// ---- Stores ----------------------------------------------------------------------------------

TEST_F(UndoDrawing, TrimRemovesOnlyTheTrailingCopiesAndFreesTheirStrings) {
  const std::vector<PointRecord> pts(4, Pt(1, 2));
  // The copies are appended oldest first with marks 2, 1, 1, the order the trim relies on as it
  // takes copies from the end.
  for (int mark : {2, 1, 1}) {
    ASSERT_TRUE(AppendUndoPoints(doc, pts.data(), 4));
    EntityRecord r{};
    r.entityType = kEntStringBearing;
    r.pointCount = 2;
    // Four points were just appended, two of the entity and two extents, so the copies start at 0,
    // 4 and 8.
    r.firstPoint = doc.UndoTables().pointCount - 4;
    // Nonzero only to say that there is a text; the store assigns its own id, read back below as
    // kept.stringId.
    r.stringId = 1;
    r.undoMark = static_cast<std::int8_t>(mark);
    ASSERT_TRUE(AppendUndoRecord(doc, r, mark == 2 ? "kept" : "gone"));
  }
  TrimUndoStore(doc, 1);
  EXPECT_EQ(doc.UndoTables().entityCount, 1);
  EXPECT_EQ(doc.UndoTables().pointCount, 4);
  char text[256];
  EntityRecord kept;
  GetUndoRecord(doc, 0, kept);
  ASSERT_EQ(GetUndoString(doc, text, kept.stringId), 1);
  EXPECT_STREQ(text, "kept");
  // The empty pool's 1, and 5 bytes for "kept" with its terminator.
  EXPECT_EQ(doc.UndoTables().text.GetLastUsedByte(), 1 + 5);
  EXPECT_EQ(AddUndoString(doc, "next"), 2) << "the trimmed copies' ids are free again";

  TrimUndoStore(doc, 2);
  EXPECT_EQ(doc.UndoTables().entityCount, 0) << "every copy carried the mark";
  EXPECT_EQ(doc.UndoTables().pointCount, 0);
  EXPECT_EQ(doc.UndoTables().text.GetLastUsedByte(), 1);
}

TEST_F(UndoDrawing, AStoreWithEveryIdTakenGrowsTheIdsByHalf) {
  // Id 0 stands for no text, so a capacity of n ids holds n - 1 texts before it has to grow.
  for (std::int32_t id = 1; id < TextPool::kInitialIds; ++id) ASSERT_EQ(AddUndoString(doc, "x"), id);
  EXPECT_EQ(AddUndoString(doc, "y"), TextPool::kInitialIds);
  EXPECT_EQ(doc.UndoTables().text.GetIdCapacity(), TextPool::kInitialIds + TextPool::kInitialIds / 2);
  char text[256];
  EXPECT_EQ(GetUndoString(doc, text, TextPool::kInitialIds), 1);
  EXPECT_STREQ(text, "y");
  EXPECT_EQ(GetUndoString(doc, text, TextPool::kInitialIds + 1), 0);
  EXPECT_EQ(AddUndoString(doc, ""), 0) << "an empty text is kept as no text";
}

TEST_F(UndoDrawing, AFailedReplayKeepsWhatWasAddedAndTheStore) {
  EraseStep(0);
  EraseStep(0);
  // Both copies into one step; the second's string id has no string.
  SetUndoRecordMark(doc, 0, 1);
  EntityRecord broken;
  GetUndoRecord(doc, 1, broken);
  ASSERT_NE(broken.stringId, 0);
  // The record keeps its string id while the strings go, so the text entity's replay fails after
  // the line has been added.
  ClearUndoStrings(doc);
  const std::int32_t before = doc.GetEntityCount();
  EXPECT_EQ(ReplayUndoStore(doc), 0);
  EXPECT_EQ(doc.GetEntityCount(), before + 1) << "the line went back before the failure";
  EXPECT_EQ(doc.UndoTables().entityCount, 2) << "not trimmed";
  Snapshot(doc);  // the point ranges stay without gaps
}

// ---- Failures --------------------------------------------------------------------------------

// A store that refused an append (any of its bits) still lets an undo and
// a redo swap the step's entities for their copies: the entities taken out
// come back in the room they freed. The bit stays, and a new append is
// still refused.
TEST_F(UndoDrawing, UndoAndRedoAfterARefusedAppendBringTheEntitiesBack) {
  const std::uint16_t bits[] = {kStoreOutOfMemory, kStoreTableFull, kStoreNoStringIds, kStorePoolFull};
  for (const std::uint16_t bit : bits) {
    SCOPED_TRACE(bit);
    doc.ResetDocument();
    // Runs the fixture's SetUp by hand, since the reset removed its three entities.
    SetUp();
    const auto before = Snapshot(doc);
    // A move of the text-bearing entity, its first point changed in place.
    Select(doc, 1);
    ASSERT_EQ(SaveUndoForCommand(doc, kMove, nullptr, 0), 1);
    EntityRecord r;
    doc.GetEntityRecord(1, r);
    const PointRecord moved = Pt(100, 100);
    ASSERT_EQ(doc.PutPoints(&moved, 1, r.firstPoint, 0), 1);
    FinishUndoStep(doc);
    const auto after = Snapshot(doc);
    // The bit is raised once the step is complete, so that the undo and not the save meets it.
    doc.SetStoreStatusBits(bit);

    ASSERT_EQ(Undo(doc), 1);
    EXPECT_EQ(Snapshot(doc), before);
    EXPECT_EQ(doc.GetStoreStatus(), bit);
    ASSERT_EQ(Redo(doc), 1);
    EXPECT_EQ(Snapshot(doc), after);
    EXPECT_EQ(doc.GetStoreStatus(), bit);
    EXPECT_FALSE(AddLine(doc, 5, 5, 6, 6)) << "appends outside an undo are still refused";
  }
}

// The lift of the refusal clears the word for its scope and, leaving it,
// keeps the earlier bits together with any raised meanwhile.
TEST_F(UndoDrawing, TheRefusalLiftKeepsEarlierBitsAndAddsRaisedOnes) {
  doc.SetStoreStatusBits(kStoreTableFull);
  {
    const CHALVDoc::StoreRefusalLift lift(doc);
    EXPECT_EQ(doc.GetStoreStatus(), 0);
    EXPECT_TRUE(AddLine(doc, 5, 5, 6, 6));
    // New lines still fit until a table needs another block; that allocation fails and raises
    // kStoreOutOfMemory. The count check in the loop ends the test should no allocation fail.
    platform::ScopedAllocFailure failing;
    while (AddLine(doc, 5, 5, 6, 6)) ASSERT_LE(doc.GetEntityCount(), EntityTable::kPerBlock);
    EXPECT_EQ(doc.GetStoreStatus(), kStoreOutOfMemory);
  }
  EXPECT_EQ(doc.GetStoreStatus(), kStoreTableFull | kStoreOutOfMemory);
}


TEST_F(UndoDrawing, AFullUndoStoreFailsTheStepButNotTheDrawing) {
  StoreTables& t = doc.UndoTables();
  EntityRecord blank{};
  // Goes on until the last permitted block exists and is full; either condition alone would stop
  // too early.
  while (t.entities.BlockCount() < EntityTable::kMaxBlocks || t.entityCount < t.entities.Capacity())
    ASSERT_TRUE(AppendUndoRecord(doc, blank, nullptr));
  Select(doc, 1);
  const std::int32_t points = t.pointCount;
  EXPECT_EQ(SaveUndoForCommand(doc, kErase, nullptr, 0), 0);
  EXPECT_EQ(t.entityCount, EntityTable::kPerBlock * EntityTable::kMaxBlocks);
  EXPECT_EQ(t.pointCount, points) << "no points left behind by the refused copy";
  // The store keeps its own status, so its refusal does not reach the drawing's word, where it
  // would block new entities.
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  EXPECT_TRUE(AddLine(doc, 5, 5, 6, 6)) << "the drawing still takes entities";
  EXPECT_TRUE(doc.AddString("more") != 0);
}

TEST_F(UndoDrawing, OutOfMemoryInTheUndoStoreFailsTheStepButNotTheDrawing) {
  StoreTables& t = doc.UndoTables();
  EntityRecord blank{};
  while (t.entityCount < t.entities.Capacity()) ASSERT_TRUE(AppendUndoRecord(doc, blank, nullptr));
  Select(doc, 1);
  const std::int32_t copies = t.entityCount;
  {
    // The work buffer is had; the store's next block is not.
    platform::ScopedAllocFailure failing(1);
    EXPECT_EQ(SaveUndoForCommand(doc, kErase, nullptr, 0), 0);
    EXPECT_GT(failing.failures(), 0);
  }
  EXPECT_EQ(t.entityCount, copies);
  EXPECT_EQ(t.pointCount, 0);
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  EXPECT_TRUE(AddLine(doc, 5, 5, 6, 6));
  // With memory back, the next step is saved.
  EXPECT_EQ(SaveUndoForCommand(doc, kErase, nullptr, 0), 1);
}

TEST_F(UndoDrawing, ARedoWhoseCopiesFailLeavesDrawingAndHistoryAsTheyWere) {
  EraseStep(1);
  ASSERT_EQ(Undo(doc), 1);
  const auto undone = Snapshot(doc);
  const std::int32_t redoCopies = doc.RedoTables().entityCount;
  {
    platform::ScopedAllocFailure failing;
    // Redo needs a copy of the entity in the undo store before it takes it out; when that fails it
    // stops with the drawing untouched, and no half-made copy stays.
    EXPECT_EQ(Redo(doc), 0);
  }
  EXPECT_EQ(Snapshot(doc), undone);
  EXPECT_EQ(doc.RedoTables().entityCount, redoCopies);
  EXPECT_EQ(doc.UndoTables().entityCount, 0);
  ASSERT_EQ(Redo(doc), 1) << "works once memory is back";
  EXPECT_EQ(doc.GetEntityCount(), 2);
}

}  // namespace

namespace {

TEST(UndoStoreStatus, AFailingStoreTextPoolLeavesTheDrawingWritable) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  StoreTables& undo = doc.UndoTables();
  // With its terminator each text takes 256 bytes, the step used in the loop below.
  const std::string text(255, 'x');
  // Fill the store's pool until the next text needs the pool to grow.
  while (undo.text.GetLastUsedByte() + 256 < undo.text.GetPoolCapacity()) ASSERT_NE(undo.text.AddString(text), 0);
  {
    platform::ScopedAllocFailure fail;
    EXPECT_EQ(undo.text.AddString(text), 0);
  }
  EXPECT_NE(undo.status, 0) << "the store notes its own failure";
  EXPECT_EQ(doc.GetStoreStatus(), 0) << "the drawing's word is untouched";
  EXPECT_EQ(doctest::AddLine(doc, 0, 0, 1, 1), 1) << "the drawing still takes new entities";
}

}  // namespace
