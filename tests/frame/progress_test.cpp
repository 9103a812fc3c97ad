// Progress in the progress bar and in the print progress window.
#include "frame/progress.h"

#include <gtest/gtest.h>

#include "frame/prompt.h"
#include "frame/statusbar.h"
#include "platform/dialogs/dialog.h"
#include "support/widgetapp.h"

namespace {

// The fraction is (start + span * done / total) / 100, so (50 + 50 * 50 / 200) / 100 = 0.625. The
// status bar rounds the resulting 62.5 up to 63, and the print window cuts it to 62. With a total
// of 0 only the start counts, so 40 gives 0.4.
TEST(ProgressTest, FractionAndPercentages) {
  const float f = ProgressFraction(50, 200, 50, 50);
  EXPECT_FLOAT_EQ(f, 0.625f);
  EXPECT_EQ(StatusPercent(f), 63);
  EXPECT_EQ(PrintPercent(f), 62);
  EXPECT_FLOAT_EQ(ProgressFraction(3, 3, 0, 100), 1.0f);
  EXPECT_FLOAT_EQ(ProgressFraction(0, 0, 0, 100), 0.0f);  // no work: no division by 0
  EXPECT_FLOAT_EQ(ProgressFraction(0, 0, 40, 60), 0.4f);
}

// Sets up the state before any progress: status bar shown, progress bar hidden. The fixture owns
// both bars, and the context only points at them.
class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    status = std::make_unique<CHVStatusBar>(kStatusBarId, std::vector<int>{0, 60});
    // Pane 0 takes the filled strip and pane 1 the percentage text.
    progress = std::make_unique<CHVStatusBar>(kProgressBarId, std::vector<int>{0, 60});
    for (CHVStatusBar* bar : {status.get(), progress.get()}) bar->Resize(kBarWidth, kBarHeight);
    status->Show(true);
    progress->Show(false);
    context.statusBar = status.get();
    context.progressBar = progress.get();
  }
  static constexpr int kBarWidth = 400;
  static constexpr int kBarHeight = 24;
  std::unique_ptr<CHVStatusBar> status, progress;
  ProgressContext context;
};

// Follows one full cycle: beginning swaps the two bars, a step fills the strip, a wipe empties it,
// and ending swaps the bars back.
TEST_F(ProgressBarTest, StepsFillTheStripAndShowThePercentage) {
  BeginProgress(context);
  EXPECT_FALSE(status->IsVisible());
  EXPECT_TRUE(progress->IsVisible());
  const platform::Rect pane = progress->PaneRect(0).Deflated(3);

  ShowStatusProgress(context, 50, 200, 50, 50);
  EXPECT_EQ(progress->PaneText(1), "63%");
  const auto strip = progress->PaneFill(0);
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->left, 10);
  // The strip starts at x = 10 and grows towards the right edge of the deflated pane; the fraction
  // applies to the room between them and is cut to whole pixels. A room of 200 would give a strip
  // of 125.
  EXPECT_EQ(strip->right, 10 + static_cast<int>((pane.right - 10) * 0.625f));
  EXPECT_EQ(strip->top, pane.top);
  EXPECT_EQ(strip->bottom, pane.bottom);

  // start = -100 wipes the strip and leaves the percentage.
  ShowStatusProgress(context, 0, 1, kProgressWipe, 0);
  EXPECT_FALSE(progress->PaneFill(0).has_value());
  EXPECT_EQ(progress->PaneText(1), "63%");

  EndProgress(context);
  EXPECT_TRUE(status->IsVisible());
  EXPECT_FALSE(progress->IsVisible());
  ShowStatusProgress(context, 1, 2, 0, 100);  // after the end: nothing
  EXPECT_FALSE(progress->PaneFill(0).has_value());
}

// Beginning must not bring up a progress bar where the user sees no status bar, and ending must
// not show a status bar that was hidden before.
TEST_F(ProgressBarTest, HiddenStatusBarMeansNoProgress) {
  status->Show(false);
  BeginProgress(context);
  EXPECT_FALSE(progress->IsVisible());
  ShowStatusProgress(context, 1, 2, 0, 100);
  EXPECT_EQ(progress->PaneText(1), "");
  EndProgress(context);
  EXPECT_FALSE(status->IsVisible());
}

// Stands in for the container's status line and keeps the texts in the order they arrive.
class RecordingStatusLine : public ContainerStatusLine {
 public:
  void SetStatusText(const std::wstring& text) override { texts.push_back(text); }
  std::vector<std::wstring> texts;
};

TEST_F(ProgressBarTest, InPlaceTheContainerShowsThePercentage) {
  RecordingStatusLine line;
  context.editingInPlace = true;
  // The line is local to this test while the context belongs to the fixture, so the pointer is
  // valid only within this body.
  context.container = &line;
  BeginProgress(context);
  ShowStatusProgress(context, 50, 200, 50, 50);
  EndProgress(context);
  // Beginning sends a plain 0, the step sends the rounded percentage, and ending sends a blank
  // that replaces it. Our own status bar stays visible throughout.
  EXPECT_EQ(line.texts, (std::vector<std::wstring>{L"0", L"63%", L" "}));
  EXPECT_TRUE(status->IsVisible());
}

// A border of 3 leaves x from 3 to 203, which is 200 pixels. Of these 0.625 are done, so the split
// is at 3 + 125 = 128, and the rest begins exactly there. The text is placed at the middle, 206 /
// 2 = 103. With a total of 0 there is no done part and the rest takes the whole width.
TEST(ProgressPrintTest, LayoutSplitsTheBarAndTruncatesThePercentage) {
  const PrintProgressLayout half = LayoutPrintProgress({0, 0, 206, 20}, 50, 200, 50, 50);
  ASSERT_TRUE(half.done.has_value());
  EXPECT_EQ(*half.done, (platform::Rect{3, 3, 3 + 125, 17}));
  EXPECT_EQ(half.rest, (platform::Rect{128, 3, 203, 17}));
  EXPECT_EQ(half.text, "62%");
  EXPECT_EQ(half.textX, 103);
  EXPECT_EQ(half.textY, 5);

  const PrintProgressLayout none = LayoutPrintProgress({0, 0, 206, 20}, 5, 0, 0, 100);
  EXPECT_FALSE(none.done.has_value());
  EXPECT_EQ(none.rest, (platform::Rect{3, 3, 203, 17}));
  EXPECT_EQ(none.text, "0%");
}

TEST(ProgressPrintTest, PaintsBlueDonePartAndWhiteRest) {
  HALV_REQUIRE_WIDGETS();
  std::vector<platform::DialogTemplate> templates;
  // The window below is built from the first template, so a failed parse has to stop the test.
  ASSERT_TRUE(platform::ParseDialogTemplates(
      "DIALOG 8017 160 40\n  LTEXT 3613 5 5 150 12\n  PUSHBUTTON 2 55 22 50 14 \"Cancel\"\nEND\n", templates));
  platform::MessageLoop loop;
  platform::Dialog window(loop, templates[0]);
  window.ShowModeless();
  EXPECT_FALSE(ShownPrintProgress(window).has_value());
  UpdateProgress(&window, true, 1, 2, 0, 100);  // serving a container: nothing
  EXPECT_FALSE(ShownPrintProgress(window).has_value());

  UpdateProgress(&window, false, 1, 4, 0, 100);
  const auto shown = ShownPrintProgress(window);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text, "25%");
  const platform::Image image = window.GrabDlgItem(kPrintProgressControl);
  ASSERT_FALSE(image.IsNull());
  // Drops the alpha byte before comparing. It equals kWhite in value but serves as a mask.
  constexpr std::uint32_t kRgb = 0x00FFFFFFu;
  constexpr std::uint32_t kBlue = 0x000000FFu;  // 0xRRGGBB
  constexpr std::uint32_t kWhite = 0x00FFFFFFu;
  // Both samples sit near the bottom outer corners, away from the percentage text in the middle.
  EXPECT_EQ(image.Pixel(shown->done->left + 1, shown->done->bottom - 2) & kRgb, kBlue);
  EXPECT_EQ(image.Pixel(shown->rest.right - 2, shown->rest.bottom - 2) & kRgb, kWhite);
}

TEST(ProgressDialogTest, BarPercentagesAndCancelThatLeavesTheWindow) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  CProgressDialog dialog(loop);
  ASSERT_EQ(dialog.Template().id, CProgressDialog::kTemplate);
  dialog.Create();
  EXPECT_TRUE(dialog.IsVisible());
  struct Row {
    int done, total, start, span;
    const char* text;
    bool filled;
  };
  // An explicit 0 of 100 still yields a done part, while a total of 0 yields none. In that last
  // row the start of 20 is ignored as well, so the text is 0%. The third row is 50 + 50 * 1 / 2 =
  // 75.
  for (const Row& r : {Row{0, 100, 0, 100, "0%", true}, Row{50, 100, 0, 100, "50%", true},
                       Row{1, 2, 50, 50, "75%", true}, Row{5, 0, 20, 50, "0%", false}}) {
    SCOPED_TRACE(r.text);
    dialog.UpdateProgress(r.done, r.total, r.start, r.span);
    const auto face = dialog.ShownProgressBarFace(CProgressDialog::kBarControl);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->text, r.text);
    EXPECT_EQ(face->done.has_value(), r.filled);
  }
  // Cancel only raises the flag: the owner ends the window.
  dialog.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(2, 0), 0);
  EXPECT_TRUE(dialog.cancelFlag);
  EXPECT_TRUE(dialog.IsVisible());
}

}  // namespace
