// The open dialog and the symbol library on the built program under a
// real X server: File > Open in a folder of drawings shows the preview of
// the file the selection rests on; the symbol library shows its tabs and
// thumbnails, and a double-click on a thumbnail inserts the symbol, which a
// click in the view places.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "document/docfixture.h"
#include "platform/draw/image.h"
#include "support/drawingpictures.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::DrivenRun;
using xvfbtest::kFileMenu;

constexpr std::uint8_t kTypeSymbol = 26;
// Previews and symbol pictures in colours nothing else on the screen has
// (0x00bbggrr), and the same as screen pixels (0xRRGGBB).
constexpr platform::ColorRef kPreviewColour = 0x10C020;
constexpr std::uint32_t kPreviewPixel = 0x20C010;
constexpr platform::ColorRef kSymbolColour = 0xC01080;
constexpr std::uint32_t kSymbolPixel = 0x8010C0;
constexpr int kPreviewWidth = 60;
constexpr int kPreviewHeight = 40;
constexpr int kThumbnail = 40;
// Where the library window is put (screen), and the first thumbnail's
// centre in it: the list starts below the tabs, the icon below its margin.
constexpr int kLibraryX = 700;
constexpr int kLibraryY = 300;
constexpr int kFirstThumbnailX = kLibraryX + 28;
constexpr int kFirstThumbnailY = kLibraryY + 46;

int PixelsOf(const platform::Image& shot, std::uint32_t pixel) {
  int n = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) == pixel) ++n;
  return n;
}

// Where the pixels of the colour lie (x y width height), for messages.
std::string BoxOf(const platform::Image& shot, std::uint32_t pixel) {
  int left = shot.Width(), top = shot.Height(), right = -1, bottom = -1;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) == pixel) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return "nowhere";
  return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right - left + 1) + " " +
         std::to_string(bottom - top + 1);
}

class XvfbFileDialogs : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped()) return;
    folder = sandbox_.root.File("drawings");
    std::filesystem::create_directories(folder + "/Doors");
    ASSERT_TRUE(testsupport::WriteDrawingWithPictures(folder + "/a-plan.hv", kPreviewWidth, kPreviewHeight,
                                                      kPreviewColour));
    // A real symbol drawing with its stored picture.
    CHALVDoc symbol;
    ASSERT_EQ(doctest::AddLine(symbol, 0, 0, 50, 20), 1);
    const std::string door = folder + "/Doors/door.hv";
    ASSERT_EQ(CompoundDocument(symbol).SaveDocument(door, ContainerSaveOptions{}), 1);
    ASSERT_TRUE(testsupport::ReplaceStream(door, "SYMBOLBMP", testsupport::BmpFileOfColour(16, 16, kSymbolColour)));
    sandbox_.root.Write("HALV97.INI", "[Path Options]\nSymbolListDir1=" + folder + "/Doors\n");
  }
  std::string folder;
};

TEST_F(XvfbFileDialogs, TheOpenDialogShowsThePreviewOnceTheSelectionRests) {
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager,
                              {"focus", kFileMenu, "key:o Return", "wait:1", "type:" + folder + "/", "key:Return",
                               "wait:1", "key:shift+Tab", "key:Down", "wait:1", "screen:preview", "key:Escape",
                               "wait:1"});
  const platform::Image shot = run.Shot("preview");
  ASSERT_FALSE(shot.IsNull());
  // The picture inside its frame.
  EXPECT_GE(PixelsOf(shot, kPreviewPixel), (kPreviewWidth - 8) * (kPreviewHeight - 8))
      << "the preview is at " << BoxOf(shot, kPreviewPixel);
}

TEST_F(XvfbFileDialogs, TheSymbolLibraryShowsThumbnailsAndADoubleClickInserts) {
  const std::string saved = sandbox_.root.File("with-symbol.hv");
  std::vector<std::string> steps = {"focus", "key:alt+n", "key:b", "wait:1",
                                    "popupmove:" + std::to_string(kLibraryX) + "," + std::to_string(kLibraryY),
                                    "screen:library",
                                    "dblclick:" + std::to_string(kFirstThumbnailX) + "," + std::to_string(kFirstThumbnailY),
                                    "wait:1", Click(300, 400), "wait:1", "key:Return", "wait:1"};
  for (const std::string& s : xvfbtest::SaveAsSteps(saved)) steps.push_back(s);
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);
  const platform::Image shot = run.Shot("library");
  ASSERT_FALSE(shot.IsNull());
  EXPECT_GE(PixelsOf(shot, kSymbolPixel), kThumbnail * kThumbnail * 9 / 10)
      << "the thumbnail is at " << BoxOf(shot, kSymbolPixel);
  const std::vector<xvfbtest::SavedEntity> entities = xvfbtest::ReadSavedDrawing(saved);
  ASSERT_EQ(entities.size(), 1u) << "the thumbnail is at " << BoxOf(shot, kSymbolPixel);
  EXPECT_EQ(entities[0].type, kTypeSymbol);
}

}  // namespace
