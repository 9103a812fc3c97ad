// The .BMP writer of previews and window pictures: 24 bits a pixel on a
// deep screen, 8 bits with the palette's colour table on a screen of 256
// colours, each as the header fields say and as the platform's picture
// reader reads it back; a file that cannot be written leaves what was
// there.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "files/recognise.h"
#include "platform/draw/rasterimage.h"
#include "support/tempdir.h"

namespace {

std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(k)]);
  return v;
}

// 5 x 3 pixels (an odd width, so the rows are padded): red, green, blue,
// white and a grey by columns, the bottom row black.
platform::Bitmap Picture() {
  platform::Image image(5, 3);
  const std::uint32_t columns[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF808080u};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) image.SetPixel(x, y, y == 2 ? 0xFF000000u : columns[x]);
  return platform::Bitmap(std::move(image));
}

platform::Image ReadBack(const std::string& path) {
  platform::RasterImage read;
  EXPECT_TRUE(platform::ImageLoadFile(read, path)) << path;
  return read.Image();
}

TEST(SaveBitmapFile, ADeepScreenGivesTwentyFourBitsWithoutAColourTable) {
  testsupport::TempDir dir;
  const std::string path = dir.File("preview.mpv");
  ASSERT_TRUE(SaveBitmapFile(Picture(), 32, nullptr, 0, path));
  const std::string bytes = testsupport::ReadFile(path);
  ASSERT_EQ(bytes.size(), 54u + 16u * 3u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(Le32(bytes, 2), bytes.size());
  EXPECT_EQ(Le32(bytes, 10), 54u);
  EXPECT_EQ(Le32(bytes, 18), 5u);
  EXPECT_EQ(Le32(bytes, 22), 3u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
  EXPECT_EQ(Le32(bytes, 34), 48u);
  EXPECT_EQ(Le32(bytes, 46), 0u);
  const platform::Image back = ReadBack(path);
  ASSERT_EQ(back.Width(), 5);
  ASSERT_EQ(back.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(back.Pixel(x, y) & 0xFFFFFFu, Picture().Image().Pixel(x, y) & 0xFFFFFFu) << x << "," << y;
}

TEST(SaveBitmapFile, A256ColourScreenGivesEightBitsByThePalettesNearestEntries) {
  // Black, a dark red, a red not quite full, green, blue, white and a
  // grey: red takes the near red, the grey of 128 the grey of 120.
  const std::uint8_t palette[] = {0, 0, 0, 128, 0, 0, 250, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 120, 120, 120};
  const int entries = 7;
  testsupport::TempDir dir;
  const std::string path = dir.File("preview.mpv");
  ASSERT_TRUE(SaveBitmapFile(Picture(), 8, palette, entries, path));
  const std::string bytes = testsupport::ReadFile(path);
  ASSERT_EQ(bytes.size(), 54u + 1024u + 8u * 3u);
  EXPECT_EQ(Le32(bytes, 10), 54u + 1024u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 8);
  EXPECT_EQ(Le32(bytes, 34), 24u);
  EXPECT_EQ(Le32(bytes, 46), 256u);
  // The table in blue, green, red, 0; zero past the palette.
  EXPECT_EQ(Le32(bytes, 54 + 4 * 1), 0x00800000u);
  EXPECT_EQ(Le32(bytes, 54 + 4 * 4), 0x000000FFu);
  EXPECT_EQ(Le32(bytes, 54 + 4 * 6), 0x00787878u);
  EXPECT_EQ(Le32(bytes, 54 + 4 * 7), 0u);
  // The bottom row (black) comes first, then the coloured rows.
  const std::size_t rows = 54 + 1024;
  for (int x = 0; x < 5; ++x) EXPECT_EQ(static_cast<unsigned char>(bytes[rows + static_cast<std::size_t>(x)]), 0);
  const unsigned char top[5] = {2, 3, 4, 5, 6};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(static_cast<unsigned char>(bytes[rows + 16 + static_cast<std::size_t>(x)]), top[x]);
  const platform::Image back = ReadBack(path);
  ASSERT_EQ(back.Width(), 5);
  EXPECT_EQ(back.Pixel(0, 0) & 0xFFFFFFu, 0xFA0000u);
  EXPECT_EQ(back.Pixel(4, 0) & 0xFFFFFFu, 0x787878u);
  EXPECT_EQ(back.Pixel(3, 2) & 0xFFFFFFu, 0u);
}

TEST(SaveBitmapFile, WhatCannotBeWrittenFailsAndLeavesTheOldFile) {
  testsupport::TempDir dir;
  EXPECT_FALSE(SaveBitmapFile(platform::Bitmap(), 32, nullptr, 0, dir.File("empty.bmp")));
  EXPECT_FALSE(SaveBitmapFile(Picture(), 32, nullptr, 0, dir.File("missing/folder.bmp")));
  EXPECT_FALSE(SaveBitmapFile(Picture(), 32, nullptr, 0, ""));
  // A folder in the way of the rename: the folder stays, nothing is left
  // beside it.
  const std::string folder = dir.File("taken.bmp");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  dir.Write("taken.bmp/inside.txt", "kept");
  EXPECT_FALSE(SaveBitmapFile(Picture(), 32, nullptr, 0, folder));
  EXPECT_EQ(testsupport::ReadFile(folder + "/inside.txt"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(SaveBitmapFile, ShallowScreensWithoutAPaletteTakeTheStandardPalettesFirstEntries) {
  // Depth 1 and 2 to 4: 1 and 4 bits, rows at 62 and 118, the standard
  // palette's black and (0, 0, 85) first; and a file image read back by
  // ReadDibFile keeps the table of the colours used and the rows.
  struct Case {
    int depth, bits;
    std::uint32_t offset, used;
  } cases[] = {{1, 1, 62, 2}, {3, 4, 118, 8}, {4, 4, 118, 16}};
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    const std::string path = dir.File("shallow.bmp");
    ASSERT_TRUE(SaveBitmapFile(Picture(), c.depth, nullptr, 0, path));
    const std::string bytes = testsupport::ReadFile(path);
    EXPECT_EQ(Le32(bytes, 10), c.offset);
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), c.bits);
    EXPECT_EQ(Le32(bytes, 46), c.used);
    EXPECT_EQ(Le32(bytes, 58), 0x00000055u);
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    platform::MemBlockOwner dib(ReadDibFile(data));
    ASSERT_TRUE(dib);
    // Header, the table of colours used, then the rows from the pixel offset
    // (three rows of 4 bytes).
    EXPECT_EQ(platform::MemSize(dib.get()), 40u + 4u * c.used + 12u);
  }
}

}  // namespace
