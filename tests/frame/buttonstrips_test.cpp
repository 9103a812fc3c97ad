#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/bars/buttonimages.h"
#include "frame/mainframe.h"
#include "frame/toolbarbase.h"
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

// Every button of the bars, the fly-out groups and the command groups the
// custom toolboxes are made from shows a tip: the string table names each
// of their commands. A name alone is its tip; an entry with a status text
// gives the part after the line break.
TEST(ButtonStrips, EveryButtonHasATip) {
  testsupport::ScopedApp scoped;
  const CMainFrame& frame = scoped.frame;
  std::vector<std::int32_t> commands;
  for (ToolboxList list : {kListMainToolbar, kListCommandToolbox, kListSnapToolbox})
    for (std::int32_t c : frame.ToolboxCommands(list)) commands.push_back(c);
  for (int row = 0; row < kToolboxRowsWithStrips; ++row)
    for (std::int32_t c : frame.ToolboxGroup(row)) commands.push_back(c);
  for (int group = 1; group <= CMainFrame::kCommandGroupCount; ++group)
    for (std::int32_t c : frame.CommandGroup(group)) commands.push_back(c);
  for (std::int32_t c : {10044, 10045, 10046, 10047, 10084, 10085, 10048, 10049, 10086, 10301}) commands.push_back(c);
  for (std::int32_t c : commands) {
    // Separators, the palette colours (their tip is their colour), and the
    // commands no text names: the two DWG commands, the colour toolbox's
    // and the bars' show commands, the digitizer menu's steps after Create,
    // and the class library's context help.
    static const std::vector<std::int32_t> unnamed = {10091, 10385, 10532, 10533, 10534, 10535, 10537,
                                                      10543, 10544, 57669};
    if (c == 0 || (c >= 10230 && c <= 10293) || std::find(unnamed.begin(), unnamed.end(), c) != unnamed.end())
      continue;
    EXPECT_FALSE(CommandHelpOf(static_cast<std::uint16_t>(c)).tip.empty()) << c;
  }
  const CommandHelpText hatch = CommandHelpOf(10540);
  EXPECT_EQ(hatch.status, "Draw a hatch pattern in an area enclosed by connecting points");
  EXPECT_EQ(hatch.tip, "Hatch");
  const CommandHelpText line = CommandHelpOf(10025);
  EXPECT_EQ(line.status, "Line");
  EXPECT_EQ(line.tip, "Line");
  EXPECT_TRUE(CommandHelpOf(0).tip.empty());
}

}  // namespace
