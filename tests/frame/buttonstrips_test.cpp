#include <gtest/gtest.h>

#include <vector>

#include "frame/bars/buttonimages.h"
#include "frame/mainframe.h"
#include "platform/draw/buttonstrip.h"
#include "support/appfixture.h"

namespace {

constexpr int kViewBarImages = 10;  // its 22 entries less the separators
constexpr int kMaterialBarImages = 4;
constexpr int kMacroToolboxImages = 4;

int Buttons(const std::vector<std::int32_t>& commands) {
  int n = 0;
  for (std::int32_t c : commands) n += c != 0;
  return n;
}

struct StripCase {
  StripIds ids;
  int images;
  const char* bar;
};

void ExpectStrips(const StripCase& c) {
  for (int m = 0; m < 4; ++m) {
    const auto mode = static_cast<ButtonMode>(m);
    const int id = StripOf(c.ids, mode);
    if (id == 0) continue;
    const platform::Image* strip = platform::FindButtonStrip(id);
    ASSERT_NE(strip, nullptr) << c.bar << " strip " << id;
    const ButtonGeometry g = GeometryOf(mode);
    EXPECT_EQ(strip->Width(), c.images * g.imageWidth) << c.bar << " strip " << id;
    EXPECT_EQ(strip->Height(), g.imageHeight) << c.bar << " strip " << id;
  }
}

// Every strip a bar or fly-out loads is there, one image per button.
TEST(ButtonStrips, EveryBarHasItsStripsInEveryMode) {
  testsupport::ScopedApp scoped;
  const CMainFrame& frame = scoped.frame;
  const StripCase cases[] = {
      {kMainToolbarStrips, Buttons(frame.ToolboxCommands(kListMainToolbar)), "main toolbar"},
      {kCommandBarStrips, Buttons(frame.ToolboxCommands(kListCommandToolbox)), "Main Toolbox"},
      {kViewBarStrips, kViewBarImages, "View Toolbox"},
      {kColorBarStrips, Buttons(frame.ToolboxCommands(kListColorToolbox)), "Color Toolbox"},
      {kSnapBarStrips, Buttons(frame.ToolboxCommands(kListSnapToolbox)), "Snap Toolbox"},
      {kUserButtonStrips, kUserButtonLibraryImages, "user-button library"},
  };
  for (const StripCase& c : cases) ExpectStrips(c);
  for (int row = 0; row < kToolboxRowsWithStrips; ++row) {
    const auto& group = frame.ToolboxGroup(row);
    const StripCase c{{ToolboxRowStrip(row, ButtonMode::kLargeColor), ToolboxRowStrip(row, ButtonMode::kLargeMono),
                       ToolboxRowStrip(row, ButtonMode::kSmallColor), ToolboxRowStrip(row, ButtonMode::kSmallMono)},
                      Buttons({group.begin(), group.end()}),
                      "fly-out group"};
    ExpectStrips(c);
  }
}

// The strips of the material, hot-toolbox and macro bars, drawn with those
// bars; checked once any of them has landed.
TEST(ButtonStrips, TheOtherBarsStripsComeAsAWhole) {
  const StripCase cases[] = {
      {{5327, 5327, 5004, 5004}, kMaterialBarImages, "Material Toolbox"},
      {{5254, 5269, 5044, 5284}, kMacroToolboxImages, "macro toolbox"},
  };
  const std::vector<int> others = {5327, 5004, 5254, 5269, 5044, 5284, 5299, 5300, 5051, 5298};
  bool any = false;
  for (int id : others) any = any || platform::FindButtonStrip(id) != nullptr;
  if (!any) GTEST_SKIP() << "the strips of those bars are not drawn yet";
  for (const StripCase& c : cases) ExpectStrips(c);
  for (int id : {5299, 5300, 5051, 5298}) EXPECT_NE(platform::FindButtonStrip(id), nullptr) << id;
}

TEST(ButtonStrips, FlyoutGroupsFallBackToGroupZero) {
  struct Case {
    int row;
    ButtonMode mode;
    int strip;
  };
  const Case cases[] = {
      {0, ButtonMode::kLargeColor, 5256}, {1, ButtonMode::kSmallColor, 5006}, {6, ButtonMode::kLargeMono, 5319},
      {10, ButtonMode::kSmallMono, 5324}, {12, ButtonMode::kLargeColor, 5256}, {12, ButtonMode::kSmallMono, 5286},
      {-1, ButtonMode::kSmallColor, 5020},
  };
  for (const Case& c : cases) EXPECT_EQ(ToolboxRowStrip(c.row, c.mode), c.strip) << c.row;
}

TEST(ButtonStrips, TheGreyBackgroundBecomesTheFace) {
  constexpr platform::ColorRef kFace = 0x00102030;  // blue 0x10, green 0x20, red 0x30
  const auto strip = LoadStripOverFace(kCommandBarStrips[0], kFace);
  ASSERT_TRUE(strip.has_value());
  EXPECT_EQ(strip->Image().Pixel(0, 0), 0xFF302010u) << "top-left corner is background";
  bool grey = false;
  for (int y = 0; y < strip->Height(); ++y)
    for (int x = 0; x < strip->Width(); ++x) grey = grey || (strip->Image().Pixel(x, y) == 0xFFC0C0C0u);
  EXPECT_FALSE(grey);
  EXPECT_FALSE(LoadStripOverFace(1, kFace).has_value());
}

}  // namespace
