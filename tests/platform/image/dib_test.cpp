// Device-independent bitmaps: the .BMP files written at 1, 4, 8 and 24
// bits field by field and as PIL and ImageMagick read them, every kind of
// file ImageMagick writes decoded as ImageMagick decodes it, and a table of
// hostile files that must be refused without reading past their bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/draw/palette.h"
#include "platform/image/dib.h"
#include "platform/image/packeddib.h"
#include "support/commandoutput.h"
#include "support/tempdir.h"

namespace {

using platform::DibError;
using platform::Image;

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint32_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

// 5 x 3 (odd width: padded rows) of standard-palette colours: black, white,
// the palette's entry 1 (0, 0, 85) and entry 128 (0, 146, 0); the bottom row
// white.
Image Picture() {
  Image image(5, 3);
  const std::uint32_t top[5] = {0xFF000000u, 0xFFFFFFFFu, 0xFF000055u, 0xFF009200u, 0xFF000000u};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.SetPixel(x, y, y == 2 ? 0xFFFFFFFFu : top[(x + y) % 5]);
  return image;
}

std::string Write(const testsupport::TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// "r g b" per pixel, rows top first, as a peer decodes the file.
std::string PilPixels(const std::string& path) {
  return testsupport::CommandOutput(
      "/usr/bin/python3 -c \"import sys; from PIL import Image; im=Image.open(sys.argv[1]).convert('RGB'); "
      "print(' '.join('%d,%d,%d' % im.getpixel((x,y)) for y in range(im.height) for x in range(im.width)))\" '" +
      path + "' 2>&1");
}
std::string MagickPixels(const std::string& path) {
  // ImageMagick's raw RGB bytes, turned into the same text.
  const std::string raw = testsupport::CommandOutput("/usr/bin/convert '" + path + "' -depth 8 rgb:- 2>/dev/null");
  std::ostringstream out;
  for (std::size_t i = 0; i + 2 < raw.size(); i += 3) {
    if (i) out << ' ';
    out << int(static_cast<unsigned char>(raw[i])) << ',' << int(static_cast<unsigned char>(raw[i + 1])) << ','
        << int(static_cast<unsigned char>(raw[i + 2]));
  }
  out << '\n';
  return out.str();
}
std::string OurPixels(const Image& image) {
  std::ostringstream out;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      if (x || y) out << ' ';
      const std::uint32_t p = image.Pixel(x, y);
      out << ((p >> 16) & 0xFF) << ',' << ((p >> 8) & 0xFF) << ',' << (p & 0xFF);
    }
  out << '\n';
  return out.str();
}

bool HavePeers() {
  return testsupport::HavePrograms("/usr/bin/python3 /usr/bin/convert /usr/bin/identify") &&
         testsupport::CommandOutput("/usr/bin/python3 -c 'import PIL' 2>&1").empty();
}

TEST(BmpWrite, EveryDepthHasTheWritersLayoutAndThePeersReadIt) {
  ASSERT_TRUE(HavePeers()) << "python3-pil and imagemagick (scripts/install-deps.sh)";
  const auto palette = platform::StandardPaletteRgb();
  struct Case {
    int depth, bits;
    std::uint32_t offset, used, stride;
  } cases[] = {{1, 1, 62, 2, 4}, {4, 4, 118, 16, 4}, {8, 8, 1078, 256, 8}, {32, 24, 54, 0, 16}, {16, 24, 54, 0, 16}};
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // One bit holds only the palette's first two entries: black and (0, 0, 85).
    Image source = Picture();
    if (c.bits == 1)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
          if (source.Pixel(x, y) != 0xFF000000u) source.SetPixel(x, y, 0xFF000055u);
    // Four bits hold the first 16: white becomes (0, 109, 255), the green
    // (0, 109, 0).
    if (c.bits == 4)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
          if (source.Pixel(x, y) == 0xFFFFFFFFu) source.SetPixel(x, y, 0xFF006DFFu);
          if (source.Pixel(x, y) == 0xFF009200u) source.SetPixel(x, y, 0xFF006D00u);
        }
    const std::vector<std::uint8_t> file = platform::EncodeBmpFile(source, c.depth, palette);
    ASSERT_EQ(file.size(), c.offset + 3 * c.stride);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 6), 0u);
    EXPECT_EQ(Le32(file, 10), c.offset);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), 5u);
    EXPECT_EQ(Le32(file, 22), 3u);
    EXPECT_EQ(Le16(file, 26), 1u);
    EXPECT_EQ(Le16(file, 28), static_cast<std::uint32_t>(c.bits));
    EXPECT_EQ(Le32(file, 30), 0u);
    EXPECT_EQ(Le32(file, 34), 3 * c.stride);
    EXPECT_EQ(Le32(file, 38), 0u);
    EXPECT_EQ(Le32(file, 42), 0u);
    EXPECT_EQ(Le32(file, 46), c.used);
    EXPECT_EQ(Le32(file, 50), 0u);
    if (c.bits < 24) {
      // The table is the palette's first entries, blue, green, red, 0.
      EXPECT_EQ(Le32(file, 54), 0u);
      EXPECT_EQ(Le32(file, 58), 0x00000055u);
      if (c.bits == 8) {
        EXPECT_EQ(Le32(file, 54 + 4 * 255), 0x00FFFFFFu);
      }
    }
    // The first row of the file is the picture's bottom row.
    Image back;
    ASSERT_EQ(platform::DecodeBmpFile(file, &back), DibError::kOk);
    const std::string expected = OurPixels(source);
    EXPECT_EQ(OurPixels(back), expected);
    const std::string path = Write(dir, "d" + std::to_string(c.depth) + ".bmp", file);
    EXPECT_EQ(PilPixels(path), expected);
    EXPECT_EQ(MagickPixels(path), expected);
    EXPECT_EQ(testsupport::CommandOutput("/usr/bin/identify -format '%w %h' '" + path + "'"), "5 3");
  }
  // The 8-bit rows: bottom row white (255) first, then the indices of the
  // middle row (white, entry 1, entry 128, black, black).
  const std::vector<std::uint8_t> eight = platform::EncodeBmpFile(Picture(), 8, palette);
  EXPECT_EQ(std::vector<std::uint8_t>(eight.begin() + 1078, eight.begin() + 1083),
            (std::vector<std::uint8_t>{255, 255, 255, 255, 255}));
  EXPECT_EQ(std::vector<std::uint8_t>(eight.begin() + 1086, eight.begin() + 1091),
            (std::vector<std::uint8_t>{255, 1, 128, 0, 0}));
}

