// Damaged, truncated and hostile native streams: every read ends without a
// crash, keeps what came before the damage and says that it stopped early.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "files/nativeread.h"
#include "files/nativewrite.h"
#include "nativefixture.h"
#include "nativestreams.h"

using namespace nativestreams;
using nativefixture::NativeEnv;

namespace {

constexpr std::uint16_t kOpen = nativeread::kCmdFileOpen;

// Builds the smallest useful definition block for the good stream and the mutation test. The
// vector starts zeroed, so the zero after the text, the high byte of the point count, both points
// and the closing record need no writes of their own; only the non-zero bytes are set here.
std::vector<std::uint8_t> ValidSymbolBlock() {
  // Header, one line record with the text "AB" and two points, closing record.
  const std::size_t recordBytes = symbolblock::RecordBytes(2, 2);
  std::vector<std::uint8_t> b(symbolblock::kFixedBytes + recordBytes, 0);
  const std::int32_t handles = 1;
  std::memcpy(b.data() + symbolblock::kHandleCountOffset, &handles, 4);
  EntityRecord r{};
  r.entityType = kEntVector;
  r.pointCount = 2;
  std::uint8_t* at = b.data() + symbolblock::kRecordsOffset;
  std::memcpy(at, &r, sizeof r);
  at[sizeof r] = 'A';
  at[sizeof r + 1] = 'B';
  at[sizeof r + 3] = 2;  // point count after the zero
  return b;
}

// A stream with every section the reader knows.
Stream GoodStreamItems() {
  Stream s;
  s.Title().Extents(0, 0, 0, 20, 20, 0).Unit(8.0).Tag(116).Byte(4012, 0).Tag(117);
  s.Tag(106).Double(1001, 4.0).Point(2209, 1, 2, 3).Word(6019, 1).Long(7007, 5).Tag(107);
  s.Tag(134).Tag(132).Double(1080, 0.5).Double(1082, 0.5).Tag(133).Tag(135);
  s.Tag(136).Tag(120).Byte(4024, 3).Long(7010, 0x00112233).Text(5007, "Copper").Tag(121).Tag(137);
  s.Tag(122).Point(2208, 0, 0, 1).Doubles(3001, {1, 0, 1, 0}).Double(1085, 1.0).Tag(123);
  s.Tag(110).Points(3400, {P(0, 0), P(10, 0)}).Tag(111);
  s.Tag(112).Word(6025, 1).Word(6024, 1).Text(5003, "First").Word(6026, 6).Tag(113);
  const std::vector<std::uint8_t> picture(40, 0x5A);
  s.Tag(138).Block(9001, "P.BMP", picture).Tag(139);
  s.Tag(140).Block(9002, "S.HVS", ValidSymbolBlock()).Tag(141);
  s.Entity(kEntVector, {P(0, 0), P(5, 5)});
  s.Tag(100).Tag(102).Word(6023, kEntText2D).Word(6022, 3).Long(7000, 1).Word(6029, 0).Word(6001, 2)
      .Text(5001, "Label").Text(5005, std::string(16, '\1')).Word(6003, 2).Tag(103)
      .Tag(104).Points(3600, {P(1, 1), P(4, 1), P(1, 2)}).Tag(105).Tag(101);
  // A grid header has to be followed by as many rows as it announces, here one. With a missing row
  // the read would end incomplete, and this stream could no longer serve as the undamaged
  // reference.
  s.GridHeader(1).Entity(kEntGridRow, {P(0, 0), P(1, 0)});
  s.Entity(kEntSymbol, {P(0, 0), P(1, 0), P(1, 1), P(0, 1)}, 1, "S.HVS");
  s.Entity(kEntCircleArc, {P(0, 0), P(3, 0), P(0, 3)});
  s.End();
  return s;
}

std::vector<std::uint8_t> GoodStream() { return GoodStreamItems().bytes(); }

// Cut points: every item boundary and one byte into every item.
std::vector<std::size_t> CutPoints(const Stream& s) {
  std::vector<std::size_t> cuts;
  for (const std::size_t b : s.boundaries()) {
    cuts.push_back(b);
    // Tags take two bytes, so a cut at b + 1 splits the next item's tag in half. The guard keeps
    // this extra cut shorter than the whole stream, which would read as complete.
    if (b + 1 < s.bytes().size()) cuts.push_back(b + 1);
  }
  return cuts;
}

// One application for the whole corpus; a fresh document per read.
class DamagedFile : public ::testing::Test {
 protected:
  struct Outcome {
    NativeReadStatus status;
    std::int32_t entities;
    bool modified;
    std::size_t problems;
  };
  // Reads the bytes in open mode into a document and host that live only for this call, so damage
  // from one read cannot colour the next. The four results are copied out because both objects are
  // gone on return.
  Outcome Read(const std::vector<std::uint8_t>& bytes) {
    CHALVDoc doc;
    doc.ResetDocument();
    RecordingHost host;
    const NativeReadStatus status = ReadInto(doc, bytes, kOpen, &host);
    return {status, doc.GetEntityCount(), doc.IsModified(), host.problems.size()};
  }
  NativeEnv env;
};

// n must not exceed the size of bytes; 0 gives an empty stream.
std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& bytes, std::size_t n) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

