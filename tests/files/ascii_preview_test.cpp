// The text format's extents reader (the drag box of Merge and Insert), its
// symbol definition reader and its thumbnail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/olddims.h"
#include "files/ascii_fixture.h"
#include "platform/draw/image.h"
#include "platform/memory/memory.h"
#include "support/golden.h"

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
  // The block keeps no room beyond what it holds.
  EXPECT_EQ(platform::MemSize(out.block), out.size);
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

TEST(AsciiSymbol, AZeroByteInATextEndsTheText) {
  NativeEnv env;
  // A damaged text line: the record must not claim more text than its
  // zero-terminated text holds, or the block's size and its walk disagree.
  const std::string text = "0 0 10 10 0 0 0\n3 2 1 0 0 1\n0 0 0\n1 0 0\nAB" + std::string(1, '\0') + "CD\n";
  const std::vector<std::uint8_t> block = Symbol(env.doc, text);
  ASSERT_TRUE(symbolblock::Validate(block));
  std::vector<symbolblock::RecordView> records;
  symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& r) {
    records.push_back(r);
    return true;
  });
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(block.size(), symbolblock::kFixedBytes + symbolblock::RecordBytes(records[0].text.size(), 2));
}

TEST(AsciiSymbol, AnArcWhoseFittedEndOverflowsIsLeftOut) {
  NativeEnv env;
  // The arc's end is fitted to its radius of 1e308: the sum comes to no
  // number. The definition was taken with it and failed its own checks;
  // now the arc is left out (and named) as the drawing reader leaves it out,
  // keeping the lines before and after it.
  const std::string text = "0 0 10 10\n1 2 1 0 0 1\n0 0\n1 1\n16 3\n0 0\n1e308 0\n8 3\n1 2 1 0 0 1\n2 2\n3 3\n";
  const std::vector<std::uint8_t> block = Symbol(env.doc, text);
  ASSERT_FALSE(block.empty());
  EXPECT_TRUE(symbolblock::Validate(block));
  std::vector<symbolblock::RecordView> records;
  symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& r) {
    records.push_back(r);
    return true;
  });
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].record.entityType, kEntVector);
  EXPECT_EQ(records[1].record.entityType, kEntVector);
}

TEST(AsciiSymbol, NoDefinitionWithoutAnExtentsLine) {
  NativeEnv env;
  EXPECT_TRUE(Symbol(env.doc, "no drawing here\n").empty());
}

namespace {

constexpr std::uint32_t kWhitePixel = 0xFFFFFFu;

// Two lines crossing a 40 x 20 box, one red, one of a standard colour.
const char kCrossedBox[] =
    "0 0 40 20\n"
    "1 2 1 0 0 1 0 0 0 255 0 0\n0 0\n40 20\n"
    "1 2 1 0 0 4\n0 20\n40 0\n";

// The columns and rows that hold other than white paper.
struct InkBox {
  int left, right, top, bottom;
};
InkBox Ink(const platform::Image& image) {
  InkBox box{image.Width(), -1, image.Height(), -1};
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if ((image.Pixel(x, y) & kWhitePixel) != kWhitePixel) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

platform::Bitmap Thumbnail(CHALVDoc& doc, const std::string& text, PictureSize size, int* result) {
  ascii::AsciiMemorySource in(text);
  return RenderAsciiThumbnail(doc, in, size, nullptr, result);
}

}  // namespace

TEST(AsciiThumbnail, SitsCentredAtNinetyPercent) {
  NativeEnv env;
  int result = 0;
  const platform::Bitmap bitmap = Thumbnail(env.doc, kCrossedBox, kLargeIconSize, &result);
  ASSERT_EQ(result, 1);
  ASSERT_FALSE(bitmap.IsNull());
  const platform::Image& image = bitmap.Image();
  ASSERT_EQ(image.Width(), kLargeIconSize.width);
  ASSERT_EQ(image.Height(), kLargeIconSize.height);
  // The drawing is twice as wide as high: 90 % of the 24 pixels, centred.
  const InkBox ink = Ink(image);
  ASSERT_GE(ink.right, ink.left);
  EXPECT_NEAR(ink.right - ink.left + 1, 0.9 * kLargeIconSize.width, 1.5);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, (kLargeIconSize.width - 1) / 2.0, 1.0);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (kLargeIconSize.height - 1) / 2.0, 1.0);

  testsupport::CompareWithGolden(image, "ascii_thumbnail_24x23.png");
}

TEST(AsciiThumbnail, WithoutExtentsOnlyThePaper) {
  NativeEnv env;
  int result = 0;
  const platform::Bitmap bitmap = Thumbnail(env.doc, "no drawing here\n1 2 1 0 0 1\n0 0\n9 9\n", kSmallIconSize, &result);
  ASSERT_EQ(result, 1);
  ASSERT_FALSE(bitmap.IsNull());
  EXPECT_LT(Ink(bitmap.Image()).right, 0) << "nothing is drawn";
  EXPECT_EQ(env.doc.GetEntityCount(), 0);
}

TEST(AsciiThumbnail, GridRowsAreDrawnAndAFileCutShortStillGivesAPicture) {
  // A grid of two rows of three points across the box; then the same
  // drawing cut inside its second row.
  const std::string grid = "0 0 40 20\n32 2 1 0 0 1\n33 3 1 0 0 1\n0 0\n20 0\n40 0\n33 3 1 0 0 1\n0 20\n20 20\n40 20\n";
  for (const std::string& text : {grid, grid.substr(0, grid.size() - 12)}) {
    NativeEnv env;
    int result = 0;
    const platform::Bitmap bitmap = Thumbnail(env.doc, text, kLargeIconSize, &result);
    ASSERT_EQ(result, 1);
    const InkBox ink = Ink(bitmap.Image());
    EXPECT_NEAR(ink.right - ink.left + 1, 0.9 * kLargeIconSize.width, 1.5) << text;
    EXPECT_EQ(env.doc.GetEntityCount(), 0);
  }
}

TEST(AsciiSymbol, OlderLinearDimensionIsRebuiltTheAngularKeptAsRead) {
  NativeEnv env;
  const std::string text = "0 0 10 10 0 0 0\n"
                           "18 8 1 0 0 1\n0 0 0\n10 0 0\n0 5 0\n10 5 0\n0 6 0\n10 6 0\n0 0 0\n3 0 0\n"
                           "19 9 1 0 0 1\n0 0 0\n10 0 0\n0 10 0\n8 8 0\n9 9 0\n7 7 0\n6 6 0\n0 0 0\n16 0 0\n";
  const std::vector<std::uint8_t> block = Symbol(env.doc, text);
  ASSERT_TRUE(symbolblock::Validate(block));
  std::vector<symbolblock::RecordView> records;
  symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& r) {
    records.push_back(r);
    return true;
  });
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].record.entityType, kEntDimFirst + 1);
  EXPECT_EQ(records[0].pointCount, kRebuiltLinearDimensionPoints);
  const std::string settings = OldLinearDimensionSettings();
  EXPECT_EQ(std::string(records[0].text).substr(0, settings.size()), settings);
  EXPECT_EQ(records[1].record.entityType, 19);
  EXPECT_EQ(records[1].pointCount, kOldAngularDimensionPoints);
}
