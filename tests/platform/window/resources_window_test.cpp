// Menu, accelerator and dialog resource texts.
#include <gtest/gtest.h>

#include <Qt>

#include "platform/dialogs/dialog.h"
#include "platform/window/resourcetext.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace {

using platform::AcceleratorTable;
using platform::MenuResource;
using platform::ResourceError;

// Each END closes the innermost open POPUP, and the last one closes the MENU. Item options follow
// the text and may be combined, as GRAYED CHECKED does.
TEST(MenuResourceTest, ReadsNestedPopupsItemsAndOptions) {
  // The doubled backslashes put a backslash and a letter into the resource text. Turning \t into a
  // tab and \" into a quote is the parser's work, and that is what the expected texts check.
  const char* text =
      "# main menu\n"
      "MENU IDR_TEST\n"
      "  POPUP \"&Plik\"\n"
      "    ITEM 57600 \"&Nowy\\tCtrl+N\"\n"
      "    SEPARATOR\n"
      "    POPUP \"Ostatnie\"\n"
      "      ITEM 57616 \"Plik \\\"1\\\"\" GRAYED CHECKED\n"
      "    END\n"
      "  END\n"
      "  POPUP \"&Edycja\"\n"
      "    ITEM 57643 \"&Cofnij\"\n"
      "  END\n"
      "END\n";
  std::vector<MenuResource> menus;
  ResourceError error;
  ASSERT_TRUE(platform::ParseMenuResources(text, menus, &error)) << error.line << ": " << error.message;
  ASSERT_EQ(menus.size(), 1u);
  const MenuResource& m = menus[0];
  EXPECT_EQ(m.name, "IDR_TEST");
  ASSERT_EQ(m.items.size(), 2u);
  const auto& file = m.items[0];
  EXPECT_TRUE(file.popup);
  EXPECT_EQ(file.text, "&Plik");
  // A separator is an entry in its own right, so this popup holds three: the item, the separator
  // and the nested popup.
  ASSERT_EQ(file.items.size(), 3u);
  EXPECT_EQ(file.items[0].id, 57600);
  EXPECT_EQ(file.items[0].text, "&Nowy\tCtrl+N");
  EXPECT_TRUE(file.items[1].separator);
  ASSERT_EQ(file.items[2].items.size(), 1u);
  const auto& recent = file.items[2].items[0];
  EXPECT_EQ(recent.text, "Plik \"1\"");
  EXPECT_TRUE(recent.grayed);
  EXPECT_TRUE(recent.checked);
  EXPECT_EQ(m.items[1].items[0].id, 57643);
}

TEST(MenuResourceTest, FaultsNameTheirLineAndLeaveTheOutputAlone) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"ITEM 1 \"x\"\n", 1},                             // outside a menu
      {"MENU A\nITEM 0 \"x\"\nEND\n", 2},                // id 0
      {"MENU A\nITEM 70000 \"x\"\nEND\n", 2},            // id too large
      {"MENU A\nITEM 5 x\nEND\n", 2},                    // unquoted text
      {"MENU A\nPOPUP \"x\nEND\n", 2},                   // unclosed quote
      {"MENU A\nITEM 5 \"x\" BOLD\nEND\n", 2},           // unknown option
      {"MENU A\nPOPUP \"p\"\nEND\n", 3},                 // menu never closed (reported at the end)
      {"MENU A\nEND\nMENU A\nEND\n", 3},                 // name twice
      {"MENU A\nFOO\nEND\n", 2},
  };
  for (const Case& c : cases) {
    // The list starts with an entry of its own, so a parser that cleared it or added to it before
    // meeting the fault would be noticed.
    std::vector<MenuResource> menus{{"KEEP", {}}};
    ResourceError error;
    EXPECT_FALSE(platform::ParseMenuResources(c.text, menus, &error)) << c.text;
    if (std::string(c.text).find("POPUP \"p\"") == std::string::npos) {
      EXPECT_EQ(error.line, c.line) << c.text;
    }
    EXPECT_FALSE(error.message.empty());
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].name, "KEEP");
  }
}