TEST_F(DamagedFile, TheGoodStreamReadsWhole) {
  const Outcome o = Read(GoodStream());
  EXPECT_EQ(o.status, NativeReadStatus::kComplete);
  // The line, the text, the grid header, its single row, the symbol insert and the arc make 6: a
  // header and its rows count as separate entities.
  EXPECT_EQ(o.entities, 6);
  EXPECT_FALSE(o.modified);
  EXPECT_EQ(o.problems, 0u);
}

// Even a cut that falls exactly between two whole entities must count as incomplete, because only
// the end tag proves that the stream is finished. Each cut must also lead to one single problem
// report, not to one per structure left open.
TEST_F(DamagedFile, EveryTruncationIsReportedAndKeepsTheDocumentModified) {
  const Stream items = GoodStreamItems();
  const std::vector<std::uint8_t>& good = items.bytes();
  for (const std::size_t n : CutPoints(items)) {
    const Outcome o = Read(Prefix(good, n));
    ASSERT_EQ(o.status, NativeReadStatus::kIncomplete) << "cut at " << n;
    ASSERT_TRUE(o.modified) << "cut at " << n;
    ASSERT_EQ(o.problems, 1u) << "cut at " << n;
  }
}

TEST_F(DamagedFile, TruncatedExtentsAndSymbolReadsFailCleanly) {
  const Stream items = GoodStreamItems();
  const std::vector<std::uint8_t>& good = items.bytes();
  // Counted before the first reader exists. Once the readers, previews and records of the loop are
  // gone, the count must be back at this value, which shows that a failed symbol read frees its
  // partly built block.
  const std::size_t live = platform::MemLiveBlocks();
  for (const std::size_t n : items.boundaries()) {
    const auto cut = Prefix(good, n);
    CHALVDoc doc;
    doc.ResetDocument();
    RecordingHost host;
    {
      CRetrieveBinary reader(doc, &host);
      MemoryTagSource in(cut);
      InsertPreviewBlock preview;
      // The result is not asserted, since a late cut can still leave the title and the extents
      // whole. Only the handle count has to stay within bounds at each cut.
      reader.ReadDrawingExtents(in, preview);
      EXPECT_LE(preview.handleCount, 3);
    }
    CRetrieveBinary reader(doc, &host);
    MemoryTagSource in(cut);
    SymbolCacheRecord record;
    // Unlike the extents, a symbol needs the stream's end tag, so the read has to fail at each cut
    // and must leave no block in the record for the caller to free.
    ASSERT_FALSE(reader.ReadSymbol(record, in)) << "cut at " << n;
    ASSERT_EQ(record.block, nullptr);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), live);
}

