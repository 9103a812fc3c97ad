// The image commands on the built program under a real X server, as a user
// drives them: Load Image File with a typed PNG placed by two clicks; Auto
// Trace Bitmap with the shape's colour picked in the dialog's preview and
// traced (every traced vertex lies on the picture's edges); Save Image File
// under a typed name with Enter writing the whole view as a BMP that PIL
// reads and that is what the screen shows of the view.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/image.h"
#include "platform/image/dib.h"
#include "support/tempdir.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::SavedEntity;

constexpr std::uint8_t kTypeBitmap = 90;
constexpr std::uint8_t kTypeVector = 1;
constexpr std::uint8_t kTypeCurve = 2;
// A white picture with a red block and a blue square inside it (a hole of
// the red region): the red is traced.
constexpr int kWidth = 120, kHeight = 90;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFE02020u, kBlue = 0xFF2020E0u;
constexpr int kRedLeft = 12, kRedTop = 10, kRedRight = 107, kRedBottom = 79;
constexpr int kBlueLeft = 20, kBlueTop = 20, kBlueRight = 39, kBlueBottom = 39;
// The two placing clicks (main window), as far apart as the picture is big.
constexpr int kPlaceX = 300, kPlaceY = 300;
// Where the Auto Trace dialog is put on the screen: beside the drawing's
// window, so that the screen shows the whole view.
constexpr int kDialogX = 870, kDialogY = 100;
// Screen pixels the view's saved picture may differ in from the screen (the
// pointer's cross hair).
constexpr int kCursorPixels = 200;
constexpr int kPreviewId = 3552;
// From the dialog's first control the Tab key reaches the colour swatch
// after four presses.
constexpr int kTabsToSwatch = 4;

platform::Image Picture() {
  platform::Image image(kWidth, kHeight, kWhite);
  for (int y = kRedTop; y <= kRedBottom; ++y)
    for (int x = kRedLeft; x <= kRedRight; ++x) image.SetPixel(x, y, kRed);
  for (int y = kBlueTop; y <= kBlueBottom; ++y)
    for (int x = kBlueLeft; x <= kBlueRight; ++x) image.SetPixel(x, y, kBlue);
  return image;
}

// The red pixels with a neighbour of another colour: the region's edges.
bool IsEdge(const platform::Image& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height() || image.Pixel(x, y) != kRed) return false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= image.Width() || ny >= image.Height() || image.Pixel(nx, ny) != kRed) return true;
    }
  return false;
}

// The distance from (u, v), in picture pixels, to the nearest edge pixel.
double EdgeDistance(const platform::Image& image, double u, double v) {
  double best = 1e9;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (IsEdge(image, x, y)) best = std::min(best, std::hypot(u - x, v - y));
  return best;
}

// Whether the picture shows on the screen at some place, all but a few
// pixels alike.
bool FoundOnScreen(const platform::Image& screen, const platform::Image& picture) {
  const int w = picture.Width(), h = picture.Height();
  auto same = [](std::uint32_t a, std::uint32_t b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); };
  for (int oy = 0; oy + h <= screen.Height(); ++oy)
    for (int ox = 0; ox + w <= screen.Width(); ++ox) {
      // A few probes first, then every pixel.
      if (!same(screen.Pixel(ox + w / 2, oy + h / 2), picture.Pixel(w / 2, h / 2)) ||
          !same(screen.Pixel(ox + w / 3, oy + h / 4), picture.Pixel(w / 3, h / 4)) ||
          !same(screen.Pixel(ox, oy), picture.Pixel(0, 0)) ||
          !same(screen.Pixel(ox + w - 1, oy + h - 1), picture.Pixel(w - 1, h - 1)))
        continue;
      int differing = 0;
      for (int y = 0; y < h && differing <= kCursorPixels; ++y)
        for (int x = 0; x < w; ++x)
          if (!same(screen.Pixel(ox + x, oy + y), picture.Pixel(x, y))) ++differing;
      if (differing <= kCursorPixels) return true;
    }
  return false;
}

// The dialog's preview centre, in thousandths of the dialog's size (its
// layout scales with its font, the fractions do not).
std::string PreviewClick() {
  const platform::DialogTemplate* t = platform::FindDialogTemplate(8202);
  if (!t) return "popupclick:0,0";
  for (const platform::DialogControlTemplate& c : t->controls)
    if (c.id == kPreviewId)
      return "popupclick:" + std::to_string((c.rect.left + c.rect.right) * 500 / t->width) + "," +
             std::to_string((c.rect.top + c.rect.bottom) * 500 / t->height);
  return "popupclick:0,0";
}

