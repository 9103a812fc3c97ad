// Compound files that are hostile rather than merely damaged: storages
// nested very deep, files that are no regular file, and files far larger
// than what they hold.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <utility>
#include <string>
#include <vector>

#include "platform/storage/compoundfile.h"
#include "platform/storage/inputfile.h"
#include "support/tempdir.h"

using platform::CompoundFile;
using platform::Storage;
using platform::StorageError;
using platform::Stream;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr unsigned kDeepestReadable = 64;     // storages below the root a read accepts
constexpr unsigned kHostileDepth = 100000;    // the nesting of the damaged file that was found
constexpr std::uint64_t kFourGigabytes = 4ull << 30;

// The image of a file whose root holds a chain of `depth` storages, the
// last holding a stream "Leaf".
Bytes NestedImage(unsigned depth) {
  testsupport::TempDir dir;
  CompoundFile file = CompoundFile::CreateTransacted(dir.File("nested.cfb"));
  Storage s = file.Root();
  for (unsigned i = 0; i < depth; ++i) s = s.CreateStorage("S");
  Stream leaf = s.CreateStream("Leaf");
  const std::uint8_t byte = 7;
  leaf.Write(&byte, 1);
  Bytes image;
  EXPECT_EQ(file.Serialize(image), StorageError::kOk);
  return image;
}

unsigned Depth(const CompoundFile& file) {
  unsigned depth = 0;
  Storage s = file.Root();
  for (;;) {
    Storage next = s.OpenStorage("S");
    if (!next.IsOpen()) return depth;
    s = std::move(next);
    ++depth;
  }
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(CompoundFileHostile, DeepNestingIsFreedWithoutRecursionAndRefusedWhenRead) {
  // Made and dropped in memory: the chain is freed one node at a time.
  const Bytes deep = NestedImage(kHostileDepth);
  ASSERT_FALSE(deep.empty());
  StorageError e = StorageError::kOk;
  EXPECT_FALSE(CompoundFile::OpenMemory(deep, &e).IsOpen());
  EXPECT_EQ(e, StorageError::kCorrupt);

  struct Case {
    unsigned depth;
    bool opens;
  };
  for (const Case c : {Case{kDeepestReadable, true}, Case{kDeepestReadable + 1, false}, Case{3, true}}) {
    const CompoundFile file = CompoundFile::OpenMemory(NestedImage(c.depth), &e);
    EXPECT_EQ(file.IsOpen(), c.opens) << c.depth;
    if (c.opens) {
      EXPECT_EQ(Depth(file), c.depth);
    }
  }
}

TEST(CompoundFileHostile, NamedPipesAndFoldersAreRefusedWithoutWaiting) {
  // Opening a pipe's read end waits for a writer unless the reader refuses
  // it first: a fault here hangs the test.
  testsupport::TempDir dir;
  const std::string pipe = dir.File("pipe.hv");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {pipe, dir.path()}) {
    EXPECT_FALSE(platform::IsCompoundFile(path)) << path;
    EXPECT_FALSE(platform::HasCompoundFileSignature(path)) << path;
    StorageError e = StorageError::kOk;
    EXPECT_FALSE(CompoundFile::Open(path, false, &e).IsOpen()) << path;
    EXPECT_EQ(e, StorageError::kIo) << path;
    Bytes head;
    EXPECT_NE(platform::ReadRootStreamHead(path, "Leaf", 16, head), StorageError::kOk) << path;
    platform::InputFile::Status status = platform::InputFile::Status::kOk;
    EXPECT_FALSE(platform::InputFile::Open(path, &status).IsOpen());
    EXPECT_EQ(status, platform::InputFile::Status::kNotRegular);
  }
}

TEST(CompoundFileHostile, PaddedSparseFileOpensByItsSectors) {
  testsupport::TempDir dir;
  const std::string path = dir.File("padded.hv");
  const Bytes image = NestedImage(2);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  // Zeros after the image are free sectors nothing points to.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kFourGigabytes)), 0);

  const long before = PeakResidentKilobytes();
  StorageError e = StorageError::kOk;
  const CompoundFile file = CompoundFile::Open(path, false, &e);
  ASSERT_TRUE(file.IsOpen()) << static_cast<int>(e);
  EXPECT_EQ(Depth(file), 2u);
  Bytes head;
  EXPECT_EQ(platform::ReadRootStreamHead(path, "Leaf", 16, head), StorageError::kNotFound);  // not in the root
  // Reading the 4 GB file whole would raise the peak by gigabytes.
  EXPECT_LT(PeakResidentKilobytes() - before, 64 * 1024);
}

TEST(CompoundFileHostile, RootStreamHeadReadsOnlyWhatIsAsked) {
  testsupport::TempDir dir;
  const std::string path = dir.File("heads.cfb");
  CompoundFile file = CompoundFile::CreateTransacted(path);
  Storage root = file.Root();
  Bytes big(100000), small(100);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 13);
  for (std::size_t i = 0; i < small.size(); ++i) small[i] = static_cast<std::uint8_t>(i + 1);
  root.CreateStream("Contents").Write(big.data(), big.size());
  root.CreateStream("Small").Write(small.data(), small.size());
  ASSERT_EQ(file.Commit(), StorageError::kOk);

  struct Case {
    const char* name;
    std::size_t count;
    Bytes expected;
  };
  const Case cases[] = {
      {"Contents", 24, Bytes(big.begin(), big.begin() + 24)},
      {"contents", 5000, Bytes(big.begin(), big.begin() + 5000)},  // names without regard to case
      {"Small", 24, Bytes(small.begin(), small.begin() + 24)},
      {"Small", 1000, small},                                     // a shorter stream gives all it has
  };
  for (const Case& c : cases) {
    Bytes head;
    EXPECT_EQ(platform::ReadRootStreamHead(path, c.name, c.count, head), StorageError::kOk) << c.name;
    EXPECT_EQ(head, c.expected) << c.name;
  }
  Bytes head;
  EXPECT_EQ(platform::ReadRootStreamHead(path, "Missing", 4, head), StorageError::kNotFound);
  EXPECT_EQ(platform::ReadRootStreamHead(dir.File("none"), "Contents", 4, head), StorageError::kNotFound);
  const std::string text = dir.Write("text.txt", std::string(600, 'x'));
  EXPECT_EQ(platform::ReadRootStreamHead(text, "Contents", 4, head), StorageError::kNotCompoundFile);
}

TEST(InputFile, ReadsAreBoundedByTheSize) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("ten.bin", "0123456789");
  const platform::InputFile file = platform::InputFile::Open(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10u);
  char buffer[16] = {};
  EXPECT_TRUE(file.ReadAt(8, buffer, 2));
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_FALSE(file.ReadAt(8, buffer, 3));
  EXPECT_FALSE(file.ReadAt(11, buffer, 0));
  EXPECT_EQ(file.ReadHead(buffer, sizeof buffer), 10u);

  std::string whole;
  EXPECT_TRUE(platform::ReadSmallFile(path, 10, whole));
  EXPECT_EQ(whole, "0123456789");
  EXPECT_FALSE(platform::ReadSmallFile(path, 9, whole));
  EXPECT_FALSE(platform::ReadSmallFile("/dev/zero", 1 << 20, whole));
}

}  // namespace
