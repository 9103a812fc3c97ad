// Drawings of the older binary format (".hw3") and of the text format
// (".hv3") on the built program under a real X server, opened with the name
// typed into the open dialog: each shows its golden picture, and Save As
// with a typed ".hv3" name writes the golden text file of each; the text
// drawing's saved file, opened again, shows the same picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

namespace fs = std::filesystem;

using xvfbtest::DrivenRun;
using xvfbtest::kFileMenu;

// The fixtures of the readers' own tests.
const fs::path kFileData = fs::path(HALV_TEST_DATA_DIR).parent_path().parent_path() / "files" / "data";
constexpr char kOldBinaryFixture[] = "oldbinary/three_d_doubles.hw3";
constexpr char kTextFixture[] = "ascii/small_full.hv3";
// Golden pictures of the main view and the golden text file.
constexpr char kTextPicture[] = "xvfb_open_hv3.png";
constexpr char kOldBinaryPicture[] = "xvfb_open_hw3.png";
constexpr char kSavedTextGolden[] = "xvfb_saved.hv3";
constexpr char kOldBinarySavedGolden[] = "xvfb_saved_from_hw3.hv3";
// The longest run of paper a row of the drawing view has at least.
constexpr int kViewRun = 200;
// Screens of a real window system may shift a few pixels.
constexpr double kPictureTolerance = 0.003;

// File Open with the path typed into the dialog.
std::vector<std::string> OpenSteps(const std::string& path) {
  return {kFileMenu, "key:o Return", "wait:1", "type:" + path, "key:Return", "wait:2"};
}

// File Close of the active drawing ("&Zamknij" is the first item of its
// letter).
std::vector<std::string> CloseSteps() { return {kFileMenu, "key:z Return", "wait:1"}; }

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

// A 3-D drawing opens in four tiled views: the main one on the right and
// three beside it. The picture is the first of those (the front view), the
// topmost client area in the left third of the window: the first high band
// of rows with at least kViewRun paper pixels, and in it the columns that
// are mostly paper (the widest run of them). (Coloured lines cross these views, so runs of paper would
// cut them short.)
platform::Image FrontViewOf(const DrivenRun& run, const std::string& shot) {
  const platform::Image image = run.Shot(shot);
  if (image.IsNull()) return image;
  const int width = image.Width() / 3;
  auto paper = [&](int x, int y) { return (image.Pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu; };
  // Bars may have a row or two of the paper's white as well; a line of the
  // drawing along a row leaves a gap of a row or two in the view.
  constexpr int kLeastViewRows = 100;
  constexpr int kLineGap = 3;
  int top = -1, bottom = -1;
  for (int y = 0; y <= image.Height(); ++y) {
    int count = 0;
    for (int x = 0; x < width && y < image.Height(); ++x) count += paper(x, y);
    if (count >= kViewRun) {
      if (top < 0) top = y;
      bottom = y;
    } else if (top >= 0 && y - bottom > kLineGap) {
      if (bottom - top + 1 >= kLeastViewRows) break;
      top = bottom = -1;
    }
  }
  if (top < 0) return {};
  // The widest run of such columns (the tool box beside it is light too).
  int left = -1, right = -1, start = -1;
  for (int x = 0; x <= width; ++x) {
    int count = 0;
    for (int y = top; y <= bottom && x < width; ++y) count += paper(x, y);
    if (x < width && 2 * count >= bottom - top + 1) {
      if (start < 0) start = x;
      continue;
    }
    if (start >= 0 && x - start > right - left + 1) left = start, right = x - 1;
    start = -1;
  }
  if (left < 0) return {};
  return image.Copy(left, top, right - left + 1, bottom - top + 1);
}

// Pixels that are not paper.
int InkedPixels(const platform::Image& image) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += (image.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
  return n;
}
// The front views show at least this much of each drawing.
constexpr int kTextDrawingInk = 300;
constexpr int kOldBinaryDrawingInk = 300;

class XvfbOldFormats : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Copies beside the program: opening and saving may write layout files
    // beside a drawing.
    oldBinary = sandbox_.root.File("three_d_doubles.hw3");
    text = sandbox_.root.File("small_full.hv3");
    fs::copy_file(kFileData / kOldBinaryFixture, oldBinary);
    fs::copy_file(kFileData / kTextFixture, text);
  }
  std::string oldBinary;
  std::string text;
};

// The golden text file's bytes: the format carries no date or time, so a
// checked-in file serves (HALV_UPDATE_GOLDEN=1 rewrites it).
void ExpectGoldenText(const std::string& written, const std::string& name) {
  ASSERT_TRUE(fs::exists(written)) << "Save As wrote nothing";
  const std::string golden = testsupport::GoldenPath(name);
  if (testsupport::UpdateGolden()) {
    fs::copy_file(written, golden, fs::copy_options::overwrite_existing);
    return;
  }
  EXPECT_EQ(testsupport::ReadFile(written), testsupport::ReadFile(golden)) << "written: " << written;
}

// The old binary drawing read through the dialog shows its golden picture,
// fitted into the front view, and is saved as text: the golden file holds
// all it carries (materials, layer names, lines with their sticky fields
// and colours, the circle).
TEST_F(XvfbOldFormats, AnOldBinaryDrawingOpenedThroughTheDialogShowsItsGoldenPictureAndSavesAsTheGoldenTextFile) {
  const std::string saved = sandbox_.root.File("from-old-binary.hv3");
  std::vector<std::string> steps{"focus"};
  Append(steps, OpenSteps(oldBinary));
  steps.push_back("shot:opened");
  Append(steps, xvfbtest::SaveAsSteps(saved));
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);

  const platform::Image opened = FrontViewOf(run, "opened");
  EXPECT_GT(InkedPixels(opened), kOldBinaryDrawingInk) << "the old binary drawing is not shown";
  testsupport::CompareWithGolden(opened, kOldBinaryPicture, kPictureTolerance);
  ExpectGoldenText(saved, kOldBinarySavedGolden);
}

TEST_F(XvfbOldFormats, ATextDrawingShowsItsGoldenPictureSavesAsTheGoldenFileAndReopensTheSame) {
  const std::string saved = sandbox_.root.File("saved.hv3");
  std::vector<std::string> steps{"focus"};
  Append(steps, OpenSteps(text));
  steps.push_back("shot:opened");
  Append(steps, xvfbtest::SaveAsSteps(saved));
  Append(steps, CloseSteps());
  Append(steps, OpenSteps(saved));
  steps.push_back("shot:reopened");
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps);

  const platform::Image opened = FrontViewOf(run, "opened");
  EXPECT_GT(InkedPixels(opened), kTextDrawingInk) << "the text drawing is not shown";
  testsupport::CompareWithGolden(opened, kTextPicture, kPictureTolerance);
  ExpectGoldenText(saved, kSavedTextGolden);
  testsupport::CompareWithGolden(FrontViewOf(run, "reopened"), kTextPicture, kPictureTolerance);
}

}  // namespace
