// Whole files in memory: every byte at every size around the page sizes,
// empty and unreadable files, moves, and files another program cuts or
// writes while they are read in place.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  // A small file read into memory of its own and a large one mapped.
  for (const std::size_t size : {std::size_t{4097}, kHugePage + 7}) {
    SCOPED_TRACE(size);
    const std::string text = Pattern(size);
    platform::FileBytes read;
    ASSERT_TRUE(read.Read(temp.Write("f.bin", text)));
    platform::FileBytes moved(std::move(read));
    EXPECT_TRUE(moved.View() == text);
    EXPECT_TRUE(read.View().empty());  // NOLINT(bugprone-use-after-move): a moved-from one holds nothing
    platform::FileBytes taken;
    taken.Take("other");
    taken = std::move(moved);
    EXPECT_TRUE(taken.View() == text);
    EXPECT_TRUE(moved.View().empty());  // NOLINT(bugprone-use-after-move)
    // Read again over what it holds: the new file's bytes alone.
    ASSERT_TRUE(taken.Read(temp.Write("g.bin", "short")));
    EXPECT_EQ(taken.View(), "short");
  }
}

// The file's time of last write set back, so that a write in the same
// clock tick still changes it.
void AgeFile(const std::string& path) {
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileBytes, AFileCutOrWrittenWhileReadIsNoLongerIntact) {
  testsupport::TempDir temp;
  const std::string text = Pattern(3 * kHugePage + 12345);
  const struct {
    const char* what;
    void (*change)(const std::string& path, const std::string& text);
    bool cutPagesReadAsZeros;
  } cases[] = {
      {"cut to a page", [](const std::string& path, const std::string&) { std::filesystem::resize_file(path, 4096); },
       true},
      {"emptied", [](const std::string& path, const std::string&) { std::filesystem::resize_file(path, 0); }, true},
      {"written over at the same size",
       [](const std::string& path, const std::string& old) {
         std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).write(old.data(), 10);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = temp.Write("f.bin", text);
    AgeFile(path);
    platform::FileBytes bytes;
    ASSERT_TRUE(bytes.Read(path));
    EXPECT_TRUE(bytes.Intact());
    c.change(path, text);
    // Every byte can still be read, without a bus error; the cut ones are
    // zeros, and the bytes say they are not the file's.
    const std::string_view view = bytes.View();
    ASSERT_EQ(view.size(), text.size());
    std::size_t zeros = 0;
    for (std::size_t i = 8192; i < view.size(); ++i) zeros += view[i] == '\0';
    if (c.cutPagesReadAsZeros) {
      EXPECT_EQ(zeros, view.size() - 8192);
    }
    EXPECT_FALSE(bytes.Intact());
  }
  // A file replaced by another of the same name is still read as it was.
  const std::string path = temp.Write("f.bin", text);
  platform::FileBytes bytes;
  ASSERT_TRUE(bytes.Read(path));
  std::filesystem::rename(temp.Write("new.bin", "other"), path);
  EXPECT_TRUE(bytes.View() == text);
  EXPECT_TRUE(bytes.Intact());
  // Bytes that were never a file's are intact.
  platform::FileBytes taken;
  taken.Take("text");
  EXPECT_TRUE(taken.Intact());
}

}  // namespace
