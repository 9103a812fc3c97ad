// Sources that read ahead into a window: a compound file stream far longer
// than one read-ahead piece gives every item back whole, whichever items
// straddle a piece's end, and a file descriptor is never read past the
// bytes taken.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/tagstream.h"
#include "platform/storage/compoundfile.h"
#include "support/tempdir.h"

namespace {

// Items of every variable kind, repeated until the stream spans several
// read-ahead pieces; odd sizes make items cross each piece's end.
void WriteMixedItems(TagSink& sink, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    std::vector<PointRecord> points(static_cast<std::size_t>(1 + i % 7));
    for (std::size_t k = 0; k < points.size(); ++k) {
      points[k] = PointRecord{i + 0.5, static_cast<double>(k), -1.0 * i, 0.0, static_cast<std::uint8_t>(k)};
    }
    ASSERT_TRUE(WriteTagPointList(sink, i % 2 ? 3600 : 3400, points, nullptr));
    ASSERT_TRUE(WriteTagString(sink, 5000, std::string(static_cast<std::size_t>(i % 300), 'a' + i % 26)));
    ASSERT_TRUE(WriteTagByte(sink, 4000, static_cast<std::uint8_t>(i)));
    ASSERT_TRUE(WriteTagDouble3(sink, 2200, i, 2.0 * i, 3.0 * i));
  }
  ASSERT_TRUE(WriteTag(sink, 999));
}

void CheckMixedItems(TagSource& in, int rounds) {
  std::vector<PointRecord> points(8);
  for (int i = 0; i < rounds; ++i) {
    std::uint16_t tag = 0;
    int count = 0;
    ASSERT_TRUE(ReadBinWord(tag, in)) << i;
    ASSERT_TRUE(i % 2 ? ReadBinPointList4(points, count, in) : ReadBinPointList(points, count, in)) << i;
    ASSERT_EQ(count, 1 + i % 7);
    for (int k = 0; k < count; ++k) {
      const PointRecord& p = points[static_cast<std::size_t>(k)];
      ASSERT_EQ(p.x, i + 0.5);
      ASSERT_EQ(p.y, k);
      ASSERT_EQ(p.z, -1.0 * i);
      if (i % 2) {
        ASSERT_EQ(p.flag, k);
      }
    }
    std::uint16_t length = 0;
    char text[301];
    ASSERT_TRUE(ReadBinWord(tag, in) && ReadBinWord(length, in) && ReadBinString(text, length, in)) << i;
    ASSERT_EQ(std::string(text), std::string(static_cast<std::size_t>(i % 300), 'a' + i % 26));
    std::uint8_t byte = 0;
    ASSERT_TRUE(ReadBinWord(tag, in) && ReadBinByte(byte, in));
    ASSERT_EQ(byte, static_cast<std::uint8_t>(i));
    double xyz[3];
    ASSERT_TRUE(ReadBinWord(tag, in) && ReadBinDoubles(xyz, in, 3));
    ASSERT_EQ(xyz[2], 3.0 * i);
  }
  std::uint16_t tag = 0;
  ASSERT_TRUE(ReadBinWord(tag, in));
  EXPECT_EQ(tag, 999);
  EXPECT_FALSE(ReadBinWord(tag, in));
}

TEST(TagSourceWindow, LongStreamReadsAndSkipsWholeAcrossPieces) {
  constexpr int kRounds = 3000;  // about 700 KB: many read-ahead pieces
  testsupport::TempDir dir;
  const std::string path = dir.File("long.hv");
  {
    platform::CompoundFile f = platform::CompoundFile::CreateTransacted(path);
    platform::Stream s = f.Root().CreateStream("Contents");
    StreamTagSink sink(s);
    WriteMixedItems(sink, kRounds);
    ASSERT_GT(s.Size(), 10u * 64 * 1024);
    ASSERT_EQ(f.Commit(), platform::StorageError::kOk);
  }
  platform::CompoundFile f = platform::CompoundFile::Open(path);
  {
    platform::Stream s = f.Root().OpenStream("Contents");
    StreamTagSource in(s);
    CheckMixedItems(in, kRounds);
  }
  // Skipping every item reaches the end tag exactly.
  platform::Stream s = f.Root().OpenStream("Contents");
  StreamTagSource in(s);
  int skipped = 0;
  std::uint16_t tag = 0;
  while (ReadBinWord(tag, in) && tag != 999) {
    ASSERT_TRUE(SkipTaggedItem(tag, in)) << skipped;
    ++skipped;
  }
  EXPECT_EQ(tag, 999);
  EXPECT_EQ(skipped, 4 * kRounds);
}

TEST(TagSourceWindow, TruncatedStreamFailsAtItsEnd) {
  MemoryTagSink whole;
  WriteMixedItems(whole, 50);
  const std::vector<std::uint8_t> cut(whole.bytes().begin(), whole.bytes().end() - 29);  // inside the last byte item
  MemoryTagSource in(cut);
  std::uint16_t tag = 0;
  bool ok = true;
  while (ok && ReadBinWord(tag, in) && tag != 999) ok = SkipTaggedItem(tag, in);
  EXPECT_FALSE(ok);
  EXPECT_LE(in.position(), cut.size());
}

TEST(TagSourceWindow, FileDescriptorIsNotReadAhead) {
  testsupport::TempDir dir;
  const std::string raw = dir.Write("raw.bin", std::string("\x88\x13\x02\x00xyREST", 10));
  const int fd = ::open(raw.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileTagSource file(fd);
  std::uint16_t tag = 0;
  ASSERT_TRUE(ReadBinWord(tag, file));
  ASSERT_TRUE(SkipTaggedItem(tag, file));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 6);  // the rest is still the caller's
  ::close(fd);
}

}  // namespace
