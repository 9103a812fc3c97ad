// Our own picture readers: ImageMagick's PCX, Photoshop, PICT and Photo CD
// files decode as ImageMagick decodes them, hand-made PCX kinds it does not
// write too, our own writers' files come back pixel for pixel, metafiles
// play into pictures, and the file information comes from the headers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefixtures.h"
#include "platform/draw/rasterimage.h"
#include "platform/image/imagebytes.h"
#include "platform/image/imageread.h"
#include "platform/image/imagesave.h"

namespace {

using imagetest::MagickRgb;
using imagetest::RawOf;
using platform::ImageReadError;

constexpr int kRows = 9;

bool HaveMagick() { return testsupport::HavePrograms(imagetest::kMagick); }

// Loads through the image layer as the program does.
std::string OursRgb(const std::string& path, platform::RasterImage* loaded = nullptr) {
  platform::RasterImage image;
  if (!platform::ImageLoadFile(image, path)) return "(not loaded)";
  if (loaded) *loaded = image;
  return RawOf(image.Image());
}

TEST(ImageRead, ImageMagicksFilesDecodeAsImageMagickDecodesThem) {
  ASSERT_TRUE(HaveMagick()) << "imagemagick (scripts/install-deps.sh)";
  // The widths take the PICT rows over both rules for their length's size
  // (250 bytes of row, 200 bytes unpacked), odd widths the padding.
  struct Case {
    const char* name;
    const char* options;
    int width;
    const char* standIn = nullptr;  // the kind ImageMagick decodes in its place
  } cases[] = {
      {"rgb.pcx", "-type TrueColor", 67},
      {"palette.pcx", "-colors 60 -type Palette", 67},
      {"mono.pcx", "-monochrome", 67},
      {"rle.psd", "-depth 8", 67},
      {"raw.psd", "-depth 8 -compress None", 40},
      {"grey.psd", "-colorspace Gray -depth 8", 67},
      // ImageMagick cannot read its own indexed Photoshop files back: its
      // decode of the same colours in a PNG stands in.
      {"indexed.psd", "-colors 60 -type Palette -depth 8", 67, ".png"},
      {"deep.psd", "-depth 16", 33},
      {"direct62.pct", "", 62},
      {"direct64.pct", "", 64},
      {"direct67.pct", "", 67},
      {"direct300.pct", "", 300},
      {"indexed199.pct", "-colors 60 -type Palette", 199},
      {"indexed201.pct", "-colors 60 -type Palette", 201},
      {"indexed260.pct", "-colors 60 -type Palette", 260},
      {"mono.pct", "-monochrome", 67},
      // Targa without the version 2 footer, which the window system's
      // reader refuses: ours reads them.
      {"rgb.tga", "", 67},
      {"rle.tga", "-compress RLE", 67},
      {"palette.tga", "-colors 60 -type Palette", 67},
      {"grey.tga", "-colorspace Gray", 67},
      {"top.tga", "-orient TopLeft", 67},
      // The window system's readers.
      {"qt.png", "", 67},
      {"qt.gif", "", 67},
      {"qt.tif", "", 67},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = imagetest::WritePpm(dir, std::string(c.name) + ".ppm", imagetest::Picture(c.width, kRows));
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(imagetest::MagickConvert(source, c.options, path));
    std::string reference = path;
    if (c.standIn) ASSERT_TRUE(imagetest::MagickConvert(source, c.options, reference = path + c.standIn));
    const std::string theirs = MagickRgb(reference);
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(3 * c.width * kRows));
    const std::string ours = OursRgb(path);
    EXPECT_TRUE(ours == theirs) << imagetest::FirstDifference(ours, theirs);
  }
}

