// The owner of a movable block: the block is freed exactly once, whichever
// way the owner ends or hands it on.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/memory/memory.h"

namespace {

using platform::MemAlloc;
using platform::MemBlockOwner;
using platform::MemLiveBlocks;

constexpr std::size_t kBlockBytes = 64;

// Each call makes one more live block, so the caller must hand the handle to an owner or free it.
// Under a ScopedAllocFailure it returns null.
platform::MemHandle NewBlock() { return MemAlloc(platform::kMemMoveable, kBlockBytes); }

TEST(MemBlockOwner, FreesItsBlockOnceWhateverEndsIt) {
  // Counts are compared with this starting value, so blocks already alive elsewhere in the process
  // do not matter.
  const std::size_t before = MemLiveBlocks();
  {
    MemBlockOwner owner(NewBlock());
    ASSERT_TRUE(owner);
    EXPECT_EQ(MemLiveBlocks(), before + 1);
  }
  EXPECT_EQ(MemLiveBlocks(), before) << "the end of the owner frees the block";

  MemBlockOwner first(NewBlock());
  MemBlockOwner second(std::move(first));
  EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
  EXPECT_EQ(MemLiveBlocks(), before + 1) << "moving hands the block on without a copy";

  MemBlockOwner third(NewBlock());
  // Two blocks live before this line, one in second and one in third. The assignment frees third's
  // and takes over second's, so the count falls from before + 2 to before + 1.
  third = std::move(second);
  EXPECT_EQ(MemLiveBlocks(), before + 1) << "move assignment frees the block it held";

  third.reset(NewBlock());
  EXPECT_EQ(MemLiveBlocks(), before + 1) << "reset frees the old block";
  // The owner must notice that it already holds this handle: if it freed the old block first, the
  // lock below would be taken on a freed block.
  third.reset(third.get());
  EXPECT_EQ(MemLiveBlocks(), before + 1) << "resetting to its own block keeps it";
  EXPECT_NE(platform::MemLock(third.get()), nullptr);
  platform::MemUnlock(third.get());

  // From here the test alone holds the block and must free it itself.
  platform::MemHandle kept = third.release();
  EXPECT_FALSE(third);
  EXPECT_EQ(MemLiveBlocks(), before + 1) << "release gives the block up unfreed";
  platform::MemFree(kept);
  EXPECT_EQ(MemLiveBlocks(), before);
}

TEST(MemBlockOwner, EmptyOwnerFreesNothing) {
  const std::size_t before = MemLiveBlocks();
  {
    MemBlockOwner empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.get(), nullptr);
    {
      // The scope opens before NewBlock runs, so the owner is built from a null handle.
      const platform::ScopedAllocFailure fail;
      MemBlockOwner failed(NewBlock());
      EXPECT_FALSE(failed) << "a failed allocation leaves the owner empty";
    }
  }
  EXPECT_EQ(MemLiveBlocks(), before);
}

TEST(PinnedBlock, HoldsOneLockWhileItLivesAndFreesTheBlockAfterIt) {
  const std::size_t before = MemLiveBlocks();
  {
    platform::PinnedBlock<std::uint8_t> pinned(NewBlock());
    ASSERT_TRUE(pinned);
    EXPECT_EQ(platform::MemLockCount(pinned.handle()), 1u);
    // Byte 63, the last of the 64, is a mark: reading it back through moved shows that the same
    // block was handed on.
    pinned.data()[kBlockBytes - 1] = 9;
    platform::PinnedBlock<std::uint8_t> moved(std::move(pinned));
    EXPECT_FALSE(pinned);  // NOLINT(bugprone-use-after-move): a moved-from block is empty
    EXPECT_EQ(platform::MemLockCount(moved.handle()), 1u) << "moving keeps the one lock";
    EXPECT_EQ(moved.data()[kBlockBytes - 1], 9);
    platform::PinnedBlock<std::uint8_t> other(NewBlock());
    other = std::move(moved);
    EXPECT_EQ(MemLiveBlocks(), before + 1) << "move assignment unpins and frees the block it held";
    EXPECT_EQ(platform::MemLockCount(other.handle()), 1u);
  }
  EXPECT_EQ(MemLiveBlocks(), before);
  const platform::PinnedBlock<std::uint8_t> none(nullptr);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.data(), nullptr);
}

}  // namespace
