#include "platform/memory/memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace platform;

TEST(Memory, ZeroInitLockUnlockAndFree) {
  MemHandle h = MemAlloc(kMemMoveable | kMemZeroInit, 1000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MemSize(h), 1000u);
  auto* p = static_cast<unsigned char*>(MemLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(MemLockCount(h), 1u);
  EXPECT_FALSE(MemUnlock(h));
  EXPECT_EQ(MemLockCount(h), 0u);
  EXPECT_FALSE(MemUnlock(h)) << "unlocking an unlocked block is harmless";
  EXPECT_EQ(MemFree(h), nullptr);
}

TEST(Memory, ReAllocKeepsContentAndZeroFillsTail) {
  MemHandle h = MemAlloc(kMemMoveable | kMemZeroInit, 8);
  {
    MemLockGuard<char> g(h);
    std::memcpy(g.get(), "abcdefgh", 8);
  }
  ASSERT_EQ(MemReAlloc(h, 64, kMemMoveable | kMemZeroInit), h);
  {
    MemLockGuard<char> g(h);
    EXPECT_EQ(std::memcmp(g.get(), "abcdefgh", 8), 0);
    for (int i = 8; i < 64; ++i) EXPECT_EQ(g[static_cast<std::size_t>(i)], 0);
  }
  EXPECT_EQ(MemLockCount(h), 0u) << "the guard unlocks at scope end";
  MemFree(h);
}

// Blocks made with several megabytes live in mappings of their own.
// Whatever road a resize takes (shrinking in place, growing within the
// mapping's pages or moving to grow past them), the kept bytes survive and
// the zero-filled tail reads zero, also where an earlier, larger size had
// written.
TEST(Memory, LargeBlocksKeepTheirBytesAndZeroTheirTailsOnEveryResize) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr unsigned kZero = kMemMoveable | kMemZeroInit;
  auto pattern = [](std::size_t i) { return static_cast<unsigned char>(i * 7 + 3); };
  auto fill = [&](MemHandle h, std::size_t from, std::size_t to) {
    MemLockGuard<unsigned char> g(h);
    for (std::size_t i = from; i < to; ++i) g[i] = pattern(i);
  };
  // The first byte that breaks the rule: kept bytes give the pattern, the
  // tail gives zero. `to` past the end of the block when all hold.
  auto firstWrong = [&](MemHandle h, std::size_t kept, std::size_t to) {
    MemLockGuard<unsigned char> g(h);
    for (std::size_t i = 0; i < to; ++i)
      if (g[i] != (i < kept ? pattern(i) : 0)) return i;
    return to;
  };
  struct Step {
    const char* what;
    std::size_t size;
  };
  const Step steps[] = {
      {"the mapping grows and moves", 19 * kMiB + 1},
      {"the mapping shrinks in place", 5 * kMiB + 3},
      {"it grows again within its pages", 5 * kMiB + 3000},
      {"and again past them", 9 * kMiB},
      {"it shrinks below the mapping size", kMiB},
  };
  MemHandle h = MemAlloc(kZero, 6 * kMiB + 5);
  ASSERT_NE(h, nullptr);
  std::size_t kept = MemSize(h);
  fill(h, 0, kept);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(MemReAlloc(h, step.size, kZero), h);
    ASSERT_EQ(MemSize(h), step.size);
    kept = std::min(kept, step.size);
    EXPECT_EQ(firstWrong(h, kept, step.size), step.size);
    // Every byte written, so a later shrink leaves written bytes behind.
    fill(h, kept, step.size);
    kept = step.size;
  }
  EXPECT_EQ(MemFree(h), nullptr);

  // A fresh large block is zero, and a resize without zero-filling keeps
  // what it holds.
  MemHandle fresh = MemAlloc(kZero, 8 * kMiB);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(firstWrong(fresh, 0, 8 * kMiB), 8 * kMiB);
  fill(fresh, 0, 8 * kMiB);
  ASSERT_EQ(MemReAlloc(fresh, 30 * kMiB, kMemMoveable), fresh);
  EXPECT_EQ(firstWrong(fresh, 8 * kMiB, 8 * kMiB), 8 * kMiB);
  MemFree(fresh);
}

