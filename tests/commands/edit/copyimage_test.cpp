// Copy Image through the dispatch: the view's painted image, whole or a
// rectangle of it, on the clipboard as PNG and BMP; empty rectangles leave
// the clipboard alone.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "document/dispatchfixture.h"
#include "platform/window/clipboard.h"
#include "platform/draw/image.h"
#include "support/widgetapp.h"

namespace dispatchtest {
namespace {

// Runs the command against a view attached to the document and reads the clipboard back to see
// what arrived. The fixture first puts a known text there, so a test can tell a replaced clipboard
// from an untouched one. Image sizes and a pixel are checked on the decoded PNG, while the BMP is
// checked by its signature.
constexpr std::uint16_t kCmdCopyImage = 10131;
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr char kEarlierText[] = "on the clipboard before";
constexpr std::int32_t kPaperColour = 0x0200FFFF;  // yellow
// The same yellow as the paper colour with the channels the other way round: 0x0200FFFF holds red
// in its lowest byte, the pixel holds alpha, red, green, blue from the top.
constexpr std::uint32_t kPaperPixel = 0xFFFFFF00u;

class CopyImageTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    doc.AddView(&view);
    app().m_crPaperColor = kPaperColour;
    AddLine(0, 0, 100, 50);
    ASSERT_TRUE(platform::SetClipboardText(kEarlierText));
  }
  // Sets up the command entry and the running command by hand before dispatching, then pops the
  // entry, since one test calls this twice on the same document.
  int Run(std::initializer_list<PointRecord> points) {
    Enter(kCmdCopyImage, points);
    doc.m_wRunningCommand = kCmdCopyImage;
    const int result = doc.DispatchCommand(kCmdCopyImage, 0);
    doc.PopCommandEntry();
    return result;
  }
  // Gives nullopt both when the format is absent and when its bytes do not decode, so has_value()
  // covers the two failures at once.
  static std::optional<platform::Image> ClipboardPng() {
    const auto bytes = platform::GetClipboardData(platform::PngClipboardFormat());
    platform::Image image;
    if (!bytes || !platform::ImageDecodePng(*bytes, image)) return std::nullopt;
    return image;
  }
};

TEST_F(CopyImageTest, WithoutPointsTheWholeClientAreaGoesOnTheClipboardAsPngAndBmp) {
  ASSERT_EQ(Run({}), 1);
  const auto image = ClipboardPng();
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->Width(), kClientWidth);
  EXPECT_EQ(image->Height(), kClientHeight);
  // What the view painted: paper around the line.
  EXPECT_EQ(image->Pixel(kClientWidth - 1, 0), kPaperPixel);
  const auto bmp = platform::GetClipboardData(platform::BmpClipboardFormat());
  ASSERT_TRUE(bmp.has_value());
  // Fatal on purpose: the next lines index the first two bytes.
  ASSERT_GE(bmp->size(), 2u);
  EXPECT_EQ((*bmp)[0], 'B');
  EXPECT_EQ((*bmp)[1], 'M');
  EXPECT_FALSE(platform::GetClipboardText().has_value() && *platform::GetClipboardText() == kEarlierText);
}

TEST_F(CopyImageTest, TwoPointsCopyTheRectangleTheySpanInTheView) {
  const double scale = view.GetScale();
  ASSERT_EQ(Run({Pt(0, 0), Pt(40, 30)}), 1);
  const auto image = ClipboardPng();
  ASSERT_TRUE(image.has_value());
  // The cast cuts off fractions: at a scale of 1.5 the 40 by 30 rectangle would be 60 by 45
  // pixels.
  EXPECT_EQ(image->Width(), static_cast<int>(40 * scale));
  EXPECT_EQ(image->Height(), static_cast<int>(30 * scale));
}

TEST_F(CopyImageTest, PointsSharingAnXOrAYCopyNothing) {
  // The first pair has no width, the second no height. The text is set once in SetUp, so the
  // second pass also relies on the first having left it there.
  for (PointRecord second : {Pt(0, 30), Pt(40, 0)}) {
    EXPECT_EQ(Run({Pt(0, 0), second}), 1);
    EXPECT_EQ(platform::GetClipboardText(), std::optional<std::string>(kEarlierText));
    EXPECT_FALSE(platform::IsClipboardFormatAvailable(platform::PngClipboardFormat()));
  }
}

}  // namespace
}  // namespace dispatchtest
