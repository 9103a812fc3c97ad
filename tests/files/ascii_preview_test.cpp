// The text format's extents reader (the drag box of Merge and Insert) and
// its symbol definition reader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/ascii_fixture.h"
#include "platform/memory.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

bool Extents(CHALVDoc& doc, const std::string& text, InsertPreviewBlock& preview) {
  ascii::AsciiMemorySource in(text);
  CHALVRetrieveAscii reader(doc);
  return reader.ReadDrawingExtents(in, preview);
}

// The block of a symbol read, copied out; empty when none was built.
std::vector<std::uint8_t> Symbol(CHALVDoc& doc, const std::string& text) {
  ascii::AsciiMemorySource in(text);
  CHALVRetrieveAscii reader(doc);
  SymbolCacheRecord out;
  if (!reader.ReadSymbol(out, in)) return {};
  std::vector<std::uint8_t> bytes(out.size);
  {
    platform::MemLockGuard<std::uint8_t> lock(out.block);
    std::memcpy(bytes.data(), lock.get(), out.size);
  }
  platform::MemFree(out.block);
  return bytes;
}

std::int32_t HandleCount(const std::vector<std::uint8_t>& block) {
  std::int32_t n = 0;
  std::memcpy(&n, block.data() + symbolblock::kHandleCountOffset, sizeof n);
  return n;
}

}  // namespace

TEST(AsciiExtents, HandlesAndTheDefaultFrame) {
  const struct {
    const char* records;
    int handles;
  } cases[] = {
      // Two equal handle points count once.
      {"0 2 0 0 0 0\n1 1 0\n1 1 0\n", 1},
      {"0 3 0 0 0 0\n1 1 0\n2 1 0\n2 1 0\n", 2},
      // Without record 0 every entity is read through: the default frame.
      {"42 1 0 0 0 0\n8\n1 2 1 0 0 1\n0 0 0\n1 1 0\n3 3 1 0 0 1\n0 0 0\n1 0 0\n0 1 0\nA text\n", 3},
  };
  for (const auto& c : cases) {
    NativeEnv env;
    InsertPreviewBlock preview;
    ASSERT_TRUE(Extents(env.doc, std::string("0 0 10 20 0 0 5\n") + c.records, preview)) << c.records;
    EXPECT_EQ(preview.handleCount, c.handles) << c.records;
    EXPECT_EQ(preview.upper.y, 20.0) << c.records;
    EXPECT_EQ(preview.upper.z, 5.0) << c.records;
  }
}

TEST(AsciiExtents, OtherUnitScaleShrinksAboutTheFirstHandle) {
  NativeEnv env;
  env.doc.m_dDrawingUnit = 1.0;
  InsertPreviewBlock preview;
  ASSERT_TRUE(Extents(env.doc, "0 0 10 20\n20 0 0 0 0 0\n1, 1\n2\n*\n", preview));
  EXPECT_EQ(preview.handleCount, 3);
  EXPECT_EQ(preview.upper.x, 5.0);
  EXPECT_EQ(preview.upper.y, 10.0);
  EXPECT_EQ(preview.handles[2].y, 10.0);
  EXPECT_EQ(preview.lower.z, 0.0);
}

TEST(AsciiExtents, NoDrawingWithoutAnExtentsLine) {
  NativeEnv env;
  InsertPreviewBlock preview;
  EXPECT_FALSE(Extents(env.doc, "1 2 3\n", preview));
}

TEST(AsciiSymbol, BlockOfTheEntitiesAsTheFileHasThem) {
  NativeEnv env;
  std::string dimension = "75 12 1 0 0 1\n";
  for (int i = 0; i < 12; ++i) dimension += std::to_string(i) + " 0 0\n";
  dimension += "KAB12.Xrest\n";
  const std::string text = "0 0 10 10 0 0 0\n20 0 0 0 0 0\n1, 1\n4\n*\n0 2 0 0 0 0\n1 1 1\n1 1 1\n" +
                           std::string("1 2 1 0 -32\n0 0 0\n1 1 0\n") + dimension;
  const std::vector<std::uint8_t> block = Symbol(env.doc, text);
  ASSERT_TRUE(symbolblock::Validate(block));
  // Handles are taken as the file gives them, equal ones too.
  EXPECT_EQ(HandleCount(block), 2);
  double unit = 0.0;
  std::memcpy(&unit, block.data() + symbolblock::kUnitOffset, sizeof unit);
  EXPECT_EQ(unit, 4.0);
  std::vector<symbolblock::RecordView> records;
  symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& r) {
    records.push_back(r);
    return true;
  });
  ASSERT_EQ(records.size(), 2u);
  // A colour index below 1 (field 5 of -32 in a short header) counts as 1.
  EXPECT_EQ(static_cast<ColorRef>(records[0].record.color), StandardColor(1));
  EXPECT_EQ(records[0].pointCount, 2);
  // Character 7 of a linear dimension stays as the file has it.
  EXPECT_EQ(std::string(records[1].text).substr(0, 11), "KBA12.Xrest");
  EXPECT_EQ(block.size(), symbolblock::kFixedBytes + symbolblock::RecordBytes(0, 2) +
                              symbolblock::RecordBytes(records[1].text.size(), 12));
}

TEST(AsciiSymbol, BlockGrowsPastItsFirstRoom) {
  NativeEnv env;
  std::string text = "0 0 10 10 0 0 0\n";
  // Each vector takes 70 + 1 + 2 + 2 * 33 = 139 bytes: 100 of them pass
  // the first 4096 bytes of room.
  for (int i = 0; i < 100; ++i) text += "1 2 1 0 0 1\n0 0 0\n" + std::to_string(i) + " 1 0\n";
  const std::vector<std::uint8_t> block = Symbol(env.doc, text);
  ASSERT_TRUE(symbolblock::Validate(block));
  EXPECT_EQ(block.size(), symbolblock::kFixedBytes + 100 * symbolblock::RecordBytes(0, 2));
}

TEST(AsciiSymbol, NoDefinitionWithoutAnExtentsLine) {
  NativeEnv env;
  EXPECT_TRUE(Symbol(env.doc, "no drawing here\n").empty());
}
