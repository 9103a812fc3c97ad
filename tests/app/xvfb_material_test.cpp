// The Material page on the built program under a real X server, driven as
// a user does it: Tools, Options..., the Material tab, Add, a new name and
// Enter in the New Material dialog. The new material's preview file lands
// in the user's data folder with its sphere shaded by the renderer, and
// the page's preview box shows that picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "files/recognise.h"
#include "frame/dialogservices.h"
#include "platform/draw/image.h"
#include "platform/memory/memory.h"
#include "support/golden.h"
#include "support/xwdimage.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;

// Points of the main window (at the screen's corner, no window manager)
// with the fixed look: the Tools menu, the sheet's Material tab and the
// page's Add button.
constexpr char kToolsMenu[] = "click:382,8";
constexpr char kMaterialTab[] = "click:660,304";
constexpr char kAddButton[] = "click:432,508";
// The Tools menu's "&Material..." item, by its mnemonic.
constexpr char kMaterialItem[] = "key:m";
// Where the page's preview box lies on the screen, give or take the
// search below.
constexpr int kBoxLeft = 558;
constexpr int kBoxTop = 326;
constexpr int kSearch = 12;
// Inside the box's sunken frame.
constexpr int kFrame = 4;

platform::Image BmpImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::MemBlockOwner dib(ReadDibFile(bytes));
  if (!dib) return {};
  platform::MemLockGuard<std::uint8_t> bits(dib.get());
  platform::Image image;
  if (!bits || !platform::PackedDibToImage(bits.get(), platform::MemSize(dib.get()), &image)) return {};
  return image;
}

class XvfbMaterial : public xvfbtest::XvfbFixedLook {};

TEST_F(XvfbMaterial, ANewMaterialsPreviewIsRenderedIntoTheUsersFolderAndShown) {
  const std::vector<std::string> steps{"focus",  "wait:1",        kToolsMenu,   "key:o",      "key:Return",
                                       "waitwindow:Options", "wait:1", kMaterialTab, "wait:1",    kAddButton,
                                       "wait:1", "type:Copper",   "key:Return", "wait:1",     "screen:page"};
  const DrivenRun run = Drive(kNoWindowManager, steps);
  const platform::Image screen = testsupport::ReadXwdImage(testsupport::ReadFile(run.DumpPath("page.xwd")));
  ASSERT_FALSE(screen.IsNull());
  // Keeps the screen for a look (HALV_KEEP_DUMPS=folder).
  if (const char* folder = std::getenv("HALV_KEEP_DUMPS"))
    platform::ImageSavePng(screen, std::string(folder) + "/material_page.png");
  const platform::Image preview = BmpImage(sandbox_.root.File("data") + "/halvorine/Copper.MPV");
  if (preview.IsNull()) platform::ImageSavePng(screen, ::testing::TempDir() + "xvfb_material_page.png");
  ASSERT_FALSE(preview.IsNull()) << "no Copper.MPV in the user's data folder (" << ::testing::TempDir()
                                 << "xvfb_material_page.png)";
  const std::uint32_t face = preview.Pixel(kFrame, kFrame) & 0xFFFFFFu;
  const std::uint32_t middle = preview.Pixel(preview.Width() / 2, preview.Height() / 2) & 0xFFFFFFu;
  EXPECT_NE(middle, face) << "no sphere in the preview";

  // The box shows the file: its inner part is found on the screen.
  const int w = preview.Width() - 2 * kFrame, h = preview.Height() - 2 * kFrame;
  const platform::Image inner = preview.Copy(kFrame, kFrame, w, h);
  double best = 1.0;
  for (int dy = -kSearch; dy <= kSearch; ++dy)
    for (int dx = -kSearch; dx <= kSearch; ++dx) {
      const int x = kBoxLeft + kFrame + dx, y = kBoxTop + kFrame + dy;
      if (x < 0 || y < 0 || x + w > screen.Width() || y + h > screen.Height()) continue;
      best = std::min(best, testsupport::DifferingPixelShare(screen.Copy(x, y, w, h), inner));
    }
  if (best > 0.01) platform::ImageSavePng(screen, ::testing::TempDir() + "xvfb_material_page.png");
  EXPECT_LE(best, 0.01) << "the page's preview box does not show the file (" << ::testing::TempDir()
                        << "xvfb_material_page.png)";
}

// The share of differing pixels where the screen shows the middle of a
// built-in material's picture best, near the page's preview box (which is
// a little wider than the picture and about as high).
double BoxMatch(const platform::Image& screen, std::string_view material) {
  const platform::Image picture = MaterialPreviewResource(material);
  if (picture.IsNull()) return 1.0;
  const int w = 60, h = 60;
  const platform::Image middle = picture.Copy((picture.Width() - w) / 2, (picture.Height() - h) / 2, w, h);
  double best = 1.0;
  for (int y = kBoxTop; y <= kBoxTop + 40; ++y)
    for (int x = kBoxLeft + 20; x <= kBoxLeft + 60; ++x) {
      if (x + w > screen.Width() || y + h > screen.Height()) continue;
      best = std::min(best, testsupport::DifferingPixelShare(screen.Copy(x, y, w, h), middle));
    }
  return best;
}

// However the page is reached, it starts at the drawing's current material
// (General in a new drawing), whose picture its box shows; OK would make
// the selected entry the current material. Through the tab the page is
// made while the sheet is shown: its list then took the focus before its
// entry was selected and picked its first entry (Aluminum).
TEST_F(XvfbMaterial, ThePageStartsAtTheCurrentMaterialByTheCommandAndByItsTab) {
  struct Road {
    const char* name;
    std::vector<std::string> steps;
  };
  const Road roads[] = {
      {"Tools > Material...", {"focus", kToolsMenu, kMaterialItem, "waitwindow:Options", "wait:1", "screen:page"}},
      {"Options and the tab",
       {"focus", kToolsMenu, "key:o", "key:Return", "waitwindow:Options", "wait:1", kMaterialTab, "wait:1",
        "screen:page"}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const DrivenRun run = Drive(kNoWindowManager, road.steps);
    const platform::Image screen = testsupport::ReadXwdImage(testsupport::ReadFile(run.DumpPath("page.xwd")));
    ASSERT_FALSE(screen.IsNull());
    const double general = BoxMatch(screen, "General");
    if (general > 0.01) platform::ImageSavePng(screen, ::testing::TempDir() + "xvfb_material_start.png");
    EXPECT_LE(general, 0.01) << "the box does not show General (" << ::testing::TempDir()
                             << "xvfb_material_start.png)";
    EXPECT_GT(BoxMatch(screen, "Aluminum"), 0.1) << "the two pictures are told apart";
  }
}

}  // namespace