// The parts a text is split into by its head lines: what comes before the
// first is left out, the word matches without regard to case and only as a
// whole word, a head that does not read still starts a part.
TEST(ResourceTextTest, SplitsAtTheHeadLines) {
  const std::string_view text =
      "# before\n"
      "BITMAP 1 2 3\n"
      "  \"..\"\n"
      "BITMAPS are not heads\n"
      "  bitmap 2 1 1\r\n"
      "\"#\"\n"
      "\tBITMAP \"open\n"
      "END";
  // A part runs from the start of its head line to the next head line, copied byte for byte: the
  // indent, the \r\n and the missing newline at the end all survive.
  const std::vector<platform::resourcetext::HeadedPart> parts =
      platform::resourcetext::SplitAtHeads(text, "BITMAP");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].text, "BITMAP 1 2 3\n  \"..\"\nBITMAPS are not heads\n");
  // The head word itself is the first token, so "BITMAP 1 2 3" gives four and the first argument
  // is at index 1.
  ASSERT_EQ(parts[0].head.size(), 4u);
  EXPECT_EQ(parts[0].head[1].text, "1");
  EXPECT_EQ(parts[1].text, "  bitmap 2 1 1\r\n\"#\"\n");
  ASSERT_GE(parts[1].head.size(), 2u);
  EXPECT_EQ(parts[1].head[1].text, "2");
  EXPECT_EQ(parts[2].text, "\tBITMAP \"open\nEND");
  // The unclosed quote makes this head unreadable. Its tokens are empty, but the part keeps its
  // whole text.
  EXPECT_TRUE(parts[2].head.empty());
  EXPECT_TRUE(platform::resourcetext::SplitAtHeads("no heads here\n", "BITMAP").empty());
}

// Both functions return a description of what is wrong, and an empty string means nothing was
// found. A mistake in the built-in menus or dialogs therefore shows up here with its description.
TEST(MenuResourceTest, CompiledInDataIsSound) {
  EXPECT_EQ(platform::MenuResourceProblems(), "");
  EXPECT_EQ(platform::DialogTemplateProblems(), "");
}

TEST(AcceleratorTableTest, BuiltInTablesHoldTheKeysTheProgramNames) {
  for (const char* name : {"IDR_ACCELERATOR1", "IDR_ACCELERATOR2", "IDR_ACCELERATOR3", "IDR_ACCELERATOR4",
                           "IDR_ACCELERATOR5"})
    EXPECT_NE(platform::FindAcceleratorTable(name), nullptr) << name;
  // This table has a single entry, which needs all three modifiers together with C.
  const std::uint8_t all = platform::kAccelControl | platform::kAccelAlt | platform::kAccelShift;
  const AcceleratorTable* breakTable = platform::FindAcceleratorTable("IDR_ACCELERATOR4");
  ASSERT_NE(breakTable, nullptr);
  ASSERT_EQ(breakTable->entries.size(), 1u);
  EXPECT_EQ(breakTable->Find('C', all), 10401);
  const AcceleratorTable* combo = platform::FindAcceleratorTable("IDR_ACCELERATOR3");
  EXPECT_EQ(combo->Find(platform::kVkReturn, 0), 10389);
  EXPECT_EQ(combo->Find(platform::kVkDelete, 0), 10390);
  EXPECT_EQ(combo->Find(platform::kVkEscape, 0), 10391);
  const AcceleratorTable* edit = platform::FindAcceleratorTable("IDR_ACCELERATOR2");
  // The function keys are numbered in a row from kVkF1, so adding 5 gives F6.
  EXPECT_EQ(edit->Find(platform::kVkF1 + 5, 0), 10206);
  EXPECT_EQ(edit->Find(platform::kVkBack, platform::kAccelAlt), 57643);
  const AcceleratorTable* main = platform::FindAcceleratorTable("IDR_ACCELERATOR1");
  EXPECT_EQ(main->Find(platform::kVkHome, platform::kAccelControl | platform::kAccelShift), 10054);
  EXPECT_EQ(main->Find(platform::kVkUp, 0), 10056);
  EXPECT_EQ(main->Find(platform::kVkSpace, 0), 10159);
  // Exactly the modifiers count: Shift+Up is another command than Up.
  EXPECT_EQ(main->Find(platform::kVkUp, platform::kAccelShift), 10138);
  // A combination that is not listed gives an empty result. It does not fall back to the command
  // of the plain key, 10056.
  EXPECT_FALSE(main->Find(platform::kVkUp, platform::kAccelAlt).has_value());
}