TEST(BmpRead, EveryKindImageMagickWritesDecodesAsImageMagickDecodesIt) {
  ASSERT_TRUE(HavePeers()) << "imagemagick (scripts/install-deps.sh)";
  testsupport::TempDir dir;
  // A 13 x 7 picture with colour runs and single pixels, so run-length
  // records of both kinds and padded rows occur.
  const std::string source = dir.File("source.png");
  testsupport::CommandOutput("/usr/bin/convert -size 13x7 xc:white -fill red -draw 'rectangle 2,1 9,3' "
                             "-fill blue -draw 'point 0,0' -fill lime -draw 'line 0,6 12,5' '" + source + "'");
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"core", "-type truecolor BMP2:"},          // 12-byte header, 24 bits
      {"v3-24", "-type truecolor BMP3:"},         // 40-byte header
      {"v5-24", "-type truecolor BMP:"},          // 124-byte header
      {"v3-8", "-type palette BMP3:"},            // 8 bits with a table
      {"v3-4", "-colors 4 -type palette BMP3:"},  // fewer colours: 4 or 8 bits
      {"v3-1", "-monochrome BMP3:"},              // 1 bit
      {"rle8", "-type palette -compress RLE BMP3:"},
      {"565", "-define bmp:subtype=RGB565 BMP:"},  // 16-bit bit fields
      {"555", "-define bmp:subtype=RGB555 BMP:"},
      {"argb", "-define bmp:subtype=ARGB8888 BMP:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".bmp");
    testsupport::CommandOutput(std::string("/usr/bin/convert '") + source + "' " + c.options + "'" + path + "' 2>&1");
    const std::vector<std::uint8_t> file = Bytes(testsupport::ReadFile(path));
    ASSERT_GT(file.size(), 54u);
    Image ours;
    ASSERT_EQ(platform::DecodeBmpFile(file, &ours), DibError::kOk);
    EXPECT_EQ(OurPixels(ours), MagickPixels(path));
  }
}

// A small valid 8-bit file to spoil: 4 x 2, colours used 4.
std::vector<std::uint8_t> Valid8() {
  std::vector<std::uint8_t> f(14 + 40 + 16 + 8, 0);
  f[0] = 'B', f[1] = 'M';
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) f[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 14 + 40 + 16);
  put32(14, 40);
  put32(18, 4);
  put32(22, 2);
  f[26] = 1;
  f[28] = 8;
  put32(46, 4);
  for (int i = 0; i < 4; ++i) f[54 + 4 * static_cast<std::size_t>(i) + 2] = static_cast<std::uint8_t>(60 * i);
  for (int i = 0; i < 8; ++i) f[70 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 4);
  return f;
}

