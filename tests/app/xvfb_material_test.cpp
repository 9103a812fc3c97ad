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
#include <vector>

#include "files/recognise.h"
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

}  // namespace
