// The options sheet on the built program under a real X server, driven as
// a user does it: a layer renamed and hidden on the Layer page (its lines
// go at once, as the same drawing with the layer hidden draws without any
// window; the coordinate bar's layer list shows it greyed and struck out;
// the saved drawing keeps the name and the state), the display grid made
// finer on the Grid page and kept by Save As Default across a restart, and
// the View page's large buttons. Pictures are taken with a fixed style,
// font set and scale factor.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "view/viewcmd_fixture.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;

// Points of the main window (at the screen's corner, no window manager)
// with the fixed look: the Tools menu, whose first item opens the sheet,
// and the sheet centred over the window.
constexpr char kToolsMenu[] = "click:382,8";
constexpr char kGridTab[] = "click:536,304";
constexpr char kLayerTab[] = "click:591,304";
constexpr char kViewTab[] = "click:409,304";
constexpr char kOk[] = "click:578,641";
// The Layer page: rows 1 (the current layer, selected when the page opens)
// and 3 of the list, the name field and the Visible box.
constexpr char kLayerRow1[] = "click:423,366";
constexpr char kLayerRow3[] = "click:423,402";
constexpr char kNameField[] = "click:548,522";
constexpr char kVisibleBox[] = "click:413,545";
// The layer list of the coordinate bar.
constexpr char kBarLayerList[] = "click:738,31";
// The Grid page: Display Grid, its size field and Save As Default.
constexpr char kDisplayGridBox[] = "click:413,419";
constexpr char kGridSizeField[] = "click:636,443";
constexpr char kGridSaveAsDefault[] = "click:747,567";
// The View page: Use Large Icon.
constexpr char kLargeIconBox[] = "click:657,364";
// The sheet's page area and the coordinate bar's dropped list.
const platform::IntRect kPageArea{380, 320, 880, 620};
const platform::IntRect kDroppedList{555, 0, 750, 120};
// The band at the top that holds the menu and the bars' first row.
constexpr int kTopBand = 60;

// The layer the tests rename and hide, and its new name.
constexpr int kWallsLayer = 3;
const char kWallsName[] = "\xC5\x9A" "ciany";  // "Ściany"

// Screens of a real window system may shift a few pixels; text is
// anti-aliased.
constexpr double kPictureTolerance = 0.003;
constexpr double kTextTolerance = 0.02;

std::vector<std::string> OpenSheet(const char* tab) {
  return {kToolsMenu, "key:o", "key:Return", "waitwindow:Options", "wait:1", tab, "wait:1"};
}

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

platform::Image Part(const platform::Image& image, const platform::IntRect& r) {
  return image.IsNull() ? image : image.Copy(r.left, r.top, r.Width(), r.Height());
}

class XvfbOptions : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Two lines on the current layer (1) and a cross on layer 3.
    CHALVDoc drawn;
    drawn.m_n2DDrawing = 1;
    doctest::AddLine(drawn, -300, 250, 300, 250);
    doctest::AddLine(drawn, -300, -250, 300, -250);
    for (const auto& l : {std::array<double, 4>{-300, 0, 300, 0}, std::array<double, 4>{0, -200, 0, 200}}) {
      ASSERT_EQ(doctest::AddLine(drawn, l[0], l[1], l[2], l[3]), 1);
      drawn.SetEntityLayer(drawn.GetEntityCount() - 1, kWallsLayer);
    }
    drawing = sandbox_.root.File("plan.hv");
    ASSERT_EQ(CompoundDocument(drawn).SaveDocument(drawing, ContainerSaveOptions{}), 1);
  }

  // The drawing as a view of that client size draws it without any window,
  // with the layer hidden.
  platform::Image HeadlessWithoutWalls(int width, int height) {
    viewcmdtest::Drawing d(true, 1, width, height);
    EXPECT_EQ(CompoundDocument(d.doc).OpenDocument(drawing), 1);
    d.doc.SetLayerStatus(kWallsLayer, d.doc.GetLayerStatus(kWallsLayer) & ~(kLayerVisible | kLayerEditable));
    CHALVView& view = d.view();
    view.cursorFeedback = 0;
    view.Invalidate(true);
    view.UpdateWindowNow();
    platform::Bitmap grabbed;
    if (!view.GrabClientImage(grabbed)) return {};
    return grabbed.Image();
  }

  std::string drawing;
};