// A table on fresh pages takes memory only for the pages written, reads
// zero elsewhere, and keeps its bytes and zeroes its tail across resizes
// (shrinking in place, regrowing within its pages, growing past them).
TEST(Memory, FreshPageTablesHoldOnlyWrittenPagesAndResizeLikeOthers) {
  constexpr unsigned kTable = kMemMoveable | kMemZeroInit | kMemFreshPages;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::size_t kPages = 64;
  auto resident = [&](MemHandle h) {
    std::vector<unsigned char> in(kPages);
    EXPECT_EQ(::mincore(MemLock(h), kPages * page, in.data()), 0) << "the block is a mapping of its own";
    MemUnlock(h);
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
  };
  MemHandle h = MemAlloc(kTable, kPages * page);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(resident(h), 0u) << "nothing is written when the table is made";
  {
    MemLockGuard<unsigned char> g(h);
    g[0] = 1;
    g[page * 5 + 100] = 2;  // past the first shrink, on the page it keeps
    g[page * 10] = 3;
  }
  EXPECT_EQ(resident(h), 3u);

  struct Step {
    const char* what;
    std::size_t size;
    std::size_t kept;  // of the three bytes written
  };
  const Step steps[] = {
      {"it shrinks in place", page * 5 + 7, 1},
      {"it grows again within its last page, whose stale byte reads zero", page * 5 + 900, 1},
      {"it grows past its pages", page * 300, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(MemReAlloc(h, step.size, kTable), h);
    MemLockGuard<unsigned char> g(h);
    EXPECT_EQ(g[0], 1);
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < step.size; ++i) nonzero += g[i] != 0;
    EXPECT_EQ(nonzero, step.kept);
  }
  EXPECT_EQ(MemFree(h), nullptr);

  // Small tables stay on the heap and are zero all the same.
  MemHandle small = MemAlloc(kTable, 100);
  ASSERT_NE(small, nullptr);
  {
    MemLockGuard<unsigned char> g(small);
    EXPECT_EQ(std::count(g.get(), g.get() + 100, 0), 100);
  }
  MemFree(small);
}

TEST(Memory, InjectedFailuresAndRetryAfterCompacting) {
  std::size_t before = MemLiveBlocks();
  {
    ScopedAllocFailure fail(1, 1);  // first succeeds, second fails, rest succeed
    MemHandle a = MemAlloc(kMemMoveable, 10);
    MemHandle b = MemAlloc(kMemMoveable, 10);
    MemHandle c = MemAlloc(kMemMoveable, 10);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(fail.failures(), 1);
    MemFree(a);
    MemFree(c);
  }
  {
    ScopedAllocFailure fail(0, 1);  // the retry after compacting succeeds
    MemHandle h = MemAllocWithRetry(kMemMoveable, 10);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(fail.compactions(), 1);
    MemFree(h);
  }
  {
    ScopedAllocFailure fail(0, 2);  // both attempts fail: exactly one retry
    EXPECT_EQ(MemAllocWithRetry(kMemMoveable, 10), nullptr);
    EXPECT_EQ(fail.failures(), 2);
    EXPECT_EQ(fail.compactions(), 1);
  }
  {
    MemHandle h = MemAlloc(kMemMoveable, 10);
    ScopedAllocFailure fail;
    EXPECT_EQ(MemReAlloc(h, 20, kMemMoveable), nullptr) << "growth can fail";
    EXPECT_EQ(MemSize(h), 10u) << "a failed growth leaves the block as it was";
    EXPECT_EQ(MemReAlloc(h, 5, kMemMoveable), h) << "shrinking needs no new memory";
    MemFree(h);
  }
  EXPECT_EQ(MemLiveBlocks(), before);
}

