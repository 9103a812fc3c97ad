/*
 * Fills a drawing until its entity, point or text storage has no more room and checks that the add
 * which no longer fits leaves nothing behind. The refusal sets a status bit, and from then on that
 * bit alone turns away every kind of add until the document is reset. Limits too large to reach
 * are played by setting their bit by hand. Two further tests cover the point limit of a single
 * entity, which sets no bit, and the memory a line costs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Points;
using doctest::Pt;

// With four stored points a line, 409,600 lines need 1,638,400 points, far below the point limit,
// so lines run into the entity limit first.
constexpr std::int32_t kMaxEntities = 100 * EntityTable::kPerBlock;  // 409,600
constexpr std::int32_t kMaxPoints = 500 * PointTable::kPerBlock;     // 8,192,000

// After a limit was reached: every kind of add fails and the bit stays set.
void ExpectEveryAddRefused(CHALVDoc& doc, std::uint16_t bit) {
  // Taken before the tries, so a refused add that still left a record or points behind would show.
  const std::int32_t entities = doc.GetEntityCount();
  const std::int32_t points = doc.GetPointCount();
  EXPECT_EQ(AddLine(doc, 0, 0, 1, 1), 0);
  EXPECT_EQ(Add(doc, kEntGridHeader, Points(0)), 0);
  EXPECT_EQ(Add(doc, kEntText2D, Points{Pt(0, 0)}, "t"), 0);
  EXPECT_NE(doc.GetStoreStatus() & bit, 0) << "the bit stays set";
  EXPECT_EQ(doc.GetEntityCount(), entities);
  EXPECT_EQ(doc.GetPointCount(), points);
}

TEST(AddEntityCapacity, Holds409600EntitiesThenRefusesWithTableFull) {
  CHALVDoc doc;
  for (std::int32_t i = 0; i < kMaxEntities; ++i) ASSERT_TRUE(AddLine(doc, i, 0, i, 1)) << i;
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  // The status was still 0 with the table exactly full; it takes this refused add to set the bit.
  EXPECT_EQ(AddLine(doc, -1, -1, -2, -2), 0);
  EXPECT_EQ(doc.GetStoreStatus(), kStoreTableFull);
  ExpectEveryAddRefused(doc, kStoreTableFull);
  EXPECT_EQ(doc.GetPointCount(), 4 * kMaxEntities) << "the refused line left no points";
  for (std::int32_t i = 0; i < kMaxEntities; ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    PointRecord p;
    // The x of each line is its own index, so a record pointing at another entity's points would
    // be noticed.
    doc.GetEntityPoint(i, 0, p);
    ASSERT_TRUE(r.firstPoint == 4 * i && r.serial == i && p.x == i) << i;
  }
  doc.ResetDocument();
  EXPECT_EQ(doc.GetStoreStatus(), 0) << "only the reset clears it";
  EXPECT_TRUE(AddLine(doc, 0, 0, 1, 1));
}

TEST(AddEntityCapacity, PointTableLimitRefusesWithTableFull) {
  CHALVDoc doc;
  // An entity stores two points more than it is given, here 5000. 8,192,000 / 5000 is 1638.4, so
  // 1638 entities fit and 2000 points stay free. The small adds tried afterwards would have room;
  // the status bit is what refuses them.
  Points run(4998);
  std::int32_t added = 0;
  for (;; ++added) {
    for (int k = 0; k < run.count; ++k) run.buffer[static_cast<std::size_t>(k)] = Pt(added, k);
    if (!doc.AddEntity(kEntVector, run.data(), run.count, "", 0)) break;
  }
  EXPECT_EQ(doc.GetStoreStatus(), kStoreTableFull);
  EXPECT_EQ(added, kMaxPoints / 5000);
  EXPECT_EQ(doc.GetPointCount(), added * 5000);
  ExpectEveryAddRefused(doc, kStoreTableFull);
  for (std::int32_t i = 0; i < added; i += 97) {
    PointRecord p;
    doc.GetEntityPoint(i, 4997, p);
    ASSERT_TRUE(p.x == i && p.y == 4997) << i;
  }
}

// An entity holds a work buffer's worth of points; an open ring of that many
// has no room for its closing point.
TEST(AddEntityCapacity, AnEntityHoldsAsManyPointsAsAWorkBuffer) {
  const struct {
    const char* what;
    unsigned type;
    std::int32_t points;
    bool closed;
    bool added;
  } cases[] = {{"a Vector of the most points", kEntVector, kMaxEntityPoints, false, true},
               {"a Vector of one more", kEntVector, kMaxEntityPoints + 1, false, false},
               {"a closed ring of the most points", kEntPlane, kMaxEntityPoints, true, true},
               {"an open ring of the most points", kEntPlane, kMaxEntityPoints, false, false},
               {"an open ring of one less", kEntPlane, kMaxEntityPoints - 1, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CHALVDoc doc;
    // One more record than the buffer: the refused count must not be read.
    std::vector<PointRecord> points(static_cast<std::size_t>(kMaxEntityPoints) + 1);
    for (std::int32_t k = 0; k < c.points; ++k) points[static_cast<std::size_t>(k)] = Pt(k, k % 3);
    if (c.closed) points[static_cast<std::size_t>(c.points - 1)] = points[0];
    EXPECT_EQ(doc.AddEntity(c.type, points.data(), c.points, "", 0), c.added ? 1 : 0);
    ASSERT_EQ(doc.GetEntityCount(), c.added ? 1 : 0);
    EXPECT_EQ(doc.GetStoreStatus(), 0) << "a refused count is no full table";
    if (!c.added) continue;
    // An open ring gains a closing point, so one given a point less than the most ends up holding
    // exactly the most. A ring that arrives closed, or a Vector, keeps its count.
    const std::int32_t stored = c.closed || c.type != kEntPlane ? c.points : c.points + 1;
    EXPECT_EQ(doc.GetEntityPointCount(0), stored);
    PointRecord last;
    doc.GetEntityPoint(0, stored - 1, last);
    // A ring ends where it began, at x 0; a Vector ends at its last index.
    EXPECT_EQ(last.x, c.type == kEntPlane ? 0.0 : c.points - 1.0);
  }
}

TEST(AddEntityCapacity, PoolLimitRefusesATextWithPoolFull) {
  doctest::AppWithSettings fixture;
  CHALVDoc doc;
  const std::string text(230, 'p');  // 246 characters with the font suffix
  std::int32_t added = 0;
  Points one(1);
  while (doc.AddEntity(kEntText2D, one.data(), 1, text, 0)) ++added;
  EXPECT_EQ(doc.GetStoreStatus(), kStorePoolFull);
  // Only a lower bound: the pool may refuse up to 0x40000 bytes short of its maximum.
  EXPECT_GT(added, (TextPool::kMaxPoolBytes - 0x40000) / 247);
  EXPECT_EQ(doc.GetEntityCount(), added);
  EXPECT_EQ(doc.GetPointCount(), 3 * added) << "the refused text took its points back";
  ExpectEveryAddRefused(doc, kStorePoolFull);
  std::string back;
  doc.GetEntityTextCString(added - 1, back);
  EXPECT_EQ(back.substr(0, 230), text) << "stored texts intact";
  // Each text takes 247 bytes, its 246 characters and one more, so two texts would end at byte
  // 495. The refused text must not have moved this mark.
  EXPECT_EQ(doc.Strings().GetLastUsedByte(), 1 + added * 247);
}

TEST(AddEntityCapacity, StoreFailureOfAnyTableStopsAddEntity) {
  // String ids (0x400000) and materials (65530) cannot be exhausted within
  // the entity limit; their tables set the same status word, which every
  // add obeys.
  for (std::uint16_t bit : {kStoreNoStringIds, kStoreMaterialsFull}) {
    CHALVDoc doc;
    ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
    doc.SetStoreStatusBits(bit);
    ExpectEveryAddRefused(doc, bit);
    EXPECT_EQ(doc.GetStoreStatus(), bit);
  }
}

TEST(AddEntityMemory, LineEntitiesCostOnlyTheirRecords) {
  const std::size_t before = platform::MemLiveBytes();
  auto doc = std::make_unique<CHALVDoc>();
  // Measured after construction, so the fixed cost of an empty document stays out of the figure
  // per line; the earlier reading serves the check that destroying the document gives everything
  // back.
  const std::size_t empty = platform::MemLiveBytes();
  constexpr std::int32_t kLines = 100000;
  for (std::int32_t i = 0; i < kLines; ++i) ASSERT_TRUE(AddLine(*doc, i, 0, i, 1));
  const double perLine = static_cast<double>(platform::MemLiveBytes() - empty) / kLines;
  const double records = sizeof(EntityRecord) + 4 * sizeof(PointRecord);  // 202 bytes
  // Whole blocks are allocated ahead: at most one entity block and one
  // point block of slack.
  const double slack = (EntityTable::kBlockBytes + PointTable::kBlockBytes) / double(kLines);
  EXPECT_LE(perLine, records + slack);
  EXPECT_GE(perLine, records - slack);
  doc.reset();
  EXPECT_EQ(platform::MemLiveBytes(), before);
}

}  // namespace
