// The explode walker on symbol inserts: the definition's entities come out
// placed, with their own attributes, their own group and solid ids, nested
// symbols expanded, and the walker's flags applied.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/explode.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/symbolfixture.h"

namespace {

using symboltest::BlockBuilder;
using symboltest::InsertPoints;
using symboltest::P;
using symboltest::Record;

// Registers small symbol definitions, inserts them in a document and explodes with a filter naming
// just the symbol type, given as a zero-terminated string of type bytes. The inserts stay in the
// store and the pieces are appended behind them, so a piece's index is counted from the last
// insert and the entity count is asserted before such an index is read. A definition must be
// registered before the explode; an insert whose file is unknown yields no pieces.
const char kSymbolFilter[] = {static_cast<char>(kEntSymbol), 0};

class ExplodeSymbolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    // Differs from the member layers 4 and 0 used below, so a piece on layer 9 can only have got
    // it from the document.
    doc.m_nLayer = 9;
  }
  // Adds an insert of the file by the given insert points; its index.
  int AddInsert(const std::string& file, std::vector<PointRecord> inserts) {
    std::vector<PointRecord> pts = InsertPoints(inserts);
    // Four points precede the insert points, so one insert point makes an entity of 5 points and
    // two make 6. The frame-symbols flag tells inserts apart by this count.
    EXPECT_EQ(doc.AddEntity(kEntSymbol, pts.data(), 4 + static_cast<int>(inserts.size()), file, 0), 1);
    return doc.GetEntityCount() - 1;
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
};

TEST_F(ExplodeSymbolTest, MembersArePlacedWithTheirOwnAttributes) {
  EntityRecord line = Record(kEntVector, 0x020000FF);
  line.layer = 4;
  line.lineType = 3;
  line.lineThickness = 1.5f;
  line.lineScale = 2.0f;
  line.material = 2;
  EntityRecord onLayerZero = Record(kEntVector, 0x0200FF00);
  onLayerZero.layer = 0;
  // The first two definition points lie 10 apart along +x; they are matched with the two insert
  // points, which gives the scale and the turn.
  BlockBuilder b({P(0, 0), P(10, 0), P(10, 10)});
  b.Add(line, {P(0, 0), P(10, 0)});
  b.Add(onLayerZero, {P(0, 0), P(0, 10)});
  b.Register(doc, "parts.hvd");
  // Inserted by two points 20 apart along +y: doubled and turned.
  const int insert = AddInsert("parts.hvd", {P(100, 100), P(100, 120)});

  ExplodeDocumentEntities(doc, kSymbolFilter, 0, 0);
  // The insert was the last entity, at index insert, so two pieces bring the count to insert + 3.
  ASSERT_EQ(doc.GetEntityCount(), insert + 3);

  EntityRecord r;
  doc.GetEntityRecord(insert + 1, r);
  EXPECT_EQ(r.entityType, kEntVector);
  EXPECT_EQ(r.color, 0x020000FF);
  EXPECT_EQ(r.layer, 4);
  EXPECT_EQ(r.lineType, 3);
  EXPECT_EQ(r.material, 2);
  // The symbol is scaled by 20 / 10 = 2, so thickness 1.5 becomes 3 and line scale 2 becomes 4.
  EXPECT_FLOAT_EQ(r.lineThickness, 3.0f) << "a line's pen grows with the symbol";
  EXPECT_FLOAT_EQ(r.lineScale, 4.0f);
  PointRecord end{};
  doc.GetEntityPoint(insert + 1, 1, end);
  // (10, 0) doubled is (20, 0), turned by 90 degrees (0, 20), and moved to the insert point (100,
  // 120).
  EXPECT_NEAR(end.x, 100.0, 1e-6);
  EXPECT_NEAR(end.y, 120.0, 1e-6);

  doc.GetEntityRecord(insert + 2, r);
  EXPECT_EQ(r.layer, 9) << "layer 0 becomes the current layer";
  doc.GetEntityPoint(insert + 2, 1, end);
  // (0, 10) doubled is (0, 20), turned (-20, 0), and moved (80, 100); a turn the wrong way would
  // give x = 120.
  EXPECT_NEAR(end.x, 80.0, 1e-6);
  EXPECT_NEAR(end.y, 100.0, 1e-6);
}

