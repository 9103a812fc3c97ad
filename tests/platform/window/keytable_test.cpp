// The key table the user customises: key names both ways, the comparison
// of two entries, the text the menus show, and the match of a key press.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <Qt>

#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace {

using platform::AcceleratorEntry;
// Checks how key-table entries turn into names and back, when two entries count as the same key,
// what text a menu shows, and which command a key press finds. An entry holds flags, a key and a
// command number; with the virtual flag the key is a virtual-key code, without it a typed
// character. A Qt key event is reduced to key, modifiers and character, the same three values the
// table's lookup takes. The lookup gives the command number, or nothing when no entry fits.
constexpr std::uint16_t V = platform::kKeyVirtual;
// In the tables below the bare letter is this flag and the quoted 'N' is the key.
constexpr std::uint16_t N = platform::kKeyNoInvert;
constexpr std::uint16_t S = platform::kKeyShift;
constexpr std::uint16_t C = platform::kKeyControl;
constexpr std::uint16_t A = platform::kKeyAlt;

TEST(AcceleratorKeyNameTest, EveryNamedKeyInBothStyles) {
  struct Case {
    std::uint16_t flags;
    std::uint16_t key;
    const char* menu;
    const char* list;
  };
  // Modifiers are named in the order Alt, Ctrl, Shift. Key 36 is Home as a virtual key but "$" as
  // a character, and the list style marks characters with angle brackets. Function keys count from
  // 112, so 135 is F24; 0x0141 has the low byte 0x41, which is "A".
  const Case cases[] = {
      {V | C, 78, "Ctrl+N", "Ctrl+N"},
      {V | S | A, 116, "Alt+Shift+F5", "Alt+Shift+F5"},
      {N, 36, "$", "<$>"},
      {V | A | C | S, 'Z', "Alt+Ctrl+Shift+Z", "Alt+Ctrl+Shift+Z"},
      {V, '0', "0", "0"},
      {V, '9', "9", "9"},
      {V, 'A', "A", "A"},
      {V, 112, "F1", "F1"},
      {V, 123, "F12", "F12"},
      {V, 124, "F13", "F13"},
      {V, 135, "F24", "F24"},
      {V, 8, "Back Space", "Back Space"},
      {V, 27, "Esc", "Esc"},
      {V, 32, "Space", "Space"},
      {V, 33, "Page Up", "Page Up"},
      {V, 34, "Page Down", "Page Down"},
      {V, 35, "End", "End"},
      {V, 36, "Home", "Home"},
      {V, 37, "Left Arrow", "Left Arrow"},
      {V, 38, "Up Arrow", "Up Arrow"},
      {V, 39, "Right Arrow", "Right Arrow"},
      {V, 40, "Down Arrow", "Down Arrow"},
      {V, 45, "Ins", "Ins"},
      {V, 46, "Del", "Del"},
      {V, 106, "*", "*"},
      {V, 107, "+", "+"},
      {V, 109, "-", "-"},
      {V, 110, ".", "."},
      {V, 111, "/", "/"},
      // Any other virtual key: the character of its low byte.
      {V, 0x0141, "A", "A"},
      {V | C, 0xBA, "Ctrl+\xBA", "Ctrl+\xBA"},
      {C, 'a', "Ctrl+a", "Ctrl+<a>"},
      // Bits beyond the five are carried, never shown.
      {V | 0x80 | 0x4000, 'K', "K", "K"},
  };
  for (const Case& c : cases) {
    const AcceleratorEntry e{c.flags, c.key, 1};
    EXPECT_EQ(platform::AcceleratorKeyName(e, false), c.menu) << c.flags << "," << c.key;
    EXPECT_EQ(platform::AcceleratorKeyName(e, true), c.list) << c.flags << "," << c.key;
  }
}

TEST(AcceleratorKeyNameTest, MenuNamesReadBack) {
  // Combining flags with | gives an int, so the casts are needed for the list to have a single
  // element type.
  for (std::uint16_t flags : {V, std::uint16_t(V | A), std::uint16_t(V | C | S), std::uint16_t(V | A | C | S)}) {
    for (std::uint16_t key : {std::uint16_t('0'), std::uint16_t('Q'), std::uint16_t(112), std::uint16_t(135),
                              std::uint16_t(8), std::uint16_t(27), std::uint16_t(32), std::uint16_t(33),
                              std::uint16_t(34), std::uint16_t(35), std::uint16_t(36), std::uint16_t(37),
                              std::uint16_t(38), std::uint16_t(39), std::uint16_t(40), std::uint16_t(45),
                              std::uint16_t(46), std::uint16_t(106), std::uint16_t(107), std::uint16_t(109),
                              std::uint16_t(110), std::uint16_t(111)}) {
      const AcceleratorEntry e{flags, key, 0};
      const std::string name = platform::AcceleratorKeyName(e, false);
      const auto back = platform::ParseAcceleratorKeyName(name);
      ASSERT_TRUE(back) << name;
      // Compared by key and not field by field, because a name carries no command number. With key
      // 107 the names end in a plus, as in "Ctrl+Shift++", so the parser can't treat each plus as
      // a separator.
      EXPECT_TRUE(platform::SameAcceleratorKey(*back, e)) << name;
    }
  }
  EXPECT_FALSE(platform::ParseAcceleratorKeyName(""));
  // A modifier without a key, a function key past F24 and an ordinary word are all refused.
  EXPECT_FALSE(platform::ParseAcceleratorKeyName("Ctrl+"));
  EXPECT_FALSE(platform::ParseAcceleratorKeyName("F25"));
  EXPECT_FALSE(platform::ParseAcceleratorKeyName("Links"));
}

