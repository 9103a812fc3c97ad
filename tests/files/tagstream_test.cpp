// Tagged drawing stream primitives: exact bytes written, payload reads that
// check their buffers, and skipping by tag range.

#include "files/tagstream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "support/failingsink.h"
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "platform/storage/compoundfile.h"
#include "support/tempdir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns readable hex into bytes. Spaces are dropped first, so the gaps in "9217 FEFF" only
// separate the fields for the reader. Digits are then taken in pairs in the order written, so
// numbers must be spelled low byte first: tag 100 is "6400". A last digit without a partner is
// ignored, and an empty string gives no bytes.
Bytes Hex(const std::string& hex) {
  Bytes out;
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits.push_back(c);
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Joins the parts in order, so an expected item can mix hex for its tag and lengths with plain
// characters for its text.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Gives w the fixed value 7.0, which the tests use as a marker: a list reader that wrote to w
// would change it, and a writer that stored w would put a 7.0 among the expected bytes.
PointRecord Point(double x, double y, double z, std::uint8_t flag = 0) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  p.w = 7.0;
  p.flag = flag;
  return p;
}

}  // namespace

// Each writer runs against an empty sink and must return true and leave exactly the expected
// bytes: a 16-bit tag, then the payload, all low byte first with no padding between fields.
TEST(TagStream, WritePrimitivesProduceExactBytes) {
  struct Case {
    const char* what;
    std::function<bool(TagSink&)> write;
    Bytes expected;
  };
  // Worked examples: tag 6034 is 0x1792, so it is stored as 92 17, and the word -2 follows as FE
  // FF. Lists and texts put a 16-bit count before their data, even when it is 0. A block has a
  // 16-bit name length, the name, a 32-bit data size and then the data. The -0.0 case shows that
  // the sign bit of a zero is kept.
  const std::vector<Case> cases = {
      {"structure", [](TagSink& s) { return WriteTag(s, 100); }, Hex("6400")},
      {"end of drawing", [](TagSink& s) { return WriteTag(s, 999); }, Hex("E703")},
      {"word", [](TagSink& s) { return WriteTagWord(s, 6034, -2); }, Hex("9217 FEFF")},
      {"long", [](TagSink& s) { return WriteTagLong(s, 7000, 0x02030405); }, Hex("581B 05040302")},
      {"long in 4300", [](TagSink& s) { return WriteTagLong(s, 4300, -1); }, Hex("CC10 FFFFFFFF")},
      {"long2", [](TagSink& s) { return WriteTagLong2(s, 4501, 1, -2); }, Hex("9511 01000000 FEFFFFFF")},
      {"long2 in 8000", [](TagSink& s) { return WriteTagLong2(s, 8000, 0, 256); },
       Hex("401F 00000000 00010000")},
      {"long4", [](TagSink& s) { return WriteTagLong4(s, 4702, 1, 2, 3, -4); },
       Hex("5E12 01000000 02000000 03000000 FCFFFFFF")},
      {"double", [](TagSink& s) { return WriteTagDouble(s, 1000, 1.0); }, Hex("E803 000000000000F03F")},
      {"double2", [](TagSink& s) { return WriteTagDouble2(s, 2003, 0.5, -2.0); },
       Hex("D307 000000000000E03F 00000000000000C0")},
      {"double3", [](TagSink& s) { return WriteTagDouble3(s, 2200, 1.0, 2.0, -0.0); },
       Hex("9808 000000000000F03F 0000000000000040 0000000000000080")},
      {"double array", [](TagSink& s) { const double v[] = {1.5, 2.0}; return WriteTagDoubleArray(s, 3001, v); },
       Hex("B90B 0200 000000000000F83F 0000000000000040")},
      {"empty double array", [](TagSink& s) { return WriteTagDoubleArray(s, 3000, {}); }, Hex("B80B 0000")},
      {"string", [](TagSink& s) { return WriteTagString(s, 5000, "Halvorine Drawing"); },
       Concat({Hex("8813 1100"), Bytes{'H', 'a', 'l', 'v', 'o', 'r', 'i', 'n', 'e', ' ', 'D', 'r', 'a', 'w', 'i',
                                      'n', 'g'}})},
      {"empty string", [](TagSink& s) { return WriteTagString(s, 5001, ""); }, Hex("8913 0000")},
      {"byte", [](TagSink& s) { return WriteTagByte(s, 4017, 1); }, Hex("B10F 01")},
      {"block", [](TagSink& s) { const std::uint8_t d[] = {1, 2, 3}; return WriteTagBlock(s, 9001, "a.bmp", d); },
       Concat({Hex("2923 0500"), Bytes{'a', '.', 'b', 'm', 'p'}, Hex("03000000 010203")})},
  };
  for (const Case& c : cases) {
    MemoryTagSink sink;
    EXPECT_TRUE(c.write(sink)) << c.what;
    EXPECT_EQ(sink.bytes(), c.expected) << c.what;
  }
}