// The typed command names come from the command file beside the program.
class XvfbImages : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped()) return;
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names));
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
  }
};

TEST_F(XvfbImages, ATypedPictureIsPlacedTracedOnItsEdgesAndTheViewSavedAsABmp) {
  const platform::Image picture = Picture();
  const std::string png = sandbox_.root.File("shapes.png");
  ASSERT_TRUE(platform::ImageSavePng(picture, png));
  const std::string saved = sandbox_.root.File("traced.hv");
  const std::string bmp = sandbox_.root.File("view.bmp");
  // The commands are typed into the command-entry strip (the space bar).
  std::vector<std::string> steps = {"focus", "key:space", "wait:1", "type:LoadImageFile", "key:Return", "wait:1",
                                    "type:" + png, "key:Return", "wait:1", Click(kPlaceX, kPlaceY),
                                    Click(kPlaceX + kWidth, kPlaceY + kHeight), "wait:1", "focus", "key:space",
                                    "wait:1", "type:AutoTraceBitmap", "key:Return", "waitwindow:Auto Trace Bitmap",
                                    "popupmove:" + std::to_string(kDialogX) + "," + std::to_string(kDialogY), "wait:1"};
  for (int i = 0; i < kTabsToSwatch; ++i) steps.push_back("key:Tab");
  for (const std::string& s : {std::string("key:space"), std::string("wait:1"), PreviewClick(),
                               std::string("wait:1"), std::string("key:alt+t"), std::string("wait:1"),
                               std::string("shot:traced"), std::string("focus")})
    steps.push_back(s);
  for (const std::string& s : xvfbtest::SaveAsSteps(saved)) steps.push_back(s);
  // Save Image File under a typed name, Enter for the whole view.
  for (const std::string& s : {std::string("focus"), std::string("key:space"), std::string("wait:1"),
                               "type:SaveImageFile " + bmp, std::string("key:Return"), std::string("wait:1"),
                               std::string("key:Return"), std::string("wait:1"), std::string("shot:saved")})
    steps.push_back(s);
  const xvfbtest::DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);

  const std::vector<SavedEntity> entities = xvfbtest::ReadSavedDrawing(saved);
  ASSERT_FALSE(entities.empty()) << "the Auto Trace dialog: " << run.Value("Auto Trace Bitmap");
  ASSERT_EQ(entities[0].type, kTypeBitmap);
  ASSERT_GE(entities[0].points.size(), 4u);
  // The probe: world points to picture pixels by the bitmap's corners
  // (corner 0 at the smallest x, the picture's top row at corner 2's y).
  const PointRecord& c0 = entities[0].points[0];
  const PointRecord& c2 = entities[0].points[2];
  ASSERT_GT(std::fabs(c2.x - c0.x), 0.0);
  // Within one pixel of the picture (shown no larger than its size, so no
  // looser than one pixel of the screen).
  constexpr double kTolerance = 1.0;
  int vertices = 0;
  for (std::size_t e = 1; e < entities.size(); ++e) {
    EXPECT_TRUE(entities[e].type == kTypeVector || entities[e].type == kTypeCurve) << int{entities[e].type};
    for (const PointRecord& p : entities[e].points) {
      const double u = (p.x - c0.x) / (c2.x - c0.x) * kWidth;
      const double v = (c2.y - p.y) / (c2.y - c0.y) * kHeight;
      EXPECT_LE(EdgeDistance(picture, u, v), kTolerance) << "vertex at " << u << ", " << v;
      ++vertices;
    }
  }
  EXPECT_GE(vertices, 8) << "the traced outline has too few vertices";
  // The whole view as a BMP, read by PIL: the view's client area as the
  // screen shows it.
  ASSERT_TRUE(std::filesystem::exists(bmp));
  const std::string bytes = testsupport::ReadFile(bmp);
  platform::Image written;
  ASSERT_EQ(platform::DecodeBmpFile(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                                   bytes.size()),
                                    &written),
            platform::DibError::kOk);
  const std::string size = sandbox_.root.File("size.txt");
  const std::string command = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + bmp +
                              "'); print(im.size[0], im.size[1])\" > '" + size + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(testsupport::ReadFile(size),
            std::to_string(written.Width()) + " " + std::to_string(written.Height()) + "\n");
  const platform::Image screen = run.Shot("saved");
  ASSERT_FALSE(screen.IsNull());
  EXPECT_TRUE(FoundOnScreen(screen, written)) << "the saved " << written.Width() << " x " << written.Height()
                                              << " picture is not the view on the screen";
}

}  // namespace
