// Copy and Cut: what the clipboard holds afterwards (the drawing stream of
// the selection and its picture), the state the copy puts back, and the
// cases that must leave the clipboard and the drawing alone.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "document/dispatchfixture.h"
#include "document/halvdoc_commandmap.h"
#include "files/nativeread.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/window/clipboard.h"
#include "platform/draw/image.h"
#include "platform/memory/memory.h"
#include "support/widgetapp.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kCmdCut = 57635;
// Colours as the drawing keeps them (0x02bbggrr) and as picture pixels.
constexpr std::int32_t kPaperColour = 0x0200FFFF;  // yellow
constexpr std::uint32_t kPaperPixel = 0xFFFFFF00u;
constexpr std::int32_t kCopiedColour = 0x020000FF;  // red: the selected lines
constexpr std::uint32_t kCopiedPixel = 0xFFFF0000u;
constexpr std::int32_t kLeftColour = 0x02FF0000;  // blue: the line not selected
constexpr std::uint32_t kLeftPixel = 0xFF0000FFu;
// The picture's cap on its longest side.
constexpr int kPictureMaxSide = 2048;
// The measured extents of lines carry a few pixels of their own.
constexpr double kExtentsSlackPixels = 5.0;
constexpr char kEarlierText[] = "on the clipboard before";

struct Line {
  std::int32_t colour;
  double x0, y0, x1, y1;
};
// Two selected lines with an unselected one crossing them.
constexpr Line kFirstCopied{kCopiedColour, 0.0, 0.0, 100.0, 50.0};
constexpr Line kSecondCopied{kCopiedColour, 20.0, 40.0, 80.0, 10.0};
constexpr Line kNotSelected{kLeftColour, 0.0, 25.0, 100.0, 25.0};

std::int32_t AddTo(CHALVDoc& doc, const Line& line) {
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[0] = Pt(line.x0, line.y0);
  points[1] = Pt(line.x1, line.y1);
  EXPECT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
  const std::int32_t entity = doc.GetEntityCount() - 1;
  doc.SetEntityColor(entity, line.colour);
  return entity;
}

bool HasPixel(const platform::Image& image, std::uint32_t pixel) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.Pixel(x, y) == pixel) return true;
  return false;
}

class ClipboardCopyTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    doc.AddView(&view);
    app().RegisterPrivateClipboardFormat();
    app().m_crPaperColor = kPaperColour;
    const auto format = platform::FindClipboardFormat(app().m_startup.clipboardFormat);
    ASSERT_TRUE(format.has_value());
    ownFormat = *format;
    ASSERT_TRUE(platform::SetClipboardText(kEarlierText));
  }
  void TearDown() override {
    platform::EmptyClipboard();
    doc.RemoveView(&view);
    DispatchFixture::TearDown();
  }

  // The entities of a drawing made of the given lines alone.
  static std::vector<std::string> DrawingOf(std::initializer_list<Line> lines) {
    CHALVDoc only;
    only.ResetDocument();
    for (const Line& line : lines) AddTo(only, line);
    return Take(only);
  }

  void AddAndSelectThree() {
    const std::int32_t first = AddTo(doc, kFirstCopied);
    AddTo(doc, kNotSelected);
    const std::int32_t second = AddTo(doc, kSecondCopied);
    // Made by earlier commands, as a drawing's entities are.
    FinishUndoStep(doc);
    Select({first, second});
  }

  // The drawing the private format holds, read back by the native reader
  // into a drawing of its own.
  std::vector<std::string> DrawingOnClipboard() {
    const auto bytes = platform::GetClipboardData(ownFormat);
    if (!bytes) {
      ADD_FAILURE() << "the clipboard holds no drawing";
      return {};
    }
    EXPECT_TRUE(HasDrawingHeader(std::span<const std::uint8_t>(*bytes)));
    CHALVDoc pasted;
    pasted.ResetDocument();
    MemoryTagSource in(*bytes);
    EXPECT_EQ(CRetrieveBinary(pasted).ReadDrawing(in, nullptr, 0), NativeReadStatus::kComplete);
    return Take(pasted);
  }

  platform::Image PictureOnClipboard() {
    platform::Image picture;
    const auto bytes = platform::GetClipboardData(platform::PngClipboardFormat());
    if (!bytes || !platform::ImageDecodePng(*bytes, picture)) ADD_FAILURE() << "the clipboard holds no picture";
    return picture;
  }

  // Pixels per drawing unit along x in the active view.
  double ViewScale() {
    PointRecord origin{}, unit{};
    view.WorldToView(Pt(0.0, 0.0), origin);
    view.WorldToView(Pt(1.0, 0.0), unit);
    return std::abs(unit.x - origin.x);
  }

  platform::ClipboardFormat ownFormat;
};

