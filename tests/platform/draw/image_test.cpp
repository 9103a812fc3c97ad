// The platform's image: rows, copies of parts, PNG files and the way to and
// from Qt's image inside the platform.

#include "platform/draw/image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/draw/image_qt.h"
#include "support/tempdir.h"

namespace {

using platform::Image;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// Pixel (x, y) of a w x h pattern: distinct in every place.
std::uint32_t PatternPixel(int x, int y) { return platform::kOpaquePixel | static_cast<std::uint32_t>(y * 256 + x); }

// Starts from an opaque black image and overwrites each pixel. PatternPixel puts x in the lowest
// byte and y in the one above, so (3, 2) gives 0xFF000203. Widths above 256 would make pixels
// repeat: (256, 0) equals (0, 1).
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
  // The stride counts pixels, not bytes, and equals the width because rows carry no padding. Two
  // rows further on is therefore 2 * 5 = 10 elements.
  EXPECT_EQ(image.Stride(), 5u);
  EXPECT_EQ(image.Row(2) - image.Row(0), 10);
  EXPECT_EQ(image.Pixel(4, 2), kWhite);
  EXPECT_EQ(Image(2, 2).Pixel(1, 1), platform::kOpaquePixel) << "opaque black unless told";
  // A zero side, a negative side and a width one past the maximum each give a null image, so
  // callers have to check IsNull() after construction.
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 3}, {platform::kMaxImageWidth + 1, 2}})
    EXPECT_TRUE(Image(w, h).IsNull()) << w << "x" << h;
}

TEST(PlatformImage, CopyTakesThePartInside) {
  const Image source = Pattern(6, 4);
  // The wanted values are the requested box clipped to the 6 x 4 source. For {-2, -1, 4, 3} the
  // columns run from -2 to 1 and the rows from -1 to 1, which leaves 2 x 2 pixels starting at
  // source (0, 0).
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
    // First and last pixel together pin both the offset and the size of the part. In the bottom
    // right case the last one is source pixel (5, 3).
    EXPECT_EQ(part.Pixel(c.wantW - 1, c.wantH - 1), PatternPixel(c.firstX + c.wantW - 1, c.firstY + c.wantH - 1));
  }
  // Column 6 is the first one past the right edge of the 6-wide source.
  EXPECT_TRUE(source.Copy(6, 0, 2, 2).IsNull()) << "nothing inside";
  EXPECT_TRUE(source.Copy(0, 0, 0, 2).IsNull());
}

TEST(PlatformImage, PngFilesKeepEveryPixel) {
  testsupport::TempDir dir;
  const Image image = Pattern(7, 5);
  const std::string path = dir.File("pattern.png");
  ASSERT_TRUE(platform::ImageSavePng(image, path));
  // Begins with another size and colour, so the load has to replace both for the comparison to
  // hold.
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
  // constBits() never detaches, whereas bits() on a non-const QImage may first make a private copy
  // and change the address compared here.
  EXPECT_EQ(wrapped.constBits(), reinterpret_cast<const uchar*>(image.Bits())) << "no copy";
  EXPECT_EQ(platform::FromQImage(platform::ToQImage(image)), image);

  QImage translucent(2, 1, QImage::Format_ARGB32);
  translucent.setPixel(0, 0, 0x00FF0000u);  // alpha 0
  translucent.setPixel(1, 0, kRed);
  const Image opaque = platform::FromQImage(translucent);
  EXPECT_EQ(opaque.Pixel(1, 0), kRed);
  // Only the alpha of the fully transparent pixel is fixed. Which colour it gets is left open.
  EXPECT_EQ(opaque.Pixel(0, 0) & platform::kOpaquePixel, platform::kOpaquePixel);
  EXPECT_TRUE(platform::FromQImage(QImage()).IsNull());
}

// ---- One colour until reached -----------------------------------------------

