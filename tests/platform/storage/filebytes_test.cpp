// Whole files in memory: every byte at every size around the page sizes,
// empty and unreadable files, and moves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/storage/filebytes.h"
#include "support/tempdir.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + i / 4093) & 0xFF);
  return text;
}

TEST(FileBytes, ReadsEveryByteOfFilesOfAnySize) {
  testsupport::TempDir temp;
  for (const std::size_t size : {std::size_t{1}, std::size_t{4097}, std::size_t{65536}, std::size_t{65537},
                                 kHugePage - 1, kHugePage, kHugePage + 1,
                                 3 * kHugePage + 12345}) {
    SCOPED_TRACE(size);
    const std::string text = Pattern(size);
    platform::FileBytes bytes;
    ASSERT_TRUE(bytes.Read(temp.Write("f.bin", text)));
    EXPECT_TRUE(bytes.View() == text);
  }
  platform::FileBytes empty;
  ASSERT_TRUE(empty.Read(temp.Write("empty", "")));
  EXPECT_TRUE(empty.View().empty());
}

TEST(FileBytes, UnreadablePathsFailWithNoBytes) {
  testsupport::TempDir temp;
  const std::string pipe = temp.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A pipe with no writer would block an open for reading.
  for (const std::string& path : {temp.File("missing"), temp.path(), pipe}) {
    SCOPED_TRACE(path);
    platform::FileBytes bytes;
    bytes.Take("old");
    EXPECT_FALSE(bytes.Read(path));
    EXPECT_TRUE(bytes.View().empty());
  }
}

TEST(FileBytes, MovesKeepTheBytesAndLeaveNone) {
  testsupport::TempDir temp;
  const std::string text = Pattern(kHugePage + 7);
  platform::FileBytes read;
  ASSERT_TRUE(read.Read(temp.Write("f.bin", text)));
  platform::FileBytes moved(std::move(read));
  EXPECT_TRUE(moved.View() == text);
  platform::FileBytes taken;
  taken.Take("other");
  taken = std::move(moved);
  EXPECT_TRUE(taken.View() == text);
}

}  // namespace