TEST_F(ClipboardCopyTest, CopyOffersTheSelectionAsDrawingAndAsPicture) {
  AddAndSelectThree();
  const std::vector<std::string> before = Take();
  int changes = 0;
  const platform::ClipboardWatch watch([&changes] { ++changes; });

  doc.OnEditCopy();

  EXPECT_EQ(changes, 1);  // both formats in one put
  EXPECT_EQ(DrawingOnClipboard(), DrawingOf({kFirstCopied, kSecondCopied}));
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(FailureBoxes(), 0);

  // The picture: the selection at the view's scale with a margin, on the
  // paper colour, the crossing unselected line left out.
  const platform::Image picture = PictureOnClipboard();
  ASSERT_FALSE(picture.IsNull());
  const double scale = ViewScale();
  EXPECT_NEAR(picture.Width(), 100.0 * scale + 2 * kSelectionPictureMargin, kExtentsSlackPixels);
  EXPECT_NEAR(picture.Height(), 50.0 * scale + 2 * kSelectionPictureMargin, kExtentsSlackPixels);
  EXPECT_EQ(picture.Pixel(0, 0), kPaperPixel);
  EXPECT_EQ(picture.Pixel(picture.Width() - 1, picture.Height() - 1), kPaperPixel);
  EXPECT_TRUE(HasPixel(picture, kCopiedPixel));
  EXPECT_FALSE(HasPixel(picture, kLeftPixel));
}

TEST_F(ClipboardCopyTest, TheMenuIdsOfCopyAndCutReachTheirHandlers) {
  // The drawing's command map routes both ids of each command.
  class NoEngine final : public DocCommandEngine {
   public:
    int Start(CHALVDoc&, std::uint16_t, std::uint16_t) override { return 0; }
    void Execute(CHALVDoc&, std::uint16_t, std::uint16_t) override {}
    void Feedback(CHALVDoc&, std::uint16_t) override {}
    bool InputLocked() const override { return false; }
    void Beep() override {}
  } engine;
  AddAndSelectThree();
  constexpr std::uint16_t kCmdCopyItem = 10004;
  constexpr std::uint16_t kCmdCutItem = 10005;
  EXPECT_TRUE(RunDocCommand(doc, kCmdCopyItem, engine));
  EXPECT_EQ(DrawingOnClipboard(), DrawingOf({kFirstCopied, kSecondCopied}));
  EXPECT_TRUE(RunDocCommand(doc, kCmdCutItem, engine));
  EXPECT_EQ(Take(), DrawingOf({kNotSelected}));
}

TEST_F(ClipboardCopyTest, PictureOfALargeSelectionIsCappedOnItsLongestSide) {
  const double length = 4.0 * kPictureMaxSide / ViewScale();
  const std::int32_t line = AddTo(doc, Line{kCopiedColour, 0.0, 0.0, length, length / 8.0});
  Select({line});
  doc.OnEditCopy();
  const platform::Image picture = PictureOnClipboard();
  ASSERT_FALSE(picture.IsNull());
  EXPECT_LE(picture.Width(), kPictureMaxSide);
  EXPECT_GE(picture.Width(), kPictureMaxSide - 2);
  // Zoomed out as a whole: the sides keep their proportion.
  EXPECT_NEAR(picture.Height(), (kPictureMaxSide - 2 * kSelectionPictureMargin) / 8.0 + 2 * kSelectionPictureMargin,
              kExtentsSlackPixels);
  EXPECT_TRUE(HasPixel(picture, kCopiedPixel));
}

