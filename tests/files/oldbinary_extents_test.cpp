// The lighter readings of old binary drawings: extents and handle points
// for Merge's drag box, symbol definition blocks, and thumbnails.

#include <gtest/gtest.h>

#include <cmath>

#include "files/oldbinary.h"
#include "oldbinary_fixture.h"
#include "platform/draw/image.h"
#include "support/golden.h"

using namespace oldbinfixture;

namespace {

// Each test wraps bytes, from a fixture file or from a Builder, in a MemoryTagSource and hands it
// to a reader made on the test's document. The document supplies the drawing unit that distances
// are scaled to, and the application the paper colour, so a test changes these before it reads.
// Results come back outside the document, as a preview block, a symbol block or a bitmap. A symbol
// block is a platform memory handle that the test locks to look inside and frees itself.
class OldBinaryExtents : public OldBinaryTest {};

// Cyan as the images hold it (red in the high byte).
constexpr std::uint32_t kCyanPixel = 0x00FFFFu;

// A failed EXPECT does not stop the test, so a refused file still returns its preview block.
// Callers therefore assert handleCount before they index handles.
InsertPreviewBlock Extents(CHALVDoc& doc, const Bytes& bytes) {
  MemoryTagSource in(bytes);
  InsertPreviewBlock preview;
  EXPECT_TRUE(CHALVRetrieveBinary(doc).ReadDrawingExtents(in, preview));
  return preview;
}

TEST_F(OldBinaryExtents, HandlePointsOrTheExtentsCorners) {
  const InsertPreviewBlock one = Extents(doc, Fixture("merge_handles.hw2"));
  ASSERT_EQ(one.handleCount, 1) << "the repeated handle point counts once";
  EXPECT_DOUBLE_EQ(one.handles[0].x, 15.0);
  EXPECT_DOUBLE_EQ(one.handles[0].y, 10.0);

  // This file's extents run from (5, 5) to (25, 15). With no handle points, the corners stand in:
  // the second is the lower right (25, 5), the third lies at the upper y of 15.
  const InsertPreviewBlock corners = Extents(doc, Fixture("merge_source.hw2"));
  ASSERT_EQ(corners.handleCount, 3);
  EXPECT_DOUBLE_EQ(corners.handles[1].x, 25.0);
  EXPECT_DOUBLE_EQ(corners.handles[1].y, 5.0);
  EXPECT_DOUBLE_EQ(corners.handles[2].y, 15.0);
  EXPECT_DOUBLE_EQ(corners.upper.x, 25.0);
}

TEST_F(OldBinaryExtents, AFileUnitOfHalfTheDocumentsDoublesTheDistances) {
  // The factor is 20 / 10 = 2, so x becomes 5 + (25 - 5) * 2 = 45 and the upper y 5 + (15 - 5) * 2
  // = 25.
  doc.m_dDrawingUnit = 20.0;  // the file's unit is 10
  const InsertPreviewBlock p = Extents(doc, Fixture("merge_unit.hw2"));
  ASSERT_EQ(p.handleCount, 3);
  EXPECT_DOUBLE_EQ(p.handles[0].x, 5.0) << "scaled about the first handle";
  EXPECT_DOUBLE_EQ(p.handles[1].x, 45.0);
  EXPECT_DOUBLE_EQ(p.upper.y, 25.0);
}

TEST_F(OldBinaryExtents, RefusedFilesGiveNoExtentsThumbnailOrSymbol) {
  Builder b;
  // 999 is one below the lowest kind accepted; version and real size are valid, so the kind alone
  // causes the refusal.
  b.Header(999, 4, 8).End();
  MemoryTagSource in(b.bytes);
  InsertPreviewBlock preview;
  EXPECT_FALSE(CHALVRetrieveBinary(doc).ReadDrawingExtents(in, preview));
  MemoryTagSource again(b.bytes);
  SymbolCacheRecord symbol;
  EXPECT_FALSE(CHALVRetrieveBinary(doc).ReadSymbol(symbol, again));
  EXPECT_EQ(symbol.block, nullptr);
  MemoryTagSource thumb(b.bytes);
  // Starts at -1 so that the 0 expected below must have been written by the renderer.
  int result = -1;
  EXPECT_TRUE(RenderOldBinaryThumbnail(doc, thumb, kLargeIconSize, nullptr, &result).IsNull());
  EXPECT_EQ(result, 0);
}

// The records of a symbol block, walked as the symbol drawer walks them.
std::vector<symbolblock::RecordView> Records(const SymbolCacheRecord& symbol, double* unit = nullptr) {
  std::vector<symbolblock::RecordView> out;
  // The lock ends on return, so callers use only the number of records and their point counts.
  const platform::MemLockGuard<const std::uint8_t> bytes(symbol.block);
  const std::span<const std::uint8_t> block(bytes.get(), symbol.size);
  EXPECT_TRUE(symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& r) {
    out.push_back(r);
    return true;
  }));
  // Copied as bytes, so the offset need not be aligned for a double.
  if (unit) std::memcpy(unit, bytes.get() + symbolblock::kUnitOffset, sizeof *unit);
  return out;
}

