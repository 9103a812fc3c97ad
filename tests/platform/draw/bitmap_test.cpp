/*
 * Checks how images turn into 24-bit device-independent bitmaps and back, and how bitmaps and
 * drawing contexts read and write such rows. Most conversions start from a pattern whose pixels
 * depend on their place, so a swapped row, column or colour channel makes the comparison fail.
 * Further tests cover the search for the nearest palette entry and a context that logs the calls
 * made on it, with or without an image to draw into.
 */
#include "platform/draw/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/draw/image.h"

#include "platform/draw/palette.h"
#include "platform/draw/recordingdc.h"

namespace {

using namespace platform;

// Red grows with x, green with y, and blue with both. In wide images red wraps around: x = 16
// gives 640, whose low byte is 128, and the excess bit falls into the alpha byte, where all bits
// are already set.
platform::Image Pattern(int w, int h) {
  platform::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, 0xFF000000u | (x * 40) << 16 | (y * 30) << 8 | (x + y));
  return img;
}

// ---- Device-independent bitmaps ---------------------------------------------

TEST(BitmapDib, RowStrideIsPaddedToFourBytes) {
  struct Case {
    int width;
    std::size_t stride;
  };
  // A pixel takes 3 bytes and a row is rounded up to a multiple of 4. Width 5 gives 15 and so 16,
  // while width 4 gives 12 and needs no padding.
  for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{0, 0}}) {
    EXPECT_EQ(DibRowStride(c.width, 24), c.stride) << c.width;
  }
}

TEST(BitmapDib, PackedLayoutIsHeaderThenBottomRowFirstInBlueGreenRed) {
  platform::Image img(3, 2);
  img.Fill(0xFF000000u);
  img.SetPixel(0, 1, 0xFF112233u);  // bottom-left: red 0x11, green 0x22, blue 0x33
  img.SetPixel(2, 0, 0xFFAABBCCu);  // top-right
  const std::vector<std::uint8_t> dib = ImageToPackedDib24(img);
  // The header takes 40 bytes. Each row has 3 * 3 = 9 bytes, padded to 12, so the whole is 64
  // bytes.
  ASSERT_EQ(dib.size(), 40u + 2 * 12);
  EXPECT_EQ(dib[0], 40);
  // Header fields are little-endian. The values here are below 256, so looking at the lowest byte
  // of each is enough.
  EXPECT_EQ(dib[4], 3);   // width
  EXPECT_EQ(dib[8], 2);   // height, positive: bottom-up
  EXPECT_EQ(dib[12], 1);  // planes
  EXPECT_EQ(dib[14], 24);
  EXPECT_EQ(dib[20], 24);  // image size
  const std::uint8_t* bits = dib.data() + 40;
  EXPECT_EQ(bits[0], 0x33);
  EXPECT_EQ(bits[1], 0x22);
  EXPECT_EQ(bits[2], 0x11);
  EXPECT_EQ(bits[9], 0);  // padding
  // The second row in memory is the top row of the image. Its third pixel starts at byte 6 with
  // blue, and red follows at byte 8.
  EXPECT_EQ(bits[12 + 6], 0xCC);
  EXPECT_EQ(bits[12 + 8], 0xAA);
}

TEST(BitmapDib, RoundTripKeepsEveryPixel) {
  // All three widths need padding (3 to 4, 15 to 16 and 51 to 52 bytes), so a padding byte taken
  // for a pixel would spoil the result.
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{17, 9}}) {
    const platform::Image img = Pattern(w, h);
    const std::vector<std::uint8_t> dib = ImageToPackedDib24(img);
    platform::Image back;
    ASSERT_TRUE(PackedDibToImage(dib.data(), dib.size(), &back));
    EXPECT_EQ(back, img);
  }
}

