// The solid commands on the built program under a real X server: a drawing
// of two overlapping boxes, fitted to its window; 3-D, Solid Subtract, a
// click on the tool and one on the target: the screen shows what the same
// subtraction draws without windows. Volume on the result shows the
// analytic volume in its dialog (copied out of the field), and Ctrl+Z gives
// the first picture back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "view/pick.h"
#include "view/viewcmd_fixture.h"
#include "view/zoom.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::DrivenRun;

// The View menu on the bar and its Fit to Window letter; the solid commands
// are typed on the command line by their names.
constexpr char kViewMenu[] = "click:115,8";
constexpr char kFitItem[] = "key:d";
constexpr char kCommandLine[] = "key:space";
constexpr char kSolidSubtractName[] = "type:SolidSubstract";
constexpr char kVolumeName[] = "type:Volume";
constexpr char kPointerAway[] = "move:1270,1010";
constexpr char kVolumeDialog[] = "^Halvorine 97$";
// The least width of a row of the drawing area.
constexpr int kViewRun = 300;
// Screens of a real window system may shift a few pixels.
constexpr double kPictureTolerance = 0.003;
// The first box and the second moved by 6, 1, 2: the first less the
// overlap of 4 x 9 x 8.
constexpr double kExpectedVolume = 1000.0 - 4.0 * 9.0 * 8.0;
constexpr std::uint16_t kSolidSubtract = 10104;
constexpr std::int32_t kFacePick = 0x8030;
constexpr double kAperture = 20.0;

const std::pair<PointRecord, PointRecord> kBoxes[] = {
    {PointRecord{0, 0, 0, 0, 0}, PointRecord{10, 10, 10, 0, 0}},
    {PointRecord{6, 1, 2, 0, 0}, PointRecord{16, 11, 12, 0, 0}},
};

void AddBoxes(CHALVDoc& doc) {
  for (const auto& [lo, hi] : kBoxes) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    pts[0] = lo;
    pts[1] = hi;
    CHALVCmdSave save(&doc);
    ASSERT_EQ(save.Box(pts.data(), 2), 1);
  }
}

// The drawing of the base file in a view of the program's size without a
// window, fitted as Fit to Window does.
class Headless {
 public:
  Headless(const std::string& base, int width, int height) : d_(false, 1, width, height) {
    EXPECT_EQ(CompoundDocument(d_.doc).OpenDocument(base), 1);
    CHALVZoom(&d_.doc).FitToWindow(d_.view(), 0);
  }
  // A vertex of the solid whose client pixel picks a face of that solid.
  bool ClickPointOf(std::int16_t solid, platform::IntPoint& client) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    for (std::int32_t e = 0; e < d_.doc.GetEntityCount(); ++e) {
      if (d_.doc.GetEntitySolid(e) != solid || d_.doc.GetEntityType(e) != kEntPlane) continue;
      std::int32_t n = 0;
      d_.doc.GetEntityPoints(e, pts.data(), n);
      for (std::int32_t i = 0; i < n; ++i) {
        PointRecord probe[3] = {pts[i], pts[i], pts[i]};
        std::int32_t entity = -1, index = 0, part = 0;
        if (PickEntity(PickRequest{d_.view(), probe, &entity, &index, &part, kFacePick, kAperture, nullptr, -1}) &&
            d_.doc.GetEntitySolid(entity) == solid) {
          // The view's matrix gives logical (scrolled) coordinates.
          platform::IntPoint logical{};
          d_.view().WorldToClient(pts[i], logical);
          const platform::IntRect scrolled = d_.view().LogicalClientRect();
          client = platform::IntPoint{logical.x - scrolled.left, logical.y - scrolled.top};
          return true;
        }
      }
    }
    return false;
  }
  // Solid Subtract through the dispatch at the client pixels, as the clicks.
  int Subtract(platform::IntPoint tool, platform::IntPoint target) {
    EXPECT_EQ(d_.doc.PushCommandEntry(kSolidSubtract, 0), 1);
    for (const platform::IntPoint c : {tool, target}) {
      PointRecord world{};
      d_.view().ClientToWorldOnPlane(d_.view().ClientToLogical(c), world);
      EXPECT_EQ(d_.doc.AddCommandPoint(world), 1);
    }
    d_.doc.m_wRunningCommand = kSolidSubtract;
    const int result = d_.doc.DispatchCommand(kSolidSubtract, 0);
    d_.doc.PopCommandEntry();
    return result;
  }
  platform::Image Picture() {
    CHALVView& view = d_.view();
    view.cursorFeedback = 0;
    view.Invalidate(true);
    view.UpdateWindowNow();
    platform::Bitmap grabbed;
    if (!view.GrabClientImage(grabbed)) return {};
    return grabbed.Image();
  }
  std::int16_t SolidOfBox(int k) const {
    // The boxes were added in order: the faces of the first come first.
    std::int16_t first = d_.doc.GetEntitySolid(0), other = first;
    for (std::int32_t e = 0; e < d_.doc.GetEntityCount() && other == first; ++e) other = d_.doc.GetEntitySolid(e);
    return k == 0 ? first : other;
  }

 private:
  viewcmdtest::Drawing d_;
};

