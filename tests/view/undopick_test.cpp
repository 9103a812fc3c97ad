// Undo's pick rules with a real active view: the entities picked at the
// entered points are the ones saved, and undoing gives them back unchanged.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/doctypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

// The record is cleared first, so fields other than the coordinates start from zero and not from
// stray memory.
PointRecord P(double x, double y, double z = 0.0) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// A snapshot of one entity, taken before the command and again after the undo. The points include
// the two extent records the store keeps behind the entity's own points.
struct Saved {
  EntityRecord record;
  std::vector<PointRecord> points;
};

class UndoPickTest : public ::testing::Test {
 protected:
  // Builds the drawing all tests share. The numbers behind the lines are entity indexes that the
  // tests use directly, so a new entity belongs at the end. Entities 4 to 6 form one grid: a
  // header followed by its two rows. The view is made active because the picks go through the
  // frame's active view.
  void SetUp() override {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
    Add(kEntVector, {P(0, 0), P(100, 0)});                 // 0
    Add(kEntVector, {P(0, 50), P(100, 50)});               // 1
    Add(kEntCircleArc, {P(300, 0), P(350, 0)});            // 2
    Add(kEntVector, {P(0, 100), P(100, 100)});             // 3
    std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), 2, {}, 0), 1);  // 4
    Add(kEntGridRow, {P(-300, 100), P(-280, 100), P(-260, 100)});       // 5
    Add(kEntGridRow, {P(-300, 120), P(-280, 120), P(-260, 120)});       // 6
    Add(kEntVector, {P(0, 300), P(100, 300)});             // 7
  }
  // The view is a member of this fixture and is destroyed before the application, so the frame
  // must let go of it first.
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  void Add(unsigned type, std::vector<PointRecord> pts) {
    const auto count = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);  // the store writes the extents after the points
    ASSERT_EQ(doc.AddEntity(type, pts.data(), count, {}, 0), 1);
  }

  // Reads two records more than the point count to take in the extents. A grid header's points are
  // not read and keep the values the vector gave them, so two header snapshots differ only in
  // their records.
  Saved Read(std::int32_t entity) const {
    Saved s;
    doc.GetEntityRecord(entity, s.record);
    s.points.resize(s.record.pointCount + 2u);
    if (s.record.entityType != kEntGridHeader)
      doc.GetEntityPointRange(entity, 0, s.record.pointCount + 2, s.points.data());
    return s;
  }
  // Lists the serials in the order of the undo tables. Serials are used because an entity's index
  // changes when it comes back at the end of the drawing.
  std::vector<std::int32_t> CopiedSerials() {
    std::vector<std::int32_t> serials;
    for (std::int32_t i = 0; i < doc.UndoTables().entityCount; ++i) {
      EntityRecord r;
      GetUndoRecord(doc, i, r);
      serials.push_back(r.serial);
    }
    return serials;
  }
  // The entity's points moved, as the command would.
  void Disturb(std::int32_t entity) {
    Saved s = Read(entity);
    // Only the entity's own points move; the extents behind them are neither changed nor written
    // back.
    for (int i = 0; i < s.record.pointCount; ++i) s.points[static_cast<std::size_t>(i)].y += 7.0;
    if (s.record.entityType != kEntGridHeader) {
      ASSERT_EQ(doc.PutPoints(s.points.data(), s.record.pointCount, s.record.firstPoint, 0), 1);
    }
  }
  // Everything but the place of the points and the marks.
  static void ExpectSameEntity(const Saved& before, const Saved& after) {
    // Works on copies, clearing the fields an undo may change: where the points lie and the undo
    // and redo marks. The rest is compared as raw bytes, so a new field that undo changes has to
    // be cleared here too.
    EntityRecord a = before.record, b = after.record;
    a.firstPoint = b.firstPoint = 0;
    a.undoMark = b.undoMark = a.prevUndoMark = b.prevUndoMark = 0;
    a.redoMark = b.redoMark = a.prevRedoMark = b.prevRedoMark = 0;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "serial " << before.record.serial;
    ASSERT_EQ(before.points.size(), after.points.size());
    for (std::size_t i = 0; i < before.points.size(); ++i) {
      EXPECT_DOUBLE_EQ(before.points[i].x, after.points[i].x) << i;
      EXPECT_DOUBLE_EQ(before.points[i].y, after.points[i].y) << i;
      EXPECT_DOUBLE_EQ(before.points[i].z, after.points[i].z) << i;
    }
  }

  // The snapshots come first, then the save, then the change, then the undo. The expected entities
  // must be listed in the order they are saved, since the serials are compared as a sequence.
  void RunAndUndo(std::uint16_t command, std::vector<PointRecord> entered, std::vector<std::int32_t> expected) {
    SCOPED_TRACE(command);
    std::vector<Saved> before;
    for (std::int32_t e : expected) before.push_back(Read(e));
    ASSERT_EQ(SaveUndoForCommand(doc, command, entered.data(), static_cast<std::int32_t>(entered.size())), 1);
    std::vector<std::int32_t> want;
    for (const Saved& s : before) want.push_back(s.record.serial);
    EXPECT_EQ(CopiedSerials(), want) << "exactly the picked entities are saved";
    for (std::int32_t e : expected) Disturb(e);
    ASSERT_EQ(Undo(doc), 1);
    // The copies come back at the end of the drawing, in their order.
    const std::int32_t first = doc.GetEntityCount() - static_cast<std::int32_t>(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) ExpectSameEntity(before[i], Read(first + static_cast<std::int32_t>(i)));
  }

  // The order matters: the view points to the document and both use the application, and members
  // are destroyed in reverse, so the application goes last.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(UndoPickTest, ChamferSavesTheTwoPickedEntities) { RunAndUndo(10324, {P(50, 3), P(50, 47)}, {0, 1}); }

