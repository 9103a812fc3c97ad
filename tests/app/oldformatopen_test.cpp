// Drawings of the older formats opened from the File menu into a real main
// frame: each view (the four tiled ones of a 3-D drawing, the one window of
// a 2-D drawing) shows the drawing, fitted into the window it ended up with
// and keeping its tile number, without anything asking for a repaint. (The
// old binary reader lets paint messages through while it reads, so views
// painted before the drawing arrived stayed blank; and the first window,
// set up only after the reading, lost the tiling's parameters and fit.)

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "filecmdfixture.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "view/halvview.h"

namespace {

namespace fs = std::filesystem;
using filecmdtest::DrawingWindowsFixture;

constexpr std::uint16_t kCmdFileOpen = 57601;
const fs::path kFileData = fs::path(HALV_TEST_DATA_DIR).parent_path().parent_path() / "files" / "data";

struct OldDrawing {
  const char* fixture;
  std::size_t views;  // four tiled for a 3-D drawing, one for a 2-D one
  // The corners of the drawing's extents as its file gives them.
  PointRecord lower, upper;
};
const OldDrawing kDrawings[] = {
    {"oldbinary/three_d_doubles.hw3", 4, {10.0, 20.0, 0.0, 1.0, 0}, {50.0, 40.0, 5.0, 1.0, 0}},
    {"ascii/small_full.hv3", 4, {-1.5, 0.0, 0.0, 1.0, 0}, {100.0, 50.25, 5.0, 1.0, 0}},
    {"oldbinary/two_d_singles.hw2", 1, {0.0, 0.0, 0.0, 1.0, 0}, {100.0, 50.0, 0.0, 1.0, 0}},
};
// A fitted drawing spans at least this share of the window's width or
// height.
constexpr double kLeastFittedShare = 0.5;
// The least number of pixels of a shown drawing.
constexpr int kLeastInk = 50;

// What the view's window shows now (no repaint asked for).
platform::Image Shown(const CHALVView& view) {
  platform::Bitmap shot;
  if (!view.GrabClientImage(shot)) return {};
  return shot.Image();
}

int InkedPixels(const platform::Image& image) {
  int n = 0;
  const std::uint32_t paper = image.Pixel(0, 0);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += image.Pixel(x, y) != paper;
  return n;
}

// The drawing's extents box as the view shows it, in client pixels:
// left, top, right, bottom.
std::array<double, 4> ShownBox(const CHALVView& view, const OldDrawing& drawing) {
  std::array<double, 4> box{1e300, 1e300, -1e300, -1e300};
  const platform::IntRect client = view.LogicalClientRect();
  for (int corner = 0; corner < 8; ++corner) {
    const PointRecord world{corner & 1 ? drawing.upper.x : drawing.lower.x,
                            corner & 2 ? drawing.upper.y : drawing.lower.y,
                            corner & 4 ? drawing.upper.z : drawing.lower.z, 1.0, 0};
    PointRecord v{};
    view.WorldToView(world, v);
    box[0] = std::min(box[0], v.x - client.left);
    box[1] = std::min(box[1], v.y - client.top);
    box[2] = std::max(box[2], v.x - client.left);
    box[3] = std::max(box[3], v.y - client.top);
  }
  return box;
}

class OldFormatOpen : public DrawingWindowsFixture {};

TEST_F(OldFormatOpen, EveryTiledViewShowsTheDrawingFittedToItsWindow) {
  frame().Window()->Resize(1000, 760);
  for (const OldDrawing& drawing : kDrawings) {
    SCOPED_TRACE(drawing.fixture);
    const std::string path = scoped.settingsDir.path() + "/" + fs::path(drawing.fixture).filename().string();
    fs::copy_file(kFileData / drawing.fixture, path, fs::copy_options::overwrite_existing);
    AnswerDialogWith({path});
    Command(kCmdFileOpen);
    Pump();
    ASSERT_EQ(docs().DocumentCount(), 1u);
    CHALVDoc* doc = docs().Document(0);
    ASSERT_GT(doc->GetEntityCount(), 0);
    ASSERT_EQ(doc->Views().size(), drawing.views);
    for (std::size_t i = 0; i < drawing.views; ++i) {
      CHALVView* view = doc->Views()[i];
      SCOPED_TRACE(view->viewName);
      // The first window keeps the main slot's number through its set-up.
      EXPECT_EQ(view->viewNumber, static_cast<std::int32_t>(i));
      const platform::Image shown = Shown(*view);
      ASSERT_FALSE(shown.IsNull()) << "never painted";
      ASSERT_EQ(shown.Width(), view->clientWidth);
      ASSERT_EQ(shown.Height(), view->clientHeight);
      EXPECT_GT(InkedPixels(shown), kLeastInk) << "the drawing is not shown";
      const std::array<double, 4> box = ShownBox(*view, drawing);
      EXPECT_GE(box[0], 0.0);
      EXPECT_GE(box[1], 0.0);
      EXPECT_LE(box[2], view->clientWidth);
      EXPECT_LE(box[3], view->clientHeight);
      EXPECT_TRUE(box[2] - box[0] >= kLeastFittedShare * view->clientWidth ||
                  box[3] - box[1] >= kLeastFittedShare * view->clientHeight)
          << "not fitted: " << box[2] - box[0] << " x " << box[3] - box[1] << " in " << view->clientWidth << " x "
          << view->clientHeight;
    }
    Command(57602);  // close
    Pump();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
  }
}

}  // namespace