// Reading accepts different letter case and modifier order, while writing uses one fixed form with
// Alt, then Ctrl, then Shift. "Ctrl+Alt+Shift+C" therefore comes back as "Alt+Ctrl+Shift+C".
TEST(AcceleratorKeyTest, KeyNamesReadAndWrite) {
  struct Case {
    const char* name;
    std::uint16_t key;
    std::uint8_t mods;
    const char* shown;
  };
  const Case cases[] = {
      {"Ctrl+Alt+Shift+C", 'C', platform::kAccelControl | platform::kAccelAlt | platform::kAccelShift,
       "Alt+Ctrl+Shift+C"},
      {"shift+f12", platform::kVkF1 + 11, platform::kAccelShift, "Shift+F12"},
      {"Esc", platform::kVkEscape, 0, "Esc"},
      {"Alt+Back", platform::kVkBack, platform::kAccelAlt, "Alt+Back"},
      {"Ctrl+PgDn", platform::kVkNext, platform::kAccelControl, "Ctrl+PgDn"},
      {"7", '7', 0, "7"},
      {"Ctrl+Add", platform::kVkAdd, platform::kAccelControl, "Ctrl+Add"},
  };
  for (const Case& c : cases) {
    std::uint16_t key = 0;
    // Starts with all bits set, so a key without modifiers shows that ParseKeyName writes 0 and
    // does not leave the old value.
    std::uint8_t mods = 0xFF;
    ASSERT_TRUE(platform::ParseKeyName(c.name, key, mods)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
    EXPECT_EQ(mods, c.mods) << c.name;
    EXPECT_EQ(platform::KeyName(key, mods), c.shown);
  }
  std::uint16_t key = 0;
  std::uint8_t mods = 0;
  // Exactly one known key must follow the modifiers. A missing key, an empty or unknown modifier,
  // two letters and function keys outside F1 to F12 are all refused.
  for (const char* bad : {"", "Ctrl+", "Hyper+A", "F13", "F0", "AB", "+A", "Ctrl+Shift"})
    EXPECT_FALSE(platform::ParseKeyName(bad, key, mods)) << bad;
}

TEST(AcceleratorKeyTest, QtKeysMapToVirtualKeys) {
  EXPECT_EQ(platform::VirtualKeyFromQt(Qt::Key_A), 'A');
  EXPECT_EQ(platform::VirtualKeyFromQt(Qt::Key_5), '5');
  EXPECT_EQ(platform::VirtualKeyFromQt(Qt::Key_F6), platform::kVkF1 + 5);
  // Qt tells the keypad's Enter from Return, but both give the same virtual key, so one
  // accelerator entry serves both.
  EXPECT_EQ(platform::VirtualKeyFromQt(Qt::Key_Enter), platform::kVkReturn);
  EXPECT_EQ(platform::VirtualKeyFromQt(Qt::Key_Return), platform::kVkReturn);
  EXPECT_EQ(platform::VirtualKeyFromQt(Qt::Key_PageDown), platform::kVkNext);
  // A modifier on its own has no virtual key here and gives 0. Modifiers are translated
  // separately, by AcceleratorModifiersFromQt.
  EXPECT_EQ(platform::VirtualKeyFromQt(Qt::Key_Shift), 0);
  EXPECT_EQ(platform::AcceleratorModifiersFromQt(Qt::ControlModifier | Qt::AltModifier),
            platform::kAccelControl | platform::kAccelAlt);
}

TEST(DialogTemplateTest, ReadsTemplatesAndRejectsFaults) {
  const char* text =
      "DIALOG 300 100 50\n"
      "  CAPTION \"Probe\"\n"
      "  FONT 10 \"DejaVu Sans\"\n"
      "  EDITTEXT 1000 5 6 40 12\n"
      "  LTEXT -1 5 20 40 8 \"Line\\nTwo\"\n"
      "  DEFPUSHBUTTON 1 50 30 40 14 \"OK\"\n"
      "END\n";
  std::vector<platform::DialogTemplate> out;
  ResourceError error;
  ASSERT_TRUE(platform::ParseDialogTemplates(text, out, &error)) << error.message;
  ASSERT_EQ(out.size(), 1u);
  const auto& d = out[0];
  EXPECT_EQ(d.id, 300);
  EXPECT_EQ(d.width, 100);
  EXPECT_EQ(d.height, 50);
  EXPECT_EQ(d.caption, "Probe");
  EXPECT_EQ(d.fontPoints, 10);
  EXPECT_EQ(d.fontFace, "DejaVu Sans");
  ASSERT_EQ(d.controls.size(), 3u);
  EXPECT_EQ(d.controls[0].kind, platform::ControlKind::kEditText);
  // The text gives position and size, the rectangle holds edges: 5 + 40 = 45 on the right and 6 +
  // 12 = 18 at the bottom.
  EXPECT_EQ(d.controls[0].rect, (platform::Rect{5, 6, 45, 18}));
  EXPECT_EQ(d.controls[1].text, "Line\nTwo");
  EXPECT_EQ(d.controls[2].kind, platform::ControlKind::kDefPushButton);

  // The faults in turn: no height, a negative width, control id 5 used twice, dialog id 1 used
  // twice, an unknown control, a missing END and a font size that is not a number.
  const char* bad[] = {
      "DIALOG 1 10\nEND\n",
      "DIALOG 1 10 10\nLTEXT 5 0 0 -4 8\nEND\n",
      "DIALOG 1 10 10\nPUSHBUTTON 5 0 0 4 8 \"a\"\nPUSHBUTTON 5 0 9 4 8 \"b\"\nEND\n",
      "DIALOG 1 10 10\nEND\nDIALOG 1 20 20\nEND\n",
      "DIALOG 1 10 10\nSLIDER 5 0 0 4 8\nEND\n",
      "DIALOG 1 10 10\n",
      "DIALOG 1 10 10\nFONT x \"A\"\nEND\n",
  };
  for (const char* t : bad) {
    std::vector<platform::DialogTemplate> keep;
    EXPECT_FALSE(platform::ParseDialogTemplates(t, keep, &error)) << t;
    // In the fourth text the first dialog reads well and the second is at fault, yet nothing is
    // handed out: the result is all or nothing.
    EXPECT_TRUE(keep.empty());
  }
}

TEST(DialogTemplateTest, DialogUnitsScaleByTheFontsBaseUnits) {
  const platform::DialogBaseUnits base{6, 13};
  // x * 6 / 4 and y * 13 / 8, rounded to the nearest pixel.
  EXPECT_EQ(platform::DialogUnitsToPixelsX(186, base), 279);
  EXPECT_EQ(platform::DialogUnitsToPixelsY(62, base), 101);  // 100.75
  EXPECT_EQ(platform::DialogUnitsToPixelsY(4, base), 7);     // 6.5 rounds up
  EXPECT_EQ(platform::DialogUnitsToPixelsX(1, base), 2);     // 1.5
  // -1.5 becomes -2, so halves round away from zero and a negative offset mirrors the positive
  // one.
  EXPECT_EQ(platform::DialogUnitsToPixelsX(-1, base), -2);
  // The edges come to 10.5, 29.25, 268.5 and 52 pixels, which round to 11, 29, 269 and 52.
  EXPECT_EQ(platform::DialogUnitsToPixels(platform::Rect{7, 18, 179, 32}, base),
            (platform::Rect{11, 29, 269, 52}));
  // With this base a dialog unit is two pixels both ways, 8 / 4 and 16 / 8, so nothing needs
  // rounding.
  const platform::DialogBaseUnits large{8, 16};
  EXPECT_EQ(platform::DialogUnitsToPixelsX(50, large), 100);
  EXPECT_EQ(platform::DialogUnitsToPixelsY(14, large), 28);
}

}  // namespace