TEST_F(DamagedFile, CountsAndLengthsBeyondTheirDataOrBuffers) {
  // Puts a title and one sound line in front of each damaged tail. That line is the entity which
  // the loop below expects to survive.
  const auto withTail = [](const std::function<void(Stream&)>& tail) {
    Stream s;
    s.Title().Entity(kEntVector, {P(0, 0), P(1, 1)});
    tail(s);
    return s.bytes();
  };
  // The bytes are little-endian: 0x0E10 is 3600 and 0xEA60 is 60000. The first case gives its
  // record the count -5536, which is the same 16 bits read as a signed word (60000 - 65536), so
  // the two counts agree and only the points are missing.
  const std::uint8_t hugeList[] = {0x10, 0x0E, 0x60, 0xEA};  // 3600, count 60000
  const std::uint8_t hugeText[] = {0x89, 0x13, 0xFF, 0xFF, 'a', 'b'};  // 5001, length 65535
  // Tag 9001, a one-character name, then the size 0x7FFFFFFF, which is 2147483647, with only three
  // bytes of data behind it. The size must not be taken at its word for an allocation or a copy.
  const std::uint8_t hugeBlock[] = {0x29, 0x23, 0x01, 0x00, 'X', 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  const std::vector<std::function<void(Stream&)>> cases = {
      // A point list that announces more points than it holds.
      [&](Stream& s) { s.Tag(100).Tag(102).Word(6023, 1).Word(6022, -5536).Tag(103).Tag(104).Raw(hugeList); },
      // More points than the work block holds (read whole, then refused).
      [&](Stream& s) {
        std::vector<PointRecord> many(5001, P(1, 2));
        // Record and list both say 5001, so the refusal comes from the capacity of the work block
        // and not from a mismatch between the counts.
        s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 5001).Tag(103).Tag(104).Points(3600, many).Tag(105).Tag(101);
        s.End();
      },
      // The list's count and the record's point count disagree.
      [&](Stream& s) {
        s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 3).Tag(103).Tag(104).Points(3600, {P(0, 0), P(1, 1)})
            .Tag(105).Tag(101).End();
      },
      // A text longer than the data.
      [&](Stream& s) { s.Tag(100).Tag(102).Word(6023, 1).Raw(hugeText); },
      // A picture block size far beyond the data and beyond reason.
      [&](Stream& s) { s.Tag(138).Raw(hugeBlock); },
      // An entity that announces points but brings none.
      [&](Stream& s) { s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Tag(103).Tag(101).End(); },
      // A point block of the wrong list type.
      [&](Stream& s) {
        s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 1).Tag(103).Tag(104).Doubles(3000, {1, 2, 3}).Tag(105)
            .Tag(101).End();
      },
      // An undefined tag inside the attribute block.
      [&](Stream& s) { s.Tag(100).Tag(102).Word(6023, 1).Tag(2500).Tag(103).Tag(101).End(); },
      // A point count raised after the point list was read.
      [&](Stream& s) {
        // The first attribute block and the list agree on 2 points. The second block then claims
        // 30000, and a reader that took this count without comparing it again would use points
        // that were never read.
        s.Tag(100).Tag(102).Word(6023, 1).Word(6022, 2).Tag(103).Tag(104).Points(3600, {P(0, 0), P(1, 1)})
            .Tag(105).Tag(102).Word(6022, 30000).Tag(103).Tag(101).End();
      },
      // A tag outside every structure range between sections.
      [&](Stream& s) { s.Word(6000, 1).End(); },
      // A texture descriptor longer than 16 bytes is dropped, not copied.
      [&](Stream& s) {
        s.Tag(100).Tag(102).Word(6023, kEntPlane).Word(6022, 1).Text(5005, std::string(300, '\7')).Tag(103)
            .Tag(104).Points(3600, {P(0, 0)}).Tag(105).Tag(101).Tag(7);
      },
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Outcome o = Read(withTail(cases[i]));
    EXPECT_EQ(o.status, NativeReadStatus::kIncomplete) << "case " << i;
    EXPECT_GE(o.entities, 1) << "case " << i << ": what came before stays";
    EXPECT_TRUE(o.modified) << "case " << i;
    EXPECT_EQ(o.problems, 1u) << "case " << i;
  }
}

TEST_F(DamagedFile, NestedStructuresThatNeverCloseOrNestTooDeep) {
  Stream deep;
  deep.Title();
  // Opens 100000 structures and closes none. A reader that recursed once per level without a depth
  // limit would run out of stack here instead of returning a status.
  for (int i = 0; i < 100000; ++i) deep.Tag(200);
  deep.End();
  EXPECT_EQ(Read(deep.bytes()).status, NativeReadStatus::kIncomplete);

  Stream unclosed;
  // The end tag comes while the settings section and the structure inside it are still open, so it
  // cannot count as a proper end. The line read before them stays.
  unclosed.Title().Entity(kEntVector, {P(0, 0), P(1, 1)}).Tag(106).Tag(300).Double(1001, 2.0).End();
  const Outcome o = Read(unclosed.bytes());
  EXPECT_EQ(o.status, NativeReadStatus::kIncomplete);
  EXPECT_EQ(o.entities, 1);

  Stream entityInEntity;
  entityInEntity.Title().Tag(100).Tag(100).Tag(102).Tag(103).Tag(101).End();
  EXPECT_EQ(Read(entityInEntity.bytes()).status, NativeReadStatus::kIncomplete);
}

