// The tag sink over a growing movable block: what it holds across growth,
// and that a block which cannot grow ends the write.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/tagstream.h"
#include "platform/memory/memory.h"

namespace {

// More than the sink's first block, so that it grows twice.
constexpr std::size_t kStreamBytes = 200 * 1024;
constexpr std::size_t kLargePiece = 70 * 1024;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  return bytes;
}

TEST(MovableMemoryTagSinkTest, HoldsEveryByteInOrderAcrossGrowth) {
  MovableMemoryTagSink sink;
  EXPECT_TRUE(sink.bytes().empty());
  std::vector<std::uint8_t> expected;
  // Small puts fill the window; a piece larger than the first block grows it
  // past doubling.
  for (std::uint8_t seed = 0; expected.size() < kStreamBytes; ++seed) {
    const std::vector<std::uint8_t> piece = Pattern(seed % 16 == 5 ? kLargePiece : 1 + seed % 37, seed);
    ASSERT_TRUE(sink.Put(piece.data(), piece.size()));
    expected.insert(expected.end(), piece.begin(), piece.end());
  }
  EXPECT_FALSE(sink.failed());
  EXPECT_EQ(std::vector<std::uint8_t>(sink.bytes().begin(), sink.bytes().end()), expected);
}

TEST(MovableMemoryTagSinkTest, ABlockThatCannotGrowEndsTheWrite) {
  const std::vector<std::uint8_t> piece = Pattern(1000, 3);
  const std::vector<std::uint8_t> large = Pattern(kStreamBytes, 9);
  {
    platform::ScopedAllocFailure noMemory;  // not even the first block
    MovableMemoryTagSink sink;
    EXPECT_FALSE(sink.Put(piece.data(), piece.size()));
    EXPECT_TRUE(sink.failed());
    EXPECT_TRUE(sink.bytes().empty());
  }
  MovableMemoryTagSink sink;
  ASSERT_TRUE(sink.Put(piece.data(), piece.size()));
  {
    platform::ScopedAllocFailure noGrowth;
    EXPECT_FALSE(sink.Put(large.data(), large.size()));
    EXPECT_FALSE(sink.Put(piece.data(), 1));  // failed for good
  }
  EXPECT_TRUE(sink.failed());
  // What was written before stays readable.
  EXPECT_EQ(std::vector<std::uint8_t>(sink.bytes().begin(), sink.bytes().end()), piece);
}

}  // namespace