TEST(BitmapDib, RejectsUnsupportedOrShortData) {
  const platform::Image img = Pattern(4, 4);
  std::vector<std::uint8_t> dib = ImageToPackedDib24(img);
  platform::Image out;
  // One missing byte at the end of the pixels is enough to refuse the data, and 39 bytes do not
  // even hold the header.
  EXPECT_FALSE(PackedDibToImage(dib.data(), dib.size() - 1, &out));
  EXPECT_FALSE(PackedDibToImage(dib.data(), 39, &out));
  std::vector<std::uint8_t> eight = dib;
  // Byte 14 is the low byte of the bits per pixel. The later cases change the compression at byte
  // 16 and the number of colours at byte 32.
  eight[14] = 8;
  EXPECT_FALSE(PackedDibToImage(eight.data(), eight.size(), &out));
  std::vector<std::uint8_t> packed = dib;
  packed[16] = 1;  // compressed
  EXPECT_FALSE(PackedDibToImage(packed.data(), packed.size(), &out));
  std::vector<std::uint8_t> table = dib;
  // 200 colours of 4 bytes each would put the pixels 800 bytes further on, past the end of the
  // data.
  table[32] = 200;  // a colour table that is not there
  EXPECT_FALSE(PackedDibToImage(table.data(), table.size(), &out));
  // None of the refused calls has touched the output image.
  EXPECT_TRUE(out.IsNull());
}

TEST(BitmapDib, TopDownDibIsReadTheRightWayUp) {
  const platform::Image img = Pattern(3, 2);
  std::vector<std::uint8_t> bits = ImageToDib24Bits(img);
  // Swap the two rows and mark the header top-down.
  std::vector<std::uint8_t> swapped(bits.begin() + 12, bits.end());
  swapped.insert(swapped.end(), bits.begin(), bits.begin() + 12);
  // The negative height says that the first row in memory is the top one. The rows are 12 bytes
  // long, which is where the data was cut above.
  DibInfoHeader h = MakeDib24Header(3, -2);
  platform::Image out;
  ASSERT_TRUE(Dib24BitsToImage(h, swapped.data(), swapped.size(), &out));
  EXPECT_EQ(out, img);
}

TEST(BitmapDib, GetAndSetDIBitsCountRowsFromTheBottom) {
  Bitmap bmp(Pattern(5, 4));
  std::vector<std::uint8_t> bits;
  EXPECT_EQ(bmp.GetDIBits(0, 4, &bits), 4);
  EXPECT_EQ(bits, ImageToDib24Bits(bmp.Image()));
  // Row 3 counted from the bottom of 4 rows is the top one. Ten rows are asked for, but the call
  // returns the number it could give, and the buffer starts with that row.
  EXPECT_EQ(bmp.GetDIBits(3, 10, &bits), 1);  // only the top row is left
  // The first byte of a pixel is its blue part, the lowest byte of the image's pixel value, which
  // the cast keeps.
  EXPECT_EQ(bits[0], static_cast<std::uint8_t>(bmp.Image().Pixel(0, 0)));

  Bitmap blank(5, 4, 0);
  const std::vector<std::uint8_t> all = ImageToDib24Bits(bmp.Image());
  EXPECT_EQ(blank.SetDIBits(0, 4, all.data(), all.size()), 4);
  EXPECT_EQ(blank.Image(), bmp.Image());
  // A row of width 5 takes 16 bytes. Four rows are asked for, but the size given limits the copy
  // to one.
  EXPECT_EQ(blank.SetDIBits(0, 4, all.data(), 16), 1);  // room for one row only
}

TEST(BitmapDib, StretchDIBitsScalesNearestNeighbour) {
  const platform::Image img = Pattern(2, 2);
  const std::vector<std::uint8_t> bits = ImageToDib24Bits(img);
  const DibInfoHeader h = MakeDib24Header(2, 2);
  ImageDC dc(8, 8);
  // The 2 by 2 source fills the columns and rows 2 to 5, so each source pixel covers a 2 by 2
  // block: 2 and 3 come from source 0, 4 and 5 from source 1. The result is the height drawn, 4,
  // and pixel (6, 6) just outside stays white.
  EXPECT_EQ(dc.StretchDIBits(2, 2, 4, 4, 0, 0, 2, 2, bits.data(), bits.size(), h, kSrcCopy), 4);
  EXPECT_EQ(dc.Image().Pixel(2, 2), img.Pixel(0, 0));
  EXPECT_EQ(dc.Image().Pixel(3, 3), img.Pixel(0, 0));
  EXPECT_EQ(dc.Image().Pixel(5, 2), img.Pixel(1, 0));
  EXPECT_EQ(dc.Image().Pixel(5, 5), img.Pixel(1, 1));
  EXPECT_EQ(dc.Image().Pixel(6, 6), 0xFFFFFFFFu);
  EXPECT_EQ(dc.SetDIBitsToDevice(0, 0, 2, 2, 0, 0, bits.data(), bits.size(), h), 2);
  EXPECT_EQ(dc.Image().Pixel(1, 0), img.Pixel(1, 0));
  // With one byte missing nothing is drawn and the result is 0.
  EXPECT_EQ(dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, bits.data(), bits.size() - 1, h, kSrcCopy), 0);
}

