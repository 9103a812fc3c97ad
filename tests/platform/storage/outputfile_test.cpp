// The streaming output file: written beside its target, renamed over it on
// commit with the old permissions, and gone again on any other end.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/outputfile.h"
#include "support/filesizelimit.h"
#include "support/tempdir.h"

namespace {

std::vector<std::string> Names(const testsupport::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

using testsupport::FileSizeLimit;

// Whether a descriptor of this process still refers to the file.
bool HeldOpen(const struct stat& file) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) return true;
  }
  return false;
}

// A large old file is let go after the rename on a thread of its own: the
// new file is in place at once, and no descriptor of the old one stays.
TEST(OutputFileTest, ALargeReplacedFileIsLetGoBesideTheCommit) {
  constexpr std::size_t kLarge = std::size_t{9} << 20;
  testsupport::TempDir dir;
  const std::string target = dir.Write("drawing.hv", std::string(kLarge, 'o'));
  std::vector<struct stat> replaced;
  for (int round = 0; round < 2; ++round) {
    struct stat old {};
    ASSERT_EQ(::stat(target.c_str(), &old), 0);
    replaced.push_back(old);
    platform::OutputFile out;
    ASSERT_TRUE(out.Open(target));
    const std::string content(kLarge + static_cast<std::size_t>(round), static_cast<char>('a' + round));
    out.Write(content.data(), content.size());
    ASSERT_TRUE(out.Commit()) << out.ErrorText();
    EXPECT_TRUE(testsupport::ReadFile(target) == content);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"drawing.hv"});
  }
  platform::FinishReplacedFileReleases();
  for (const struct stat& old : replaced) EXPECT_FALSE(HeldOpen(old));
}

TEST(OutputFileTest, CommitReplacesTheTargetKeepingItsPermissions) {
  testsupport::TempDir dir;
  const std::string target = dir.Write("plot.wmf", "old");
  ::chmod(target.c_str(), 0640);
  platform::OutputFile out;
  ASSERT_TRUE(out.Open(target));
  out.Put("new ");
  out.PutLe16(0x4241);
  out.PutLe32(0x46454443);
  // A header patched at the end, part in the file, part in the buffer.
  const std::string big(3u << 20, 'x');
  out.Write(big.data(), big.size());
  out.WriteAt(0, "NEW", 3);
  out.WriteAt(out.Size() - 2, "yz", 2);
  // Until the commit the old file is all there is under the name.
  EXPECT_EQ(testsupport::ReadFile(target), "old");
  EXPECT_EQ(Names(dir).size(), 2u);
  ASSERT_TRUE(out.Commit()) << out.ErrorText();
  const std::string written = testsupport::ReadFile(target);
  ASSERT_EQ(written.size(), 10 + big.size());
  EXPECT_EQ(written.substr(0, 10), "NEW ABCDEF");
  EXPECT_EQ(written.substr(written.size() - 3), "xyz");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"plot.wmf"});
}

TEST(OutputFileTest, AnEndWithoutCommitLeavesTheOldFileAlone) {
  testsupport::TempDir dir;
  const std::string target = dir.Write("plot.wmf", "old");
  {
    platform::OutputFile out;
    ASSERT_TRUE(out.Open(target));
    out.Put("half a file");
  }
  EXPECT_EQ(testsupport::ReadFile(target), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"plot.wmf"});

  // A new name without an old file gets nothing either.
  {
    platform::OutputFile out;
    ASSERT_TRUE(out.Open(dir.File("new.wmf")));
    out.Put("x");
    out.Discard();
  }
  EXPECT_EQ(Names(dir), std::vector<std::string>{"plot.wmf"});
}

TEST(OutputFileTest, AFailedWriteIsKeptAndTheCommitRefused) {
  testsupport::TempDir dir;
  const std::string target = dir.Write("plot.wmf", "old");
  platform::OutputFile out;
  ASSERT_TRUE(out.Open(target));
  {
    const FileSizeLimit limit(4096);
    const std::string big(2u << 20, 'x');
    out.Write(big.data(), big.size());
    out.Put("more");
  }
  EXPECT_TRUE(out.Failed());
  EXPECT_NE(out.ErrorText().find("plot.wmf"), std::string::npos) << out.ErrorText();
  EXPECT_FALSE(out.Commit());
  EXPECT_EQ(testsupport::ReadFile(target), "old");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"plot.wmf"});
}

TEST(OutputFileTest, AFolderOrAMissingFolderIsRefusedAtOpen) {
  testsupport::TempDir dir;
  platform::OutputFile out;
  EXPECT_FALSE(out.Open(dir.path()));
  EXPECT_FALSE(out.ErrorText().empty());
  EXPECT_FALSE(out.Open(dir.File("missing/plot.wmf")));
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.Commit());
}

}  // namespace
