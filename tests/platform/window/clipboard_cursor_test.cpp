// The clipboard's private format and cursors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/window/clipboard.h"
#include "platform/window/cursor.h"
#include "platform/window/cursor_qt.h"
#include "platform/window/messages.h"
#include "support/widgetapp.h"

namespace {

// Exercises private clipboard formats, cursors made from masks, picture bytes or standard shapes,
// the layers of override cursors, and a single-shot timer. Cursor results are read back through
// Qt, as the shape of the application's override cursor or as pixels of the cursor's pixmap. The
// clipboard and the override cursor belong to the whole process, so the tests that change them
// clear them again before they end. The timer needs a running event loop, which a helper supplies
// under a time limit.
TEST(ClipboardTest, PrivateFormatRoundTrip) {
  HALV_REQUIRE_WIDGETS();
  const platform::ClipboardFormat format = platform::RegisterClipboardFormat("Halvorine 97");
  EXPECT_EQ(format, platform::RegisterClipboardFormat("Halvorine 97"));
  // Win32 gives registered formats numbers from 0xC000 up, and the ids here keep to that range.
  EXPECT_GE(format.id, 0xC000);
  // The type is built from the registered name in lower case with the space turned into a hyphen:
  // "Halvorine 97" ends as "halvorine-97".
  EXPECT_EQ(format.mimeType, "application/x-halv-halvorine-97");
  const platform::ClipboardFormat other = platform::RegisterClipboardFormat("Other");
  EXPECT_NE(other.mimeType, format.mimeType);

  // The zeros and the 0xFF would be cut short or altered if the data were handled as text anywhere
  // on the way.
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
  // Masks hold one bit per pixel with the highest bit leftmost, so 0xF0 covers x 0 to 3. Pixel 0,0
  // is therefore transparent and 5,0 white, while 2,1 lies in the black row.
  const QImage image = platform::CursorAccess::Qt(cursor).pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(image.pixel(5, 0), qRgba(255, 255, 255, 255));
  EXPECT_EQ(image.pixel(2, 1), qRgba(0, 0, 0, 255));

  // It starts as a cross so that a failed load that touched its output would show. At 8 pixels
  // wide a row takes one byte, so three rows need three bytes where the masks have two.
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
    // The inner scope has ended but the outer one is still open, so the wait cursor must stay.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
  // One restore is enough after two calls of SetCursor, because the second replaced the first.
  platform::RestoreCursor();
  EXPECT_FALSE(platform::IsCursorSet());
}

// The bytes of a picture file of the format, as a file in memory would hold them.
std::vector<std::uint8_t> PictureBytes(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_ARGB32);
  // QImage leaves new pixels uninitialised, so the picture is cleared to transparent before its
  // one white pixel is set at 1,1.
  image.fill(qRgba(0, 0, 0, 0));
  image.setPixel(1, 1, qRgba(255, 255, 255, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return {bytes.begin(), bytes.end()};
}

TEST(CursorTest, FromPictureBytesKeepsSizeHotSpotAndTransparency) {
  HALV_REQUIRE_WIDGETS();
  constexpr int kSide = 16;
  platform::Cursor cursor;
  ASSERT_TRUE(platform::Cursor::FromImageData(PictureBytes(kSide, kSide, "PNG"), "PNG", 4, 5, cursor));
  EXPECT_FALSE(cursor.IsStandard());
  EXPECT_EQ(cursor.Width(), kSide);
  EXPECT_EQ(cursor.Height(), kSide);
  EXPECT_EQ(cursor.HotX(), 4);
  EXPECT_EQ(cursor.HotY(), 5);
  const QImage image = platform::CursorAccess::Qt(cursor).pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(image.pixel(1, 1), qRgba(255, 255, 255, 255));

  platform::Cursor unchanged(platform::StandardCursor::kHand);
  const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'};
  // Bytes that are no picture and no bytes at all must both be refused, with the hand cursor left
  // in place.
  EXPECT_FALSE(platform::Cursor::FromImageData(garbage, "ICO", 0, 0, unchanged));
  EXPECT_FALSE(platform::Cursor::FromImageData({}, "PNG", 0, 0, unchanged));
  EXPECT_EQ(platform::CursorAccess::Qt(unchanged).shape(), Qt::PointingHandCursor);
}

TEST(CursorTest, OverrideScopesNestAboveTheSetCursorAndChangeInPlace) {
  HALV_REQUIRE_WIDGETS();
  platform::SetCursor(platform::Cursor(platform::StandardCursor::kIBeam));
  {
    platform::OverrideCursorScope shown{platform::Cursor(platform::StandardCursor::kAppStarting)};
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    shown.Change(platform::Cursor(platform::StandardCursor::kSplitV));  // no new layer
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SplitVCursor);
    EXPECT_EQ(platform::OverrideCursorShape(), platform::StandardCursor::kSplitV);
    {
      platform::OverrideCursorScope inner{platform::Cursor(platform::StandardCursor::kBlank)};
      EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SplitVCursor);
  }
  // Had Change added a layer instead of replacing the scope's own, the scope's end would have left
  // one behind and the I-beam would still be covered.
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
  platform::RestoreCursor();
  EXPECT_FALSE(platform::IsCursorSet());
  EXPECT_EQ(platform::OverrideCursorShape(), std::nullopt);

  platform::Cursor picture;
  ASSERT_TRUE(platform::Cursor::FromImageData(PictureBytes(8, 8, "PNG"), "PNG", 0, 0, picture));
  // This scope stays open until the test returns, and its destructor takes the picture cursor off,
  // so no RestoreCursor follows.
  platform::OverrideCursorScope shown(picture);
  EXPECT_TRUE(platform::IsCursorSet());
  EXPECT_EQ(platform::OverrideCursorShape(), std::nullopt) << "a picture has no standard shape";
}

TEST(CursorTest, ActiveWindowCursorGoesToATopLevelWindow) {
  HALV_REQUIRE_WIDGETS();
  QWidget window;
  window.show();
  platform::SetActiveWindowCursor(platform::Cursor(platform::StandardCursor::kOpenHand));
  // Under some platforms no window becomes active. The first top-level widget is looked at then,
  // and the window shown above makes sure there is one.
  QWidget* shown = QApplication::activeWindow() ? QApplication::activeWindow() : QApplication::topLevelWidgets().front();
  EXPECT_EQ(shown->cursor().shape(), Qt::OpenHandCursor);
}

// Runs the event loop until `done` or two seconds have passed.
void RunEventsUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // This handles what is pending, for 5 ms at most, and doesn't wait when there is nothing; the
    // sleep below keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(SingleShotTimerTest, FiresOnceRestartsAndStops) {
  HALV_REQUIRE_WIDGETS();
  platform::SingleShotTimer timer;
  int fired = 0;
  timer.Start(1, [&] { ++fired; });
  EXPECT_TRUE(timer.IsActive());
  RunEventsUntil([&] { return fired > 0; });
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer.IsActive()) << "fires once";

  // A callback that starts the timer again keeps it going; Stop ends it.
  timer.Start(1, [&] {
    // `fired` is 1 on entry, so this callback makes it 2 and restarts the timer from inside
    // itself. The second callback makes it 3 and starts nothing.
    if (++fired < 3) timer.Start(1, [&] { ++fired; });
  });
  RunEventsUntil([&] { return fired >= 3; });
  EXPECT_EQ(fired, 3);
  // A second is long enough that the shot can't come due before Stop.
  timer.Start(1000, [&] { ++fired; });
  timer.Stop();
  EXPECT_FALSE(timer.IsActive());
}

}  // namespace