// A Photo CD pack ImageMagick made: the Base image, within the rounding of
// the YCC conversion, and turned as the pack's byte says (ImageMagick
// leaves the half turn as stored; we turn it).
TEST(ImageRead, APhotoCdPacksBaseImageIsImageMagicksWithinRounding) {
  ASSERT_TRUE(HaveMagick()) << "imagemagick (scripts/install-deps.sh)";
  testsupport::TempDir dir;
  platform::Image picture(platform::kPcdBaseWidth, platform::kPcdBaseHeight);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>((x / 3) % 256) << 16 |
                                 static_cast<std::uint32_t>((y / 2) % 256) << 8 |
                                 ((x / 64 + y / 64) % 2 ? 0xC0u : 0x30u));
  const std::string source = imagetest::WritePpm(dir, "pcd.ppm", picture);
  const std::string path = dir.File("upright.pcd");
  ASSERT_TRUE(imagetest::MagickConvert(source, "", path));
  std::vector<std::uint8_t> pack = imagetest::ReadBytes(path);
  constexpr std::size_t kTurnByte = 0xE02;
  ASSERT_GT(pack.size(), kTurnByte);
  // Every channel within one step of ImageMagick's.
  constexpr int kYccRounding = 1;
  for (int turn : {0, 1, 3}) {
    SCOPED_TRACE(turn);
    pack[kTurnByte] = static_cast<std::uint8_t>(turn);
    const std::string turned = imagetest::WriteBytes(dir, "turned" + std::to_string(turn) + ".pcd", pack);
    const std::string theirs = MagickRgb(turned);
    platform::RasterImage ours;
    const std::string mine = OursRgb(turned, &ours);
    ASSERT_EQ(mine.size(), theirs.size());
    EXPECT_EQ(std::to_string(ours.Width()) + " " + std::to_string(ours.Height()), imagetest::MagickSize(turned));
    int worst = 0;
    for (std::size_t i = 0; i < mine.size(); ++i)
      worst = std::max(worst, std::abs(static_cast<unsigned char>(mine[i]) - static_cast<unsigned char>(theirs[i])));
    EXPECT_LE(worst, kYccRounding);
  }
  // The half turn.
  pack[kTurnByte] = 0;
  platform::Image upright, half;
  ASSERT_EQ(platform::DecodePcd(pack, &upright), ImageReadError::kOk);
  pack[kTurnByte] = 2;
  ASSERT_EQ(platform::DecodePcd(pack, &half), ImageReadError::kOk);
  EXPECT_EQ(half.Pixel(0, 0), upright.Pixel(platform::kPcdBaseWidth - 1, platform::kPcdBaseHeight - 1));
  EXPECT_EQ(half.Pixel(100, 7), upright.Pixel(platform::kPcdBaseWidth - 101, platform::kPcdBaseHeight - 8));
}

// A PCX file of `bits` in `planes`, each row's planes coded as a whole
// (runs across the planes) or raw; palette entry i is (17i, 255 - 17i, 9i).
std::vector<std::uint8_t> HandMadePcx(int bits, int planes, int width, int height, bool runs) {
  const int bytesPerLine = ((width * bits + 15) / 16) * 2;
  std::vector<std::uint8_t> b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = runs ? 1 : 0, b[3] = static_cast<std::uint8_t>(bits);
  b[8] = static_cast<std::uint8_t>(width - 1), b[9] = static_cast<std::uint8_t>((width - 1) >> 8);
  b[10] = static_cast<std::uint8_t>(height - 1), b[11] = static_cast<std::uint8_t>((height - 1) >> 8);
  for (int i = 0; i < 16; ++i) {
    b[16 + 3 * i] = static_cast<std::uint8_t>(17 * i);
    b[17 + 3 * i] = static_cast<std::uint8_t>(255 - 17 * i);
    b[18 + 3 * i] = static_cast<std::uint8_t>(9 * i);
  }
  b[65] = static_cast<std::uint8_t>(planes);
  b[66] = static_cast<std::uint8_t>(bytesPerLine), b[67] = static_cast<std::uint8_t>(bytesPerLine >> 8);
  b[68] = 1;
  const int colours = 1 << (bits * planes);
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine * planes), 0);
    for (int x = 0; x < width; ++x) {
      const int index = (x < width / 2 ? x / 3 + y : 5) % colours;
      for (int p = 0; p < planes; ++p) {
        const int value = planes > 1 ? (index >> p) & 1 : index;
        const int bit = x * bits;
        line[static_cast<std::size_t>(p * bytesPerLine + bit / 8)] |=
            static_cast<std::uint8_t>(value << (8 - bits - bit % 8));
      }
    }
    for (std::size_t i = 0; i < line.size();) {
      std::size_t run = 1;
      while (runs && i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
      if (runs && (run > 1 || line[i] >= 0xC0)) b.push_back(static_cast<std::uint8_t>(0xC0 | run));
      b.push_back(line[i]);
      i += run;
    }
  }
  return b;
}