TEST_F(ExplodeSymbolTest, MembersOfAnUngroupedSymbolFormOneNewGroup) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(10, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(0, 10)});
  b.Register(doc, "group.hvd");
  const int insert = AddInsert("group.hvd", {P(0, 0)});
  ExplodeDocumentEntities(doc, kSymbolFilter, 0, 0);
  ASSERT_EQ(doc.GetEntityCount(), insert + 3);
  // Only the low 14 bits are taken as the group id; the bits above them are left out of the
  // comparison.
  const int group = doc.GetEntityGroup(insert + 1) & 0x3FFF;
  EXPECT_NE(group, 0);
  EXPECT_EQ(doc.GetEntityGroup(insert + 2) & 0x3FFF, group);
  EXPECT_EQ(doc.IsGroupIdUsed(group), 1);
}

TEST_F(ExplodeSymbolTest, TwoCopiesOfAGroupedMemberGetGroupsOfTheirOwn) {
  EntityRecord grouped = Record(kEntVector);
  grouped.group = 5;
  BlockBuilder b({P(0, 0)});
  b.Add(grouped, {P(0, 0), P(10, 0)});
  b.Register(doc, "grouped.hvd");
  const int first = AddInsert("grouped.hvd", {P(0, 0)});
  AddInsert("grouped.hvd", {P(50, 0)});
  ExplodeDocumentEntities(doc, kSymbolFilter, 0, 0);
  // The inserts sit at first and first + 1, and each adds one piece, at first + 2 and first + 3.
  ASSERT_EQ(doc.GetEntityCount(), first + 4);
  const int a = doc.GetEntityGroup(first + 2) & 0x3FFF;
  const int c = doc.GetEntityGroup(first + 3) & 0x3FFF;
  EXPECT_NE(a, 0);
  EXPECT_NE(c, 0);
  EXPECT_NE(a, c);
}

TEST_F(ExplodeSymbolTest, NestedSymbolsAreExpandedIntoTheirMembers) {
  BlockBuilder inner({P(0, 0)});
  inner.Add(Record(kEntVector), {P(0, 0), P(1, 0)});
  inner.Register(doc, "inner.hvd");
  BlockBuilder outer({P(0, 0)});
  outer.Add(Record(kEntVector), {P(0, 0), P(0, 1)});
  // The nested insert is written out in its stored form: four points for the unplaced frame, then
  // the insert point (30, 0).
  outer.Add(Record(kEntSymbol), {P(0, 0), P(1, 0), P(0, 1), P(0, 0, 1), P(30, 0)}, "inner.hvd");
  outer.Register(doc, "outer.hvd");
  const int insert = AddInsert("outer.hvd", {P(10, 10)});
  ExplodeDocumentEntities(doc, kSymbolFilter, 0, 0);
  ASSERT_EQ(doc.GetEntityCount(), insert + 3);
  EXPECT_EQ(doc.GetEntityType(insert + 2), kEntVector);
  PointRecord p{};
  doc.GetEntityPoint(insert + 2, 1, p);
  // The inner line ends at x = 1, the nested insert adds 30 and the outer one 10, giving 41.
  EXPECT_NEAR(p.x, 41.0, 1e-6) << "placed by both inserts";
  EXPECT_NEAR(p.y, 10.0, 1e-6);
}

TEST_F(ExplodeSymbolTest, FlagsChooseAndMarkTheSources) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(10, 0)});
  b.Register(doc, "flags.hvd");
  const int single = AddInsert("flags.hvd", {P(0, 0)});
  // The second insert point makes this an entity of 6 points, which the frame-symbols flag passes
  // over.
  const int framed = AddInsert("flags.hvd", {P(0, 0), P(10, 0)});
  ExplodeDocumentEntities(doc, kSymbolFilter, kExplodeFrameSymbolsOnly | kExplodeMarkSources, 0);
  ASSERT_EQ(doc.GetEntityCount(), framed + 2) << "only the insert of 5 points takes part";
  EXPECT_EQ(doc.GetEntityFlags(single) & kMarkWork, kMarkWork);
  EXPECT_EQ(doc.GetEntityFlags(framed) & kMarkWork, 0);
}

TEST_F(ExplodeSymbolTest, AnUncachedSymbolAddsNothingAndStaysUnmarked) {
  // The store accepts an insert whose definition was never registered; the lack shows only when it
  // is exploded.
  const int insert = AddInsert("absent.hvd", {P(0, 0)});
  ExplodeDocumentEntities(doc, kSymbolFilter, kExplodeMarkSources, 0);
  EXPECT_EQ(doc.GetEntityCount(), insert + 1);
  // Callers delete marked sources after a walk, so a mark here would remove the insert with
  // nothing to replace it.
  EXPECT_EQ(doc.GetEntityFlags(insert) & kMarkWork, 0);
}

}  // namespace
