/*
 * Exercises movable memory blocks through their handles: allocating, locking to reach the bytes,
 * resizing and freeing, then the same calls under injected allocation failures. The bytes are
 * touched only while a block is locked, by hand or through MemLockGuard. Injected failures last as
 * long as their ScopedAllocFailure, so each case sits in braces of its own and does not disturb
 * the next.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>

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
  // The first guard has ended, so the block is unlocked when it is resized. The handle must stay
  // the same; bytes 8 to 63 are new and the zero-init flag clears them.
  ASSERT_EQ(MemReAlloc(h, 64, kMemMoveable | kMemZeroInit), h);
  {
    MemLockGuard<char> g(h);
    EXPECT_EQ(std::memcmp(g.get(), "abcdefgh", 8), 0);
    for (int i = 8; i < 64; ++i) EXPECT_EQ(g[static_cast<std::size_t>(i)], 0);
  }
  EXPECT_EQ(MemLockCount(h), 0u) << "the guard unlocks at scope end";
  MemFree(h);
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
    // The block is made before the failure scope opens, so only the resizes meet the failure.
    MemHandle h = MemAlloc(kMemMoveable, 10);
    ScopedAllocFailure fail;
    EXPECT_EQ(MemReAlloc(h, 20, kMemMoveable), nullptr) << "growth can fail";
    EXPECT_EQ(MemSize(h), 10u) << "a failed growth leaves the block as it was";
    EXPECT_EQ(MemReAlloc(h, 5, kMemMoveable), h) << "shrinking needs no new memory";
    MemFree(h);
  }
  EXPECT_EQ(MemLiveBlocks(), before);
}