TEST(BmpRead, HostileFilesAreRefusedWithTheirReason) {
  struct Spoil {
    const char* what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;  // little-endian value written at `at`
    DibError expected;
  } spoils[] = {
      {"header size 64", 14, {64, 0, 0, 0}, DibError::kBadHeader},
      {"header size 0", 14, {0, 0, 0, 0}, DibError::kBadHeader},
      {"two planes", 26, {2, 0}, DibError::kBadHeader},
      {"zero width", 18, {0, 0, 0, 0}, DibError::kBadHeader},
      {"negative width", 18, {0xFF, 0xFF, 0xFF, 0xFF}, DibError::kBadHeader},
      {"zero height", 22, {0, 0, 0, 0}, DibError::kBadHeader},
      {"7 bits", 28, {7, 0}, DibError::kBadDepth},
      {"compression 9", 30, {9, 0, 0, 0}, DibError::kBadCompression},
      {"RLE4 on 8 bits", 30, {2, 0, 0, 0}, DibError::kBadCompression},
      {"bit fields on 8 bits", 30, {3, 0, 0, 0}, DibError::kBadCompression},
      {"257 colours", 46, {1, 1, 0, 0}, DibError::kBadColours},
      {"a table past the end", 46, {200, 0, 0, 0}, DibError::kTruncated},
      {"offset inside the table", 10, {60, 0, 0, 0}, DibError::kBadOffset},
      {"offset past the file", 10, {0xFF, 0xFF, 0, 0}, DibError::kBadOffset},
      {"rows past the end", 22, {3, 0, 0, 0}, DibError::kTruncated},
      {"huge picture", 18, {0, 0, 0, 0x40}, DibError::kTooLarge},
      {"huge top-down picture", 22, {0, 0, 0, 0x80}, DibError::kBadHeader},
  };
  {
    Image ok;
    ASSERT_EQ(platform::DecodeBmpFile(Valid8(), &ok), DibError::kOk);
    EXPECT_EQ(ok.Pixel(1, 1), 0xFF3C0000u);  // bottom row, index 1
    EXPECT_EQ(ok.Pixel(3, 0), 0xFFB40000u);  // top row, index 3
  }
  for (const Spoil& s : spoils) {
    SCOPED_TRACE(s.what);
    std::vector<std::uint8_t> f = Valid8();
    std::copy(s.bytes.begin(), s.bytes.end(), f.begin() + static_cast<std::ptrdiff_t>(s.at));
    Image out;
    EXPECT_EQ(platform::DecodeBmpFile(f, &out), s.expected);
    EXPECT_TRUE(out.IsNull());
  }
  // Cut anywhere, the file is refused, never read past.
  const std::vector<std::uint8_t> whole = Valid8();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    Image out;
    EXPECT_NE(platform::DecodeBmpFile(cut, &out), DibError::kOk) << n;
  }
  Image out;
  std::vector<std::uint8_t> notBm = whole;
  notBm[0] = 'P';
  EXPECT_EQ(platform::DecodeBmpFile(notBm, &out), DibError::kBadHeader);
}