TEST(PlatformImage, OneColourIsWrittenOnlyWhenThePixelsAreReached) {
  Image image(300, 200, kWhite);
  EXPECT_TRUE(image.IsUniform());
  // Reading one pixel must not count as reaching the pixels. If it did, the fill below would write
  // them and IsUniform() would be false, as it is at the end of this test.
  EXPECT_EQ(image.Pixel(299, 199), kWhite);
  image.Fill(kRed);
  EXPECT_TRUE(image.IsUniform()) << "a fill of pixels never reached writes none";
  EXPECT_EQ(image.UniformPixel(), kRed);

  const Image copy = image;
  EXPECT_TRUE(copy.IsUniform());
  EXPECT_EQ(copy, Image(300, 200, kRed));

  // Reaching the pixels spreads the colour into every one of them.
  const std::uint32_t* bits = std::as_const(image).Bits();
  // Even the const Bits() ends the one-colour state, because its caller reads memory directly and
  // needs the colour to be there.
  EXPECT_FALSE(image.IsUniform());
  EXPECT_EQ(std::count(bits, bits + 300 * 200, kRed), 300 * 200);
  EXPECT_EQ(image, copy) << "reached and unreached images of one colour are equal";
  EXPECT_TRUE(copy.IsUniform()) << "comparing reaches neither";

  // From then on a fill writes, so a pointer held into the pixels sees it.
  image.Fill(kBlue);
  // Index 12345 is column 45 of row 41 (41 * 300 + 45). The fill has to write into the same
  // memory, not into a new block, for the old pointer to show it.
  EXPECT_EQ(bits[12345], kBlue);
  EXPECT_FALSE(image.IsUniform());
}

TEST(PlatformImage, CopiesAndPartsOfOneColourStayUnreached) {
  const Image plain(40, 30, kBlue);
  // Columns -5 to 14 clip to 0 to 14 and rows 10 to 109 clip to 10 to 29, which gives the 15 x 20
  // part compared below.
  const Image part = plain.Copy(-5, 10, 20, 100);
  EXPECT_TRUE(part.IsUniform());
  EXPECT_EQ(part, Image(15, 20, kBlue));

  Image drawn(40, 30, kBlue);
  // A single pixel of another colour ends the one-colour state, so the copy has to carry real
  // pixels: red here and still blue beside it.
  drawn.SetPixel(3, 4, kRed);
  const Image drawnCopy = drawn;
  EXPECT_FALSE(drawnCopy.IsUniform());
  EXPECT_EQ(drawnCopy.Pixel(3, 4), kRed);
  EXPECT_EQ(drawnCopy.Pixel(4, 4), kBlue);
  EXPECT_NE(drawnCopy, plain);

  Image moved = std::move(drawn);
  EXPECT_EQ(moved.Pixel(3, 4), kRed);
  EXPECT_TRUE(drawn.IsNull());  // NOLINT(bugprone-use-after-move): a moved-from image is null
  EXPECT_EQ(drawn.Width(), 0);
}

// ---- PNG decoding ----------------------------------------------------------

// The same bytes read by the window system's reader: what every decode must
// give, whichever way it goes.
bool QtDecode(const std::vector<std::uint8_t>& png, Image& out) {
  QImage decoded;
  // On failure `out` stays as the caller set it, so the comparison below also covers what a failed
  // decode does to its image.
  if (!decoded.loadFromData(png.data(), static_cast<qsizetype>(png.size()), "PNG")) return false;
  out = platform::FromQImage(decoded);
  return true;
}

std::vector<std::uint8_t> PngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // EXPECT is used because gtest's ASSERT macros only work in functions that return void.
  EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return {bytes.begin(), bytes.end()};
}

// The colour type byte of the PNG's header.
constexpr std::size_t kPngColourTypeAt = 25;
// Offset 25 follows the 8-byte signature, the 8 bytes of chunk length and type, the 8 bytes of
// width and height, and the bit depth byte. Colour type 2 is RGB without alpha.
constexpr std::uint8_t kPngRgb = 2;

TEST(PlatformImage, PngDecodesGiveTheWindowSystemReadersPixels) {
  const QImage pattern = platform::ToQImage(Pattern(37, 11));
  QImage translucent(5, 4, QImage::Format_ARGB32);
  translucent.fill(0x80FF8000u);
  translucent.setPixel(1, 1, 0x00000000u);
  QImage grey(6, 3, QImage::Format_Grayscale8);
  grey.fill(77);
  // The pattern has 37 * 11 = 407 colours, more than a palette of 256 can hold, so this conversion
  // loses some. That does no harm, since both readers are given the same resulting file.
  QImage indexed = pattern.convertToFormat(QImage::Format_Indexed8);

  std::vector<std::uint8_t> cut = PngOf(pattern);
  cut.resize(cut.size() - 40);  // the pixel data and the end cut short
  std::vector<std::uint8_t> damaged = PngOf(pattern);
  // Whether the file can still be read after this change is not assumed. The test only asks that
  // both decoders agree on it.
  damaged[damaged.size() / 2] ^= 0x5A;

  const struct {
    const char* name;
    std::vector<std::uint8_t> png;
  } cases[] = {
      {"plain RGB", PngOf(pattern)},  {"with alpha", PngOf(translucent)}, {"grey", PngOf(grey)},
      {"palette", PngOf(indexed)},    {"cut short", cut},                 {"damaged", damaged},
      {"not a PNG", {'P', 'N', 'G'}},
  };
  ASSERT_EQ(cases[0].png[kPngColourTypeAt], kPngRgb) << "the plain case is the one libpng decodes itself";
  for (const auto& c : cases) {
    Image want(1, 1, kBlue);
    const bool wantOk = QtDecode(c.png, want);
    // Starts equal to `want`, so a refusal passes only if the image was left alone, and a partly
    // written result shows.
    Image got(1, 1, kBlue);
    EXPECT_EQ(platform::ImageDecodePng(c.png, got), wantOk) << c.name;
    EXPECT_EQ(got, want) << c.name;
  }
  Image plain;
  // Compares with the source pattern itself, so an error common to both decoders would show. Like
  // the colour type check above, it relies on the plain RGB case staying first.
  ASSERT_TRUE(platform::ImageDecodePng(cases[0].png, plain));
  EXPECT_EQ(plain, Pattern(37, 11));
}