class XvfbSolids : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (xvfbtest::FindOnPath("xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    // Clicks reach the drawing only in an active window, which needs a window manager.
    if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
    // The typed command names live in the file the program finds beside itself.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names)) << names;
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
    CHALVDoc drawn;
    drawn.m_n2DDrawing = 0;
    drawn.m_dDrawingUnit = 1.0;
    AddBoxes(drawn);
    base = sandbox_.root.File("boxes.hv");
    ASSERT_EQ(CompoundDocument(drawn).SaveDocument(base, ContainerSaveOptions{}), 1);
  }
  static platform::Image Part(const DrivenRun& run, const std::string& shot, const platform::IntRect& area) {
    const platform::Image image = run.Shot(shot);
    if (image.IsNull()) return image;
    return image.Copy(area.left, area.top, area.Width(), area.Height());
  }
  static void ExpectSame(const platform::Image& got, const platform::Image& want, const std::string& what) {
    ASSERT_FALSE(got.IsNull()) << what;
    ASSERT_FALSE(want.IsNull()) << what;
    const double share = testsupport::DifferingPixelShare(got, want);
    if (share > kPictureTolerance) {
      platform::ImageSavePng(got, ::testing::TempDir() + "solids_" + what + "_screen.png");
      platform::ImageSavePng(want, ::testing::TempDir() + "solids_" + what + "_expected.png");
    }
    EXPECT_LE(share, kPictureTolerance) << what << " (pictures in " << ::testing::TempDir() << ")";
  }
  std::string base;
};

TEST_F(XvfbSolids, SubtractShowsTheHeadlessResultVolumeReadsItAndUndoGivesTheBoxesBack) {
  // A first run finds where the program puts its drawing view.
  const DrivenRun look = Drive(xvfbtest::kOpenbox,
                               {"focus", "wait:1", kViewMenu, kFitItem, "wait:1", kPointerAway, "shot:fitted"}, base);
  const platform::Image fitted = look.Shot("fitted");
  ASSERT_FALSE(fitted.IsNull());
  const platform::IntRect area = testsupport::ViewArea(fitted, kViewRun);
  ASSERT_FALSE(area.IsEmpty()) << "no drawing view";

  Headless headless(base, area.Width(), area.Height());
  ExpectSame(fitted.Copy(area.left, area.top, area.Width(), area.Height()), headless.Picture(), "fitted");
  platform::IntPoint tool{}, target{};
  ASSERT_TRUE(headless.ClickPointOf(headless.SolidOfBox(1), tool)) << "no point picks the second box alone";
  ASSERT_TRUE(headless.ClickPointOf(headless.SolidOfBox(0), target)) << "no point picks the first box alone";
  const auto onScreen = [&](platform::IntPoint c) { return Click(area.left + c.x, area.top + c.y); };

  const DrivenRun run = Drive(xvfbtest::kOpenbox,
                              {"focus", "wait:1", kViewMenu, kFitItem, "wait:1", kPointerAway, "shot:before",
                               kCommandLine, "wait:1", kSolidSubtractName, "key:Return", "wait:1", onScreen(tool), "wait:1",
                               onScreen(target), "wait:2", kPointerAway, "shot:subtracted", kCommandLine, "wait:1",
                               kVolumeName, "key:Return", "wait:1", onScreen(target), "waitwindow:" +
                               std::string(kVolumeDialog), "key:Tab ctrl+a ctrl+c", "cliptextout:volume",
                               "key:Escape", "wait:1", "focus", "key:ctrl+z", "wait:2", kPointerAway, "shot:undone"},
                              base);
  const platform::Image before = Part(run, "before", area);
  ExpectSame(before, headless.Picture(), "before");
  ASSERT_EQ(headless.Subtract(tool, target), 1);
  ExpectSame(Part(run, "subtracted", area), headless.Picture(), "subtracted");
  EXPECT_EQ(run.Value(kVolumeDialog), "shown");
  const std::string copied = run.Value("volume");
  EXPECT_NEAR(std::atof(copied.c_str()), kExpectedVolume, 0.005) << "copied: '" << copied << "'";
  ExpectSame(Part(run, "undone", area), before, "undone");
}

}  // namespace