TEST_F(OldBinaryExtents, SymbolBlocksHoldEveryEntityAndTheUnit) {
  SymbolCacheRecord symbol;
  const Bytes unitFile = Fixture("merge_unit.hw2");
  MemoryTagSource in(unitFile);
  ASSERT_TRUE(CHALVRetrieveBinary(doc).ReadSymbol(symbol, in));
  double unit = 0.0;
  const auto records = Records(symbol, &unit);
  EXPECT_EQ(records.size(), 1u);
  EXPECT_DOUBLE_EQ(unit, 10.0) << "a unit after the extents is the file's";
  // Freed before the same record is filled again below, or the first handle would be lost.
  platform::MemFree(symbol.block);
  EXPECT_EQ(doc.GetEntityCount(), 0) << "a symbol's entities never enter the document";

  // Two hundred entities of ten points grow the block several times.
  Builder b;
  b.Header(1000, 4, 8);
  for (int i = 0; i < 200; ++i) {
    // The two header bytes hold one word, the point count; ten x values follow, then ten y values.
    // Coordinates alone come to 200 * 20 * 8 = 32000 bytes.
    b.Head(1, 2).Put<std::int16_t>(10);
    for (int axis = 0; axis < 2; ++axis)
      for (int k = 0; k < 10; ++k) b.Put(static_cast<double>(i + k));
  }
  b.End();
  MemoryTagSource many(b.bytes);
  ASSERT_TRUE(CHALVRetrieveBinary(doc).ReadSymbol(symbol, many));
  const auto all = Records(symbol);
  ASSERT_EQ(all.size(), 200u);
  EXPECT_EQ(all[199].pointCount, 10);
  platform::MemFree(symbol.block);
}

TEST_F(OldBinaryExtents, ThumbnailSitsCentredAtNinetyPercent) {
  const Bytes file = Fixture("thumbnail.hw2");
  MemoryTagSource in(file);
  int result = 0;
  const platform::Bitmap bitmap = RenderOldBinaryThumbnail(doc, in, kLargeIconSize, nullptr, &result);
  ASSERT_EQ(result, 1);
  ASSERT_FALSE(bitmap.IsNull());
  const platform::Image& image = bitmap.Image();
  // The drawing is twice as wide as high: 90 % of the 24 pixels, centred.
  int left = image.Width(), right = -1;
  // Finds the outermost columns that are not white, ignoring the top byte. A blank image leaves
  // right at -1 and fails the assertion below.
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if ((image.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, left);
  // 0.9 * 24 is 21.6, so widths of 21 to 23 pass; columns 0 to 23 have their centre at 11.5.
  EXPECT_NEAR(right - left + 1, 0.9 * 24, 1.5);
  EXPECT_NEAR((left + right) / 2.0, 11.5, 1.0);

  const std::string golden = std::string(HALV_TEST_DATA_DIR) + "/oldbinary/thumbnail_24x23.png";
  // An update run writes the image and returns without comparing, but only after the geometry
  // checks above have passed their assertions.
  if (testsupport::UpdateGolden()) {
    ASSERT_TRUE(platform::ImageSavePng(image, golden));
    return;
  }
  platform::Image expected;
  ASSERT_TRUE(platform::ImageLoadPng(golden, expected)) << golden;
  EXPECT_EQ(testsupport::DifferingPixelShare(image, expected), 0.0);
}

TEST_F(OldBinaryExtents, ARedLineOnRedPaperIsDrawnInCyan) {
  // The paper colour holds red in its low byte, the reverse of the image pixels.
  env.app.app.m_crPaperColor = 0x020000FF;
  const Bytes file = Fixture("thumbnail.hw2");
  MemoryTagSource in(file);
  const platform::Bitmap bitmap = RenderOldBinaryThumbnail(doc, in, {100, 50}, nullptr);
  ASSERT_FALSE(bitmap.IsNull());
  bool cyan = false;
  const platform::Image& image = bitmap.Image();
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) cyan = cyan || (image.Pixel(x, y) & 0xFFFFFFu) == kCyanPixel;
  EXPECT_TRUE(cyan);
}

}  // namespace