// The window-system reader's colours of the file as non-premultiplied
// ARGB: what the alpha decode must give.
QImage QtArgb(const std::vector<std::uint8_t>& png) {
  QImage decoded;
  if (!decoded.loadFromData(png.data(), static_cast<qsizetype>(png.size()), "PNG")) return QImage();
  return decoded.convertToFormat(QImage::Format_ARGB32);
}

TEST(PlatformImage, AlphaPngDecodesGiveTheReadersColoursOrLeaveTheFileToIt) {
  QImage palette(7, 3, QImage::Format_Indexed8);
  palette.setColorCount(4);
  palette.setColor(0, 0x00102030u);  // transparent
  palette.setColor(1, 0x80FF0000u);  // half
  palette.setColor(2, 0xFF00FF00u);
  palette.setColor(3, 0xFF0000FFu);
  // The index (x + y) % 4 runs through all four palette entries in each row, so transparent, half
  // transparent and opaque colours all occur.
  for (int y = 0; y < palette.height(); ++y)
    for (int x = 0; x < palette.width(); ++x) palette.setPixel(x, y, static_cast<uint>((x + y) % 4));
  // Keeps the same indices and changes only the two entries that had transparency, so the two
  // palette cases differ in nothing but alpha.
  QImage opaquePalette = palette.copy();
  opaquePalette.setColor(0, 0xFF102030u);
  opaquePalette.setColor(1, 0xFFFF0000u);
  QImage translucent(5, 4, QImage::Format_ARGB32);
  translucent.fill(0x80FF8000u);
  translucent.setPixel(1, 1, 0x00000000u);
  QImage grey(6, 3, QImage::Format_Grayscale8);
  grey.fill(77);
  QImage mono(9, 2, QImage::Format_Mono);
  mono.fill(0);
  mono.setPixel(3, 1, 1);
  QImage deep(4, 4, QImage::Format_RGBA64);
  deep.fill(QColor(10, 20, 30, 40));
  std::vector<std::uint8_t> cut = PngOf(palette);
  // The closing chunk of a PNG takes 12 bytes, so cutting 20 also removes the last 8 bytes of the
  // chunk before it.
  cut.resize(cut.size() - 20);

  const struct {
    const char* name;
    std::vector<std::uint8_t> png;
    bool decoded;  // false: left to the window system's reader
  } cases[] = {
      {"palette with transparency", PngOf(palette), true},
      {"opaque palette", PngOf(opaquePalette), true},
      {"RGB with alpha", PngOf(translucent), true},
      {"plain RGB", PngOf(platform::ToQImage(Pattern(37, 11))), true},
      {"grey", PngOf(grey), true},
      {"one bit", PngOf(mono), true},
      {"16 bits a channel", PngOf(deep), false},
      {"cut short", cut, false},
      {"not a PNG", {'P', 'N', 'G'}, false},
  };
  for (const auto& c : cases) {
    const QImage got = platform::DecodeAlphaPng(c.png);
    // A null result hands the file over to the other reader and does not mean the file is bad: the
    // 16-bit PNG is valid and still expected to be refused. Cases with no decoded image end at the
    // next line.
    ASSERT_EQ(!got.isNull(), c.decoded) << c.name;
    if (!c.decoded) continue;
    EXPECT_EQ(got.format(), QImage::Format_ARGB32) << c.name;
    EXPECT_EQ(got, QtArgb(c.png)) << c.name;
  }
}

}  // namespace