// With a document given, the writers subtract its origin from each coordinate; with a null
// document they store the coordinates as they are. The list readers take no document, so what they
// return is still relative to the origin.
TEST(TagStream, PointsAreWrittenRelativeToTheDrawingOrigin) {
  CHALVDoc doc;
  doc.SetOrigin(10.0, 20.0, 0.0);
  const PointRecord p = Point(15.0, 20.0, 5.0, 3);
  MemoryTagSink sink;
  ASSERT_TRUE(WriteTagPoint(sink, 2205, p, &doc));
  // The origin (10, 20, 0) taken from (15, 20, 5) leaves (5, 0, 5), and 5.0 is stored as 00 00 00
  // 00 00 00 14 40. Neither the flag 3 nor w goes into a single point.
  EXPECT_EQ(sink.bytes(), Hex("9D08 0000000000001440 0000000000000000 0000000000001440"));

  // A 3600 list carries the flag byte as a fourth double; 3400 does not.
  const PointRecord pts[] = {p, Point(10.0, 21.0, 0.0, 255)};
  MemoryTagSink four;
  ASSERT_TRUE(WriteTagPointList(four, 3600, pts, &doc));
  // The flags 3 and 255 end each group of four as the doubles 3.0 and 255.0. The second point,
  // (10, 21, 0), becomes (0, 1, 0) relative to the origin.
  EXPECT_EQ(four.bytes(), Hex("100E 0200"
                              "0000000000001440 0000000000000000 0000000000001440 0000000000000840"
                              "0000000000000000 000000000000F03F 0000000000000000 0000000000E06F40"));
  MemoryTagSink three;
  ASSERT_TRUE(WriteTagPointList(three, 3400, std::span<const PointRecord>(pts, 1), nullptr));
  // The same point without a document keeps its absolute 15, 20 and 5. The item ends after z, so a
  // reader has to know from the tag whether a point takes 24 or 32 bytes.
  EXPECT_EQ(three.bytes(), Hex("480D 0100 0000000000002E40 0000000000003440 0000000000001440"));

  // Read back: x, y, z and the flag; w is left as it was.
  MemoryTagSource in(four.bytes());
  std::uint16_t tag = 0;
  // The list readers start at the count, so the tag has to be taken from the source first.
  ASSERT_TRUE(ReadBinWord(tag, in));
  EXPECT_EQ(tag, 3600);
  // Both points start with w at 7.0 and the flag at 0, so the checks below can tell a field that
  // was read from one that was left alone.
  PointRecord back[2] = {Point(0, 0, 0), Point(0, 0, 0)};
  int count = -1;
  ASSERT_TRUE(ReadBinPointList4(back, count, in));
  EXPECT_EQ(count, 2);
  // The result is 5 and not the original 15: the reader does not add the origin back.
  EXPECT_EQ(back[0].x, 5.0);
  EXPECT_EQ(back[0].y, 0.0);
  EXPECT_EQ(back[0].z, 5.0);
  EXPECT_EQ(back[0].flag, 3);
  EXPECT_EQ(back[1].flag, 255);
  EXPECT_EQ(back[1].w, 7.0);
}