TEST(ImageRead, PcxKindsImageMagickDoesNotWriteDecodeAsItReadsThem) {
  ASSERT_TRUE(HaveMagick()) << "imagemagick (scripts/install-deps.sh)";
  struct Case {
    const char* name;
    int bits, planes;
    bool runs;
  } cases[] = {{"planar16.pcx", 1, 4, true}, {"planar8.pcx", 1, 3, true}, {"packed16.pcx", 4, 1, true},
               {"raw16.pcx", 4, 1, false}};
  testsupport::TempDir dir;
  constexpr int kWidth = 37;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = imagetest::WriteBytes(dir, c.name, HandMadePcx(c.bits, c.planes, kWidth, kRows, c.runs));
    const std::string theirs = MagickRgb(path);
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(3 * kWidth * kRows));
    const std::string ours = OursRgb(path);
    EXPECT_TRUE(ours == theirs) << imagetest::FirstDifference(ours, theirs);
  }
}

TEST(ImageRead, TwoBitPcxTakesTheHeadersFirstFourColours) {
  const std::vector<std::uint8_t> file = HandMadePcx(2, 1, 11, 3, true);
  platform::Image image;
  ASSERT_EQ(platform::DecodePcx(file, &image), ImageReadError::kOk);
  // Pixel (x, y) has index (x / 3 + y) % 4 left of the middle, 5 % 4 right.
  const auto entry = [](unsigned i) { return 0xFF000000u | (17 * i) << 16 | (255 - 17 * i) << 8 | 9 * i; };
  EXPECT_EQ(image.Pixel(0, 0), entry(0));
  EXPECT_EQ(image.Pixel(4, 2), entry(3));
  EXPECT_EQ(image.Pixel(10, 1), entry(1));
}

// A PICT 2 file of one pixel map opcode: `pixMap` its bytes from the
// opcode on (ImageMagick writes neither kind below).
std::vector<std::uint8_t> HandMadePict(int width, int height, const std::vector<std::uint8_t>& pixMap) {
  platform::ByteSink b;
  b.Zeros(512);
  b.Be16(0), b.Be16(0), b.Be16(0), b.Be16(static_cast<unsigned>(height)), b.Be16(static_cast<unsigned>(width));
  b.Be16(0x0011), b.Be16(0x02FF), b.Be16(0x0C00), b.Zeros(24);
  b.Append(pixMap);
  if (b.data.size() % 2) b.U8(0);
  b.Be16(0x00FF);
  return b.data;
}

