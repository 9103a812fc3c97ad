/*
 * Checks that raster images survive encoding and decoding as BMP and JPEG, through files and
 * through memory, and that refused input leaves the caller's image as it was. A small picture with
 * marked corners is encoded to bytes, which are then decoded whole or cut short. Handmade BMP
 * headers claim sizes that their data does not back. BMP results are compared exactly, while JPEG
 * loses detail and is held only to its size and to nearby colours.
 */
#include "platform/draw/rasterimage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/draw/image.h"
#include "support/tempdir.h"

namespace {

using platform::ImageFileFormat;
using platform::RasterImage;

// A small image with distinct corners, so flips and channel swaps show.
RasterImage Pattern(int width = 8, int height = 6) {
  // The corners are red, green and blue, with the bottom right one left white like the ground.
  // Both sides must be at least 2, or the corners would overwrite each other.
  platform::Image image(width, height, 0xFFFFFFFFu);
  image.SetPixel(0, 0, 0xFFFF0000u);
  image.SetPixel(width - 1, 0, 0xFF00FF00u);
  image.SetPixel(0, height - 1, 0xFF0000FFu);
  return RasterImage(image);
}

std::vector<std::uint8_t> Encoded(const RasterImage& image, ImageFileFormat format) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(platform::ImageEncode(image, format, bytes));
  return bytes;
}

void PutLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // Writes the low byte first whatever the byte order of the host. The vector must already hold
  // four bytes from `at`, since nothing is resized here.
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The header of a 24-bit BMP claiming width x height, with no pixel data.
std::vector<std::uint8_t> BmpHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  // A 14-byte file header plus a 40-byte info header. Fields not set below stay zero, which for
  // the compression field means uncompressed.
  std::vector<std::uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  // File size, offset of the pixel data and size of the info header, in that order. The first two
  // are both 54 because nothing follows the headers.
  PutLe32(b, 2, 54);
  PutLe32(b, 10, 54);
  PutLe32(b, 14, 40);
  PutLe32(b, 18, width);
  PutLe32(b, 22, height);
  b[26] = 1;
  b[28] = 24;
  return b;
}

TEST(RasterImageFile, BmpRoundTripKeepsEveryPixel) {
  testsupport::TempDir dir;
  const RasterImage source = Pattern();
  const std::string path = dir.File("pattern.bmp");
  ASSERT_TRUE(platform::ImageSave(source, path, ImageFileFormat::kBmp));
  RasterImage back;
  ASSERT_TRUE(platform::ImageLoadFile(back, path));
  ASSERT_EQ(back.Width(), 8);
  ASSERT_EQ(back.Height(), 6);
  EXPECT_EQ(back.Image(), source.Image());
  EXPECT_EQ(back.Dib24Bits(), source.Dib24Bits());
}

TEST(RasterImageFile, JpegRoundTripKeepsSizeAndRoughColours) {
  testsupport::TempDir dir;
  const platform::Image flat(16, 16, 0xFFC8285Au);  // 200, 40, 90
  const std::string path = dir.File("flat.jpg");
  ASSERT_TRUE(platform::ImageSave(RasterImage(flat), path, ImageFileFormat::kJpeg));
  RasterImage back;
  ASSERT_TRUE(platform::ImageLoadFile(back, path));
  EXPECT_EQ(back.Width(), 16);
  EXPECT_EQ(back.Height(), 16);
  EXPECT_EQ(back.SourceBitsPerPixel(), 24);
  // The picture is one flat colour, so a pixel in the middle should come back nearly unchanged.
  // The tolerance of 8 allows for JPEG's rounding.
  const QRgb pixel = back.Image().Pixel(8, 8);
  EXPECT_NEAR(qRed(pixel), 200, 8);
  EXPECT_NEAR(qGreen(pixel), 40, 8);
  EXPECT_NEAR(qBlue(pixel), 90, 8);
}

