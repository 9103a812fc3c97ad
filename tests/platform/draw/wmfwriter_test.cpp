// The metafile writer and reader: records in the published order, the
// object table (an unchanged pen written once, freed entries reused),
// long point lists split, texts in their character set, the header's
// sizes, and a reader that refuses sizes which do not fit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/draw/wmfreader.h"
#include "platform/draw/wmfrecords.h"
#include "platform/draw/wmfwriter.h"
#include "platform/storage/outputfile.h"
#include "platform/system/textconvert.h"
#include "support/tempdir.h"

namespace {

using namespace platform;

// The raw bytes are kept beside the parsed records, so that the sizes stated in the header can be
// compared with the file itself.
struct Written {
  WmfHeader header;
  std::vector<WmfRecord> records;
  std::vector<std::uint8_t> bytes;
};

// Writes what `draw` draws and reads it back.
template <typename Draw>
Written WriteAndRead(const testsupport::TempDir& dir, Draw draw) {
  const std::string path = dir.File("w.wmf");
  OutputFile out;
  EXPECT_TRUE(out.Open(path));
  {
    // The inner scope ends the writer's life before the file is committed, as it writes into
    // `out`. The box starts at negative, unequal coordinates and is 1000 by 500, so a swapped axis
    // or a lost sign shows in the window records.
    WmfWriterDC dc(out, IntRect{-10, -20, 990, 480});
    draw(dc);
    EXPECT_TRUE(dc.Finish());
  }
  EXPECT_TRUE(out.Commit());
  Written w;
  std::ifstream in(path, std::ios::binary);
  w.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto header = ReadWmfHeader(w.bytes);
  EXPECT_TRUE(header.has_value());
  // A refused header leaves the records empty; the tests then fail on their counts instead of
  // reading through an empty optional.
  if (!header) return w;
  w.header = *header;
  WmfRecordReader reader(w.bytes);
  WmfRecord r;
  while (reader.Next(r)) w.records.push_back(r);
  // Next returns false at a regular end and at a damaged record alike, and Failed tells the two
  // apart.
  EXPECT_FALSE(reader.Failed());
  return w;
}

// The function numbers in file order, for counting records of one kind.
std::vector<std::uint16_t> Functions(const Written& w) {
  std::vector<std::uint16_t> f;
  for (const auto& r : w.records) f.push_back(r.Function());
  return f;
}

TEST(WmfWriter, TheFrameAndThePublishedParameterOrder) {
  testsupport::TempDir dir;
  const Written w = WriteAndRead(dir, [](WmfWriterDC& dc) {
    dc.MoveTo(1, 2);
    dc.LineTo(3, 4);
    dc.Rectangle(10, 20, 30, 40);
    const IntPoint pts[3] = {{5, 6}, {7, 8}, {9, 10}};
    dc.Polyline(pts, 3);
  });
  ASSERT_GE(w.records.size(), 8u);
  EXPECT_EQ(w.records[0].Function(), wmfrec::kSetMapMode);
  EXPECT_EQ(w.records[0].U(0), 8);
  EXPECT_EQ(w.records[1].Function(), wmfrec::kSetWindowOrg);
  // The window comes from the box given to the writer: the origin is its top -20 and left -10, the
  // extent 480 + 20 = 500 high and 990 + 10 = 1000 wide.
  EXPECT_EQ(w.records[1].I(0), -20) << "y first";
  EXPECT_EQ(w.records[1].I(1), -10);
  EXPECT_EQ(w.records[2].Function(), wmfrec::kSetWindowExt);
  EXPECT_EQ(w.records[2].I(0), 500);
  EXPECT_EQ(w.records[2].I(1), 1000);
  // Gives the first record with this function number, which is enough here because each kind
  // looked up is drawn once.
  const auto find = [&](std::uint16_t f) -> const WmfRecord& {
    for (const auto& r : w.records)
      if (r.Function() == f) return r;
    // Static, because the lambda returns a reference and a plain local would be gone by the time
    // the caller reads it.
    static WmfRecord none;
    return none;
  };
  EXPECT_EQ(find(wmfrec::kMoveTo).I(0), 2) << "a single point: y then x";
  EXPECT_EQ(find(wmfrec::kMoveTo).I(1), 1);
  const WmfRecord& rect = find(wmfrec::kRectangle);
  EXPECT_EQ(rect.I(0), 40) << "bottom, right, top, left";
  EXPECT_EQ(rect.I(1), 30);
  EXPECT_EQ(rect.I(2), 20);
  EXPECT_EQ(rect.I(3), 10);
  const WmfRecord& line = find(wmfrec::kPolyline);
  EXPECT_EQ(line.I(0), 3);
  EXPECT_EQ(line.I(1), 5) << "a point array: x then y";
  EXPECT_EQ(line.I(2), 6);
  // The header's sizes: the whole file in words, the largest record.
  EXPECT_EQ(2 * w.header.sizeWords, w.bytes.size());
  // Words counts the parameters alone. The 3 added are the record's own head: two words of size
  // and one of function number.
  std::uint32_t largest = 0;
  for (const auto& r : w.records) largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(r.Words() + 3));
  EXPECT_EQ(w.header.maxRecordWords, largest);
}

