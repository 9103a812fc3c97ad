/*
 * Checks how a document stores its entity and point records in tables that grow by whole blocks,
 * from the owner of a single block up to grid queries. Small helpers make records whose contents
 * follow from their index; the tests send them through the document's appends and puts and compare
 * what comes back byte by byte. An entity that owns points stores these first and two extents
 * points behind them, and most index arithmetic below rests on that. Both tables share one store
 * status: once a bit is set, puts and appends on either table return 0 until the document is
 * reset. Block and lock counts are compared before and after an operation, so a test must take its
 * starting count first.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "docfixture.h"
#include "document/blocktable.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "support/appfixture.h"

namespace {

constexpr std::int32_t kEntityBlock = EntityTable::kPerBlock;  // 4096
constexpr std::int32_t kPointBlock = PointTable::kPerBlock;    // 16384

PointRecord Pt(double x, double y, double z, double w = 0.0, std::uint8_t flag = 0) {
  return PointRecord{x, y, z, w, flag};
}

// The comparison is by bytes, so 0.0 and -0.0 count as different. PointAt negates the integer
// before it becomes a double, which gives a plain 0.0 for y at index 0.
bool Same(const PointRecord& a, const PointRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const EntityRecord& a, const EntityRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A record as a caller fills it; its work values and redo mark are not zero,
// so that the appends show that they reset them.
EntityRecord Record(std::uint8_t type, std::int32_t color = 0x02000000) {
  EntityRecord r{};
  r.entityType = type;
  r.color = color;
  r.workValue = 77;
  r.workWord = 5;
  r.redoMark = 3;
  // A grid header owns no points and keeps this -1 when it is appended with its row count.
  // Entities with points get their real first index from the append.
  r.firstPoint = -1;
  return r;
}

// The point that the bulk tests store at index i.
PointRecord PointAt(std::int32_t i) {
  // Every coordinate depends on the index, so a record stored in the wrong slot shows up. The flag
  // alone repeats after 256 records: index 300 has flag 300 - 256 = 44.
  return Pt(i, -i, i * 0.5, 0.0, static_cast<std::uint8_t>(i & 0xFF));
}

// Appends count points made by PointAt in runs of at most `run`; the number of
// points appended before the first refusal.
std::int32_t AppendBulk(CHALVDoc& doc, std::int32_t count, std::int32_t run) {
  std::vector<PointRecord> buffer(static_cast<std::size_t>(run));
  std::int32_t done = 0;
  while (done < count) {
    // The last run is shortened to what is left: 49152 points in runs of 5000 make nine full runs
    // and one of 4152.
    const std::int32_t n = std::min(run, count - done);
    // The pattern continues from the document's own point count, not from 0. A call that adds 4
    // points to 16380 stored ones therefore stores PointAt(16380) to PointAt(16383), and
    // FirstDamagedPoint can check the whole table in one go.
    const std::int32_t base = doc.GetPointCount();
    for (std::int32_t i = 0; i < n; ++i) buffer[static_cast<std::size_t>(i)] = PointAt(base + i);
    // A refused run adds nothing to the result, so the return value counts only points of accepted
    // runs. Callers compare it with the number they asked for.
    if (!doc.AppendPoints(buffer.data(), n, 0)) break;
    done += n;
  }
  return done;
}

// First index in [0, count) whose stored point differs from PointAt, or -1.
std::int32_t FirstDamagedPoint(const CHALVDoc& doc, std::int32_t count) {
  // The buffer holds one block, so even the 8192000 points of the limit test are checked without a
  // second copy of the table in memory.
  std::vector<PointRecord> buffer(kPointBlock);
  for (std::int32_t first = 0; first < count; first += kPointBlock) {
    const std::int32_t n = std::min(kPointBlock, count - first);
    doc.GetPoints(buffer.data(), n, first);
    for (std::int32_t i = 0; i < n; ++i) {
      if (!Same(buffer[static_cast<std::size_t>(i)], PointAt(first + i))) return first + i;
    }
  }
  return -1;
}

// Appends a vector with the given points through the record-and-points append.
int AppendLine(CHALVDoc& doc, std::vector<PointRecord> points, std::uint8_t type = kEntVector) {
  // The points are taken by value because the append may write into the caller's buffer. For n
  // points the point count rises by n + 2, since the extents are stored too.
  EntityRecord r = Record(type);
  return doc.AppendEntityWithPoints(r, nullptr, points.data(), static_cast<std::int32_t>(points.size()), 0, 0);
}

// ---- Growth of the tables ---------------------------------------------------------

TEST(MovableBlockOwner, MovesResizesAndFreesItsBlockOnce) {
  // The live count covers blocks made outside this test as well, so only its difference from this
  // start value means anything.
  const std::size_t live = platform::MemLiveBlocks();
  {
    MovableBlock first;
    ASSERT_TRUE(first.Allocate(16));
    // The guard is a temporary and gives the lock back at the end of this statement, before the
    // block is resized.
    platform::MemLockGuard<std::uint8_t>(first.Handle())[3] = 7;
    ASSERT_TRUE(first.Resize(64));
    EXPECT_EQ(first.Size(), 64u);
    {
      platform::MemLockGuard<std::uint8_t> bytes(first.Handle());
      EXPECT_EQ(bytes[3], 7) << "kept";
      EXPECT_EQ(bytes[63], 0) << "the new tail is zero";
    }
    // Ownership passes to second without a new block, and first is left empty. Its destructor then
    // has nothing to free, which the count at the end of the test confirms.
    MovableBlock second(std::move(first));
    EXPECT_FALSE(first.Exists());  // NOLINT(bugprone-use-after-move): moved from on purpose
    EXPECT_TRUE(second.Exists());
    MovableBlock third;
    ASSERT_TRUE(third.Allocate(8));
    // Two blocks are live before this line, the 64 bytes from second and the 8 bytes of third. The
    // assignment must free the latter, leaving one block above the start count.
    third = std::move(second);  // frees the block third held
    EXPECT_EQ(platform::MemLiveBlocks(), live + 1);
    EXPECT_EQ(third.Size(), 64u);
    {
      // Requests for memory fail while this object lives. The inner scope ends it before the size
      // is read again.
      platform::ScopedAllocFailure refuse;
      EXPECT_FALSE(third.Resize(1 << 20));
    }
    EXPECT_EQ(third.Size(), 64u) << "a refused resize leaves the block";
  }
  EXPECT_EQ(platform::MemLiveBlocks(), live);
}

TEST(EntityTableGrowth, ResetGivesOneBlockEachAndDestructorFreesAll) {
  const std::size_t before = platform::MemLiveBlocks();
  {
    CHALVDoc doc;
    EXPECT_EQ(doc.Entities().BlockCount(), 1);
    EXPECT_EQ(doc.Points().BlockCount(), 1);
    EXPECT_EQ(doc.GetEntityCapacity(), 4096);
    EXPECT_EQ(doc.GetPointCapacity(), 16384);
    EXPECT_EQ(doc.GetEntityCount(), 0);
    EXPECT_EQ(doc.GetPointCount(), 0);
    EXPECT_EQ(doc.GetStoreStatus(), 0);
    EXPECT_FALSE(doc.IsModified());
    // The headers fill three entity blocks exactly. The points end up with four blocks, because
    // the last bulk run reaches the capacity: 45000 + 4152 = 49152. The destructor therefore has
    // several blocks of both tables to free.
    for (int i = 0; i < 3 * kEntityBlock; ++i) ASSERT_TRUE(doc.AppendEntityRecord(Record(kEntGridHeader), nullptr, 0));
    ASSERT_EQ(AppendBulk(doc, 3 * kPointBlock, 5000), 3 * kPointBlock);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), before) << "no block outlives the document";
}

TEST(EntityTableGrowth, The4097thEntityAddsExactlyOneBlock) {
  CHALVDoc doc;
  // The color holds the entity's index, so that reading it back later proves that growth neither
  // moved nor overwrote a record.
  for (int i = 0; i < kEntityBlock; ++i) ASSERT_TRUE(doc.AppendEntityRecord(Record(kEntGridHeader, i), nullptr, 0));
  EXPECT_EQ(doc.GetEntityCapacity(), 4096) << "a full table does not grow before it is needed";
  const std::size_t blocks = platform::MemLiveBlocks();
  ASSERT_TRUE(doc.AppendEntityRecord(Record(kEntGridHeader, 4096), nullptr, 0));
  EXPECT_EQ(platform::MemLiveBlocks() - blocks, 1u);
  EXPECT_EQ(doc.GetEntityCount(), 4097);
  EXPECT_EQ(doc.GetEntityCapacity(), 8192);
  EXPECT_EQ(doc.Entities().BlockCount(), 2);
  // Index 4095 is the last record of the first block and 4096 the first of the second, which makes
  // these the places where a wrong block or slot calculation would show.
  for (int i : {0, 4095, 4096}) EXPECT_EQ(doc.GetEntityColor(i), i);
}

TEST(PointTableGrowth, The16385thPointAddsExactlyOneBlock) {
  CHALVDoc doc;
  // A single append asks for a block only when the count already equals the capacity, so 16384 of
  // them fit in the first block.
  for (int i = 0; i < kPointBlock; ++i) ASSERT_TRUE(doc.AppendPoint(i, 0, 0, 0, 0));
  EXPECT_EQ(doc.GetPointCapacity(), 16384) << "single appends fill the block completely";
  const std::size_t blocks = platform::MemLiveBlocks();
  ASSERT_TRUE(doc.AppendPoint(16384, 0, 0, 0, 0));
  EXPECT_EQ(platform::MemLiveBlocks() - blocks, 1u);
  EXPECT_EQ(doc.GetPointCount(), 16385);
  EXPECT_EQ(doc.GetPointCapacity(), 32768);
  // The run covers indices 16383 to 16385. The last one lies behind the point count but inside the
  // capacity, so it is read from the table and not refused.
  PointRecord p[3];
  doc.GetPoints(p, 3, 16383);  // a run across the block boundary
  EXPECT_EQ(p[0].x, 16383);
  EXPECT_EQ(p[1].x, 16384);
  EXPECT_EQ(p[2].x, 0) << "never-written records read as zeros";
}

// A line stores its two points and then its two extents points: the table
// grows when they do not all fit, and not before, and the four records read
// back across the block boundary.
TEST(PointTableGrowth, ALineGrowsTheTableOnlyWhenItsPointsAndExtentsPassTheBlock) {
  // With 4 free records the two points leave two, and the two extents points fill them without
  // growth. With 3 free, the maximum finds the table full. With 2 free, the run of two points
  // reaches the capacity and grows the table before it is stored.
  struct Case {
    std::int32_t freeRecords;
    std::int32_t capacityAfter;
  };
  for (const Case c : {Case{5, kPointBlock}, Case{4, kPointBlock}, Case{3, 2 * kPointBlock},
                       Case{2, 2 * kPointBlock}, Case{1, 2 * kPointBlock}}) {
    CHALVDoc doc;
    ASSERT_EQ(AppendBulk(doc, kPointBlock - c.freeRecords, 5000), kPointBlock - c.freeRecords);
    // The bulk fill must stop short of the capacity, or the table would have grown before the line
    // is added and the case would show nothing.
    ASSERT_EQ(doc.GetPointCapacity(), kPointBlock) << c.freeRecords;
    const std::int32_t first = doc.GetPointCount();
    // The line runs from (3, -1) to (-2, 4), so neither end is a corner of its extents. The
    // minimum (-2, -1) and the maximum (3, 4) have to be worked out axis by axis.
    ASSERT_TRUE(doctest::AddLine(doc, 3, -1, -2, 4)) << c.freeRecords;
    EXPECT_EQ(doc.GetPointCapacity(), c.capacityAfter) << c.freeRecords;
    EXPECT_EQ(doc.GetPointCount(), first + 4);
    EXPECT_EQ(doc.GetEntityFirstPoint(0), first);
    PointRecord p[4];
    doc.GetPoints(p, 4, first);
    EXPECT_TRUE(p[0].x == 3 && p[0].y == -1 && p[1].x == -2 && p[1].y == 4) << c.freeRecords;
    EXPECT_TRUE(p[2].x == -2 && p[2].y == -1 && p[3].x == 3 && p[3].y == 4) << "extents, " << c.freeRecords;
    for (const PointRecord& q : p) EXPECT_EQ(q.w, 0.0);
  }
}

// The two ways of appending use different limits. A run grows the table when count + n reaches the
// capacity: 16380 + 4 = 16384 adds a block. A single append looks at the count alone: 16383 is
// below 16384, so it takes the last record and adds none.
TEST(PointTableGrowth, BulkAppendNeverLeavesTheTableFullButSingleAppendDoes) {
  CHALVDoc doc;
  ASSERT_EQ(AppendBulk(doc, kPointBlock - 4, 5000), kPointBlock - 4);
  EXPECT_EQ(doc.GetPointCapacity(), kPointBlock);
  ASSERT_EQ(AppendBulk(doc, 4, 4), 4) << "count + n equal to the capacity";
  EXPECT_EQ(doc.GetPointCapacity(), 2 * kPointBlock);

  CHALVDoc single;
  ASSERT_EQ(AppendBulk(single, kPointBlock - 1, 5000), kPointBlock - 1);
  EXPECT_EQ(single.GetPointCapacity(), kPointBlock);
  ASSERT_TRUE(single.AppendPoint(1, 2, 3, 4, 5)) << "one free record left";
  EXPECT_EQ(single.GetPointCapacity(), kPointBlock);
  EXPECT_EQ(single.GetPointCount(), kPointBlock);
  EXPECT_EQ(FirstDamagedPoint(single, kPointBlock - 1), -1);
}

TEST(PointTableGrowth, OneOperationNeverNeedsMoreThanOneBlock) {
  CHALVDoc doc;
  // An operation may add one block at most. From an empty table that gives 2 * 16384 = 32768
  // records, and this run is one longer. The put below ends at 32768 + 10 = 32778 and is refused
  // for the same reason.
  std::vector<PointRecord> big(2 * kPointBlock + 1, Pt(1, 1, 1));
  const std::size_t blocks = platform::MemLiveBlocks();
  EXPECT_EQ(doc.AppendPoints(big.data(), 2 * kPointBlock + 1, 0), 0) << "would need two blocks";
  EXPECT_EQ(doc.PutPoints(big.data(), 10, 2 * kPointBlock, 0), 0) << "would need two blocks";
  EXPECT_EQ(platform::MemLiveBlocks(), blocks);
  EXPECT_EQ(doc.GetPointCount(), 0);
  EXPECT_EQ(doc.GetStoreStatus(), 0) << "a refused oversize request is no store failure";
  // The run fills both blocks to the last record. Growth is decided once for each operation, so
  // reaching the new capacity does not add a third block.
  EXPECT_TRUE(doc.AppendPoints(big.data(), 2 * kPointBlock, 0)) << "one block is enough";
  EXPECT_EQ(doc.GetPointCapacity(), 2 * kPointBlock);
  EXPECT_EQ(doc.GetPointCount(), 2 * kPointBlock);
}

TEST(PointTableGrowth, PutsGrowAtTheCapacityWithoutCounting) {
  CHALVDoc doc;
  const PointRecord p[2] = {Pt(1, 2, 3, 9, 1), Pt(4, 5, 6, 9, 2)};
  // A put uses the same limit as a run: 16382 + 2 = 16384 reaches the capacity and adds a block,
  // although both records would still fit in the first one.
  ASSERT_TRUE(doc.PutPoints(p, 2, kPointBlock - 2, 1)) << "first + count reaches the capacity";
  EXPECT_EQ(doc.GetPointCapacity(), 2 * kPointBlock);
  EXPECT_EQ(doc.GetPointCount(), 0);
  PointRecord back[2];
  // Reads are bounded by the capacity and not by the count, so the two points come back while the
  // document still counts none.
  doc.GetPoints(back, 2, kPointBlock - 2);
  EXPECT_TRUE(Same(back[0], p[0]) && Same(back[1], p[1]));

  const std::size_t blocks = platform::MemLiveBlocks();
  // Record sets work values and a redo mark that are not zero. They must come back as given, since
  // only the appends reset them.
  const EntityRecord r = Record(kEntVector, 0x0200FF00);
  ASSERT_TRUE(doc.PutEntityRecord(kEntityBlock, r));
  EXPECT_EQ(platform::MemLiveBlocks() - blocks, 1u);
  EXPECT_EQ(doc.GetEntityCapacity(), 2 * kEntityBlock);
  EXPECT_EQ(doc.GetEntityCount(), 0) << "a put never counts";
  EntityRecord back2;
  doc.GetEntityRecord(kEntityBlock, back2);
  EXPECT_TRUE(Same(back2, r)) << "a put writes the record unchanged";
}

// ---- Limits and failures -------------------------------------------------------------

TEST(EntityTableLimits, HoldsExactly409600EntitiesAndKeepsThemIntact) {
  CHALVDoc doc;
  // These points are stored first so that the end of the test can show that filling the other
  // table left them alone.
  ASSERT_EQ(AppendBulk(doc, 1000, 1000), 1000);
  // The limit is 100 blocks of 4096 records. The loop goes right up to it, so the next append
  // needs block 101 and is refused.
  constexpr std::int32_t kMax = 100 * kEntityBlock;
  for (std::int32_t i = 0; i < kMax; ++i) {
    EntityRecord r = Record(kEntGridHeader, i);
    r.serial = i;
    ASSERT_TRUE(doc.AppendEntityRecord(r, nullptr, 0)) << i;
  }
  EXPECT_EQ(doc.GetEntityCapacity(), kMax);
  EXPECT_EQ(doc.GetStoreStatus(), 0);

  EXPECT_EQ(doc.AppendEntityRecord(Record(kEntGridHeader), nullptr, 0), 0);
  EXPECT_EQ(doc.GetStoreStatus(), kStoreTableFull);
  EXPECT_EQ(doc.GetEntityCount(), kMax);
  // The refusal comes from the shared status and not from the point table, which holds only 1000
  // points. The same holds for the bulk run that follows.
  EXPECT_EQ(doc.AppendPoint(0, 0, 0, 0, 0), 0) << "the point table has room, but the store refuses";
  EXPECT_EQ(AppendBulk(doc, 10, 10), 0);
  EXPECT_EQ(doc.GetStoreStatus(), kStoreTableFull) << "the bit stays set";
  EXPECT_EQ(doc.GetPointCount(), 1000);

  for (std::int32_t i = 0; i < kMax; ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    // Record sets workValue to 77, so the -1 read back shows that each append reset it.
    ASSERT_TRUE(r.color == i && r.serial == i && r.entityType == kEntGridHeader && r.workValue == -1) << i;
  }
  EXPECT_EQ(FirstDamagedPoint(doc, 1000), -1);
}

TEST(PointTableLimits, Holds8192000PointsAndKeepsThemIntact) {
  CHALVDoc doc;
  // The limit is 500 blocks of 16384 records.
  constexpr std::int32_t kMax = 500 * kPointBlock;
  // Bulk appends keep one record free, so the last run ends one block short;
  // single appends then fill the last block completely.
  ASSERT_EQ(AppendBulk(doc, kMax - kPointBlock, kPointBlock), kMax - kPointBlock);
  // Every run of a full block reaches the capacity and so adds the next block in advance. After
  // 499 runs the count is 499 blocks and the capacity already 500, with no room left to grow.
  EXPECT_EQ(doc.GetPointCapacity(), kMax);
  for (std::int32_t i = kMax - kPointBlock; i < kMax; ++i) {
    const PointRecord p = PointAt(i);
    ASSERT_TRUE(doc.AppendPoint(p.x, p.y, p.z, p.w, p.flag)) << i;
  }
  EXPECT_EQ(doc.GetPointCount(), kMax);
  EXPECT_EQ(doc.GetStoreStatus(), 0);

  EXPECT_EQ(doc.AppendPoint(1, 1, 1, 1, 1), 0);
  EXPECT_EQ(doc.GetStoreStatus(), kStoreTableFull);
  EXPECT_EQ(doc.AppendEntityRecord(Record(kEntGridHeader), nullptr, 0), 0)
      << "the entity table has room, but the store refuses";
  // The put aims at a record that exists and needs no growth. It is refused because of the status
  // bit alone, and the final check finds index 0 unchanged.
  const PointRecord p = Pt(7, 7, 7);
  EXPECT_EQ(doc.PutPoints(&p, 1, 0, 0), 0);
  EXPECT_EQ(doc.GetPointCount(), kMax);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_EQ(FirstDamagedPoint(doc, kMax), -1);
}

TEST(DocTablesOutOfMemory, FailedBlockSetsBit1AfterOneCompaction) {
  CHALVDoc doc;
  for (int i = 0; i < kEntityBlock; ++i) ASSERT_TRUE(doc.AppendEntityRecord(Record(kEntGridHeader, i), nullptr, 0));
  {
    // Two refusals are needed to make the growth fail. After the first, memory is compacted once
    // and the block is asked for again; only the second failure sets the status bit.
    platform::ScopedAllocFailure fail(0, 2);
    EXPECT_EQ(doc.AppendEntityRecord(Record(kEntGridHeader), nullptr, 0), 0);
    EXPECT_EQ(fail.failures(), 2) << "the first try and the one retry";
    EXPECT_EQ(fail.compactions(), 1);
  }
  EXPECT_EQ(doc.GetStoreStatus(), kStoreOutOfMemory);
  EXPECT_EQ(doc.GetEntityCount(), kEntityBlock);
  EXPECT_EQ(doc.GetEntityCapacity(), kEntityBlock);
  EXPECT_EQ(doc.AppendPoint(0, 0, 0, 0, 0), 0) << "memory is back, but the store stays refused";
  for (int i = 0; i < kEntityBlock; ++i) ASSERT_EQ(doc.GetEntityColor(i), i);

  // At this point the document holds one block of each kind, just like a new one. An equal count
  // after the reset therefore means that the old tables were freed and replaced.
  const std::size_t before = platform::MemLiveBlocks();
  // The reset is what clears the status bit. Without it, the document would go on refusing appends
  // even though memory is available again.
  doc.ResetDocument();
  EXPECT_EQ(platform::MemLiveBlocks(), before) << "reset frees the old tables before it makes new ones";
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_TRUE(doc.AppendPoint(0, 0, 0, 0, 0));
}

TEST(DocTablesOutOfMemory, RetryAfterCompactionCanSucceed) {
  CHALVDoc doc;
  // The table is left with exactly 10 free records. Appending 10 more reaches the capacity, 16374
  // + 10 = 16384, so the call has to ask for a block.
  ASSERT_EQ(AppendBulk(doc, kPointBlock - 10, 5000), kPointBlock - 10);
  // Only the first request fails. The one after the compaction succeeds, so the append goes
  // through and no status bit is set.
  platform::ScopedAllocFailure fail(0, 1);
  EXPECT_TRUE(doc.AppendPointsXYZ(std::vector<double>(10, 1.0).data(), std::vector<double>(10, 2.0).data(),
                                  std::vector<double>(10, 3.0).data(), 10));
  EXPECT_EQ(fail.compactions(), 1);
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  EXPECT_EQ(doc.GetPointCapacity(), 2 * kPointBlock);
}

TEST(DocTablesOutOfMemory, PointBlockFailureKeepsTheStoredPoints) {
  CHALVDoc doc;
  ASSERT_EQ(AppendBulk(doc, kPointBlock - 1, 5000), kPointBlock - 1);
  {
    platform::ScopedAllocFailure fail(0, 2);
    // One record is still free, but a run of one also reaches the capacity, 16383 + 1 = 16384. It
    // asks for a block first and stores nothing when that fails; a single append would have used
    // the free record.
    EXPECT_EQ(AppendBulk(doc, 1, 1), 0);
  }
  EXPECT_EQ(doc.GetStoreStatus(), kStoreOutOfMemory);
  EXPECT_EQ(doc.GetPointCount(), kPointBlock - 1);
  EXPECT_EQ(FirstDamagedPoint(doc, kPointBlock - 1), -1);
}

TEST(DocTablesOutOfMemory, ResetWithoutMemoryLeavesNoTables) {
  const std::size_t before = platform::MemLiveBlocks();
  {
    // The failure strikes while the constructor sets up the tables. A document must not keep one
    // table without the other, so both capacities are 0 and the blocks already made are given
    // back.
    platform::ScopedAllocFailure fail(3, 1);  // a block of the reset fails
    CHALVDoc doc;
    EXPECT_EQ(doc.GetEntityCapacity(), 0);
    EXPECT_EQ(doc.GetPointCapacity(), 0);
    EXPECT_EQ(platform::MemLiveBlocks(), before) << "the half-made tables are freed";
    EXPECT_EQ(doc.AppendPoint(1, 1, 1, 0, 0), 0);
    EXPECT_EQ(doc.AppendEntityRecord(Record(kEntGridHeader), nullptr, 0), 0);
    EntityRecord r;
    // Reading without any table fills the record with zeros. Callers get a defined record and need
    // not check for the tables first.
    doc.GetEntityRecord(0, r);
    EXPECT_TRUE(Same(r, EntityRecord{}));
  }
  EXPECT_EQ(platform::MemLiveBlocks(), before);
}

TEST(DocTablesStatus, AnyStatusBitRefusesEveryPutAndAppend) {
  const std::uint16_t bits[] = {kStoreOutOfMemory, kStoreTableFull, kStoreNoStringIds, kStorePoolFull,
                                kStoreMaterialsFull};
  for (std::uint16_t bit : bits) {
    SCOPED_TRACE(bit);
    CHALVDoc doc;
    ASSERT_TRUE(AppendLine(doc, {Pt(1, 1, 1), Pt(2, 2, 2)}));
    doc.SetModifiedFlag(false);
    // The bit is set after the entity has been stored and the modified flag cleared. What the
    // checks below find can thus only come from the refused operations.
    doc.SetStoreStatusBits(bit);
    PointRecord p[2] = {Pt(9, 9, 9), Pt(8, 8, 8)};
    const double x[1] = {5};
    const float f[1] = {5};
    const std::uint8_t flags[1] = {1};
    // The calls are wrapped in lambdas so that they run one by one in the loop, after the bit is
    // set. A new put or append needs a line in this list to be covered by the rule.
    const std::function<int()> operations[] = {
        [&] { return doc.PutPoints(p, 1, 0, 0); },
        [&] { return doc.PutPointsRelative(p, 1, 0, 0); },
        [&] { return doc.PutEntityRecord(0, Record(kEntVector)); },
        [&] { return doc.AppendPoints(p, 2, 0); },
        [&] { return doc.AppendPointsXYZ(x, x, x, 1); },
        [&] { return doc.AppendPointsXYZFlags(x, x, x, flags, 1); },
        [&] { return doc.AppendPointsXYZFloat(f, f, f, 1); },
        [&] { return doc.AppendPoint(5, 5, 5, 0, 0); },
        [&] { return doc.AppendEntityRecord(Record(kEntGridHeader), nullptr, 0); },
        [&] { return doc.AppendEntityWithPoints(Record(kEntVector), nullptr, p, 2, 0, 0); },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i) EXPECT_EQ(operations[i](), 0) << "operation " << i;
    EXPECT_EQ(doc.GetEntityCount(), 1);
    // The entity's two points and its two extents points make 4.
    EXPECT_EQ(doc.GetPointCount(), 4);
    EXPECT_FALSE(doc.IsModified());
    PointRecord back;
    doc.GetEntityPoint(0, 0, back);
    EXPECT_TRUE(Same(back, Pt(1, 1, 1)));
    EXPECT_EQ(doc.GetEntityType(0), kEntVector);
    EXPECT_EQ(doc.GetStoreStatus(), bit) << "the store only sets its own bits";
  }
}

// ---- Accessors ---------------------------------------------------------------------

TEST(DocTablesFields, SettersStoreAndMarkModifiedAsDocumented) {
  struct Case {
    const char* name;
    std::function<int(CHALVDoc&)> set;
    std::function<bool(const CHALVDoc&)> check;
    bool marksModified;
  };
  // The last column is the contract: thickness, line scale, flags and line type are stored without
  // marking the document modified, the others mark it. Thickness is kept as a float, so 0.1 comes
  // back as 0.1f widened to double, which is not equal to 0.1.
  const Case cases[] = {
      {"color", [](CHALVDoc& d) { return d.SetEntityColor(0, 0x02123456); },
       [](const CHALVDoc& d) { return d.GetEntityColor(0) == 0x02123456; }, true},
      {"thickness", [](CHALVDoc& d) { return d.SetEntityThickness(0, 0.1); },
       [](const CHALVDoc& d) { return d.GetEntityThickness(0) == static_cast<double>(0.1f); }, false},
      {"line scale", [](CHALVDoc& d) { return d.SetEntityLineScale(0, 2.5); },
       [](const CHALVDoc& d) { return d.GetEntityLineScale(0) == 2.5; }, false},
      {"group", [](CHALVDoc& d) { return d.SetEntityGroup(0, -16384 + 7); },
       [](const CHALVDoc& d) { return d.GetEntityGroup(0) == -16384 + 7; }, true},
      {"solid", [](CHALVDoc& d) { return d.SetEntitySolid(0, 12); },
       [](const CHALVDoc& d) { return d.GetEntitySolid(0) == 12; }, true},
      {"material", [](CHALVDoc& d) { return d.SetEntityMaterial(0, 0xFFFF); },
       [](const CHALVDoc& d) { return d.GetEntityMaterial(0) == 0xFFFF; }, true},
      {"type", [](CHALVDoc& d) { return d.SetEntityType(0, 200); },
       [](const CHALVDoc& d) { return d.GetEntityType(0) == 200u; }, true},
      {"point count", [](CHALVDoc& d) { return d.SetEntityPointCount(0, 60000); },
       [](const CHALVDoc& d) { return d.GetEntityPointCount(0) == 60000; }, true},
      {"layer", [](CHALVDoc& d) { return d.SetEntityLayer(0, 255); },
       [](const CHALVDoc& d) { return d.GetEntityLayer(0) == 255; }, true},
      {"flags", [](CHALVDoc& d) { return d.SetEntityFlags(0, kMarkWork | kMarkSelected); },
       [](const CHALVDoc& d) { return d.GetEntityFlags(0) == (kMarkWork | kMarkSelected); }, false},
      {"or flags", [](CHALVDoc& d) { return d.SetEntityFlags(0, kMarkPrevSelected) & d.OrEntityFlags(0, kMarkNeverDrawn); },
       [](const CHALVDoc& d) { return d.GetEntityFlags(0) == (kMarkNeverDrawn | kMarkPrevSelected); }, false},
      {"smooth", [](CHALVDoc& d) { return d.SetEntitySmooth(0, 1); },
       [](const CHALVDoc& d) { return d.GetEntitySmooth(0) == 1; }, true},
      {"filled", [](CHALVDoc& d) { return d.SetEntityFilled(0, 1); },
       [](const CHALVDoc& d) {
         EntityRecord r;
         d.GetEntityRecord(0, r);
         return r.filled == 1;
       },
       true},
      {"line type", [](CHALVDoc& d) { return d.SetEntityLineType(0, -3); },
       [](const CHALVDoc& d) { return d.GetEntityLineType(0) == -3; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHALVDoc doc;
    ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 1, 1)}));
    EntityRecord before;
    doc.GetEntityRecord(0, before);
    // Clearing the flag after the append makes the later check speak for the setter alone.
    doc.SetModifiedFlag(false);
    EXPECT_EQ(c.set(doc), 1);
    EXPECT_TRUE(c.check(doc));
    EXPECT_EQ(doc.IsModified(), c.marksModified);
    EntityRecord after;
    doc.GetEntityRecord(0, after);
    EXPECT_EQ(after.firstPoint, before.firstPoint) << "a setter touches only its field";
    EXPECT_EQ(after.serial, before.serial);
    // Each access locks its block and must give the lock back. A setter that leaves early without
    // doing so would show up here as a count above 0.
    EXPECT_EQ(doc.Entities().OutstandingLocks(), 0u);
  }
}

TEST(DocTablesFields, WholeRecordsAndHeader) {
  CHALVDoc doc;
  EntityRecord r{};
  // The pattern fills every byte, so a field that the put reset or left out would differ. Index 3
  // lies inside the capacity of the empty document, so the put needs no growth and no earlier
  // entities.
  std::memset(&r, 0x5A, sizeof r);
  ASSERT_TRUE(doc.PutEntityRecord(3, r));
  EXPECT_TRUE(doc.IsModified());
  EntityRecord back;
  doc.GetEntityRecord(3, back);
  EXPECT_TRUE(Same(back, r));

  EntityRecord header;
  // The second pattern marks the fields that the header read does not touch: color and layer must
  // still hold 0x11 bytes afterwards.
  std::memset(&header, 0x11, sizeof header);
  doc.GetEntityHeader(3, header);
  EXPECT_EQ(header.entityType, 0x5A);
  EXPECT_EQ(header.firstPoint, 0x5A5A5A5A);
  EXPECT_EQ(header.stringId, 0x5A5A5A5A);
  EXPECT_EQ(header.pointCount, 0x5A5A);
  EXPECT_EQ(header.color, 0x11111111) << "only the four header fields are copied";
  EXPECT_EQ(header.layer, 0x11);
}

TEST(DocTablesFields, IndicesOutsideTheTableReadZeroAndAreNeverWritten) {
  CHALVDoc doc;
  const std::size_t blocks = platform::MemLiveBlocks();
  // The values cover both sides: just below 0, a whole block below, the first index behind the
  // capacity and one far beyond it. A test against the upper end alone would let the negative ones
  // through.
  for (std::int32_t bad : {-1, -4096, kEntityBlock, 1 << 30}) {
    SCOPED_TRACE(bad);
    EntityRecord r;
    // The record starts with a pattern, so the zeros found afterwards must have been written by
    // the read.
    std::memset(&r, 0x33, sizeof r);
    doc.GetEntityRecord(bad, r);
    EXPECT_TRUE(Same(r, EntityRecord{}));
    EXPECT_EQ(doc.GetEntityColor(bad), 0);
    EXPECT_EQ(doc.SetEntityColor(bad, 5), 0);
    EXPECT_EQ(doc.OrEntityFlags(bad, 1), 0);
    // A single point behaves differently from a whole record: for a bad entity the out point is
    // left as it was. Callers must set it beforehand if they use it regardless.
    PointRecord p = Pt(1, 1, 1);
    doc.GetEntityPoint(bad, 0, p);
    EXPECT_TRUE(Same(p, Pt(1, 1, 1)));
  }
  EXPECT_EQ(doc.PutEntityRecord(-1, Record(kEntVector)), 0);
  // One more block would reach index 8191, and this one is 8192. Index 4096 would have been
  // accepted and would have grown the table.
  EXPECT_EQ(doc.PutEntityRecord(2 * kEntityBlock, Record(kEntVector)), 0) << "would need two blocks";
  const PointRecord p = Pt(1, 2, 3);
  EXPECT_EQ(doc.PutPoints(&p, 1, -1, 0), 0);
  EXPECT_EQ(doc.PutPointsRelative(&p, 1, -5, 0), 0);
  EXPECT_EQ(platform::MemLiveBlocks(), blocks);
  EXPECT_EQ(doc.GetStoreStatus(), 0);

  ASSERT_TRUE(doc.AppendPoint(4, 5, 6, 0, 1));
  PointRecord run[3];
  std::memset(run, 0x44, sizeof run);
  // The run starts one record before the table. Each record is judged by itself: index -1 reads as
  // zeros, index 0 gives the stored point and index 1 is still unwritten.
  doc.GetPoints(run, 3, -1);
  EXPECT_TRUE(Same(run[0], PointRecord{}));
  EXPECT_TRUE(Same(run[1], Pt(4, 5, 6, 0, 1)));
  EXPECT_TRUE(Same(run[2], PointRecord{}));
  doc.GetPoints(run, 2, kPointBlock - 1);
  EXPECT_TRUE(Same(run[1], PointRecord{})) << "a run past the capacity reads zeros";
}

// A pinned pass reads and writes what the locked accesses do, holds one
// lock per block for the whole pass (nested pins add none), pins the
// blocks the table grows by and gives every lock back at its end.
TEST(RecordTablePin, APinnedPassSeesTheSameRecordsWithOneLockPerBlock) {
  // The table is used without a document. Create already supplies the first block, so the single
  // AddBlock below brings the room to two blocks.
  PointTable table;
  ASSERT_TRUE(table.Create());
  std::uint16_t status = 0;
  ASSERT_TRUE(table.AddBlock(status));
  constexpr std::int32_t kStored = 2 * kPointBlock;
  std::vector<PointRecord> in(kStored);
  for (std::int32_t i = 0; i < kStored; ++i) in[static_cast<std::size_t>(i)] = PointAt(i);
  table.Write(0, kStored, in.data());
  const PointRecord changed = Pt(7, 8, 9, 1, 2);
  {
    const TablePin<PointTable> outer(table);
    // The nested pin must leave the lock count at three, and the blocks stay pinned until the
    // outer pin ends as well.
    const TablePin<PointTable> inner(table);
    EXPECT_TRUE(table.Pinned());
    EXPECT_EQ(table.OutstandingLocks(), 3u) << "the directory and both blocks, once each";
    std::vector<PointRecord> out(kStored);
    table.Read(0, kStored, out.data());
    EXPECT_EQ(std::memcmp(out.data(), in.data(), sizeof(PointRecord) * in.size()), 0);
    PointRecord one{};
    // Index 16384 is the first record of the second block, so the access shows that a pinned table
    // still picks the right block.
    EXPECT_TRUE(table.Access(kPointBlock, [&](PointRecord& r) { one = r; }));
    EXPECT_TRUE(Same(one, PointAt(kPointBlock)));
    // An access behind the capacity returns false and does not call the function, which would
    // otherwise be given a record that does not exist.
    EXPECT_FALSE(table.Access(kStored, [&](PointRecord&) { ADD_FAILURE() << "past the capacity"; }));
    table.Write(kPointBlock - 1, 1, &changed);
    // The pin is already running when this block is made. The table has to lock it at once, or the
    // write below would go through a block without a pinned address.
    ASSERT_TRUE(table.AddBlock(status));
    EXPECT_EQ(table.OutstandingLocks(), 4u) << "a block added while pinned is pinned";
    table.Write(kStored, 1, &changed);
  }
  EXPECT_FALSE(table.Pinned());
  EXPECT_EQ(table.OutstandingLocks(), 0u);
  PointRecord back[2];
  // These reads happen after the pin has ended and use the ordinary locks. They show that writes
  // made through pinned addresses reached the blocks, the late one included.
  table.Read(kPointBlock - 1, 1, &back[0]);
  table.Read(kStored, 1, &back[1]);
  EXPECT_TRUE(Same(back[0], changed));
  EXPECT_TRUE(Same(back[1], changed));
}

TEST(RecordTablePin, AFreedTableEndsThePinAndANewOneLocksAsUsual) {
  EntityTable table;
  ASSERT_TRUE(table.Create());
  {
    const TablePin<EntityTable> pin(table);
    ASSERT_TRUE(table.Pinned());
    // Free drops the pin's locks together with the blocks, while the pin object itself lives on to
    // the end of the scope.
    table.Free();
    EXPECT_FALSE(table.Pinned());
    ASSERT_TRUE(table.Create());
    const EntityRecord r = Record(kEntVector, 0x020000FF);
    table.Write(0, 1, &r);
    // The new table is not covered by the old pin, so the write took its own lock and gave it
    // back. The pin's destructor must then unlock nothing, or the count checked after the scope
    // would be wrong.
    EXPECT_EQ(table.OutstandingLocks(), 0u);
  }
  EXPECT_EQ(table.OutstandingLocks(), 0u);
  EntityRecord back{};
  table.Read(0, 1, &back);
  EXPECT_EQ(back.color, 0x020000FF);
}

// The document's pass scope pins both tables; reads inside it are those
// outside.
TEST(RecordTablePin, TheDocumentsPassScopePinsBothTables) {
  CHALVDoc doc;
  ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 2, 3)}));
  EntityRecord before{};
  doc.GetEntityRecord(0, before);
  PointRecord pointsBefore[2];
  doc.GetPoints(pointsBefore, 2, before.firstPoint);
  {
    // The scope takes a lock on each table and returns them at the closing brace. The reads inside
    // go through the document's usual methods, so callers need no other code for a pinned pass.
    const CHALVDoc::RecordPassScope pass(doc);
    EXPECT_TRUE(doc.Entities().Pinned());
    EXPECT_TRUE(doc.Points().Pinned());
    EntityRecord inside{};
    doc.GetEntityRecord(0, inside);
    EXPECT_TRUE(Same(inside, before));
    PointRecord points[2];
    doc.GetPoints(points, 2, before.firstPoint);
    EXPECT_TRUE(Same(points[1], pointsBefore[1]));
  }
  EXPECT_EQ(doc.Entities().OutstandingLocks(), 0u);
  EXPECT_EQ(doc.Points().OutstandingLocks(), 0u);
}

TEST(PointTableRuns, PutKeepsOrClearsW) {
  CHALVDoc doc;
  ASSERT_EQ(AppendBulk(doc, 10, 10), 10);
  const PointRecord p[2] = {Pt(1, 2, 3, 4, 5), Pt(6, 7, 8, 9, 10)};
  doc.SetModifiedFlag(false);
  // The last argument decides about w: 0 stores it as 0.0, 1 keeps the caller's value. The flag is
  // stored in both cases.
  ASSERT_TRUE(doc.PutPoints(p, 2, 3, 0));
  EXPECT_TRUE(doc.IsModified());
  PointRecord back[4];
  // Reading from index 2 to 5 takes in one neighbor on each side of the two points written at 3
  // and 4, so a put that ran over its range would be seen.
  doc.GetPoints(back, 4, 2);
  EXPECT_TRUE(Same(back[0], PointAt(2)));
  EXPECT_TRUE(Same(back[1], Pt(1, 2, 3, 0, 5)));
  EXPECT_TRUE(Same(back[2], Pt(6, 7, 8, 0, 10)));
  EXPECT_TRUE(Same(back[3], PointAt(5)));
  ASSERT_TRUE(doc.PutPoints(p, 1, 3, 1));
  doc.GetPoints(back, 1, 3);
  EXPECT_TRUE(Same(back[0], p[0]));
  EXPECT_EQ(doc.GetPointCount(), 10);
}

TEST(PointTableRuns, AppendVariantsFillFieldsAndModifiedFlag) {
  CHALVDoc doc;
  const PointRecord p[2] = {Pt(1, 2, 3, 4, 5), Pt(6, 7, 8, 9, 10)};
  // The five runs add 2 + 1 + 2 + 2 + 1 = 8 points, and the expected list follows that order. The
  // forms that take separate coordinates have no w and store 0.0; without a flag array they store
  // flag 0 too.
  ASSERT_TRUE(doc.AppendPoints(p, 2, 0));
  ASSERT_TRUE(doc.AppendPoints(p, 1, 1));
  const double x[2] = {1.5, 2.5}, y[2] = {3.5, 4.5}, z[2] = {5.5, 6.5};
  const std::uint8_t flags[2] = {3, 0x80};
  // None of these values is exact in a float. The stored doubles are the widened floats, so the
  // expected point is written with 0.1f and not with 0.1.
  const float fx[1] = {0.1f}, fy[1] = {0.2f}, fz[1] = {0.3f};
  ASSERT_TRUE(doc.AppendPointsXYZ(x, y, z, 2));
  ASSERT_TRUE(doc.AppendPointsXYZFlags(x, y, z, flags, 2));
  ASSERT_TRUE(doc.AppendPointsXYZFloat(fx, fy, fz, 1));
  EXPECT_TRUE(doc.IsModified());
  const PointRecord expected[] = {
      Pt(1, 2, 3, 0, 5),     Pt(6, 7, 8, 0, 10),       Pt(1, 2, 3, 4, 5),
      Pt(1.5, 3.5, 5.5),     Pt(2.5, 4.5, 6.5),        Pt(1.5, 3.5, 5.5, 0, 3),
      Pt(2.5, 4.5, 6.5, 0, 0x80), Pt(0.1f, 0.2f, 0.3f),
  };
  ASSERT_EQ(doc.GetPointCount(), 8);
  PointRecord back[8];
  doc.GetPoints(back, 8, 0);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Same(back[i], expected[i])) << i;

  doc.SetModifiedFlag(false);
  ASSERT_TRUE(doc.AppendPoint(1, 2, 3, 4.5, 7));
  EXPECT_FALSE(doc.IsModified()) << "a single point append leaves the document unmodified";
  doc.GetPoints(back, 1, 8);
  EXPECT_TRUE(Same(back[0], Pt(1, 2, 3, 4.5, 7))) << "w is kept";
  EXPECT_EQ(doc.Points().OutstandingLocks(), 0u);
}

TEST(PointTableRuns, RelativeAccessorsUseTheOrigin) {
  CHALVDoc doc;
  ASSERT_TRUE(AppendLine(doc, {Pt(11, 22, 33, 0, 1), Pt(14, 25, 36, 0, 2)}));
  // The origin is subtracted on the way out and added on the way in. The stored point (14, 25, 36)
  // therefore reads as (4, 5, 6).
  doc.SetOrigin(10, 20, 30);

  PointRecord out[2];
  // The relative read fills only x, y and z. The pattern shows whether w and flag were touched,
  // and a caller that needs them must set them or use GetPoints.
  std::memset(out, 0x77, sizeof out);
  doc.GetPointsRelative(out, 2, 0);
  EXPECT_EQ(out[1].x, 4);
  EXPECT_EQ(out[1].y, 5);
  EXPECT_EQ(out[1].z, 6);
  PointRecord untouched;
  std::memset(&untouched, 0x77, sizeof untouched);
  const auto* wAndFlag = reinterpret_cast<const unsigned char*>(&out[0]) + offsetof(PointRecord, w);
  const auto* wAndFlagBefore = reinterpret_cast<const unsigned char*>(&untouched) + offsetof(PointRecord, w);
  EXPECT_EQ(std::memcmp(wAndFlag, wAndFlagBefore, sizeof(double) + 1), 0) << "w and flag are not written";

  double v[3] = {-1, -1, -1};
  doc.GetEntityPointRelative(0, 0, v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[2], 3);
  doc.GetEntityPointRelative(0, 2, v);
  EXPECT_EQ(v[0], 1) << "n = pointCount gives nothing";

  // The flag 99 must not arrive: a relative put keeps the flag already stored, which is 2 for this
  // point. The coordinates become 1 + 10, 1 + 20 and 1 + 30.
  const PointRecord rel[1] = {Pt(1, 1, 1, 8, 99)};
  doc.SetModifiedFlag(false);
  ASSERT_TRUE(doc.PutPointsRelative(rel, 1, 1, 1));
  EXPECT_TRUE(doc.IsModified());
  PointRecord back;
  doc.GetPoints(&back, 1, 1);
  EXPECT_TRUE(Same(back, Pt(11, 21, 31, 8, 2))) << "origin added, w kept, stored flag kept";
  ASSERT_TRUE(doc.PutPointsRelative(rel, 1, 1, 0));
  doc.GetPoints(&back, 1, 1);
  EXPECT_EQ(back.w, 0.0);
}

TEST(PointTableRuns, PointsOfOneEntity) {
  CHALVDoc doc;
  // The first entity has one point and two extents points, so the second starts at index 3 and not
  // at 0. A method that forgot to add the first index would read the wrong entity.
  ASSERT_TRUE(AppendLine(doc, {Pt(5, 5, 5)}));
  ASSERT_TRUE(AppendLine(doc, {Pt(1, 2, 3, 0, 1), Pt(-1, 8, 0, 0, 2), Pt(4, -6, 9, 0, 3)}));
  ASSERT_EQ(doc.GetEntityFirstPoint(1), 3);

  PointRecord pts[8];
  std::int32_t count = -1;
  doc.GetEntityPoints(1, pts, count);
  ASSERT_EQ(count, 3);
  EXPECT_TRUE(Same(pts[2], Pt(4, -6, 9, 0, 3)));
  // The last argument is the room in the caller's array. The count that comes back is the number
  // of points copied, 2, and not the entity's 3.
  doc.GetEntityPoints(1, pts, count, 2);
  EXPECT_EQ(count, 2) << "never more than the caller's room";

  PointRecord one = Pt(42, 42, 42);
  // The record behind the last point does exist, as it holds the minimum extents. GetEntityPoint
  // stops at pointCount all the same, so extents cannot be mistaken for geometry.
  doc.GetEntityPoint(1, 3, one);
  EXPECT_TRUE(Same(one, Pt(42, 42, 42))) << "n = pointCount leaves the out point";
  doc.GetEntityPoint(1, 1, one);
  EXPECT_TRUE(Same(one, Pt(-1, 8, 0, 0, 2)));

  PointRecord ext[2];
  // The extents lie directly behind the points, so the range starts at pointCount, 3. The minimum
  // takes each axis by itself: -1 from the second point, -6 from the third and 0 from the second.
  doc.GetEntityPointRange(1, 3, 2, ext);
  EXPECT_TRUE(Same(ext[0], Pt(-1, -6, 0))) << "minimum extents point";
  EXPECT_TRUE(Same(ext[1], Pt(4, 8, 9))) << "maximum extents point";
}

// ---- Entity appends ------------------------------------------------------------------

TEST(EntityTableAppend, RecordAndPointsAppendFillsTheRecord) {
  CHALVDoc doc;
  std::vector<PointRecord> pts = {Pt(0, 0, 0, 5, 1), Pt(3, 4, 0, 5, 1)};
  EntityRecord r = Record(kEntVector, 0x02112233);
  r.serial = 999;
  // The last argument 1 asks for the point flags to be cleared, and this is done in the caller's
  // own array before storing. Callers that need the flags later must keep a copy.
  ASSERT_TRUE(doc.AppendEntityWithPoints(r, nullptr, pts.data(), 2, 0, 1));
  EXPECT_EQ(pts[0].flag, 0) << "flags cleared in the caller's buffer";
  EntityRecord back;
  doc.GetEntityRecord(0, back);
  EXPECT_EQ(back.firstPoint, 0);
  EXPECT_EQ(back.pointCount, 2);
  EXPECT_EQ(back.serial, 0) << "the serial comes from the document";
  EXPECT_EQ(back.workValue, -1);
  EXPECT_EQ(back.workWord, 0);
  EXPECT_EQ(back.redoMark, 0);
  EXPECT_EQ(back.color, 0x02112233);
  EXPECT_EQ(doc.GetPointCount(), 4);
  PointRecord stored[4];
  doc.GetPoints(stored, 4, 0);
  EXPECT_TRUE(Same(stored[1], Pt(3, 4, 0))) << "w written as 0";
  EXPECT_TRUE(Same(stored[2], Pt(0, 0, 0)));
  EXPECT_TRUE(Same(stored[3], Pt(3, 4, 0)));

  // The value 3 sets both keep bits, so 77 and 5 survive. In the first append, with 0, they became
  // -1 and 0.
  ASSERT_TRUE(doc.AppendEntityWithPoints(r, nullptr, pts.data(), 2, 3, 0));
  doc.GetEntityRecord(1, back);
  EXPECT_EQ(back.workValue, 77) << "keepFlags bit 0";
  EXPECT_EQ(back.workWord, 5) << "keepFlags bit 1";
  EXPECT_EQ(back.firstPoint, 4);
  EXPECT_EQ(back.serial, 1);
}

TEST(EntityTableAppend, GridRowsShareTheSerialAndHeadersOwnNoPoints) {
  CHALVDoc doc;
  std::vector<PointRecord> row = {Pt(0, 0, 0), Pt(1, 0, 0)};
  // A header is passed with no points and a count of 2. For this type the count means rows, so the
  // null pointer is never read as two points.
  ASSERT_TRUE(doc.AppendEntityWithPoints(Record(kEntGridHeader), nullptr, nullptr, 2, 0, 0));
  ASSERT_TRUE(doc.AppendEntityWithPoints(Record(kEntGridRow), nullptr, row.data(), 2, 0, 0));
  ASSERT_TRUE(doc.AppendEntityWithPoints(Record(kEntGridRow), nullptr, row.data(), 2, 0, 0));
  ASSERT_TRUE(AppendLine(doc, row));
  EXPECT_EQ(doc.GetEntityFirstPoint(0), -1);
  EXPECT_EQ(doc.GetEntityPointCount(0), 2) << "a header counts its rows";
  EXPECT_EQ(doc.GetEntityFirstPoint(1), 0);
  // Each row takes its two points and two extents points, so the first points lie 4 apart: 0, 4
  // and 8.
  EXPECT_EQ(doc.GetEntityFirstPoint(2), 4);
  EXPECT_EQ(doc.GetEntityFirstPoint(3), 8);
  EntityRecord r[4];
  for (int i = 0; i < 4; ++i) doc.GetEntityRecord(i, r[i]);
  EXPECT_EQ(r[0].serial, 0);
  EXPECT_EQ(r[1].serial, 1);
  EXPECT_EQ(r[2].serial, 1);
  EXPECT_EQ(r[3].serial, 1) << "rows do not advance the counter";
  // The header takes serial 0 and moves the counter to 1. Both rows store 1 without moving it, and
  // the line after them takes 1 as well and leaves the counter at 2.
  EXPECT_EQ(doc.GetSerialCounter(), 2);
}

TEST(EntityTableAppend, ExtentsLeaveOutPointsThatAreNoGeometry) {
  CHALVDoc doc;
  // The points left out are placed far away, at 100 and -100. If one of them were counted, the
  // extents would change plainly.
  ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 1, 1), Pt(100, 100, 100)}, kEntHatch));
  ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(2, 2, 2), Pt(100, 0, 0), Pt(-100, 0, 0)}, kEntArrow));
  PointRecord ext[2];
  // Leaving a point out of the extents does not shorten the entity. All points are stored, so the
  // range still starts at the full count, 3 for the hatch and 4 for the arrow.
  doc.GetEntityPointRange(0, 3, 2, ext);
  EXPECT_EQ(ext[1].x, 1) << "a hatch's last point is left out";
  doc.GetEntityPointRange(1, 4, 2, ext);
  EXPECT_EQ(ext[0].x, 0) << "an arrow's last two points are left out";
  EXPECT_EQ(ext[1].x, 2);
}

TEST(EntityTableAppend, FailedExtentsTakeBackThePoints) {
  CHALVDoc doc;
  ASSERT_EQ(AppendBulk(doc, kPointBlock - 3, 5000), kPointBlock - 3);
  // The two defining points and the minimum fit; the maximum needs a block.
  std::vector<PointRecord> pts = {Pt(1, 1, 1), Pt(2, 2, 2)};
  {
    platform::ScopedAllocFailure fail(0, 2);
    // The count goes from 16381 to 16383 with the two points and to 16384 with the minimum. The
    // maximum then fails, and the count must return to 16381, or points without an entity would
    // stay in the table.
    EXPECT_EQ(doc.AppendEntityWithPoints(Record(kEntVector), nullptr, pts.data(), 2, 0, 0), 0);
  }
  EXPECT_EQ(doc.GetStoreStatus(), kStoreOutOfMemory);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_EQ(doc.GetPointCount(), kPointBlock - 3) << "points dropped back to the entity's first point";
}

// ---- Shading-mode background invalidation ----------------------------------------------

class DocTablesShading : public ::testing::Test {
 protected:
  // The tests below name points by index, so the order and the point counts of these entities
  // matter. The symbol has 4 + 2 records and covers 13 to 18, which is why the last vector starts
  // at 19.
  void SetUp() override {
    ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 0, 0)}));  // 0 vector, points 0..3
    ASSERT_TRUE(doc.AppendEntityWithPoints(Record(kEntGridHeader), nullptr, nullptr, 1, 0, 0));  // 1
    ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 0, 0)}, kEntGridRow));  // 2, points 4..7
    ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, kEntPlane));  // 3, points 8..12
    ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 1, 0), Pt(2, 2, 0), Pt(3, 3, 0)}, kEntSymbol));  // 4
    ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 0, 0)}));  // 5 vector, points 19..22
  }
  // Runs op with the flag set and tells whether it was cleared.
  bool Clears(const std::function<void()>& op) {
    // The flag is set before each operation, so one that cleared it earlier cannot influence the
    // next result.
    doc.SetBackgroundZBufferValid(true);
    op();
    return !doc.IsBackgroundZBufferValid();
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
};

TEST_F(DocTablesShading, SetEntityTypeAndPutEntityRecord) {
  for (int on : {0, 1}) {
    app.app.m_nShadingMode = on;
    for (unsigned type : {26u, 31u, 32u, 33u, 1u, 90u}) {
      SCOPED_TRACE(testing::Message() << "shading " << on << " type " << type);
      // The type being written decides, not the one it replaces: 33 follows 32 in the list and
      // still must not clear the flag. Both ways of changing the type have to apply this rule.
      const bool expected = on && (type == 26 || type == 31 || type == 32);
      EXPECT_EQ(Clears([&] { doc.SetEntityType(0, type); }), expected);
      EXPECT_EQ(Clears([&] { doc.PutEntityRecord(0, Record(static_cast<std::uint8_t>(type))); }), expected);
    }
  }
}

TEST_F(DocTablesShading, PutPointsLooksAtTheOwningEntity) {
  app.app.m_nShadingMode = 1;
  const PointRecord p = Pt(0.5, 0.5, 0);
  struct Case {
    std::int32_t point;
    bool clears;
  };
  // 1 vector, 5 grid row, 9 plane, 13 symbol, 20 vector, 23 beyond the last
  // entity's points (owned by the last entity, a vector).
  const Case cases[] = {{1, false}, {5, true}, {9, true}, {13, true}, {17, true}, {20, false}, {23, false}};
  for (const Case& c : cases) {
    // PutPoints gets only a point index and has to find the entity whose range holds it. Indices
    // 13 and 17 both lie in the symbol, one at its start and one among its extents points.
    EXPECT_EQ(Clears([&] { doc.PutPoints(&p, 1, c.point, 0); }), c.clears) << c.point;
  }
  // Point 5 belongs to the grid row and clears the flag in the loop above. The same write through
  // the relative put does not, so callers of that method must clear the flag themselves if they
  // need it.
  EXPECT_FALSE(Clears([&] { doc.PutPointsRelative(&p, 1, 5, 0); })) << "no check for relative puts";
  app.app.m_nShadingMode = 0;
  EXPECT_FALSE(Clears([&] { doc.PutPoints(&p, 1, 5, 0); })) << "shading off";
}

TEST_F(DocTablesShading, PointsOfAPlaneBeforeAGridBelongToThePlane) {
  app.app.m_nShadingMode = 1;
  CHALVDoc grid;
  ASSERT_TRUE(AppendLine(grid, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), Pt(0, 0, 0)}, kEntPlane));  // points 0..5
  ASSERT_TRUE(grid.AppendEntityWithPoints(Record(kEntGridHeader), nullptr, nullptr, 1, 0, 0));
  ASSERT_TRUE(AppendLine(grid, {Pt(0, 0, 0), Pt(1, 0, 0)}, kEntGridRow));  // points 6..9
  const PointRecord p = Pt(0.5, 0.5, 0);
  grid.SetBackgroundZBufferValid(true);
  // Point 2 belongs to the plane, but a header with first point -1 stands between the plane and
  // the row. A search that took -1 as the start of a range would name the wrong owner.
  grid.PutPoints(&p, 1, 2, 0);
  EXPECT_FALSE(grid.IsBackgroundZBufferValid()) << "the grid header between owns no points";
}

TEST_F(DocTablesShading, AppendsOfSurfacesInvalidate) {
  app.app.m_nShadingMode = 1;
  EXPECT_TRUE(Clears([&] { AppendLine(doc, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}, kEntPlane); }));
  EXPECT_FALSE(Clears([&] { AppendLine(doc, {Pt(0, 0, 0), Pt(1, 0, 0)}); }));
}

TEST(DocTablesNoApp, ShadingCountsAsOffWithoutApplication) {
  // The test depends on no application existing, so it makes no ScopedApp and stops at once if one
  // is still alive.
  ASSERT_EQ(HalvApp(), nullptr);
  CHALVDoc doc;
  ASSERT_TRUE(AppendLine(doc, {Pt(0, 0, 0), Pt(1, 0, 0)}, kEntGridRow));
  doc.SetBackgroundZBufferValid(true);
  // With shading on, both this change and the put below would clear the flag. Without an
  // application neither may do so, and neither may use the missing object.
  doc.SetEntityType(0, kEntPlane);
  const PointRecord p = Pt(1, 1, 1);
  doc.PutPoints(&p, 1, 0, 0);
  EXPECT_TRUE(doc.IsBackgroundZBufferValid());
}

// ---- Grids ------------------------------------------------------------------------

// A grid header followed by its rows, each row a list of points.
void AppendGrid(CHALVDoc& doc, const std::vector<std::vector<PointRecord>>& rows) {
  // A failed assertion here leaves only this helper, not the test that called it. The test goes on
  // with an incomplete grid, so the first failure reported is the one to look at.
  ASSERT_TRUE(doc.AppendEntityWithPoints(Record(kEntGridHeader), nullptr, nullptr,
                                         static_cast<std::int32_t>(rows.size()), 0, 0));
  for (const auto& row : rows) ASSERT_TRUE(AppendLine(doc, row, kEntGridRow));
}

TEST(DocTablesGrid, ColumnCollectsOnePointPerRow) {
  CHALVDoc doc;
  // The line in front moves the header to entity 1, so a method that assumed entity 0 would return
  // (9, 9, 9).
  ASSERT_TRUE(AppendLine(doc, {Pt(9, 9, 9), Pt(9, 9, 9)}));
  AppendGrid(doc, {{Pt(0, 0, 0), Pt(1, 0, 0)}, {Pt(0, 1, 0), Pt(1, 1, 0)}, {Pt(0, 2, 0), Pt(1, 2, 0)}});
  ASSERT_TRUE(AppendLine(doc, {Pt(7, 7, 7), Pt(7, 7, 7)}));
  PointRecord col[8];
  std::int32_t count = -1;
  // The arguments are the header's entity index and the column. The header's count of 3 ends the
  // walk through the rows.
  doc.GetGridColumn(1, 1, col, count);
  ASSERT_EQ(count, 3) << "only the header's rows, not the entity after them";
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(Same(col[r], Pt(1, r, 0))) << r;
}

TEST(DocTablesGrid, CellOutlineOrderAndEdgeFlags) {
  CHALVDoc doc;
  // Flags: bit 0 = edge to the next point of the row, bit 1 = edge from the
  // point of the same column in the previous row.
  AppendGrid(doc, {{Pt(0, 0, 0, 0, 1), Pt(1, 0, 0, 0, 0), Pt(2, 0, 0)},
                   {Pt(0, 1, 0, 0, 2), Pt(1, 1, 0, 0, 0), Pt(2, 1, 0)}});
  PointRecord out[5];
  std::int32_t count = 0;
  // The 1 is the entity index of the cell's lower row, as the header is entity 0, and the 0 is the
  // column. The upper row is the entity after it.
  doc.GetGridCellPolygon(out, count, 1, 0);
  ASSERT_EQ(count, 5);
  // The outline runs lower left, lower right, upper right, upper left and back to the start. The
  // flag of a corner speaks for the edge to the next one: the stored 2 on (0, 1, 0) marks the left
  // edge and comes out as flag 1 on the upper left corner.
  const PointRecord expected[5] = {Pt(0, 0, 0, 0, 1), Pt(1, 0, 0, 0, 0), Pt(1, 1, 0, 0, 0), Pt(0, 1, 0, 0, 1),
                                   Pt(0, 0, 0, 0, 1)};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Same(out[i], expected[i])) << i;

  // Each outline edge alone: its source bit gives exactly one flag.
  struct EdgeCase {
    int row;           // 0 lower, 1 upper
    int col;           // 0 or 1
    std::uint8_t bit;  // flag set on that stored point
    int corner;        // the outline point whose flag becomes 1
  };
  // The first four cases are the lower, right, upper and left edge. The last two set bits for
  // edges outside the cell: bit 1 of a lower point leads to the row before, and bit 0 of the upper
  // right point leads to the next column. The corner -1 means that no flag may appear.
  const EdgeCase edges[] = {{0, 0, 1, 0}, {1, 1, 2, 1}, {1, 0, 1, 2}, {1, 0, 2, 3}, {0, 0, 2, -1}, {1, 1, 1, -1}};
  for (const EdgeCase& e : edges) {
    CHALVDoc grid;
    std::vector<std::vector<PointRecord>> rows = {{Pt(0, 0, 0), Pt(1, 0, 0)}, {Pt(0, 1, 0), Pt(1, 1, 0)}};
    rows[static_cast<std::size_t>(e.row)][static_cast<std::size_t>(e.col)].flag = e.bit;
    AppendGrid(grid, rows);
    grid.GetGridCellPolygon(out, count, 1, 0);
    ASSERT_EQ(count, 5);
    // The fifth point is left out because it repeats the first and would show that corner's flag a
    // second time.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i].flag, i == e.corner ? 1 : 0)
          << "row " << e.row << " col " << e.col << " bit " << int(e.bit) << " corner " << i;
    }
  }
}

TEST(DocTablesGrid, CoincidentCornersAreDropped) {
  struct Case {
    const char* name;
    std::vector<std::vector<PointRecord>> rows;
    int count;
  };
  // The count includes the closing point. Four equal corners leave one, so 1 + 1 = 2; one equal
  // pair leaves three, so 3 + 1 = 4. In the last case the corners differ in z alone and all four
  // stay, giving 5.
  const Case cases[] = {
      {"all four coincide", {{Pt(1, 1, 1), Pt(1, 1, 1)}, {Pt(1, 1, 1), Pt(1, 1, 1)}}, 2},
      {"two neighbours coincide", {{Pt(0, 0, 0), Pt(0, 0, 0)}, {Pt(0, 1, 0), Pt(1, 1, 0)}}, 4},
      {"upper row collapsed", {{Pt(0, 0, 0), Pt(1, 0, 0)}, {Pt(5, 5, 0), Pt(5, 5, 0)}}, 4},
      {"only z differs", {{Pt(0, 0, 0), Pt(0, 0, 1)}, {Pt(0, 1, 0), Pt(1, 1, 0)}}, 5},
  };
  for (const Case& c : cases) {
    CHALVDoc doc;
    AppendGrid(doc, c.rows);
    PointRecord out[5];
    std::int32_t count = 0;
    doc.GetGridCellPolygon(out, count, 1, 0);
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_TRUE(Same(out[count - 1], out[0])) << c.name << ": closed by a copy of the first point";
  }
}

}  // namespace