TEST_F(ClipboardCopyTest, CopyWritesAsCopyAndPutsTheStateBackOnEveryPath) {
  AddAndSelectThree();
  const std::array<std::int32_t, 5> userSwitches{0, 1, 1, 7, 0};
  app().m_cmdOptions.clipboard = userSwitches;
  doc.m_wRunningCommand = kCmdSelect3D;

  for (const bool failing : {true, false}) {
    SCOPED_TRACE(failing ? "write fails" : "write succeeds");
    int result = -1;
    {
      std::optional<platform::ScopedAllocFailure> noMemory;
      if (failing) noMemory.emplace();
      result = CHALVCmdExec(&doc).CopyToClipboard();
    }
    EXPECT_EQ(result, failing ? 0 : 1);
    EXPECT_EQ(doc.m_wRunningCommand, kCmdSelect3D);
    EXPECT_EQ(app().m_cmdOptions.clipboard, userSwitches);
    if (failing) {
      EXPECT_EQ(platform::GetClipboardText(), kEarlierText);
    } else {
      // Written while the running command was Copy: the selection alone,
      // though the running command around it is a select mode.
      EXPECT_EQ(DrawingOnClipboard(), DrawingOf({kFirstCopied, kSecondCopied}));
    }
  }
}

TEST_F(ClipboardCopyTest, WithoutSelectionCopyAndCutChangeNothing) {
  AddTo(doc, kNotSelected);
  const std::vector<std::string> before = Take();
  int changes = 0;
  const platform::ClipboardWatch watch([&changes] { ++changes; });
  doc.OnEditCopy();
  doc.OnEditCut();
  EXPECT_EQ(CHALVCmdExec(&doc).CopyToClipboard(), 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(platform::GetClipboardText(), kEarlierText);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(FailureBoxes(), 0);
}

TEST_F(ClipboardCopyTest, CutMovesTheSelectionToTheClipboardAndRunsAsCut) {
  AddAndSelectThree();
  doc.m_wRunningCommand = kCmdSelect3D;
  EXPECT_EQ(doc.DispatchCommand(kCmdCut, 0), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdCut);
  EXPECT_EQ(DrawingOnClipboard(), DrawingOf({kFirstCopied, kSecondCopied}));
  EXPECT_EQ(Take(), DrawingOf({kNotSelected}));
  EXPECT_EQ(doc.HasSelection(), 0);

  // The same through the handler.
  const std::int32_t again = AddTo(doc, kFirstCopied);
  FinishUndoStep(doc);
  Select({again});
  doc.OnEditCut();
  EXPECT_EQ(DrawingOnClipboard(), DrawingOf({kFirstCopied}));
  EXPECT_EQ(Take(), DrawingOf({kNotSelected}));
  EXPECT_EQ(FailureBoxes(), 0);
}

TEST_F(ClipboardCopyTest, CutWhoseCopyFailsKeepsTheSelection) {
  AddAndSelectThree();
  const std::vector<std::string> before = Take();
  app().m_startup.clipboardFormat = 0;  // no private format to put
  EXPECT_EQ(doc.DispatchCommand(kCmdCut, 0), 0);
  EXPECT_EQ(Take(), before);
  EXPECT_NE(doc.HasSelection(), 0);
  EXPECT_EQ(platform::GetClipboardText(), kEarlierText);
  EXPECT_EQ(FailureBoxes(), 1);
}

}  // namespace
}  // namespace dispatchtest