TEST(WmfWriter, PensAreWrittenOnceAndTheirEntriesReused) {
  testsupport::TempDir dir;
  const Written w = WriteAndRead(dir, [](WmfWriterDC& dc) {
    dc.SelectPen(SolidPen(0x0000FF, 1));
    dc.MoveTo(0, 0);
    dc.LineTo(1, 1);
    dc.LineTo(2, 2);  // the same pen: no new record
    dc.SelectPen(SolidPen(0x00FF00, 3));
    dc.LineTo(3, 3);
    // An equal pen selected anew is the same pen: selections are compared by value, so this adds
    // neither a create nor a select record.
    dc.SelectPen(SolidPen(0x00FF00, 3));
    dc.LineTo(4, 4);
  });
  const auto f = Functions(w);
  EXPECT_EQ(std::count(f.begin(), f.end(), wmfrec::kCreatePen), 2);
  // The first pen is deleted once the second has replaced it. The second is still selected at the
  // end and gets no delete record.
  EXPECT_EQ(std::count(f.begin(), f.end(), wmfrec::kDeleteObject), 1);
  // The second pen takes the lowest free entry while the first is still
  // selected (1), and deleting the first frees entry 0.
  std::vector<int> selected, deleted;
  for (const auto& r : w.records) {
    if (r.Function() == wmfrec::kSelectObject) selected.push_back(r.U(0));
    if (r.Function() == wmfrec::kDeleteObject) deleted.push_back(r.U(0));
  }
  // An assertion and not an expectation, as the lines below index into the vector.
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0], 0);
  EXPECT_EQ(selected[1], 1);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0], 0);
  // Both entries were in use at the same moment, while the second pen was created and the first
  // still selected, so the table needs two places although one was freed later.
  EXPECT_EQ(w.header.objectCount, 2);
  for (const auto& r : w.records)
    if (r.Function() == wmfrec::kCreatePen && r.U(1) == 3) {
      // The colour takes words 3 and 4, after the style and the two words of the width. Only the
      // second pen has width 3, so this looks at that record alone.
      EXPECT_EQ(r.U32(3), 0x00FF00u) << "width and colour";
    }
}

TEST(WmfWriter, LongListsAndTextsInTheirCharacterSet) {
  testsupport::TempDir dir;
  // More points than a signed 16-bit count can state (32767). They run in rows of 900, so x stays
  // below 900 and y reaches 39999 / 900 = 44, inside the writer's box.
  std::vector<IntPoint> many(40000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = IntPoint{static_cast<int>(i % 900), static_cast<int>(i / 900)};
  const Written w = WriteAndRead(dir, [&](WmfWriterDC& dc) {
    dc.Polyline(many.data(), static_cast<int>(many.size()));
    dc.TextOut(5, 6, "caf\xE9 \x80");  // Latin-1: e acute, a control code
    dc.SetTextCharSet(kWmfCharSetSymbol);
    dc.TextOut(5, 16, "\xE9");
  });
  std::size_t points = 0;
  int lines = 0;
  std::vector<std::string> texts;
  std::vector<int> charSets;
  for (const auto& r : w.records) {
    if (r.Function() == wmfrec::kPolyline) {
      ++lines;
      points += static_cast<std::size_t>(r.U(0));
    }
    if (r.Function() == wmfrec::kTextOut) {
      // The text's bytes follow its length word and are filled up to a whole word, so they are cut
      // to the stated length; otherwise a text of odd length would carry its filler byte.
      const auto b = r.BytesFrom(1);
      texts.emplace_back(b.begin(), b.begin() + r.I(0));
    }
    // Five words (height, width, two angles, weight) come first in a font record, then single
    // bytes: italic, underline, strike-out and, at index 3, the character set.
    if (r.Function() == wmfrec::kCreateFont) charSets.push_back(r.BytesFrom(5)[3]);
  }
  EXPECT_EQ(lines, 2) << "split below the 16-bit count";
  // The joint point is in both records. Without it the segment between the two pieces would be
  // missing from the drawing.
  EXPECT_EQ(points, many.size() + 1) << "the second goes on from the first's last point";
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "caf\xE9 ?") << "Windows-1252 has no character for U+0080";
  EXPECT_EQ(texts[1], "\xE9") << "a symbol face keeps its bytes";
  // The change of character set alone makes the writer create a second font.
  ASSERT_EQ(charSets.size(), 2u);
  EXPECT_EQ(charSets[0], 0);
  EXPECT_EQ(charSets[1], 2);
}

