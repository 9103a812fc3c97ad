// The clipboard's private format and cursors.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "platform/clipboard.h"
#include "platform/cursor.h"
#include "support/widgetapp.h"

namespace {

// Exercises the platform clipboard and cursor functions against a running Qt application. One test
// registers a named private format, sends bytes through it and watches text displace them; the
// others build a cursor from bit masks and follow Qt's override cursor through setting, nested
// wait scopes and restoring. Clipboard and override cursor are shared process-wide, so the first
// test ends by emptying the one and the last by restoring the other.
TEST(ClipboardTest, PrivateFormatRoundTrip) {
  HALV_REQUIRE_WIDGETS();
  const platform::ClipboardFormat format = platform::RegisterClipboardFormat("Halvorine 97");
  EXPECT_EQ(format, platform::RegisterClipboardFormat("Halvorine 97"));
  // Windows numbers registered formats from 0xC000 upwards, clear of the predefined ones.
  EXPECT_GE(format.id, 0xC000);
  // The type is a fixed prefix plus the name in lower case with its space as a hyphen: "Halvorine
  // 97" ends as "halvorine-97".
  EXPECT_EQ(format.mimeType, "application/x-halv-halvorine-97");
  const platform::ClipboardFormat other = platform::RegisterClipboardFormat("Other");
  EXPECT_NE(other.mimeType, format.mimeType);

  // Zero bytes inside the data show that it travels by length and is not cut like a C string.
  const std::vector<std::uint8_t> bytes{0x48, 0x00, 0xFF, 0x10, 0x00, 0x7F};
  ASSERT_TRUE(platform::SetClipboardData(format, bytes));
  EXPECT_TRUE(platform::IsClipboardFormatAvailable(format));
  EXPECT_FALSE(platform::IsClipboardFormatAvailable(other));
  EXPECT_EQ(platform::GetClipboardData(format), bytes);
  EXPECT_FALSE(platform::GetClipboardData(other).has_value());

  // Text replaces the private data.
  ASSERT_TRUE(platform::SetClipboardText("LINE 0,0 10,10"));
  EXPECT_EQ(platform::GetClipboardText(), "LINE 0,0 10,10");
  EXPECT_FALSE(platform::IsClipboardFormatAvailable(format));
  platform::EmptyClipboard();
  EXPECT_FALSE(platform::GetClipboardText().has_value());
}

TEST(CursorTest, MasksGiveTransparentBlackAndWhitePixels) {
  HALV_REQUIRE_WIDGETS();
  // 8 x 2. Row 0: AND 0xF0 XOR 0x0F gives four transparent pixels (AND 1,
  // XOR 0) and four white ones (AND 0, XOR 1); row 1 (both 0) is black.
  const std::vector<std::uint8_t> andMask{0xF0, 0x00};
  const std::vector<std::uint8_t> xorMask{0x0F, 0x00};
  platform::Cursor cursor;
  ASSERT_TRUE(platform::Cursor::FromMasks(8, 2, andMask, xorMask, 3, 1, cursor));
  EXPECT_FALSE(cursor.IsStandard());
  EXPECT_EQ(cursor.HotX(), 3);
  EXPECT_EQ(cursor.HotY(), 1);
  EXPECT_EQ(cursor.Width(), 8);
  const QImage image = cursor.Qt().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  // Pixel 5 is bit 2 of the row byte, high bit first: AND 0xF0 has 0 there and XOR 0x0F has 1, so
  // it is opaque white.
  EXPECT_EQ(image.pixel(5, 0), qRgba(255, 255, 255, 255));
  EXPECT_EQ(image.pixel(2, 1), qRgba(0, 0, 0, 255));

  platform::Cursor unchanged(platform::StandardCursor::kCross);
  EXPECT_FALSE(platform::Cursor::FromMasks(8, 3, andMask, xorMask, 0, 0, unchanged));  // masks too short
  EXPECT_TRUE(unchanged.IsStandard());
  EXPECT_EQ(unchanged.Shape(), platform::StandardCursor::kCross);
  EXPECT_FALSE(platform::Cursor::FromImageFile("/nonexistent/cursor.png", 0, 0, unchanged));
}

TEST(CursorTest, SetRestoreAndWaitScopes) {
  HALV_REQUIRE_WIDGETS();
  EXPECT_FALSE(platform::IsCursorSet());
  platform::SetCursor(platform::Cursor(platform::StandardCursor::kCross));
  platform::SetCursor(platform::Cursor(platform::StandardCursor::kIBeam));  // replaces, no second layer
  ASSERT_TRUE(platform::IsCursorSet());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
  {
    platform::WaitCursorScope wait;
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      platform::WaitCursorScope inner;
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
  // One call is enough because the second SetCursor replaced the first instead of stacking on it.
  platform::RestoreCursor();
  EXPECT_FALSE(platform::IsCursorSet());
}

}  // namespace