// A refusal has to come before the first byte is written. A tag written ahead of a failed check
// would leave half an item in the stream, and readers would take whatever came next as its
// payload.
TEST(TagStream, WritersRefuseTagsOutsideTheirRangeAndOversizedCounts) {
  // Counts are stored in 16 bits, so 65535 is the largest that fits. 65536 would wrap to 0, and
  // the data behind it would then be read as tags.
  const std::vector<double> tooManyValues(65536, 1.0);
  const std::string tooLong(65536, 'x');
  const std::vector<PointRecord> tooManyPoints(65536, Point(0, 0, 0));
  const std::vector<PointRecord> mostPoints(65535, Point(0, 0, 0));
  struct Case {
    const char* what;
    std::function<bool(TagSink&)> write;
  };
  // The last three lambdas hold references to the large vectors and the string above, so those
  // must be declared before this table and outlive its use.
  const std::vector<Case> refused = {
      {"structure tag 1000", [](TagSink& s) { return WriteTag(s, 1000); }},
      {"structure tag 99", [](TagSink& s) { return WriteTag(s, 99); }},
      {"word with a double tag", [](TagSink& s) { return WriteTagWord(s, 1000, 1); }},
      {"long with a word tag", [](TagSink& s) { return WriteTagLong(s, 6000, 1); }},
      {"long2 with 4700", [](TagSink& s) { return WriteTagLong2(s, 4700, 1, 2); }},
      {"long4 with 4500", [](TagSink& s) { return WriteTagLong4(s, 4500, 1, 2, 3, 4); }},
      {"double with 2000", [](TagSink& s) { return WriteTagDouble(s, 2000, 1); }},
      {"double3 with 2400", [](TagSink& s) { return WriteTagDouble3(s, 2400, 1, 2, 3); }},
      {"byte with 4300", [](TagSink& s) { return WriteTagByte(s, 4300, 1); }},
      {"string with 5300", [](TagSink& s) { return WriteTagString(s, 5300, "a"); }},
      {"point with 2000", [](TagSink& s) { return WriteTagPoint(s, 2000, Point(0, 0, 0), nullptr); }},
      {"point list with 3000", [](TagSink& s) { return WriteTagPointList(s, 3000, {}, nullptr); }},
      {"block with 8000", [](TagSink& s) { return WriteTagBlock(s, 8000, "a", {}); }},
      {"65536 doubles", [&](TagSink& s) { return WriteTagDoubleArray(s, 3000, tooManyValues); }},
      {"65536 characters", [&](TagSink& s) { return WriteTagString(s, 5001, tooLong); }},
      {"65536 points", [&](TagSink& s) { return WriteTagPointList(s, 3600, tooManyPoints, nullptr); }},
  };
  for (const Case& c : refused) {
    MemoryTagSink sink;
    EXPECT_FALSE(c.write(sink)) << c.what;
    // The return value alone is not enough; the sink must also have received nothing.
    EXPECT_TRUE(sink.bytes().empty()) << c.what;
  }
  MemoryTagSink sink;
  ASSERT_TRUE(WriteTagPointList(sink, 3400, mostPoints, nullptr));
  // The largest list is accepted: 2 bytes of tag and 2 of count, then 24 bytes for each of the
  // 65535 points, 1572844 bytes in all.
  EXPECT_EQ(sink.bytes().size(), 4u + 65535u * 24u);
}

TEST(TagStream, AFailedSinkStaysFailed) {
  // The sink takes 5 bytes. The first word item uses 4 of them, so the second one fails with a
  // single byte of room left.
  testsupport::FailingTagSink sink(5);
  EXPECT_TRUE(WriteTagWord(sink, 6000, 1));
  EXPECT_FALSE(WriteTagWord(sink, 6000, 2));  // needs 4 bytes, 1 left
  EXPECT_TRUE(sink.failed());
  EXPECT_FALSE(WriteTag(sink, 100));  // would fit, but the stream is already broken
  // Still 4: neither the item that failed nor the tag tried after it added to the count.
  EXPECT_EQ(sink.written, 4u);
}

// Two kinds of failure are checked: a request larger than the caller's buffer, which consumes
// nothing, and a request for more than the source still holds.
TEST(TagStream, ReadsFailOnShortDataAndSmallBuffers) {
  const Bytes data = Hex("0102 03040506 0708");
  {
    MemoryTagSource in(std::span<const std::uint8_t>(data.data(), 1));
    std::uint16_t w = 0;
    EXPECT_FALSE(ReadBinWord(w, in));
  }
  {
    MemoryTagSource in(data);
    std::int32_t v[2] = {0, 0};
    // The source does hold the 8 bytes for two integers, so it is the one-element span that causes
    // the refusal. The position stays at 0, which lets the next read start from the first byte.
    EXPECT_FALSE(ReadBinInts(std::span<std::int32_t>(v, 1), in, 2));  // more than the buffer holds
    EXPECT_EQ(in.position(), 0u);
    EXPECT_TRUE(ReadBinLongs(v, in, 2));
    // Bytes 01 02 03 04 make 0x04030201, low byte first.
    EXPECT_EQ(v[0], 0x04030201);
    EXPECT_EQ(v[1], 0x08070605);
    EXPECT_FALSE(ReadBinLongs(v, in, 1));  // at the end
  }
  {
    MemoryTagSource in(data);
    double d[2];
    // One double uses up all 8 bytes, so the next request for one finds the source empty.
    EXPECT_TRUE(ReadBinDoubles(d, in, 1));
    EXPECT_FALSE(ReadBinDoubles(d, in, 1));
    EXPECT_FALSE(ReadBinDoubles(d, in, 3));
  }
  {
    MemoryTagSource in(data);
    std::uint8_t block[8];
    EXPECT_FALSE(ReadBinBlock(block, 9, in));
    // Reading 7 bytes works from the start because the refused request for 9 took none. That
    // leaves exactly the byte 08 for the single-byte read below.
    EXPECT_TRUE(ReadBinBlock(block, 7, in));
    std::uint8_t b = 0;
    EXPECT_TRUE(ReadBinByte(b, in));
    EXPECT_EQ(b, 0x08);
    EXPECT_FALSE(ReadBinByte(b, in));
  }
}

// The buffer needs room for the text and a closing zero, and the zero is written even when the
// text arrives short. Filling the buffer with 'x' beforehand makes a missing zero show up.
TEST(TagStream, ReadBinStringTerminates) {
  const Bytes text = {'a', 'b', 'c'};
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  MemoryTagSource empty(text);
  EXPECT_TRUE(ReadBinString(buf, 0, empty));
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(empty.position(), 0u);

  MemoryTagSource in(text);
  EXPECT_FALSE(ReadBinString(std::span<char>(buf, 3), 3, in));  // no room for the zero
  // The same source is used again: the refused call above took no characters, so all three are
  // still there. Four places are just enough for "abc" and its zero.
  EXPECT_TRUE(ReadBinString(std::span<char>(buf, 4), 3, in));
  EXPECT_STREQ(buf, "abc");

  MemoryTagSource shortIn(text);
  std::memset(buf, 'x', sizeof buf);
  // Five characters are asked for and three exist. The call reports failure, yet the buffer can
  // still be used as a string.
  EXPECT_FALSE(ReadBinString(buf, 5, shortIn));
  EXPECT_STREQ(buf, "abc");  // what arrived, terminated
}

TEST(TagStream, PointListReadsCheckCountsAndBuffers) {
  MemoryTagSink sink;
  const PointRecord pts[] = {Point(1, 2, 3), Point(4, 5, 6), Point(7, 8, 9)};
  ASSERT_TRUE(WriteTagPointList(sink, 3400, pts, nullptr));
  ASSERT_TRUE(WriteTag(sink, 105));
  const Bytes list = sink.bytes();
  // Drops the 2-byte tag, leaving the count 3, three points of 24 bytes and the tag 105 as a
  // marker behind the list.
  const Bytes payload(list.begin() + 2, list.end());

  {  // a buffer too small: the list is read to its end, and fails
    MemoryTagSource in(payload);
    PointRecord two[2] = {};
    int count = -1;
    EXPECT_FALSE(ReadBinPointList(two, count, in));
    // The count tells how many points were stored, not the 3 that the stream announced. The third
    // point is read and dropped, which is why the tag 105 comes next.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(two[1].z, 6.0);
    std::uint16_t next = 0;
    ASSERT_TRUE(ReadBinWord(next, in));
    EXPECT_EQ(next, 105);
  }
  {  // a list cut short
    // The count still says 3, but only one whole point and 10 bytes of the second follow. Just the
    // whole point is counted.
    MemoryTagSource in(std::span<const std::uint8_t>(payload.data(), 2 + 24 + 10));
    PointRecord three[3] = {};
    int count = -1;
    EXPECT_FALSE(ReadBinPointList(three, count, in));
    EXPECT_EQ(count, 1);
  }
  {  // a count of 0 fails with the count 0
    const Bytes zero = Hex("0000");
    MemoryTagSource in(zero);
    PointRecord one[1] = {};
    int count = -1;
    EXPECT_FALSE(ReadBinPointList(one, count, in));
    EXPECT_EQ(count, 0);
    MemoryTagSource in4(zero);
    EXPECT_FALSE(ReadBinPointList4(one, count, in4));
  }
}

// The flag is read as a double and cut down to a byte: the fraction is dropped and the rest wraps
// at 256, so 259.7 becomes 259 and then 3, and -1 becomes 255. Huge values such as 1e300 give 0
// and do not fail the read.
TEST(TagStream, FlagDoublesThatAreNoByteValuesGiveSaneFlags) {
  struct Case {
    double value;
    std::uint8_t flag;
  };
  const Case cases[] = {{3.0, 3}, {3.9, 3}, {259.7, 3}, {-1.0, 255}, {1e300, 0}, {-1e300, 0}};
  for (const Case& c : cases) {
    Bytes payload = Hex("0100");
    const double v[4] = {1.0, 2.0, 3.0, c.value};
    for (double d : v) {
      std::uint64_t bits;
      std::memcpy(&bits, &d, 8);
      // Shifting the bits out puts the low byte first, as the stream expects, after the count of
      // 1.
      for (int i = 0; i < 8; ++i) payload.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    MemoryTagSource in(payload);
    // The flag starts at 77, a value no case expects, so a flag that was never stored cannot pass
    // for a 0.
    PointRecord p = Point(0, 0, 0, 77);
    int count = 0;
    ASSERT_TRUE(ReadBinPointList4(std::span<PointRecord>(&p, 1), count, in));
    EXPECT_EQ(p.flag, c.flag) << c.value;
  }
}

// A drawing's numbers are finite: NaN or an infinity anywhere in a list or
// a double payload fails the read.
TEST(TagStream, NonFiniteNumbersFailTheRead) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Builds a payload from a hex head and a run of doubles. The head is the count word for lists
  // and empty for plain doubles, whose number the caller passes in.
  auto encode = [](std::initializer_list<double> values, const char* head) {
    Bytes b = Hex(head);
    for (double d : values) {
      std::uint64_t bits;
      std::memcpy(&bits, &d, 8);
      for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    return b;
  };
  for (const double bad : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(bad);
    PointRecord points[2] = {};
    int count = 0;
    {
      // The bad value is the y of the second point, so a check of the first point alone would miss
      // it.
      const Bytes list = encode({1, 2, 3, 4, bad, 6}, "0200");
      MemoryTagSource in(list);
      EXPECT_FALSE(ReadBinPointList(points, count, in));
      // Here the bad value is the last flag. Flags have to be finite too, although a finite one of
      // any size is accepted.
      const Bytes list4 = encode({1, 2, 3, 0, 4, 5, 6, bad}, "0200");
      MemoryTagSource in4(list4);
      EXPECT_FALSE(ReadBinPointList4(points, count, in4));
    }
    double d[3] = {};
    const Bytes doubles = encode({1, bad, 3}, "");
    MemoryTagSource in(doubles);
    EXPECT_FALSE(ReadBinDoubles(d, in, 3));
  }
  // Finite extremes are numbers like any other.
  double d[2] = {};
  // The largest double and the smallest negative subnormal must both pass, so the check may only
  // reject NaN and infinities, not very large or very small numbers.
  const Bytes extremes = encode({std::numeric_limits<double>::max(), -std::numeric_limits<double>::denorm_min()}, "");
  MemoryTagSource in(extremes);
  EXPECT_TRUE(ReadBinDoubles(d, in, 2));
}

// Each item is followed by the tag 999. Skipping too little or too much would make the next word
// something else, or leave the final position short of the end.
TEST(TagStream, SkipTaggedItemConsumesExactlyOneItem) {
  const std::string longText(300, 'q');
  struct Case {
    const char* what;
    std::function<void(TagSink&)> write;
  };
  const std::vector<Case> cases = {
      {"empty structure", [](TagSink& s) { WriteTag(s, 100); WriteTag(s, 101); }},
      {"nested structures",
       [](TagSink& s) {
         // The skipped structure opens with 100 and ends at 101. The inner pair 102 and 103 must
         // not end it early, and the word item after 103 still belongs to it.
         WriteTag(s, 100);
         WriteTag(s, 102);
         WriteTagDouble(s, 1000, 1.0);
         WriteTag(s, 103);
         WriteTagWord(s, 6000, 5);
         WriteTag(s, 101);
       }},
      {"double", [](TagSink& s) { WriteTagDouble(s, 1499, 1.0); }},
      {"two doubles", [](TagSink& s) { WriteTagDouble2(s, 2000, 1.0, 2.0); }},
      {"point", [](TagSink& s) { WriteTagDouble3(s, 2399, 1.0, 2.0, 3.0); }},
      {"double list", [](TagSink& s) { const double v[] = {1, 2, 3}; WriteTagDoubleArray(s, 3000, v); }},
      {"pair list",  // 3200-3399 has no writer: count 2, then two pairs of doubles
       [](TagSink& s) {
         // Tag 3200 is 0x0C80, stored as 80 0C. Two pairs of doubles take 2 x 2 x 8 = 32 bytes.
         const Bytes item = Concat({Hex("800C 0200"), Bytes(32, 0)});
         s.Put(item.data(), item.size());
       }},
      {"point list", [](TagSink& s) { const PointRecord p[] = {Point(1, 2, 3)}; WriteTagPointList(s, 3400, p, nullptr); }},
      {"point4 list", [](TagSink& s) { const PointRecord p[] = {Point(1, 2, 3, 4)}; WriteTagPointList(s, 3799, p, nullptr); }},
      {"byte", [](TagSink& s) { WriteTagByte(s, 4299, 1); }},
      {"int32", [](TagSink& s) { WriteTagLong(s, 4499, 1); }},
      {"int32 pair", [](TagSink& s) { WriteTagLong2(s, 8999, 1, 2); }},
      {"four int32", [](TagSink& s) { WriteTagLong4(s, 4799, 1, 2, 3, 4); }},
      {"text longer than 260", [&](TagSink& s) { WriteTagString(s, 5299, longText); }},
      {"word", [](TagSink& s) { WriteTagWord(s, 6299, 1); }},
      {"long", [](TagSink& s) { WriteTagLong(s, 7999, 1); }},
      {"block", [](TagSink& s) { const std::uint8_t d[600] = {}; WriteTagBlock(s, 9999, "pic.bmp", d); }},
  };
  for (const Case& c : cases) {
    MemoryTagSink sink;
    c.write(sink);
    WriteTag(sink, 999);
    MemoryTagSource in(sink.bytes());
    std::uint16_t tag = 0;
    ASSERT_TRUE(ReadBinWord(tag, in)) << c.what;
    // The caller has already read the tag, so the skip starts at the payload and needs the tag to
    // know its layout.
    EXPECT_TRUE(SkipTaggedItem(tag, in)) << c.what;
    std::uint16_t next = 0;
    ASSERT_TRUE(ReadBinWord(next, in)) << c.what;
    EXPECT_EQ(next, 999) << c.what;
    EXPECT_EQ(in.position(), sink.bytes().size()) << c.what;
  }
}

TEST(TagStream, SkipFailsOnUndefinedTagsAndShortData) {
  const Bytes rest = Hex("0102030405060708");
  // These are tags in the gaps between the defined ranges, mostly the first and last of a gap,
  // such as 1500 and 1999. Without a known layout there is no length to skip, so the call must
  // fail before it reads anything.
  for (std::uint16_t tag : {0, 99, 1500, 1999, 2400, 2999, 3800, 3999, 4800, 4999, 5300, 5999, 6300, 6999,
                            10000, 65535}) {
    MemoryTagSource in(rest);
    EXPECT_FALSE(SkipTaggedItem(tag, in)) << tag;
    EXPECT_EQ(in.position(), 0u) << tag;  // nothing consumed
  }
  struct Case {
    const char* what;
    std::uint16_t tag;
    Bytes payload;
  };
  // In the first case 102 and 103 match, but nothing closes 100. In the second, 0x0960 is 2400, an
  // undefined tag, and the 101 behind it does not rescue the structure. The others announce more
  // than they hold: the short list needs 2 x 24 = 48 bytes and has 30, and the huge block claims
  // 2147483647 bytes with one present.
  const std::vector<Case> cases = {
      {"unterminated structure", 100, Hex("6600 6700")},
      {"structure holding an undefined tag", 100, Hex("6009 6500")},
      {"short double", 1000, Hex("00000000")},
      {"short list", 3400, Concat({Hex("0200"), Bytes(30, 0)})},
      {"short text", 5000, Hex("0500 4142")},
      {"short block name", 9000, Hex("0400 41")},
      {"short block", 9000, Hex("0100 41 10000000 0102")},
      {"negative block size", 9000, Hex("0000 FFFFFFFF")},
      {"huge block size", 9000, Hex("0000 FFFFFF7F 00")},
  };
  for (const Case& c : cases) {
    MemoryTagSource in(c.payload);
    EXPECT_FALSE(SkipTaggedItem(c.tag, in)) << c.what;
  }
}

TEST(TagStream, DeeplyNestedStructuresAreSkippedWithoutRecursion) {
  // Deep enough that a skip calling itself once per level would risk running out of stack; the
  // open structures have to be tracked without nested calls.
  const int depth = 200000;
  MemoryTagSink sink;
  for (int i = 0; i < depth; ++i) WriteTag(sink, 200);
  // This copy must be taken before the closing tags are added, so that it holds 200000 openings
  // and no end.
  Bytes unterminated = sink.bytes();
  for (int i = 0; i < depth; ++i) WriteTag(sink, 201);
  WriteTag(sink, 999);
  {
    MemoryTagSource in(sink.bytes());
    std::uint16_t tag = 0;
    ASSERT_TRUE(ReadBinWord(tag, in));
    EXPECT_TRUE(SkipTaggedItem(tag, in));
    ASSERT_TRUE(ReadBinWord(tag, in));
    EXPECT_EQ(tag, 999);
  }
  MemoryTagSource in(unterminated);
  std::uint16_t tag = 0;
  ASSERT_TRUE(ReadBinWord(tag, in));
  // Every opening is read and then the data runs out, which must come back as a plain failure.
  EXPECT_FALSE(SkipTaggedItem(tag, in));
}

TEST(TagStream, WorksOverCompoundFileStreamsAndFileDescriptors) {
  testsupport::TempDir dir;
  const std::string path = dir.File("d.hv");
  {
    platform::CompoundFile f = platform::CompoundFile::CreateTransacted(path);
    platform::Stream s = f.Root().CreateStream("Contents");
    StreamTagSink sink(s);
    ASSERT_TRUE(WriteTagString(sink, 5000, "Halvorine Drawing"));
    ASSERT_TRUE(WriteTag(sink, 999));
    // The commit comes before the scope ends. Leaving the scope then destroys the sink, the stream
    // and the file, in that order, before the same path is opened again for reading.
    ASSERT_EQ(f.Commit(), platform::StorageError::kOk);
  }
  platform::CompoundFile f = platform::CompoundFile::Open(path);
  platform::Stream s = f.Root().OpenStream("Contents");
  ASSERT_TRUE(s.IsOpen());
  StreamTagSource in(s);
  std::uint16_t tag = 0;
  std::uint16_t length = 0;
  char text[32];
  ASSERT_TRUE(ReadBinWord(tag, in));
  ASSERT_TRUE(ReadBinWord(length, in));
  // The 17 characters and the closing zero fit in the 32 places; the length word just read says
  // how many to take.
  ASSERT_TRUE(ReadBinString(text, length, in));
  EXPECT_EQ(tag, 5000);
  EXPECT_STREQ(text, "Halvorine Drawing");
  ASSERT_TRUE(ReadBinWord(tag, in));
  EXPECT_EQ(tag, 999);
  EXPECT_FALSE(ReadBinWord(tag, in));
  // Writing into a stream of a file opened for reading fails.
  StreamTagSink readOnly(s);
  // Tag 100 is in the range WriteTag accepts, so the failure comes from the stream and not from
  // the tag check.
  EXPECT_FALSE(WriteTag(readOnly, 100));

  // A descriptor of -1 must give a failed read, just like the end of a file.
  FileTagSource none(-1);
  EXPECT_FALSE(ReadBinWord(tag, none));
  const std::string raw = dir.Write("raw.bin", std::string("\x88\x13", 2));
  const int fd = ::open(raw.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileTagSource file(fd);
  EXPECT_TRUE(ReadBinWord(tag, file));
  EXPECT_EQ(tag, 5000);
  // The file holds only the two bytes of tag 5000, so a second word meets its end.
  EXPECT_FALSE(ReadBinWord(tag, file));
  ::close(fd);
}
