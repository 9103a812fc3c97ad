// The geometry stamp moves on every change to the entities already counted
// and stays on appends and on selection, so that what is kept for a state
// of the drawing is never taken for another.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "docfixture.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"

namespace {

using doctest::Pt;

// Holds a drawing of two lines, so the stamp test that uses it starts from a document that already
// has entities to count.
class GeometryStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(doctest::AddLine(doc, 0, 0, 10, 0), 1);
    ASSERT_EQ(doctest::AddLine(doc, 0, 5, 10, 5), 1);
  }
  CHALVDoc doc;
};

// Every case gets its own fresh drawing of two lines, so a change such as the reset or the
// deletion cannot carry over into the next case. The stamp is read just before and just after the
// change, and only whether it differs is checked, not by how much.
TEST_F(GeometryStampTest, MovesOnChangesToCountedEntitiesOnly) {
  struct Case {
    const char* name;
    std::function<void(CHALVDoc&)> change;
    bool moves;
  };
  const Case cases[] = {
      {"an append", [](CHALVDoc& d) { doctest::AddLine(d, 1, 1, 2, 2); }, false},
      {"a selection", [](CHALVDoc& d) { d.OrEntityFlags(0, kMarkSelected); }, false},
      {"points written",
       [](CHALVDoc& d) {
         const PointRecord p = Pt(3, 3);
         d.PutPoints(&p, 1, d.GetEntityFirstPoint(0), 0);
       },
       true},
      {"a record written",
       [](CHALVDoc& d) {
         // The record goes back exactly as it was read, and the stamp must still move: the write
         // itself counts, not a difference in content.
         EntityRecord r;
         d.GetEntityRecord(1, r);
         d.PutEntityRecord(1, r);
       },
       true},
      {"a type set aside", [](CHALVDoc& d) { d.SetEntityType(0, kEntVector | 0x80); }, true},
      {"a point count", [](CHALVDoc& d) { d.SetEntityPointCount(0, 1); }, true},
      {"extents rewritten", [](CHALVDoc& d) { d.UpdateEntityExtents(0, 1); }, true},
      {"a deletion",
       [](CHALVDoc& d) {
         d.SetEntityFlags(0, kMarkWork);
         d.DeleteMarkedEntities(kMarkWork, 0);
       },
       true},
      {"a roll-back", [](CHALVDoc& d) { d.DropEntitiesFrom(1, 4, d.Strings().GetLastUsedByte()); }, true},
      {"a reset", [](CHALVDoc& d) { d.ResetDocument(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHALVDoc d;
    ASSERT_EQ(doctest::AddLine(d, 0, 0, 10, 0), 1);
    ASSERT_EQ(doctest::AddLine(d, 0, 5, 10, 5), 1);
    const std::uint64_t before = GeometryStamp(d);
    c.change(d);
    EXPECT_EQ(GeometryStamp(d) != before, c.moves);
  }
}

// Two live documents, one with two lines and one empty, must not share a stamp. After
// NoteGeometryChanged the new stamp has to differ from the old one and also from the other
// document's, so a moved stamp cannot land on one in use elsewhere.
TEST_F(GeometryStampTest, NoTwoDrawingsOrStatesShareAStamp) {
  const std::uint64_t first = GeometryStamp(doc);
  CHALVDoc other;
  EXPECT_NE(GeometryStamp(other), first);
  NoteGeometryChanged(doc);
  EXPECT_NE(GeometryStamp(doc), first);
  EXPECT_NE(GeometryStamp(doc), GeometryStamp(other));
}

}  // namespace