// Blocks from a run behave as heap blocks: zero-filled, distinct, counted,
// locked, resized (out of the run) and freed, whichever of the run and its
// blocks goes first.
TEST(MemoryRun, BlocksAreZeroedDistinctAndOutliveTheRun) {
  constexpr std::size_t kBytes = 300000;
  constexpr std::size_t kCount = 3;
  const std::size_t blocksBefore = MemLiveBlocks();
  const std::size_t bytesBefore = MemLiveBytes();
  MemRunHandle run = MemReserveRun(kBytes, kCount);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(MemRunRoom(run), kCount);
  MemHandle blocks[kCount] = {};
  for (std::size_t i = 0; i < kCount; ++i) {
    blocks[i] = MemAllocFromRun(run);
    ASSERT_NE(blocks[i], nullptr);
    EXPECT_EQ(MemSize(blocks[i]), kBytes);
    MemLockGuard<unsigned char> g(blocks[i]);
    for (std::size_t b = 0; b < kBytes; b += 4093) ASSERT_EQ(g[b], 0) << i;
    std::memset(g.get(), static_cast<int>(0x11 * (i + 1)), kBytes);
  }
  EXPECT_EQ(MemRunRoom(run), 0u);
  EXPECT_EQ(MemAllocFromRun(run), nullptr) << "a full run gives no more";
  EXPECT_EQ(MemLiveBlocks(), blocksBefore + kCount);
  EXPECT_EQ(MemLiveBytes(), bytesBefore + kCount * kBytes);
  MemReleaseRun(run);  // the blocks keep the mapping

  for (std::size_t i = 0; i < kCount; ++i) {
    MemLockGuard<unsigned char> g(blocks[i]);
    EXPECT_EQ(g[0], 0x11 * (i + 1));
    EXPECT_EQ(g[kBytes - 1], 0x11 * (i + 1)) << "no block overlaps the next";
  }
  ASSERT_EQ(MemReAlloc(blocks[1], kBytes + 10, kMemMoveable | kMemZeroInit), blocks[1]);
  {
    MemLockGuard<unsigned char> g(blocks[1]);
    EXPECT_EQ(g[kBytes - 1], 0x22);
    EXPECT_EQ(g[kBytes + 9], 0);
  }
  ASSERT_EQ(MemReAlloc(blocks[2], 10, kMemMoveable), blocks[2]) << "a shrink moves out of the run as well";
  EXPECT_EQ(MemSize(blocks[2]), 10u);
  for (MemHandle h : blocks) MemFree(h);
  EXPECT_EQ(MemLiveBlocks(), blocksBefore);
  EXPECT_EQ(MemLiveBytes(), bytesBefore);
}

TEST(MemoryRun, TakingABlockCountsAsAnAllocation) {
  MemRunOwner run;
  run.reset(MemReserveRun(4096, 4));
  ASSERT_NE(run.get(), nullptr);
  {
    ScopedAllocFailure fail(0, 1);  // the retry after compacting succeeds
    MemHandle h = MemAllocFromRunWithRetry(run.get());
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(fail.compactions(), 1);
    MemFree(h);
  }
  {
    ScopedAllocFailure fail(0, 2);
    EXPECT_EQ(MemAllocFromRunWithRetry(run.get()), nullptr);
    EXPECT_EQ(fail.failures(), 2);
    EXPECT_EQ(fail.compactions(), 1);
  }
  EXPECT_EQ(MemRunRoom(run.get()), 3u) << "a refused block leaves its room";
  EXPECT_EQ(MemReserveRun(0, 4), nullptr);
  EXPECT_EQ(MemReserveRun(4096, 0), nullptr);
  EXPECT_EQ(MemReserveRun(std::size_t{1} << 40, std::size_t{1} << 40), nullptr) << "an overflowing size is refused";
}
