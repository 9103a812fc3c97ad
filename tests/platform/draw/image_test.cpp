// The platform's image: rows, copies of parts, PNG files and the way to and
// from Qt's image inside the platform.

#include "platform/draw/image.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/draw/image_qt.h"
#include "support/tempdir.h"

namespace {

using platform::Image;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// Pixel (x, y) of a w x h pattern: distinct in every place.
std::uint32_t PatternPixel(int x, int y) { return platform::kOpaquePixel | static_cast<std::uint32_t>(y * 256 + x); }

Image Pattern(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, PatternPixel(x, y));
  return image;
}

TEST(PlatformImage, SizesRowsAndNullImages) {
  const Image image(5, 3, kWhite);
  EXPECT_FALSE(image.IsNull());
  EXPECT_EQ(image.Width(), 5);
  EXPECT_EQ(image.Height(), 3);
  EXPECT_EQ(image.Stride(), 5u);
  EXPECT_EQ(image.Row(2) - image.Row(0), 10);
  EXPECT_EQ(image.Pixel(4, 2), kWhite);
  EXPECT_EQ(Image(2, 2).Pixel(1, 1), platform::kOpaquePixel) << "opaque black unless told";
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 3}, {platform::kMaxImageWidth + 1, 2}})
    EXPECT_TRUE(Image(w, h).IsNull()) << w << "x" << h;
}

TEST(PlatformImage, CopyTakesThePartInside) {
  const Image source = Pattern(6, 4);
  const struct {
    int x, y, w, h;
    int wantW, wantH, firstX, firstY;
  } cases[] = {
      {1, 1, 3, 2, 3, 2, 1, 1},     // inside
      {-2, -1, 4, 3, 2, 2, 0, 0},   // over the top left
      {4, 2, 10, 10, 2, 2, 4, 2},   // over the bottom right
      {0, 0, 6, 4, 6, 4, 0, 0},     // all of it
  };
  for (const auto& c : cases) {
    const Image part = source.Copy(c.x, c.y, c.w, c.h);
    ASSERT_EQ(part.Width(), c.wantW);
    ASSERT_EQ(part.Height(), c.wantH);
    EXPECT_EQ(part.Pixel(0, 0), PatternPixel(c.firstX, c.firstY));
    EXPECT_EQ(part.Pixel(c.wantW - 1, c.wantH - 1), PatternPixel(c.firstX + c.wantW - 1, c.firstY + c.wantH - 1));
  }
  EXPECT_TRUE(source.Copy(6, 0, 2, 2).IsNull()) << "nothing inside";
  EXPECT_TRUE(source.Copy(0, 0, 0, 2).IsNull());
}

TEST(PlatformImage, PngFilesKeepEveryPixel) {
  testsupport::TempDir dir;
  const Image image = Pattern(7, 5);
  const std::string path = dir.File("pattern.png");
  ASSERT_TRUE(platform::ImageSavePng(image, path));
  Image back(1, 1, kBlue);
  ASSERT_TRUE(platform::ImageLoadPng(path, back));
  EXPECT_EQ(back, image);

  Image untouched(1, 1, kBlue);
  EXPECT_FALSE(platform::ImageLoadPng(dir.File("missing.png"), untouched));
  EXPECT_EQ(untouched, Image(1, 1, kBlue)) << "a failed load leaves the image";
  EXPECT_FALSE(platform::ImageSavePng(Image(), dir.File("null.png")));
}

TEST(PlatformImage, ToAndFromQtImagesAreOpaqueAndExact) {
  const Image image = Pattern(4, 3);
  const QImage wrapped = platform::WrapAsQImage(image);
  EXPECT_EQ(wrapped.constBits(), reinterpret_cast<const uchar*>(image.Bits())) << "no copy";
  EXPECT_EQ(platform::FromQImage(platform::ToQImage(image)), image);

  QImage translucent(2, 1, QImage::Format_ARGB32);
  translucent.setPixel(0, 0, 0x00FF0000u);  // alpha 0
  translucent.setPixel(1, 0, kRed);
  const Image opaque = platform::FromQImage(translucent);
  EXPECT_EQ(opaque.Pixel(1, 0), kRed);
  EXPECT_EQ(opaque.Pixel(0, 0) & platform::kOpaquePixel, platform::kOpaquePixel);
  EXPECT_TRUE(platform::FromQImage(QImage()).IsNull());
}

}  // namespace