TEST_F(UndoPickTest, FilletSavesTheTwoPickedEntities) { RunAndUndo(10325, {P(303, 49), P(60, 98)}, {2, 3}); }

TEST_F(UndoPickTest, ChamferNeedsBothPicks) {
  const std::int32_t before = doc.UndoTables().entityCount;
  const std::vector<PointRecord> entered = {P(50, 3), P(50, 200)};  // nothing within 20 of the second
  EXPECT_EQ(SaveUndoForCommand(doc, 10324, entered.data(), 2), 0);
  EXPECT_EQ(doc.UndoTables().entityCount, before);
}

TEST_F(UndoPickTest, HammerSavesTheWholeGridOfThePickedCell) {
  // The pick falls between the rows at y = 100 and y = 120, in the first cell. One cell is hit,
  // yet the header and both rows must be saved.
  RunAndUndo(10178, {P(-290, 103)}, {4, 5, 6});
}

TEST_F(UndoPickTest, EditableLayerFilterRefusesALockedEntity) {
  EntityRecord r;
  doc.GetEntityRecord(0, r);
  r.layer = 9;
  ASSERT_EQ(doc.PutEntityRecord(0, r), 1);
  doc.SetLayerStatus(9, kLayerVisible);  // shown, not editable
  const std::vector<PointRecord> entered = {P(50, 3), P(50, 47)};
  EXPECT_EQ(SaveUndoForCommand(doc, 10324, entered.data(), 2), 0) << "the locked line is not picked";
  doc.SetLayerStatus(9, kLayerVisible | kLayerEditable);
  // The same points now succeed, so the layer's status alone caused the refusal. The exact list of
  // serials also shows that the refused call left nothing in the undo tables.
  RunAndUndo(10324, entered, {0, 1});
}

TEST_F(UndoPickTest, WithoutAnActiveViewPicksFindNothing) {
  app.frame.SetActiveChildView(nullptr);
  // These are the points that succeed in the chamfer test; only the active view is gone.
  const std::vector<PointRecord> entered = {P(50, 3), P(50, 47)};
  EXPECT_EQ(SaveUndoForCommand(doc, 10324, entered.data(), 2), 0);
}

}  // namespace
