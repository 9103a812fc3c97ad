/*
 * Checks how command ids and two-digit colour codes map to slots, how a colour is read from and
 * written as settings text, and how a frame's table survives being saved and loaded. Slots count
 * ten to a row with eight in use, so 64 commands spread over slots 0 to 77. The frame tests write
 * the settings first and build the frame afterwards, because a new frame fills its table from
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/coresettings.h"
#include "frame/bars/colortable.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

constexpr char kSection[] = "Color Table";
constexpr std::uint32_t kPaletteRelative = 0x02000000;

TEST(ColorAddressing, CommandsAndCodesReachTheirSlots) {
  struct Case {
    std::uint32_t command;
    int slot;
  };
  // Command 10286 is 56 past the first one: row 56 / 8 = 7, column 0, so slot 70.
  const Case cases[] = {
      {10230, 0}, {10237, 7}, {10238, 10}, {10245, 17}, {10286, 70}, {10293, 77}, {10229, -1}, {10294, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorSlotOfCommand(c.command), c.slot) << c.command;
  EXPECT_EQ(ColorCommandOfCode(0), 10230);
  EXPECT_EQ(ColorCommandOfCode(57), 10230 + 5 * 8 + 7);
  EXPECT_EQ(ColorCommandOfCode(77), 10293);
  EXPECT_EQ(ColorCommandOfCode(18), 0) << "column 8 is no colour";
  EXPECT_EQ(ColorCommandOfCode(80), 0);
}

TEST(ColorSetting, ParsesThreeNumbersOrNothing) {
  struct Case {
    const char* text;
    std::optional<ColorTriple> color;
  };
  // Each number keeps its low byte: 300 becomes 300 - 256 = 44, and -1 becomes 255.
  const Case cases[] = {
      {"300 0 0", ColorTriple{44, 0, 0}},
      {"001 002 003", ColorTriple{1, 2, 3}},
      {"  255   128 7", ColorTriple{255, 128, 7}},
      {"-1 0 0", ColorTriple{255, 0, 0}},
      {"10 20", std::nullopt},
      {"", std::nullopt},
      {"red green blue", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColorSetting(c.text), c.color) << c.text;
  EXPECT_EQ(FormatColorSetting({7, 80, 255}), "007 080 255");
  EXPECT_EQ(ColorSettingKey(5), "Color05");
}

class ColorTableFile : public ::testing::Test {
 protected:
  testsupport::ScopedApp scoped;
};

TEST_F(ColorTableFile, DefaultsAndReadValuesFillTheTable) {
  WriteIniString(kSection, "Color05", "300 0 0");
  WriteIniString(kSection, "Color06", "1 2");
  CMainFrame frame;
  EXPECT_EQ(frame.GetColorTableEntry(0), kPaletteRelative) << "slot 0 is black";
  EXPECT_EQ(frame.GetColorTableEntry(5) & 0xFF, 44u);
  const ColorTriple six = DefaultColorOfSlot(6);
  // Red is the low byte, and the palette flag sits above blue in the top byte.
  EXPECT_EQ(frame.GetColorTableEntry(6), kPaletteRelative | six.red | (six.green << 8) | (six.blue << 16))
      << "two numbers keep the default";
  EXPECT_EQ(frame.GetColorTableEntry(77), kPaletteRelative | 185 | (255 << 8)) << "colour 63";
  EXPECT_EQ(frame.GetColorTableEntry(8), kPaletteRelative) << "unused column";
}

// Colours of the last two rows sit in slots 64 to 79; they must come back
// after a restart like the others.
TEST_F(ColorTableFile, EverySlotSurvivesARestart) {
  constexpr std::uint32_t kChanged = 0x00123456;
  {
    CMainFrame frame;
    // Adding the slot number gives each slot its own colour, so swapped slots would show.
    for (int slot : {0, 17, 63, 64, 70, 77}) frame.SetColorTableEntry(slot, kChanged + static_cast<unsigned>(slot));
    IniBatch batch;  // as at exit: one write of the file
    ASSERT_TRUE(frame.WriteColorTable());
    ASSERT_TRUE(batch.Commit());
  }
  CMainFrame next;
  for (int slot : {0, 17, 63, 64, 70, 77})
    EXPECT_EQ(next.GetColorTableEntry(slot), kPaletteRelative | (kChanged + static_cast<unsigned>(slot))) << slot;
  // 0x123456 + 70 is 0x12349C: red 0x9C = 156, green 0x34 = 52, blue 0x12 = 18.
  EXPECT_EQ(ReadIniString(kSection, "Color70"), "156 052 018");
}

}  // namespace
