// The open dialog's preview of a placeable metafile: played into the fitted
// rectangle 10 pixels in, nothing for a file without the placeable key.
#include <gtest/gtest.h>

#include <string>

#include "platform/draw/dc.h"
#include "support/tempdir.h"
#include "support/wmfbytes.h"
#include "ui/dialogs/files/openfilepreview.h"

namespace {

constexpr std::uint16_t kPsNull = 5;
constexpr platform::ColorRef kFace = 0xC0C0C0;
constexpr platform::ColorRef kGreen = 0x00FF00;
constexpr std::uint32_t kGreenPixel = 0x00FF00;
// The area, and the box's 96 x 48 pixels fitted there (the area's width,
// centred vertically) and 10 pixels in.
constexpr platform::Rect kArea{0, 0, 120, 80};
constexpr platform::IntRect kPlayed{10, 20, 110, 60};

std::string Written(const testsupport::TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

TEST(MetafilePreview, TheMetafileFillsItsFittedRectangleTenPixelsIn) {
  const testsupport::TempDir dir;
  const std::vector<std::uint8_t> bytes =
      testsupport::WmfBytes()
          .Record(platform::wmfrec::kCreatePen, {kPsNull, 0, 0, 0, 0})
          .Record(platform::wmfrec::kCreateBrush, {0, static_cast<std::int16_t>(kGreen & 0xFFFF), static_cast<std::int16_t>(kGreen >> 16), 0})
          .Record(platform::wmfrec::kSelectObject, {0})
          .Record(platform::wmfrec::kSelectObject, {1})
          .Record(platform::wmfrec::kRectangle, {testsupport::kWmfBoxBottom, testsupport::kWmfBoxRight, 0, 0})
          .Bytes();
  platform::ImageDC dc(kArea.Width(), kArea.Height(), kFace);
  ASSERT_TRUE(DrawMetafilePreview(dc, kArea, Written(dir, "box.wmf", bytes)));
  int inside = 0, outside = 0;
  for (int y = 0; y < kArea.Height(); ++y)
    for (int x = 0; x < kArea.Width(); ++x)
      if ((dc.Image().Pixel(x, y) & 0xFFFFFFu) == kGreenPixel) (kPlayed.Contains(x, y) ? inside : outside)++;
  EXPECT_EQ(outside, 0);
  // The rectangle's last row and column may stay outside the fill.
  EXPECT_GE(inside, (kPlayed.Width() - 1) * (kPlayed.Height() - 1));

  // Without the key the file is no metafile for the preview; a damaged
  // metafile draws nothing.
  std::vector<std::uint8_t> unkeyed = bytes;
  unkeyed[0] = 0;
  platform::ImageDC other(kArea.Width(), kArea.Height(), kFace);
  EXPECT_FALSE(DrawMetafilePreview(other, kArea, Written(dir, "plain.wmf", unkeyed)));
  std::vector<std::uint8_t> damaged = bytes;
  damaged[20] ^= 0xFF;
  EXPECT_TRUE(DrawMetafilePreview(other, kArea, Written(dir, "damaged.wmf", damaged)));
  for (int y = 0; y < kArea.Height(); ++y)
    for (int x = 0; x < kArea.Width(); ++x) ASSERT_EQ(other.Image().Pixel(x, y) & 0xFFFFFFu, 0xC0C0C0u);
}

}  // namespace