// The layer is renamed and hidden while the sheet is open: its lines go at
// once, the list shows the row struck out; after OK the view is what the
// same drawing with the layer hidden draws, the bar's list shows the layer
// greyed and struck out, and the saved drawing keeps both.
TEST_F(XvfbOptions, ARenamedHiddenLayerVanishesAndIsKept) {
  const std::string saved = sandbox_.root.File("saved.hv");
  std::vector<std::string> steps{"focus", "wait:1", "shot:before"};
  Append(steps, OpenSheet(kLayerTab));
  Append(steps, {kLayerRow1, kLayerRow3, kNameField, std::string("type:") + kWallsName, kVisibleBox, "wait:1",
                 "screen:hidden", kOk, "wait:1", "move:1270,1010", "wait:1", "shot:after", kBarLayerList, "wait:1",
                 "screen:list", "key:Escape", "wait:1"});
  Append(steps, xvfbtest::SaveAsSteps(saved));
  const DrivenRun run = Drive(kNoWindowManager, steps, drawing);

  const platform::Image before = run.Shot("before");
  ASSERT_FALSE(before.IsNull());
  const platform::IntRect area = testsupport::ViewArea(before, 200);
  ASSERT_FALSE(area.IsEmpty()) << "no drawing view";
  const platform::Image hidden = testsupport::ReadXwdImage(testsupport::ReadFile(run.DumpPath("hidden.xwd")));
  ASSERT_FALSE(hidden.IsNull());
  testsupport::CompareWithGolden(Part(hidden, kPageArea), "xvfb_options_layer_hidden.png", kTextTolerance);
  // Left of the sheet the horizontal line of the layer is gone already.
  const platform::IntRect leftOfSheet{area.left, area.top, kPageArea.left - 30, area.bottom};
  EXPECT_GT(testsupport::DifferingPixelShareIn(before, hidden, leftOfSheet), 0.0) << "the layer still shows";

  const platform::Image after = run.Shot("after");
  ASSERT_FALSE(after.IsNull());
  const platform::Image view = Part(after, area);
  const platform::Image headless = HeadlessWithoutWalls(area.Width(), area.Height());
  ASSERT_FALSE(headless.IsNull());
  const double share = testsupport::DifferingPixelShare(view, headless);
  if (share > kPictureTolerance) {
    platform::ImageSavePng(view, ::testing::TempDir() + "xvfb_options_view.png");
    platform::ImageSavePng(headless, ::testing::TempDir() + "headless_options_view.png");
  }
  EXPECT_LE(share, kPictureTolerance) << "the screen differs from the drawing drawn with the layer hidden ("
                                      << ::testing::TempDir() << "xvfb_options_view.png)";
  EXPECT_GT(testsupport::DifferingPixelShare(Part(before, area), view), 0.0);

  const platform::Image list = testsupport::ReadXwdImage(testsupport::ReadFile(run.DumpPath("list.xwd")));
  testsupport::CompareWithGolden(Part(list, kDroppedList), "xvfb_options_bar_layers.png", kTextTolerance);

  CHALVDoc reread;
  ASSERT_EQ(CompoundDocument(reread).OpenDocument(saved), 1) << "the drawing was not saved";
  EXPECT_EQ(reread.GetLayerName(kWallsLayer), kWallsName);
  EXPECT_EQ(reread.GetLayerStatus(kWallsLayer) & kLayerVisible, 0);
  EXPECT_NE(reread.GetLayerStatus(1) & kLayerVisible, 0);
  EXPECT_EQ(reread.GetEntityCount(), 4);
}

// A finer display grid shows at once after OK; Save As Default keeps it
// (and the grid shown) for the drawings of the next run.
TEST_F(XvfbOptions, AFinerGridSavedAsDefaultOutlivesARestart) {
  std::vector<std::string> steps{"focus", "wait:1"};
  Append(steps, OpenSheet(kGridTab));
  Append(steps, {kDisplayGridBox, kGridSizeField, "key:ctrl+a", "type:2.5", kGridSaveAsDefault, "wait:1", kOk,
                 "wait:1", "move:1270,1010", "wait:1", "shot:grid"});
  const DrivenRun run = Drive(kNoWindowManager, steps, drawing);
  const platform::Image grid = run.Shot("grid");
  ASSERT_FALSE(grid.IsNull());
  const platform::IntRect area = testsupport::ViewArea(grid, 200);
  ASSERT_FALSE(area.IsEmpty()) << "no drawing view";
  testsupport::CompareWithGolden(Part(grid, area), "xvfb_options_grid.png", kPictureTolerance);

  // A new run, a new drawing: the page shows the saved grid.
  std::vector<std::string> again{"focus", "wait:1", "key:ctrl+n", "wait:1"};
  Append(again, OpenSheet(kGridTab));
  again.push_back("screen:page");
  const DrivenRun next = Drive(kNoWindowManager, again);
  const platform::Image page = testsupport::ReadXwdImage(testsupport::ReadFile(next.DumpPath("page.xwd")));
  testsupport::CompareWithGolden(Part(page, kPageArea), "xvfb_options_grid_page.png", kTextTolerance);
}

// Use Large Icon on the View page makes the buttons of the bars large.
TEST_F(XvfbOptions, LargeIconsFromTheViewPage) {
  std::vector<std::string> steps{"focus", "wait:1", "shot:small"};
  Append(steps, OpenSheet(kViewTab));
  Append(steps, {kLargeIconBox, "wait:1", kOk, "wait:1", "move:1270,1010", "wait:1", "shot:large"});
  const DrivenRun run = Drive(kNoWindowManager, steps, drawing);
  const platform::Image small = run.Shot("small");
  const platform::Image large = run.Shot("large");
  ASSERT_FALSE(small.IsNull());
  ASSERT_FALSE(large.IsNull());
  testsupport::CompareWithGolden(large.Copy(0, 0, large.Width(), kTopBand + 20), "xvfb_options_large_bars.png",
                                 kTextTolerance);
  EXPECT_GT(testsupport::DifferingPixelShare(small.Copy(0, 0, small.Width(), kTopBand),
                                             large.Copy(0, 0, large.Width(), kTopBand)),
            0.05)
      << "the bars kept their small buttons";
}

}  // namespace