// RLE8 records of a 4 x 2 picture, with a table of 4 colours.
std::vector<std::uint8_t> Rle8(std::vector<std::uint8_t> runs) {
  std::vector<std::uint8_t> dib(40 + 16, 0);
  dib[0] = 40;
  dib[4] = 4;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 8;
  dib[16] = 1;
  dib[32] = 4;
  for (int i = 0; i < 4; ++i) dib[40 + 4 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(10 * i);
  for (const std::uint8_t b : runs) dib.push_back(b);
  return dib;
}

TEST(BmpRead, RunLengthRowsStayInsideTheirRowsOrAreRefused) {
  Image out;
  // A run of 4 of colour 1, end of line; three absolute pixels 2, 3, 1
  // padded, a run of 1 of colour 0; end of bitmap.
  ASSERT_EQ(platform::DecodeDib(Rle8({4, 1, 0, 0, 0, 3, 2, 3, 1, 0, 1, 0, 0, 1}), &out), DibError::kOk);
  EXPECT_EQ(out.Pixel(0, 1), 0xFF00000Au);
  EXPECT_EQ(out.Pixel(3, 1), 0xFF00000Au);
  EXPECT_EQ(out.Pixel(0, 0), 0xFF000014u);
  EXPECT_EQ(out.Pixel(1, 0), 0xFF00001Eu);
  EXPECT_EQ(out.Pixel(2, 0), 0xFF00000Au);
  EXPECT_EQ(out.Pixel(3, 0), 0xFF000000u);
  struct Bad {
    const char* what;
    std::vector<std::uint8_t> runs;
    DibError expected;
  } bad[] = {
      {"a run past the row", {5, 1, 0, 1}, DibError::kBadRle},
      {"an absolute run past the row", {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}, DibError::kBadRle},
      {"a delta past the picture", {0, 2, 1, 5, 0, 1}, DibError::kBadRle},
      {"a run on a third row", {0, 0, 0, 0, 1, 1, 0, 1}, DibError::kBadRle},
      {"no end", {4, 1}, DibError::kTruncated},
      {"an absolute run cut short", {0, 4, 1, 2}, DibError::kTruncated},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    Image none;
    EXPECT_EQ(platform::DecodeDib(Rle8(b.runs), &none), b.expected);
    EXPECT_TRUE(none.IsNull());
  }  // A few bytes of runs claiming 3000 x 3000 (36 MB of pixels) pass the
  // size limits but not the allowance of their bytes: refused before the
  // picture is allocated.
  std::vector<std::uint8_t> claiming = Rle8({0, 1});
  constexpr std::uint8_t kSide[] = {0xB8, 0x0B, 0, 0};  // 3000
  std::copy(std::begin(kSide), std::end(kSide), claiming.begin() + 4);
  std::copy(std::begin(kSide), std::end(kSide), claiming.begin() + 8);
  Image none;
  EXPECT_EQ(platform::DecodeDib(claiming, &none), DibError::kTooLarge);
}

TEST(PackedDib, AccessorsPaletteAndPaintingFollowTheHeader) {
  // A 108-byte header reads its fields like a 40-byte one; its table starts
  // at byte 108.
  std::vector<std::uint8_t> dib(108 + 8 + 4, 0);
  dib[0] = 108;
  dib[4] = 3;
  dib[8] = 1;
  dib[12] = 1;
  dib[14] = 1;
  dib[108 + 4] = 0xFF;  // entry 1 blue
  dib[116] = 0x40;      // pixels 0 1 0
  EXPECT_EQ(platform::DibWidth(dib), 3);
  EXPECT_EQ(platform::DibHeight(dib), 1);
  EXPECT_EQ(platform::DibNumColors(dib), 2u);
  EXPECT_EQ(platform::DibPaletteSize(dib), 8u);
  EXPECT_EQ(platform::DibBitsOffset(dib), 116u);
  std::vector<std::uint8_t> other = dib;
  other[0] = 20;
  EXPECT_EQ(platform::DibWidth(other), 0);
  EXPECT_EQ(platform::DibNumColors(other), 0u);

  platform::MemBlockOwner block(platform::MemAlloc(platform::kMemMoveable, dib.size()));
  {
    platform::MemLockGuard<std::uint8_t> lock(block.get());
    std::copy(dib.begin(), dib.end(), lock.get());
  }
  platform::Palette palette;
  ASSERT_TRUE(platform::CreateDibPalette(block.get(), &palette));
  ASSERT_EQ(palette.Size(), 2);
  EXPECT_EQ(palette.Entry(1), 0xFF0000u);  // blue as 0x00bbggrr

  // Equal sizes copy, other sizes stretch.
  platform::ImageDC dc(6, 2, 0xFFFFFF);
  EXPECT_EQ(platform::PaintDib(dc, {0, 0, 3, 1}, block.get(), {0, 0, 3, 1}, nullptr), 1);
  EXPECT_EQ(dc.Image().Pixel(1, 0) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(dc.Image().Pixel(0, 0) & 0xFFFFFFu, 0u);
  EXPECT_EQ(platform::PaintDib(dc, {0, 0, 6, 2}, block.get(), {0, 0, 3, 1}, nullptr), 2);
  EXPECT_EQ(dc.Image().Pixel(3, 1) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(dc.Image().Pixel(4, 1) & 0xFFFFFFu, 0u);
  EXPECT_EQ(platform::PaintDib(dc, {0, 0, 6, 2}, nullptr, {0, 0, 3, 1}, nullptr), 0);

  // A 24-bit DIB has no table: no palette is made.
  platform::Bitmap bitmap(2, 2, 0x00FF00);
  platform::MemBlockOwner deep(platform::BitmapToDib(bitmap, 32, nullptr));
  ASSERT_TRUE(deep);
  EXPECT_FALSE(platform::CreateDibPalette(deep.get(), &palette));
  platform::MemBlockOwner mono(platform::BitmapToDib(bitmap, 1, nullptr));
  ASSERT_TRUE(platform::CreateDibPalette(mono.get(), &palette));
  EXPECT_EQ(palette.Size(), 2);
}

}  // namespace