// In Win32's numbering 0x1D is 0x01 + 0x04 + 0x08 + 0x10: virtual, Shift, Ctrl and Alt, without
// the 0x02 of no-inversion. The command number doesn't count either, as the first two cases show
// with commands 1 and 2.
TEST(AcceleratorKeyNameTest, SameKeyComparesTheMask0x1D) {
  struct Case {
    AcceleratorEntry a;
    AcceleratorEntry b;
    bool same;
  };
  const Case cases[] = {
      {{V | C, 'N', 1}, {V | C | N, 'N', 2}, true},   // no-inversion never counts
      {{V | C, 'N', 1}, {V | C | 0x20, 'N', 2}, true},  // nor bits beyond the five
      {{V | C, 'N', 1}, {V | C | S, 'N', 1}, false},
      {{V | C, 'N', 1}, {C, 'N', 1}, false},  // a character is not the virtual key
      {{V | A, 'N', 1}, {V, 'N', 1}, false},
      {{V, 'N', 1}, {V, 'O', 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SameAcceleratorKey(c.a, c.b), c.same);
}

TEST(MenuKeyTextTest, TheMenuShowsTheSystemsNameOfTheKey) {
  struct Case {
    const char* keyText;
    const char* shown;
  };
  // The text is read as a key and written anew, so "Alt+Ctrl+C" comes out with Ctrl first and
  // "Page Up" as "PgUp". A lone "*" names the keypad key, hence "Num+*".
  const Case cases[] = {
      {"Ctrl+N", "Ctrl+N"},
      {"Alt+Ctrl+C", "Ctrl+Alt+C"},
      {"Ctrl+Shift+L", "Ctrl+Shift+L"},
      {"Back Space", "Backspace"},
      {"Page Up", "PgUp"},
      {"Page Down", "PgDown"},
      {"Del", "Del"},
      {"*", "Num+*"},
      {"F13", "F13"},
      {"Alt+Shift+F5", "Alt+Shift+F5"},
      // Not a key: as written.
      {"Ctrl+Kreska", "Ctrl+Kreska"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::MenuKeyDisplayText(c.keyText), c.shown) << c.keyText;
}

TEST(KeyTableTest, VirtualEntriesFirstThenTheTypedCharacter) {
  platform::AcceleratorTable table;
  table.keyEntries = {{V | N | C | S, 'L', 10025}, {N, '$', 10030}, {V | N, 106, 10040}, {N | A, 'q', 10050}};
  EXPECT_EQ(table.Find('L', platform::kAccelControl | platform::kAccelShift), 10025);
  // Modifiers of a virtual entry must match exactly: Ctrl alone doesn't reach the entry for
  // Ctrl+Shift+L.
  EXPECT_FALSE(table.Find('L', platform::kAccelControl));
  // "$" is typed with Shift and the 4 key: the character matches.
  EXPECT_EQ(table.Find('4', platform::kAccelShift, '$'), 10030);
  EXPECT_FALSE(table.Find('4', platform::kAccelShift, '4'));
  EXPECT_EQ(table.Find(106, 0), 10040);
  EXPECT_EQ(table.Find('Q', platform::kAccelAlt, 'q'), 10050);
  // The entry for "q" carries Alt, so the right character without Alt finds nothing. Shift is
  // different: the "$" entry has no Shift flag and was still found with Shift held.
  EXPECT_FALSE(table.Find('Q', 0, 'q'));
  // An empty table takes no key.
  EXPECT_FALSE(platform::AcceleratorTable{}.Find('L', platform::kAccelControl));
}

TEST(KeyTableTest, KeyPressesBecomeTheirKeys) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers mods;
    const char* text;
    std::uint16_t key;
    std::uint8_t modifiers;
    std::uint32_t character;
  };
  // Modifiers are sums of 4 for Shift and 8 for Ctrl, so both give 12. Control characters such as
  // "\x0c" and "\b" count as no character. The keypad slash has key 111, while the slash of the
  // main block has key 0 and can be matched only by its character.
  const Case cases[] = {
      {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, "\x0c", 'L', 12, 0},
      {Qt::Key_Asterisk, Qt::KeypadModifier, "*", 106, 0, '*'},
      {Qt::Key_Period, Qt::KeypadModifier, ".", 110, 0, '.'},
      {Qt::Key_Slash, Qt::KeypadModifier, "/", 111, 0, '/'},
      {Qt::Key_Slash, Qt::NoModifier, "/", 0, 0, '/'},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8, 0, 0},
      {Qt::Key_F13, Qt::NoModifier, "", 124, 0, 0},
      {Qt::Key_F24, Qt::NoModifier, "", 135, 0, 0},
      {Qt::Key_Dollar, Qt::ShiftModifier, "$", 0, 4, '$'},
  };
  for (const Case& c : cases) {
    // Latin-1 maps each byte to the same code point, so "\x0c" reaches the event unchanged; the
    // empty text of F13 and F24 must give character 0.
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.mods, QString::fromLatin1(c.text));
    const platform::KeyPressFacts f = platform::KeyPressOf(event);
    EXPECT_EQ(f.key, c.key) << c.qtKey;
    EXPECT_EQ(f.modifiers, c.modifiers) << c.qtKey;
    EXPECT_EQ(f.character, c.character) << c.qtKey;
  }
}

}  // namespace
