// The eight save formats: every lossless one read back by ImageMagick
// pixel for pixel, JPEG within its loss; the placeable metafile by our own
// player; unknown codes and null pictures refused, and a failed write
// leaving the old file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/draw/wmfplay.h"
#include "platform/image/imagesave.h"
#include "support/commandoutput.h"
#include "support/tempdir.h"

namespace {

// 300 x 21 (wide enough for PackBits' long rows): colour bands,
// runs of one colour longer than 128, single pixels.
platform::Image Picture() {
  platform::Image image(300, 21);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 300; ++x) {
      // Each term stays below 256 (y * 12 is at most 240), so none spills into its neighbour. Red
      // changes at every pixel, green is constant along a row and blue steps every 40 pixels,
      // which gives the coders literals and runs in different planes.
      std::uint32_t p = 0xFF000000u | (static_cast<std::uint32_t>(x * 7 % 256) << 16) |
                        (static_cast<std::uint32_t>(y * 12) << 8) | static_cast<std::uint32_t>((x / 40) * 30);
      // Columns 151 to 299 are 149 equal pixels, more than one PackBits run of 128 or PCX run of
      // 63 can hold.
      if (x > 150) p = 0xFF2050C0u;  // a long run
      // Must follow the line above, which would paint over it. It splits row 5's run into 49 and
      // 99 pixels.
      if (x == 200 && y == 5) p = 0xFFFFFFFFu;
      image.SetPixel(x, y, p);
    }
  return image;
}

// Red, green and blue bytes, top row first and without alpha: the layout of ImageMagick's rgb:
// output, so the two compare directly.
std::string RawOf(const platform::Image& image) {
  std::string raw;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      raw += static_cast<char>(p >> 16), raw += static_cast<char>(p >> 8), raw += static_cast<char>(p);
    }
  return raw;
}

TEST(ImageSave, EachWriterIsReadByImageMagickAsWritten) {
  ASSERT_TRUE(testsupport::HavePrograms("/usr/bin/convert /usr/bin/identify")) << "imagemagick (scripts/install-deps.sh)";
  const platform::Image image = Picture();
  const std::string expected = RawOf(image);
  struct Case {
    int code;
    const char* name;
    bool lossless;
  } cases[] = {{platform::kImageBmp, "x.bmp", true},   {platform::kImageTiff, "x.tif", true},
               {platform::kImageTarga, "x.tga", true}, {platform::kImagePcx, "x.pcx", true},
               {platform::kImagePsd, "x.psd", true},   {platform::kImagePict, "x.pct", true},
               {platform::kImageJpeg, "x.jpg", false}};
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(platform::ImageSaveFile(path, image, c.code, 2));
    // Error text is folded into the output, so a failed identify shows its message in the
    // mismatch.
    EXPECT_EQ(testsupport::CommandOutput("/usr/bin/identify -format '%w %h' '" + path + "' 2>&1"), "300 21");
    // A depth of 8 fixes one byte a channel, so the output should be 300 * 21 * 3 = 18900 bytes.
    const std::string raw = testsupport::CommandOutput("/usr/bin/convert '" + path + "' -depth 8 rgb:- 2>/dev/null");
    // Has to stop the test on a mismatch, because the loop below indexes expected by raw's size.
    ASSERT_EQ(raw.size(), expected.size());
    if (c.lossless) {
      // Compared as a bool so that a failure does not print thousands of binary bytes.
      EXPECT_TRUE(raw == expected);
    } else {
      // JPEG at quality 95: small losses, largest at the sharp colour edges.
      double sum = 0;
      // Without the unsigned casts, a signed char would make 0xFF and 0x00 differ by 1 instead of
      // 255.
      for (std::size_t i = 0; i < raw.size(); ++i)
        sum += std::abs(static_cast<unsigned char>(raw[i]) - static_cast<unsigned char>(expected[i]));
      EXPECT_LT(sum / static_cast<double>(raw.size()), 4.0);
    }
  }
}

TEST(ImageSave, ThePlaceableMetafilePlaysBackThePicture) {
  const platform::Image image = Picture();
  const std::vector<std::uint8_t> wmf = platform::EncodePlaceableWmf(image);
  ASSERT_FALSE(wmf.empty());
  platform::ImageDC dc(300, 21, 0);
  const auto placeable = platform::ReadPlaceableWmf(wmf.data(), wmf.size());
  ASSERT_TRUE(placeable);
  EXPECT_EQ(placeable->right, 300);
  EXPECT_EQ(placeable->bottom, 21);
  // The target has the size of the metafile's own box, so nothing is scaled and the pixels can be
  // compared exactly.
  ASSERT_TRUE(platform::PlayPlaceableWmf(dc, *placeable, {0, 0, 300, 21}));
  EXPECT_TRUE(RawOf(dc.Image()) == RawOf(image));
}

TEST(ImageSave, UnknownCodesNullPicturesAndUnwritablePathsFail) {
  testsupport::TempDir dir;
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(platform::ImageEncodeAs(Picture(), 2, 2, out));
  // A valid code with an empty image: here the picture alone is the reason for refusal.
  EXPECT_FALSE(platform::ImageEncodeAs(platform::Image(), platform::kImageBmp, 2, out));
  const std::string kept = dir.Write("kept.pcx", "old");
  // Encoding has to fail before the file is opened for writing, or the old content would be lost.
  EXPECT_FALSE(platform::ImageSaveFile(kept, platform::Image(), platform::kImagePcx, 2));
  EXPECT_EQ(testsupport::ReadFile(kept), "old");
  // The folder does not exist, so a good picture and a known code still fail at the write.
  EXPECT_FALSE(platform::ImageSaveFile(dir.File("no/such/folder.tga"), Picture(), platform::kImageTarga, 2));
  EXPECT_EQ(platform::JpegQualityOfFactor(2), 95);
  EXPECT_EQ(platform::JpegQualityOfFactor(16), 80);
}

}  // namespace