TEST(WmfReader, SizesThatDoNotFitAreRefused) {
  // Header: type 1, 9 words, version, size (words), objects, largest, 0.
  const auto metafile = [](std::uint32_t size, std::vector<std::uint8_t> records) {
    // The 18 bytes of a header, numbers low byte first. The size is the one field the caller
    // chooses, so a test can state a size that disagrees with the bytes that follow.
    std::vector<std::uint8_t> b = {1, 0, 9, 0, 0, 3};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    b.insert(b.end(), {0, 0, 3, 0, 0, 0, 0, 0});
    b.insert(b.end(), records.begin(), records.end());
    return b;
  };
  // The end record: a size of three words and function 0, with no parameters.
  const std::vector<std::uint8_t> end = {3, 0, 0, 0, 0, 0};
  // Nine words of header and three of end record make 12, the one size that fits these bytes
  // exactly.
  EXPECT_TRUE(ReadWmfHeader(metafile(12, end)).has_value());
  EXPECT_FALSE(ReadWmfHeader(metafile(13, end)).has_value()) << "a size past the bytes";
  EXPECT_FALSE(ReadWmfHeader(metafile(8, end)).has_value()) << "a size inside the header";
  std::vector<std::uint8_t> bad = metafile(12, end);
  bad[2] = 8;
  EXPECT_FALSE(ReadWmfHeader(bad).has_value()) << "a header of 8 words";

  struct Case {
    const char* what;
    std::vector<std::uint8_t> records;
    bool failed;
    // The number of the record the reader had reached when it stopped, counted from 1.
    std::uint32_t at;
  };
  // A record needs at least three words for its size and function, so two is damage. Bytes that
  // simply run out after a whole record are not: the last case ends without an end record and does
  // not count as failed.
  const Case cases[] = {
      {"a record of two words", {2, 0, 0, 0, 0x13, 0x02, 3, 0, 0, 0, 0, 0}, true, 1},
      {"a record past the end", {50, 0, 0, 0, 0x13, 0x02, 3, 0, 0, 0, 0, 0}, true, 1},
      {"a record of a huge size", {0xFF, 0xFF, 0xFF, 0x7F, 0x13, 0x02}, true, 1},
      {"no end record", {5, 0, 0, 0, 0x13, 0x02, 1, 0, 2, 0}, false, 1},
  };
  for (const Case& c : cases) {
    // The size in the header always agrees with the bytes, so a failure can come from the record
    // alone.
    std::vector<std::uint8_t> b = metafile(static_cast<std::uint32_t>(9 + c.records.size() / 2), c.records);
    WmfRecordReader reader(b);
    WmfRecord r;
    while (reader.Next(r)) {
    }
    EXPECT_EQ(reader.Failed(), c.failed) << c.what;
    EXPECT_EQ(reader.RecordNumber(), c.at) << c.what;
  }
}

TEST(CharSetText, BothWays) {
  struct Case {
    int charSet;
    std::string bytes;
    std::string latin1;
  };
  // Each byte gives exactly one Latin-1 character, with a question mark where Latin-1 has none, so
  // lengths do not change. Set 2 has no code page and passes bytes through.
  const Case cases[] = {
      {0, "\xE9\x80\x93", "\xE9??"},  // e acute; the euro and the en dash are no Latin-1 characters
      {238, "\xE8\xE9", "?\xE9"},    // c caron, e acute
      {204, "\xE0", "?"},            // Cyrillic a
      {161, "\xE1", "?"},            // Greek alpha
      {2, "\xE9\x80", "\xE9\x80"},   // symbol bytes as they are
      {1, "\xE9", "\xE9"},           // the default set is Western
  };
  for (const Case& c : cases) EXPECT_EQ(CharSetToLatin1(c.bytes, c.charSet), c.latin1) << c.charSet;
  // The other direction loses characters too: U+0080 is a control code in Latin-1, and
  // Windows-1252 holds no character for it.
  EXPECT_EQ(Latin1ToCharSet("\xE9\x80", 0), "\xE9?");
  EXPECT_EQ(Latin1ToCharSet("\xE9", 238), "\xE9");
  EXPECT_EQ(Latin1ToCharSet("\xE0", 238), "?") << "a grave is not in Central European";
  EXPECT_EQ(CodePageOfCharSet(0), 1252);
  // Zero stands for no code page, which is why symbol bytes are left as they are.
  EXPECT_EQ(CodePageOfCharSet(2), 0);
}

}  // namespace