TEST(ImageRead, SixteenBitPixelMapsAndOneBitBitMapsDecode) {
  constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu,
                          kBlack = 0xFF000000u;
  // 10 x 2 of 16-bit pixels packed by pixel: a run of ten reds; green and
  // blue as they are, then a run of eight whites.
  platform::ByteSink direct;
  direct.Be16(0x009A), direct.Be32(0xFF), direct.Be16(0x8000 | 20);
  direct.Be16(0), direct.Be16(0), direct.Be16(2), direct.Be16(10);
  direct.Be16(0), direct.Be16(3), direct.Be32(0), direct.Be32(0x00480000), direct.Be32(0x00480000);
  direct.Be16(16), direct.Be16(16), direct.Be16(3), direct.Be16(5), direct.Zeros(12);
  for (int r = 0; r < 2; ++r) direct.Be16(0), direct.Be16(0), direct.Be16(2), direct.Be16(10);
  direct.Be16(0);
  direct.data.insert(direct.data.end(), {3, 0xF7, 0x7C, 0x00});
  direct.data.insert(direct.data.end(), {8, 0x01, 0x03, 0xE0, 0x00, 0x1F, 0xF9, 0x7F, 0xFF});
  platform::Image image;
  ASSERT_EQ(platform::DecodePict(HandMadePict(10, 2, direct.data), &image), ImageReadError::kOk);
  EXPECT_EQ(image.Pixel(0, 0), kRed);
  EXPECT_EQ(image.Pixel(9, 0), kRed);
  EXPECT_EQ(image.Pixel(0, 1), kGreen);
  EXPECT_EQ(image.Pixel(1, 1), kBlue);
  EXPECT_EQ(image.Pixel(9, 1), kWhite);
  // 16 x 1 of a 1-bit bit map (rows under 8 bytes are not packed): set
  // bits black on white.
  platform::ByteSink bits;
  bits.Be16(0x0098), bits.Be16(2);
  for (int r = 0; r < 3; ++r) bits.Be16(0), bits.Be16(0), bits.Be16(1), bits.Be16(16);
  bits.Be16(0);
  bits.data.insert(bits.data.end(), {0xF0, 0x0F});
  ASSERT_EQ(platform::DecodePict(HandMadePict(16, 1, bits.data), &image), ImageReadError::kOk);
  EXPECT_EQ(image.Pixel(0, 0), kBlack);
  EXPECT_EQ(image.Pixel(4, 0), kWhite);
  EXPECT_EQ(image.Pixel(15, 0), kBlack);
  platform::ImageHeader header;
  ASSERT_EQ(platform::ReadPictHeader(HandMadePict(16, 1, bits.data), &header), ImageReadError::kOk);
  EXPECT_EQ(header.bitsPerPixel, 1);
}

TEST(ImageRead, OurWritersFilesComeBackPixelForPixel) {
  testsupport::TempDir dir;
  struct Case {
    int code;
    const char* name;
  } cases[] = {{platform::kImagePcx, "x.pcx"}, {platform::kImagePsd, "x.psd"}, {platform::kImagePict, "x.pct"},
               {platform::kImageWmf, "x.wmf"}};
  for (int width : {1, 2, 62, 63, 66, 67, 300}) {
    const platform::Image picture = imagetest::Picture(width, kRows);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width));
      const std::string path = dir.File(c.name);
      ASSERT_TRUE(platform::ImageSaveFile(path, picture, c.code, 2));
      platform::RasterImage loaded;
      EXPECT_TRUE(OursRgb(path, &loaded) == RawOf(picture));
      EXPECT_EQ(loaded.SourceBitsPerPixel(), c.code == platform::kImageWmf ? 1 : 24);
    }
  }
}

TEST(ImageRead, FileInformationComesFromTheHeaders) {
  testsupport::TempDir dir;
  const platform::Image picture = imagetest::Picture(45, 14);
  struct Case {
    int code;
    const char* name;
    int bits;
  } cases[] = {{platform::kImagePcx, "i.pcx", 24}, {platform::kImagePsd, "i.psd", 24},
               {platform::kImagePict, "i.pct", 24}, {platform::kImageWmf, "i.wmf", 1},
               {platform::kImageTarga, "i.tga", 24}, {platform::kImageBmp, "i.bmp", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(platform::ImageSaveFile(path, picture, c.code, 2));
    platform::ImageFileInfo info;
    ASSERT_TRUE(platform::ImageGetFileInfo(path, &info));
    EXPECT_EQ(info.formatCode, c.code);
    EXPECT_EQ(info.bitsPerPixel, c.bits);
    EXPECT_EQ(info.width, 45);
    EXPECT_EQ(info.height, 14);
  }
  // A PICT whose pixel map comes after 80,000 bytes of comments: past the
  // head read first, so the file is read on.
  std::vector<std::uint8_t> pict = imagetest::ReadBytes(dir.File("i.pct"));
  constexpr std::size_t kFirstOpcodeAfterHeader = 552;
  constexpr unsigned kCommentBytes = 40000;
  std::vector<std::uint8_t> comments;
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t longComment[] = {0x00, 0xA1, 0, 0, kCommentBytes >> 8, kCommentBytes & 0xFF};
    comments.insert(comments.end(), std::begin(longComment), std::end(longComment));
    comments.insert(comments.end(), kCommentBytes, 0);
  }
  pict.insert(pict.begin() + kFirstOpcodeAfterHeader, comments.begin(), comments.end());
  platform::ImageFileInfo deep;
  ASSERT_TRUE(platform::ImageGetFileInfo(imagetest::WriteBytes(dir, "deep.pct", pict), &deep));
  EXPECT_EQ(deep.width, 45);
  EXPECT_EQ(deep.bitsPerPixel, 24);
  // A hand-made 4-bit planar PCX and a Photo CD pack's information.
  platform::ImageFileInfo info;
  ASSERT_TRUE(platform::ImageGetFileInfo(imagetest::WriteBytes(dir, "p.pcx", HandMadePcx(1, 4, 30, 5, true)), &info));
  EXPECT_EQ(info.bitsPerPixel, 4);
  EXPECT_EQ(info.width, 30);
  std::vector<std::uint8_t> pack(0x30000 + 256 * 2304, 0);
  std::copy_n("PCD_IPI", 7, pack.begin() + 2048);
  pack[0xE02] = 1;  // a quarter turn: upright
  ASSERT_TRUE(platform::ImageGetFileInfo(imagetest::WriteBytes(dir, "p.pcd", pack), &info));
  EXPECT_EQ(info.formatCode, 0);
  EXPECT_EQ(info.width, platform::kPcdBaseHeight);
  EXPECT_EQ(info.height, platform::kPcdBaseWidth);
}