TEST(RasterImageFile, SourceDepthOfPalettedBmpIsKept) {
  QImage indexed(4, 4, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  indexed.fill(1);
  std::vector<std::uint8_t> bytes;
  {
    QByteArray data;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(indexed.save(&buffer, "BMP"));
    bytes.assign(data.begin(), data.end());
  }
  RasterImage image;
  ASSERT_TRUE(platform::ImageLoadFromMemory(bytes.data(), bytes.size(), image));
  // An upper bound, not an exact depth, because a two-colour palette may also be stored with fewer
  // than 8 bits a pixel.
  EXPECT_LE(image.SourceBitsPerPixel(), 8);
  EXPECT_EQ(image.Image().Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(RasterImageMemory, DecodesWhatEncodeGives) {
  const RasterImage source = Pattern(5, 3);
  const std::vector<std::uint8_t> bytes = Encoded(source, ImageFileFormat::kBmp);
  RasterImage back;
  ASSERT_TRUE(platform::ImageLoadFromMemory(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Image(), source.Image());
}

TEST(RasterImageMemory, RefusesDamagedDataAndLeavesTheImageAlone) {
  const std::vector<std::uint8_t> bmp = Encoded(Pattern(), ImageFileFormat::kBmp);
  const std::vector<std::uint8_t> jpeg = Encoded(Pattern(), ImageFileFormat::kJpeg);
  const std::vector<std::uint8_t> garbage(200, 0x5A);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"garbage", garbage},
      {"BMP cut inside its header", {bmp.begin(), bmp.begin() + 20}},
      {"JPEG cut after its markers", {jpeg.begin(), jpeg.begin() + 24}},
      {"BMP header claiming 40000 x 40000", BmpHeaderClaiming(40000, 40000)},
      {"BMP header claiming 20000 x 20000 (over 256 MB)", BmpHeaderClaiming(20000, 20000)},
      {"65-byte BMP claiming 30720 x 2071 (254 MB)", [] {
         // 30720 * 2071 * 4 is 254,484,480 bytes, just under the 256 MB limit, so the size alone
         // does not rule it out. What gives the claim away is the data: only 11 bytes follow the
         // 54-byte header.
         std::vector<std::uint8_t> b = BmpHeaderClaiming(30720, 2071);
         b.resize(65, 0x7F);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    // Starts 2 pixels wide, a width that none of the cases has, so a refused load that still
    // changed the image would show.
    RasterImage image = Pattern(2, 2);
    EXPECT_FALSE(platform::ImageLoadFromMemory(c.data.data(), c.data.size(), image)) << c.what;
    EXPECT_EQ(image.Width(), 2) << c.what;
  }
  RasterImage image;
  EXPECT_FALSE(platform::ImageLoadFromMemory(nullptr, 10, image));
  EXPECT_FALSE(platform::ImageLoadFromMemory(bmp.data(), 0, image));
}

TEST(RasterImageMemory, WellCompressedLargeImagesStillDecode) {
  // A plain 3000 x 3000 picture packs into a few kilobytes of JPEG.
  const platform::Image plain(3000, 3000, 0xFF2878C8u);
  // The counterpart of the 65-byte BMP above: a few kilobytes rightly stand for 36 MB of pixels
  // here, so a check of data size against claimed size must not refuse strong compression.
  const std::vector<std::uint8_t> jpeg = Encoded(RasterImage(plain), ImageFileFormat::kJpeg);
  RasterImage back;
  ASSERT_TRUE(platform::ImageLoadFromMemory(jpeg.data(), jpeg.size(), back)) << jpeg.size() << " bytes";
  EXPECT_EQ(back.Width(), 3000);
}

// The readers' allocation limit is one for the whole process: decoding a
// small image must not leave it so low that a large picture no longer loads.
TEST(RasterImageMemory, ADecodeLeavesTheReadersLimitAsItWas) {
  const std::vector<std::uint8_t> small = Encoded(Pattern(5, 3), ImageFileFormat::kBmp);
  RasterImage back;
  // The small decode has to come first. A limit fitted to its size and left in place would then
  // make the large PNG below fail.
  ASSERT_TRUE(platform::ImageLoadFromMemory(small.data(), small.size(), back));
  const platform::Image plain(3000, 3000, 0xFF2878C8u);  // 36 MB of pixels
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(platform::ImageEncodePng(plain, png));
  platform::Image decoded;
  EXPECT_TRUE(platform::ImageDecodePng(png, decoded));
  EXPECT_EQ(decoded.Width(), 3000);
}

TEST(RasterImageFile, OpensOnlyRegularFiles) {
  testsupport::TempDir dir;
  const std::string truncated = dir.File("cut.bmp");
  const std::vector<std::uint8_t> bmp = Encoded(Pattern(), ImageFileFormat::kBmp);
  {
    // The inner block closes the stream, so the 30 bytes are on disk before the loader opens the
    // file. They end inside the info header.
    std::ofstream out(truncated, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), 30);
  }
  // /dev/zero can be opened but never ends, so a loader that simply read to the end of the file
  // would not return.
  for (const std::string& path : {std::string("/dev/zero"), dir.path(), dir.File("absent.bmp"), truncated,
                                  std::string()}) {
    RasterImage image;
    EXPECT_FALSE(platform::ImageLoadFile(image, path)) << path;
    EXPECT_TRUE(image.IsNull()) << path;
  }
}

TEST(RasterImageBlank, MakesWhiteImagesOfAcceptableSizesOnly) {
  RasterImage image;
  ASSERT_TRUE(platform::ImageCreateBlank(image, 3, 2));
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.Image().Pixel(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(image.ToBitmap().Width(), 3);
  const struct {
    int w, h;
    bool ok;
  } sizes[] = {{1, 1, true}, {0, 5, false}, {5, -1, false}, {32769, 1, false}, {32768, 2048, true},
               {32768, 2049, false}};
  // 32768 x 2048 pixels at 4 bytes each come to exactly 256 MB and still pass. One more row is
  // refused, as is a side of 32769 even when the image is one pixel high.
  for (const auto& s : sizes) EXPECT_EQ(RasterImage::IsAcceptableSize(s.w, s.h), s.ok) << s.w << "x" << s.h;
  RasterImage refused = Pattern(2, 2);
  EXPECT_FALSE(platform::ImageCreateBlank(refused, 0, 10));
  EXPECT_EQ(refused.Width(), 2);
}

TEST(RasterImageFile, SavingANullImageFailsAndWritesNothing) {
  testsupport::TempDir dir;
  const std::string path = dir.File("none.bmp");
  EXPECT_FALSE(platform::ImageSave(RasterImage(), path, ImageFileFormat::kBmp));
  // Opening a missing file leaves the stream in a failed state, whereas an empty file would open
  // well. This therefore shows that not even an empty file was left behind.
  EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace
