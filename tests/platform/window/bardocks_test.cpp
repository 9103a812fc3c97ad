// The frame's dock areas and the bar layout kept in the per-user store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/window/controlbars.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

using platform::BarPlacement;
using platform::DockSide;

// Checks that bar placements survive a settings file, that a bar paints its buttons' images from a
// shared well, and that the frame's dock areas report, apply and pause layouts consistently. The
// store tests write to a temporary directory, while the others work on real widgets. The fixture
// owns a message loop, a target that answers 0 to every message, a frame, its docks and three
// bars. Its tests dock or apply placements, let queued events run, then read the placements back
// and compare.
class Sink : public platform::MessageTarget {
 public:
  explicit Sink(platform::MessageLoop& loop) : MessageTarget(loop) {}
  platform::LResult WindowProc(platform::MsgId, platform::WParam, platform::LParam) override { return 0; }
};

TEST(BarLayoutStore, RoundTripsAndForgetsBarsNoLongerThere) {
  testsupport::TempDir dir;
  platform::UserSettings store(dir.path() + "/user.ini");
  // The values run id, visible, floating, side, row, order and float rectangle. So 5019 is a
  // hidden bar in row 1, and 5003 floats at 300,200 with the right side as its docking side.
  const std::vector<BarPlacement> bars = {
      {5001, true, false, DockSide::kLeft, 0, 0, {}},
      {5019, false, false, DockSide::kLeft, 1, 0, {}},
      {5003, true, true, DockSide::kRight, 0, 0, {300, 200, 520, 229}},
  };
  ASSERT_TRUE(platform::WriteBarPlacements(store, "General", bars));
  EXPECT_EQ(platform::ReadBarPlacements(store, "General"), bars);
  // Sections are numbered by position in the list, not by bar id: the third placement goes to
  // Bar2.
  EXPECT_EQ(store.GetInt("General-Bar2", "BarID", 0), 5003);

  ASSERT_TRUE(platform::WriteBarPlacements(store, "General", {bars[0]}));
  EXPECT_EQ(platform::ReadBarPlacements(store, "General"), std::vector<BarPlacement>{bars[0]});
  EXPECT_FALSE(store.HasSection("General-Bar2")) << "a shorter layout drops the old sections";
  EXPECT_TRUE(platform::ReadBarPlacements(store, "Other").empty());
}

TEST(BarLayoutStore, DamagedValuesReadAsSafeOnes) {
  testsupport::TempDir dir;
  platform::UserSettings store(dir.path() + "/user.ini");
  // The summary promises two bars but only Bar0 is written, so the reader has to skip the missing
  // section. Side 9 is no dock side and reads as top; row -4 reads as 0.
  store.WriteInt("General-Summary", "Bars", 2);
  store.WriteInt("General-Bar0", "BarID", 5001);
  store.WriteInt("General-Bar0", "Side", 9);
  store.WriteInt("General-Bar0", "Row", -4);
  // General-Bar1 is missing.
  const auto bars = platform::ReadBarPlacements(store, "General");
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].side, DockSide::kTop);
  EXPECT_EQ(bars[0].row, 0);
}

// A bar paints its buttons' images from its well: the well's light grey
// lets the bar's face show through, and a disabled button shows the dark
// pixels of its image engraved (dark grey, with white one pixel right and
// below) and leaves its light ones out.
TEST(BarFaces, TheWellShowsClearAndEngravedOnDisabledButtons) {
  HALV_REQUIRE_WIDGETS();
  constexpr int kCell = 4;
  constexpr int kButton = 20;
  constexpr std::uint32_t kWellGrey = 0xFFC0C0C0u;
  constexpr std::uint32_t kInk = 0xFF000080u;
  constexpr std::uint32_t kLight = 0xFFF0F0F0u;
  constexpr QRgb kEngraved = qRgb(128, 128, 128);
  constexpr QRgb kHighlight = qRgb(255, 255, 255);
  // The well is 8 by 4 pixels, two cells side by side. Each cell has a dark pixel at its 1,1 and a
  // light one at its 2,2, so cell 1 has them at x 5 and x 6.
  platform::Image well(2 * kCell, kCell, kWellGrey);
  for (int cell = 0; cell < 2; ++cell) {
    well.SetPixel(cell * kCell + 1, 1, kInk);
    well.SetPixel(cell * kCell + 2, 2, kLight);
  }
  platform::ControlBarWindow bar(1);
  bar.SetClientSize(2 * kButton, kButton);
  bar.SetImageWell(well, kCell, kCell);
  // Both buttons are 20 pixels square. The second flag is the one that disables the right-hand
  // button, and the last number picks the cell of the well.
  bar.SetButtonFaces([] {
    return std::vector<platform::BarButtonFace>{{{0, 0, kButton, kButton}, false, false, 0},
                                                {{kButton, 0, 2 * kButton, kButton}, false, true, 1}};
  });
  const QImage shot = platform::WindowAccess::Widget(bar)->grab().toImage();
  // Alpha is forced to opaque so that the comparisons depend on colour alone.
  const auto at = [&shot](int x, int y) { return shot.pixel(x, y) | 0xFF000000u; };
  constexpr int kImageAt = (kButton - kCell) / 2;  // the image is centred on its button
  // The image starts at (20 - 4) / 2 = 8, so 5,5 lies on the button but outside the image and
  // gives the plain face colour.
  const QRgb face = at(kImageAt - 3, kImageAt - 3);
  // Enabled: the image as it is, its grey cleared.
  EXPECT_EQ(at(kImageAt, kImageAt), face);
  EXPECT_EQ(at(kImageAt + 1, kImageAt + 1), kInk);
  EXPECT_EQ(at(kImageAt + 2, kImageAt + 2), kLight);
  // Disabled: the dark pixel engraved with its highlight; the light one is left out.
  const int x0 = kButton + kImageAt;
  EXPECT_EQ(at(x0 + 1, kImageAt + 1), kEngraved);
  // This is also where the cell's light pixel would fall. Pure white instead of 0xF0F0F0 shows
  // that the highlight was drawn here and not the light pixel itself.
  EXPECT_EQ(at(x0 + 2, kImageAt + 2), kHighlight);
  EXPECT_EQ(at(x0, kImageAt), face);
  // If the light pixel were engraved too, its highlight would land here, so plain face proves it
  // was left out completely.
  EXPECT_EQ(at(x0 + 3, kImageAt + 3), face);
}

class BarDocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    frame = std::make_unique<platform::FrameWindow>(loop, target.Handle());
    platform::WindowAccess::Widget(*frame)->resize(800, 600);
    frame->Show();
    docks = std::make_unique<platform::BarDocks>(*frame);
    for (int id : {1, 2, 3}) {
      bars.push_back(std::make_unique<platform::ControlBarWindow>(id));
      bars.back()->SetClientSize(60, 20);
    }
  }
  // The docks were built on the frame and were handed the bars, so they go before both, and the
  // frame goes last.
  void TearDown() override {
    docks.reset();
    bars.clear();
    frame.reset();
  }
  // Handling one event can post another, such as a layout request, so a single pass may leave the
  // layout half done.
  void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  platform::MessageLoop loop;
  // Declared after the loop it refers to, so it is also destroyed before it.
  Sink target{loop};
  std::unique_ptr<platform::FrameWindow> frame;
  std::unique_ptr<platform::BarDocks> docks;
  std::vector<std::unique_ptr<platform::ControlBarWindow>> bars;
};

TEST_F(BarDocksTest, PlacementsComeBackAsApplied) {
  docks->Dock(*bars[0], DockSide::kTop);
  docks->Dock(*bars[1], DockSide::kTop);
  docks->Dock(*bars[2], DockSide::kLeft);
  Settle();
  // The bars start at the top and the left, so Apply has to move two of them to the bottom and
  // lift the third off its side. The float rectangle is 60 by 20, the client size set in SetUp.
  const std::vector<BarPlacement> wanted = {
      {1, true, false, DockSide::kBottom, 0, 0, {}},
      {2, true, false, DockSide::kBottom, 1, 0, {}},
      {3, true, true, DockSide::kLeft, 0, 0, {200, 150, 260, 170}},
  };
  docks->Apply(wanted);
  Settle();
  const auto got = docks->Placements();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].side, DockSide::kBottom);
  EXPECT_EQ(got[1].side, DockSide::kBottom);
  EXPECT_NE(got[0].row, got[1].row) << "two rows at the bottom";
  EXPECT_EQ(got[0].row, 0) << "row 0 is the one at the edge";
  EXPECT_TRUE(got[2].floating);
  EXPECT_TRUE(docks->IsFloating(*bars[2]));
  EXPECT_EQ(got[2].floatRect.left, 200);
  EXPECT_EQ(got[2].floatRect.top, 150);
  EXPECT_EQ(got[2].side, DockSide::kLeft) << "floating keeps the side it docked at last";

  // Applied once more, the layout stays as it is.
  docks->Apply(got);
  Settle();
  EXPECT_EQ(docks->Placements(), got);
}

TEST_F(BarDocksTest, HiddenBarsKeepTheirPlaceAndSideDocksTurnBarsUpright) {
  std::vector<bool> turned;
  docks->SetOrientationHandler(*bars[0], [&](bool vertical) { turned.push_back(vertical); });
  docks->Dock(*bars[0], DockSide::kTop);
  docks->Dock(*bars[1], DockSide::kTop);
  Settle();
  const BarPlacement before = *docks->Placement(*bars[1]);
  docks->Show(*bars[1], false);
  Settle();
  BarPlacement hidden = *docks->Placement(*bars[1]);
  EXPECT_FALSE(hidden.visible);
  // With the flag put back in the copy, one comparison covers all the other fields: hiding may
  // change nothing but visibility.
  hidden.visible = true;
  EXPECT_EQ(hidden, before);

  docks->Dock(*bars[0], DockSide::kRight);
  Settle();
  EXPECT_EQ(docks->SideOf(*bars[0]), DockSide::kRight);
  ASSERT_FALSE(turned.empty());
  EXPECT_TRUE(turned.back());
  docks->Dock(*bars[0], DockSide::kBottom);
  // No events are run before this check, so the handler has to be called within Dock itself.
  EXPECT_FALSE(turned.back());
}

// Bars docked and hidden while the window's layout is paused end where
// they would have without the pause, and what is asked of them during the
// pause (a hidden bar keeps its place) already sees them where they are.
TEST_F(BarDocksTest, APausedLayoutEndsAsAnUnpausedOne) {
  struct Run {
    std::vector<BarPlacement> during;
    std::vector<BarPlacement> after;
  };
  const auto run = [this](bool paused) {
    platform::FrameWindow window(loop, target.Handle());
    platform::WindowAccess::Widget(window)->resize(800, 600);
    window.Show();
    std::vector<std::unique_ptr<platform::ControlBarWindow>> own;
    platform::BarDocks pausedDocks(window);
    Run result;
    {
      // The optional lets both runs share one block: the pause, if there is one, ends at the
      // closing brace, after `during` is read and before events are run.
      std::optional<platform::BarDocks::LayoutPause> pause;
      if (paused) pause.emplace(pausedDocks);
      for (int id : {1, 2, 3, 4}) {
        own.push_back(std::make_unique<platform::ControlBarWindow>(id));
        own.back()->SetClientSize(60, 20);
        pausedDocks.Dock(*own.back(), id == 4 ? DockSide::kTop : DockSide::kLeft);
      }
      pausedDocks.Show(*own[1], false);
      result.during = pausedDocks.Placements();
    }
    Settle();
    result.after = pausedDocks.Placements();
    // The bars leave the docks while everything is still alive; after that the locals go in
    // reverse order: docks, bars, window.
    for (auto& bar : own) pausedDocks.Remove(*bar);
    return result;
  };
  const Run plain = run(false);
  const Run paused = run(true);
  // The paused run is held against the unpaused one, not against fixed rows, so the test doesn't
  // depend on how rows are numbered.
  EXPECT_EQ(paused.during, plain.during);
  EXPECT_EQ(paused.after, plain.after);
  ASSERT_EQ(plain.after.size(), 4u);
  EXPECT_EQ(plain.after[2].side, DockSide::kLeft);
  EXPECT_NE(std::tie(plain.after[0].row, plain.after[0].order), std::tie(plain.after[2].row, plain.after[2].order))
      << "two bars at one side take two places";
  EXPECT_FALSE(plain.after[1].visible);
}

}  // namespace