TEST_F(DamagedFile, SymbolBlocksWithWrongInnerSizesAreRejected) {
  const std::vector<std::uint8_t> good = ValidSymbolBlock();
  ASSERT_TRUE(symbolblock::Validate(good));
  const std::size_t record = symbolblock::kRecordsOffset;
  // The offset skips the record, the two text characters and their zero, and so lands on the low
  // byte of the point count. It holds only while the text of ValidSymbolBlock is two characters
  // long.
  const std::size_t countAt = record + sizeof(EntityRecord) + 3;
  struct Mutation {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  // Each mutation breaks one property of a fresh copy of the good block. The validator has to
  // refuse the copy, and the reader must then neither hand the symbol to the host nor call the
  // stream complete.
  const std::vector<Mutation> mutations = {
      {"point count beyond the block", [&](auto& b) { b[countAt] = 0xFF; b[countAt + 1] = 0xFF; }},
      {"text without its zero", [&](auto& b) { b.resize(record + sizeof(EntityRecord) + 2); }},
      {"no closing record", [&](auto& b) { b.resize(b.size() - 1); }},
      {"handle count of 7", [&](auto& b) { b[symbolblock::kHandleCountOffset] = 7; }},
      {"shorter than the header", [&](auto& b) { b.resize(100); }},
      {"a NaN point", [&](auto& b) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         // Past the two count bytes come the points; one double further skips x.
         std::memcpy(b.data() + countAt + 2 + sizeof(double), &nan, sizeof nan);  // y of the first point
       }},
      {"an infinite corner", [&](auto& b) {
         const double inf = std::numeric_limits<double>::infinity();
         std::memcpy(b.data() + symbolblock::kUpperOffset, &inf, sizeof inf);
       }},
  };
  for (const Mutation& m : mutations) {
    std::vector<std::uint8_t> bad = good;
    m.apply(bad);
    EXPECT_FALSE(symbolblock::Validate(bad)) << m.what;
    CHALVDoc doc;
    doc.ResetDocument();
    RecordingHost host;
    const auto bytes = Stream().Title().Tag(140).Block(9002, "S.HVS", bad).Tag(141).End().bytes();
    EXPECT_EQ(ReadInto(doc, bytes, kOpen, &host), NativeReadStatus::kIncomplete) << m.what;
    EXPECT_TRUE(host.symbols.empty()) << m.what;
  }
}

TEST_F(DamagedFile, RandomCorruptionNeverCrashes) {
  const std::vector<std::uint8_t> good = GoodStream();
  // The fixed seed makes each run damage the same bytes, so a failing round number can be
  // reproduced.
  std::mt19937 random(12345);
  for (int round = 0; round < 150; ++round) {
    std::vector<std::uint8_t> bad = good;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f) bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
    const Outcome o = Read(bad);
    // A changed byte can leave the stream readable, for instance when it only alters a coordinate
    // or gets its old value back, so a complete read is allowed. Only a read that stopped early
    // has to leave the document modified.
    if (o.status != NativeReadStatus::kComplete) {
      EXPECT_TRUE(o.modified) << "round " << round;
    }
  }
}

TEST_F(DamagedFile, NoMemoryForTheWorkBlockLeavesTheDocumentAlone) {
  CHALVDoc doc;
  doc.ResetDocument();
  const auto bytes = GoodStream();
  NativeReadStatus status;
  {
    // With 0 as the first argument no allocation gets through before the failure, so the read
    // loses its work block at the very start. The stream is built before this scope, and the
    // checks run after it.
    platform::ScopedAllocFailure fail(0, 1);
    status = ReadInto(doc, bytes, kOpen);
  }
  EXPECT_EQ(status, NativeReadStatus::kNoMemory);
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

TEST_F(DamagedFile, TruncatedWriterOutputOfEveryEntityType) {
  NativeEnv source;
  nativefixture::BuildEveryEntityDrawing(source.doc);
  NativeSaveSwitches switches = NativeSaveSwitches::FromApp(HalvApp());
  CSaveBinary writer(source.doc, nullptr, switches);
  MemoryTagSink sink;
  ASSERT_TRUE(writer.WriteDrawing(sink));
  const std::vector<std::uint8_t>& good = sink.bytes();
  EXPECT_EQ(Read(good).status, NativeReadStatus::kComplete);
  // Steps of 97 bytes sample the cuts to keep the test short, starting with the empty stream. n
  // stays below the full size, so no prefix is the whole drawing.
  for (std::size_t n = 0; n < good.size(); n += 97) {
    const Outcome o = Read(Prefix(good, n));
    ASSERT_EQ(o.status, NativeReadStatus::kIncomplete) << "cut at " << n;
    ASSERT_EQ(o.problems, 1u);
  }
}