// Targa has no mark of its own: its name tells it. A name that says
// another format than the bytes are does not stop them loading.
TEST(ImageRead, ANamesFormatIsAHintThatTheBytesOverrule) {
  testsupport::TempDir dir;
  const platform::Image picture = imagetest::Picture(12, 5);
  const struct {
    int code;
    const char* name;
  } cases[] = {{platform::kImageTarga, "right.tga"}, {platform::kImageBmp, "bmp.jpg"}, {platform::kImageJpeg, "jpeg.tga"},
               {platform::kImagePcx, "pcx.bmp"}, {platform::kImageTiff, "tiff.dib"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(platform::ImageSaveFile(path, picture, c.code, 2));
    platform::RasterImage loaded;
    ASSERT_TRUE(platform::ImageLoadFile(loaded, path));
    EXPECT_EQ(loaded.Width(), 12);
  }
}

// A metafile's own size is its picture's; one that names more than the
// allowance of its bytes is drawn smaller, in proportion.
TEST(ImageRead, AMetafileIsDrawnAtItsSizeOrSmallerToFitTheAllowance) {
  const platform::Image picture = imagetest::Picture(20, 10);
  std::vector<std::uint8_t> wmf = platform::EncodePlaceableWmf(picture);
  platform::Image image;
  ASSERT_EQ(platform::DecodeWmfImage(wmf, &image), ImageReadError::kOk);
  EXPECT_TRUE(RawOf(image) == RawOf(picture));
  // The box 20000 x 10000 at 96 units an inch: 200 million pixels named.
  constexpr std::size_t kRightAt = 10, kBottomAt = 12, kChecksumAt = 20;
  wmf[kRightAt] = 20000 & 0xFF, wmf[kRightAt + 1] = 20000 >> 8;
  wmf[kBottomAt] = 10000 & 0xFF, wmf[kBottomAt + 1] = 10000 >> 8;
  unsigned sum = 0;
  for (std::size_t i = 0; i < kChecksumAt; i += 2) sum ^= wmf[i] | wmf[i + 1] << 8;
  wmf[kChecksumAt] = static_cast<std::uint8_t>(sum), wmf[kChecksumAt + 1] = static_cast<std::uint8_t>(sum >> 8);
  ASSERT_EQ(platform::DecodeWmfImage(wmf, &image), ImageReadError::kOk);
  EXPECT_TRUE(platform::FitsImageAllowance(image.Width(), image.Height(), wmf.size()));
  EXPECT_NEAR(static_cast<double>(image.Width()) / image.Height(), 2.0, 0.01);
  EXPECT_GT(image.Width(), 1000);
}

}  // namespace
