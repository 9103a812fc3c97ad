// Clipboard puts of several formats, the change watch and PNG bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/window/clipboard.h"
#include "platform/draw/image.h"
#include "support/widgetapp.h"

namespace {

// Checks that one clipboard put can carry several formats, that a change watch counts puts, and
// that PNG bytes decode to the image they came from. Each put replaces everything the clipboard
// held before. The watch is expected to fire within the put, since its count is compared straight
// afterwards without running events. The tests that fill the clipboard empty it at the end,
// because it is shared by the whole process.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

const std::vector<std::uint8_t> kPrivateBytes{0x88, 0x13, 0x00, 0xFF, 0x00, 0x7F};
// These are only the first six bytes of the PNG signature, not a picture: the clipboard carries
// them under image/png without decoding them.
const std::vector<std::uint8_t> kPictureBytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A};

TEST(ClipboardItemsTest, OnePutOffersEveryFormatAndReplacesThemAll) {
  HALV_REQUIRE_WIDGETS();
  const platform::ClipboardFormat own = platform::RegisterClipboardFormat("Halvorine 97");
  const platform::ClipboardFormat png = platform::PngClipboardFormat();
  EXPECT_EQ(png.mimeType, "image/png");

  const platform::ClipboardItem both[] = {{own, kPrivateBytes}, {png, kPictureBytes}};
  ASSERT_TRUE(platform::SetClipboardItems(both));
  EXPECT_EQ(platform::GetClipboardData(own), kPrivateBytes);
  EXPECT_EQ(platform::GetClipboardData(png), kPictureBytes);

  // A put of one format drops the other.
  const platform::ClipboardItem onlyPicture[] = {{png, kPrivateBytes}};
  ASSERT_TRUE(platform::SetClipboardItems(onlyPicture));
  EXPECT_FALSE(platform::IsClipboardFormatAvailable(own));
  EXPECT_EQ(platform::GetClipboardData(png), kPrivateBytes);

  // Refused puts leave the clipboard as it was.
  EXPECT_FALSE(platform::SetClipboardItems({}));
  // The first item is good and the second has a format without a type. The put is refused as a
  // whole, so the good item must not appear either.
  const platform::ClipboardItem untyped[] = {{own, kPrivateBytes}, {platform::ClipboardFormat{}, kPictureBytes}};
  EXPECT_FALSE(platform::SetClipboardItems(untyped));
  EXPECT_FALSE(platform::IsClipboardFormatAvailable(own));
  EXPECT_EQ(platform::GetClipboardData(png), kPrivateBytes);
  platform::EmptyClipboard();
}

TEST(ClipboardItemsTest, RegisteredFormatsAreFoundByNumber) {
  const platform::ClipboardFormat own = platform::RegisterClipboardFormat("Halvorine 97");
  EXPECT_EQ(platform::FindClipboardFormat(own.id), own);
  EXPECT_EQ(platform::FindClipboardFormat(platform::PngClipboardFormat().id), platform::PngClipboardFormat());
  EXPECT_FALSE(platform::FindClipboardFormat(0).has_value());
}

TEST(ClipboardWatchTest, FiresOnEveryPutWhileItLives) {
  HALV_REQUIRE_WIDGETS();
  const platform::ClipboardFormat own = platform::RegisterClipboardFormat("Halvorine 97");
  int changes = 0;
  platform::ClipboardWatch watch([&changes] { ++changes; });
  ASSERT_TRUE(watch.IsWatching());

  const platform::ClipboardItem both[] = {{own, kPrivateBytes}, {platform::PngClipboardFormat(), kPictureBytes}};
  ASSERT_TRUE(platform::SetClipboardItems(both));
  EXPECT_EQ(changes, 1);  // one put of two formats is one change
  ASSERT_TRUE(platform::SetClipboardText("text"));
  EXPECT_EQ(changes, 2);

  // A moved watch goes on firing once per change; a stopped one is silent.
  platform::ClipboardWatch moved = std::move(watch);
  // The moved-from watch is read on purpose, to see that it gave up its watching.
  EXPECT_FALSE(watch.IsWatching());
  ASSERT_TRUE(platform::SetClipboardData(own, kPrivateBytes));
  EXPECT_EQ(changes, 3);
  moved.Stop();
  ASSERT_TRUE(platform::SetClipboardData(own, kPictureBytes));
  EXPECT_EQ(changes, 3);
  {
    // This watch is destroyed at once. If its destructor left it connected, the next put would
    // raise the count to 4.
    platform::ClipboardWatch scoped([&changes] { ++changes; });
  }
  ASSERT_TRUE(platform::SetClipboardData(own, kPrivateBytes));
  EXPECT_EQ(changes, 3);
  platform::EmptyClipboard();
}

TEST(ImagePngBytesTest, EncodedImageDecodesToTheSamePixels) {
  HALV_REQUIRE_WIDGETS();
  platform::Image image(5, 3, kWhite);
  // The marked pixel is the last one of the last row, so swapped axes, flipped rows or a lost row
  // would show.
  image.SetPixel(4, 2, kRed);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(platform::ImageEncodePng(image, bytes));
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes[1], 'P');
  platform::Image decoded;
  ASSERT_TRUE(platform::ImageDecodePng(bytes, decoded));
  EXPECT_EQ(decoded, image);

  // Failures leave the output alone.
  std::vector<std::uint8_t> kept{1, 2, 3};
  EXPECT_FALSE(platform::ImageEncodePng(platform::Image{}, kept));
  EXPECT_EQ(kept, (std::vector<std::uint8_t>{1, 2, 3}));
  // Half of the encoded bytes make a truncated file. Decoding it must fail and leave the earlier
  // pixels in `decoded`.
  bytes.resize(bytes.size() / 2);
  EXPECT_FALSE(platform::ImageDecodePng(bytes, decoded));
  EXPECT_FALSE(platform::ImageDecodePng(kPrivateBytes, decoded));
  EXPECT_EQ(decoded, image);
}

}  // namespace