// ---- Palettes ---------------------------------------------------------------

TEST(Palette, NearestColourPicksClosestEntryFirstOnTies) {
  Palette p;
  // An empty palette has no index to give, so the result is -1. The nearest colour is then the
  // colour asked for, without its top byte.
  EXPECT_EQ(p.NearestIndex(0x123456), -1);
  EXPECT_EQ(p.NearestColor(0x02123456), 0x123456u);
  p.Append(Rgb(0, 0, 0));
  p.Append(Rgb(255, 255, 255));
  p.Append(Rgb(200, 0, 0));
  // By squared distance the colour is 20² + 20² + 10² = 900 away from entry 2 and 32900 from
  // black.
  EXPECT_EQ(p.NearestIndex(Rgb(180, 20, 10)), 2);
  EXPECT_EQ(p.NearestIndex(Rgb(230, 230, 230)), 1);
  EXPECT_EQ(p.NearestIndex(Rgb(0, 0, 0)), 0);
  // The same colour is now at 2 and 3, and the lower index must win.
  p.Append(Rgb(200, 0, 0));
  EXPECT_EQ(p.NearestIndex(Rgb(200, 0, 0)), 2);
}

// ---- Recording context ------------------------------------------------------

TEST(RecordingDc, RecordsCallsWithArgumentsAndState) {
  RecordingDC dc(100, 50);
  dc.SelectPen(SolidPen(0x0000FF, 2));
  dc.SetROP2(kR2NotXorPen);
  dc.MoveTo(1, 2);
  dc.LineTo(3, 4);
  const IntPoint pts[] = {{0, 0}, {5, 5}, {9, 1}};
  dc.Polyline(pts, 3);
  dc.Polygon(pts, 3);
  // LineTo moved the position to its end point, while Polyline and Polygon leave it alone.
  EXPECT_EQ(dc.GetCurrentPosition(), (IntPoint{3, 4}));
  // This context has no image behind it, so there is no pixel to read. The clip box is still known
  // from the size given.
  EXPECT_EQ(dc.GetPixel(1, 1), kClrInvalid);
  IntRect box;
  EXPECT_EQ(dc.GetClipBox(&box), kSimpleRegion);
  EXPECT_EQ(box, (IntRect{0, 0, 100, 50}));

  // LineTo and Polygon are recorded once, not as the calls they use.
  ASSERT_EQ(dc.Calls().size(), 6u);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
  EXPECT_EQ(dc.CountOf("PolyPolygon"), 0);
  // Selecting the pen, setting the mode and moving are recorded too, so LineTo is the fourth call.
  // The queries above add no entries.
  const DcCall& line = dc.Calls()[3];
  EXPECT_EQ(line.name, "LineTo");
  // The entry holds the start point as well, taken from the position MoveTo left. With the pen and
  // mode stored in it, a call can be checked without replaying those before it.
  EXPECT_EQ(line.points, (std::vector<IntPoint>{{1, 2}, {3, 4}}));
  EXPECT_EQ(line.pen, SolidPen(0x0000FF, 2));
  EXPECT_EQ(line.rop2, kR2NotXorPen);
  EXPECT_EQ(dc.CallsNamed("Polyline")[0].points.size(), 3u);
  EXPECT_EQ(dc.Calls()[0].args, (std::vector<std::int64_t>{kPenSolid, 2, 0x0000FF}));
}

TEST(RecordingDc, DrawsIntoAGivenImageAsWell) {
  platform::Image img(10, 10);
  img.Fill(0xFFFFFFFFu);
  RecordingDC dc(&img);
  // A colour has no alpha, so 0 is stored in the image as opaque black, 0xFF000000, and read back
  // through the context as 0.
  dc.SetPixel(2, 3, 0);
  EXPECT_EQ(img.Pixel(2, 3), 0xFF000000u);
  EXPECT_EQ(dc.GetPixel(2, 3), 0u);
  EXPECT_EQ(dc.CountOf("SetPixel"), 1);
}

}  // namespace
