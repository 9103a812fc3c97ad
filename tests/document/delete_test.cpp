/*
 * Fills drawings with entities of known point counts, strings and file links, marks some through
 * their flags and checks what DeleteMarkedEntities leaves behind. One helper builds a five-entity
 * drawing whose first x values identify the entities, and another walks the surviving records to
 * prove that their point ranges still join up from 0. The cases cover partial and complete
 * deletion, masks of several bits, the release of picture and symbol links, an entity of 7000
 * points and a failed allocation. Entity indices shift down after a deletion, so each check
 * addresses survivors by their new index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Points;
using doctest::Pt;
using doctest::Same;

// Checks that the point ranges follow each other from 0 without gaps and
// that every entity's defining points still start with its marker point.
void ExpectCompact(const CHALVDoc& doc, const std::vector<double>& markers) {
  // Takes one marker per surviving entity, in index order. A wrong count ends only this helper,
  // before markers could be read past its end; the calling test runs on.
  ASSERT_EQ(doc.GetEntityCount(), static_cast<std::int32_t>(markers.size()));
  std::int32_t next = 0;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    // An entity without points has a negative first point and takes no part in the chain of
    // ranges.
    if (r.firstPoint < 0) continue;
    EXPECT_EQ(r.firstPoint, next) << i;
    PointRecord p;
    doc.GetEntityPoint(i, 0, p);
    EXPECT_EQ(p.x, markers[static_cast<std::size_t>(i)]) << i;
    PointRecord mn, mx;
    doc.GetEntityExtents(i, mn, mx);
    EXPECT_EQ(mn.x, markers[static_cast<std::size_t>(i)]) << "extents moved with the points " << i;
    // pointCount covers the defining points only; the two extents points stored behind them take
    // two more places.
    next += r.pointCount + 2;
  }
  EXPECT_EQ(doc.GetPointCount(), next);
}

// Five entities of different sizes and texts; entity i starts at x = i * 10.
void FillFive(CHALVDoc& doc) {
  // With two extents points each, the entities take 4, 3, 5, 3 and 4 points, so they start at 0,
  // 4, 7, 12 and 15.
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(0, 0), Pt(1, 1)}));
  ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(10, 0)}, "first"));
  ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(20, 0), Pt(21, 0), Pt(22, 0)}, "second"));
  ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(30, 0)}, "third"));
  ASSERT_TRUE(Add(doc, kEntVector, Points{Pt(40, 0), Pt(41, 0)}));
}

// Entities 2 and 4 go, so entity 3 becomes index 2 and its first point drops from 12 to 7. "first"
// and "third" remain in the pool at six bytes each.
TEST(DeleteMarkedMiddleAndEnd, KeepsTheRestIntactAndCompact) {
  CHALVDoc doc;
  FillFive(doc);
  doc.SetEntityGroup(3, static_cast<std::int16_t>(0x4000 | 12));
  doc.SetEntityFlags(2, kMarkWork | kMarkSelected);
  doc.SetEntityFlags(4, kMarkWork);
  doc.SetEntityFlags(1, kMarkSelected);  // other bits alone do not delete
  // Copied before the deletion, because index 3 no longer exists afterwards.
  EntityRecord third;
  doc.GetEntityRecord(3, third);
  // Cleared so that the flag checked below can only come from the deletion.
  doc.SetModifiedFlag(false);
  ASSERT_EQ(doc.DeleteMarkedEntities(kMarkWork, 0), 1);
  EXPECT_TRUE(doc.IsModified());
  ExpectCompact(doc, {0, 10, 30});
  std::string text;
  doc.GetEntityTextCString(1, text);
  EXPECT_EQ(text, "first");
  text.clear();
  doc.GetEntityTextCString(2, text);
  EXPECT_EQ(text, "third") << "the moved entity keeps its string";
  EXPECT_EQ(doc.GetEntityGroup(2), 12) << "a moved entity keeps only the group id bits";
  EntityRecord moved;
  doc.GetEntityRecord(2, moved);
  EXPECT_EQ(moved.serial, third.serial);
  EXPECT_EQ(moved.firstPoint, third.firstPoint - 5) << "lowered by the 3 + 2 points removed";
  // The deleted string's id is free again and the pool closed its gap.
  EXPECT_EQ(doc.Strings().GetLastUsedByte(), 1 + 6 + 6);
  // Id 2 belonged to "second", whose entity was deleted; "third" keeps id 3.
  EXPECT_EQ(doc.AddString("new"), 2);
}

// Entity 0 alone carries both bits; entities 1 and 3 carry one each and must stay.
TEST(DeleteMarkedMask, AnEntityNeedsEveryBitOfTheMask) {
  CHALVDoc doc;
  FillFive(doc);
  doc.SetEntityFlags(0, kMarkWork | kMarkSelected);
  doc.SetEntityFlags(1, kMarkWork);
  doc.SetEntityFlags(3, kMarkSelected);
  ASSERT_EQ(doc.DeleteMarkedEntities(kMarkWork | kMarkSelected, 0), 1);
  ExpectCompact(doc, {10, 20, 30, 40});
}

TEST(DeleteMarkedEverything, EmptiesTablesAndPoolAndReleasesLinksOnce) {
  CHALVDoc doc;
  FillFive(doc);
  for (int i = 0; i < 5; ++i) doc.SetEntityFlags(i, kMarkWork);
  doc.PictureLinks().Use("a.bmp");
  // Used twice so that a single release leaves a count of 1, while the symbol, used once,
  // disappears.
  doc.PictureLinks().Use("a.bmp");
  doc.SymbolLinks().Use("door.hvs");
  ASSERT_EQ(doc.DeleteMarkedEntities(kMarkWork, 1), 1);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_EQ(doc.GetPointCount(), 0);
  EXPECT_EQ(doc.Strings().GetLastUsedByte(), 1);
  EXPECT_EQ(doc.AddString("again"), 1) << "the first string takes id 1";
  EXPECT_EQ(doc.PictureLinks().UseCount("A.BMP"), 1) << "each cached picture released once";
  EXPECT_FALSE(doc.FindSymbol("door.hvs"));
  for (int layer = 0; layer < kLayerCount; ++layer) ASSERT_EQ(doc.GetLayerStatus(layer) & 1, 0);

  // Links are released even when there is no entity to delete.
  CHALVDoc empty;
  empty.SymbolLinks().Use("s.hvs");
  EXPECT_EQ(empty.DeleteMarkedEntities(kMarkWork, 1), 1);
  EXPECT_FALSE(empty.FindSymbol("s.hvs"));
}

TEST(DeleteMarkedLinks, SymbolsAndPicturesGiveBackTheirFiles) {
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntSymbol, Points{Pt(0, 0), Pt(1, 0), Pt(0, 1), Pt(0, 0, 1)}, "door.hvs"));
  ASSERT_TRUE(Add(doc, kEntBitmap, Points{Pt(0, 0), Pt(1, 1)}, "photo.bmp"));
  ASSERT_TRUE(AddLine(doc, 5, 5, 6, 6));
  doc.SymbolLinks().Use("DOOR.HVS");
  doc.PictureLinks().Use("photo.bmp");
  doc.SetEntityFlags(0, kMarkWork);
  doc.SetEntityFlags(1, kMarkWork);
  ASSERT_EQ(doc.DeleteMarkedEntities(kMarkWork, 0), 1);
  EXPECT_TRUE(doc.FindSymbol("door.hvs")) << "links stay without releaseLinks";
  ASSERT_TRUE(Add(doc, kEntBitmap, Points{Pt(0, 0), Pt(1, 1)}, "photo.bmp"));
  // The first deletion moved the line down to index 0, and the bitmap added since is index 1, so
  // this call empties the drawing.
  doc.SetEntityFlags(0, kMarkWork);  // the line: the bitmap after it is unmarked
  doc.SetEntityFlags(1, kMarkWork);
  ASSERT_EQ(doc.DeleteMarkedEntities(kMarkWork, 1), 1);
  EXPECT_EQ(doc.PictureLinks().UseCount("photo.bmp"), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

TEST(DeleteMarkedLarge, EntitiesBeyondTheWorkBufferMoveWhole) {
  CHALVDoc doc;
  ASSERT_TRUE(AddLine(doc, -1, 0, -2, 0));
  std::vector<PointRecord> big(7000);
  // Each x equals its index, so a block copied to the wrong place or in the wrong order shows up
  // at once.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = Pt(static_cast<double>(i), 1);
  EntityRecord r{};
  r.entityType = kEntVector;
  ASSERT_TRUE(doc.AppendEntityWithPoints(r, nullptr, big.data(), 7000, 0, 0));
  doc.SetEntityFlags(0, kMarkWork);
  doc.SetStoreStatusBits(kStoreTableFull);  // compaction works even after a store failure
  ASSERT_EQ(doc.DeleteMarkedEntities(kMarkWork, 0), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  // 7000 defining points plus two extents points; the line's four places in front are gone.
  EXPECT_EQ(doc.GetPointCount(), 7002);
  std::vector<PointRecord> back(7002);
  doc.GetPoints(back.data(), 7002, 0);
  for (std::size_t i = 0; i < 7000; ++i) ASSERT_EQ(back[i].x, static_cast<double>(i)) << i;
  // The last stored point is the upper extents corner, which must move along with the defining
  // points.
  EXPECT_TRUE(Same(back[7001], Pt(6999, 1)));
}

TEST(DeleteMarkedOutOfMemory, NoWorkBufferChangesNothing) {
  CHALVDoc doc;
  FillFive(doc);
  doc.SetEntityFlags(0, kMarkWork);
  {
    platform::ScopedAllocFailure fail(0, 2);
    EXPECT_EQ(doc.DeleteMarkedEntities(kMarkWork, 0), 0);
  }
  EXPECT_EQ(doc.GetEntityCount(), 5);
  // The mark on entity 0 had no effect: all 19 points and the extents are where they were.
  ExpectCompact(doc, {0, 10, 20, 30, 40});
}

}  // namespace
