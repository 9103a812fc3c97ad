// HV97MENU.SYS: the written form (indent, column 40, "\t", "Recent File",
// separators), the reader's rules and its limits on damaged scripts, and
// the recorded menu bar that Reset rebuilds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ui/options/menuscript.h"

namespace {

using platform::MenuItem;

MenuItem Item(std::uint16_t id, std::string text) {
  MenuItem m;
  m.id = id;
  m.text = std::move(text);
  return m;
}
MenuItem Sep() {
  MenuItem m;
  m.separator = true;
  return m;
}
MenuItem Pop(std::string text, std::vector<MenuItem> items) {
  MenuItem m;
  m.popup = true;
  m.text = std::move(text);
  m.items = std::move(items);
  return m;
}

// Longer than the bytes the reader takes at once.
constexpr std::size_t kLongLine = 100;

const std::map<std::uint16_t, std::string> kNames = {
    {10025, "Line"}, {57616, "RecentFile1"}, {57600, "FileNew"}, {10300, "Options"}};

std::string NameOf(std::uint16_t id) {
  const auto it = kNames.find(id);
  return it == kNames.end() ? std::string() : it->second;
}
std::uint16_t IdOf(std::string_view name) {
  for (const auto& [id, n] : kNames)
    if (n == name) return id;
  return 0;
}

// The items as one line each: depth, kind, id, text.
void Flatten(const std::vector<MenuItem>& items, int depth, std::vector<std::string>& out) {
  for (const MenuItem& m : items) {
    const std::string kind = m.popup ? "P" : m.separator ? "S" : "I";
    out.push_back(std::to_string(depth) + kind + std::to_string(m.id) + ":" + m.text);
    if (m.popup) Flatten(m.items, depth + 1, out);
  }
}
std::vector<std::string> Flat(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  Flatten(items, 0, out);
  return out;
}

TEST(MenuScriptTest, WritesTheGoldenForm) {
  const std::vector<MenuItem> bar = {
      Pop("&Plik", {Item(57600, "&Nowy\tCtrl+N"), Sep(), Sep(), Item(57616, "&1 rysunek.hv"),
                    Item(57617, "&2 inny.hv"), Sep(), Item(12345, "Bez nazwy"),
                    Item(10025, "Bardzo długa nazwa polecenia rysowania"), Sep()}),
      Pop("&Rysuj", {Pop("Pod&menu", {Item(10300, "&Opcje...")}), Item(65280, "window list")}),
  };
  const std::string expected =
      "HALVORINE MENU\r\n"
      "BEGIN\r\n"
      "    POPUP \"&Plik\"\r\n"
      "    BEGIN\r\n"
      "        MENUITEM \"&Nowy\\tCtrl+N\",               FileNew\r\n"
      "        MENUITEM SEPARATOR\r\n"
      "        MENUITEM \"Recent File\",                 RecentFile1\r\n"
      "        MENUITEM SEPARATOR\r\n"
      "        MENUITEM \"Bez nazwy\",                   12345\r\n"
      "        MENUITEM \"Bardzo długa nazwa polecenia rysowania\", Line\r\n"
      "    END\r\n"
      "    POPUP \"&Rysuj\"\r\n"
      "    BEGIN\r\n"
      "        POPUP \"Pod&menu\"\r\n"
      "        BEGIN\r\n"
      "            MENUITEM \"&Opcje...\",                   Options\r\n"
      "        END\r\n"
      "    END\r\n"
      "END\r\n";
  EXPECT_EQ(FormatMenuScript(bar, NameOf), expected);
  // The column counts characters, not bytes: "Świat" is 5 characters.
  const std::string polish = FormatMenuScript({Pop("A", {Item(10025, "Świat")})}, NameOf);
  EXPECT_NE(polish.find("MENUITEM \"Świat\",                       Line"), std::string::npos) << polish;
}

TEST(MenuScriptTest, WrittenScriptReadsBackAsTheBar) {
  const std::vector<MenuItem> bar = {
      Pop("&Plik", {Item(57600, "&Nowy\tCtrl+N"), Sep(), Item(12345, "a, b \"c\"")}),
      Pop("&Rysuj", {Pop("Pod", {Item(10300, "&Opcje...")}), Pop("Puste", {}), Item(10025, "&Linia")}),
  };
  const auto read = ParseMenuScript(FormatMenuScript(bar, NameOf), IdOf);
  ASSERT_TRUE(read);
  EXPECT_EQ(Flat(read->menus), Flat(bar));
  EXPECT_EQ(read->skippedLines, 0);
}

TEST(MenuScriptTest, ReaderCases) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> flat;
  };
  const std::vector<Case> cases = {
      {"no header line", "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"x\", 10025\nEND\nEND\n", {"0P0:A", "1I10025:x"}},
      {"any case of BEGIN and END",
       "HALVORINE MENU\nbegin\nPOPUP \"A\"\nBegin\nMENUITEM \"x\", 10025\neNd\nend\n", {"0P0:A", "1I10025:x"}},
      {"lower-case keywords ignored", "BEGIN\nPOPUP \"A\"\nBEGIN\nmenuitem \"x\", 10025\npopup \"B\"\nEND\nEND\n",
       {"0P0:A"}},
      {"backslash-t and a number that is no name", "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"x\\ty\\tz\", 4711\nEND\nEND\n",
       {"0P0:A", "1I4711:x\ty\\tz"}},
      {"empty id part skipped; no quote a separator",
       "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"x\",   \nMENUITEM SEPARATOR\nMENUITEM \"y\" 10025\nEND\nEND\n",
       {"0P0:A", "1S0:"}},
      {"a comma in the text", "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"a, b\", Line\nEND\nEND\n", {"0P0:A", "1I10025:a, b"}},
      {"ids no menu may carry", "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"a\", 0\nMENUITEM \"b\", 57620\n"
                                "MENUITEM \"c\", 65280\nMENUITEM \"d\", 70000\nMENUITEM \"e\", 57616\nEND\nEND\n",
       {"0P0:A", "1I57616:e"}},
      {"a popup without a title takes its block with it",
       "BEGIN\nPOPUP none\nBEGIN\nMENUITEM \"x\", 10025\nEND\nPOPUP \"B\"\nEND\n", {"0P0:B"}},
      {"one quote: the title runs to the end", "BEGIN\nPOPUP \"Ab c\nEND\n", {"0P0:Ab c"}},
      {"a block without END runs to the end", "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"x\", 10025\n",
       {"0P0:A", "1I10025:x"}},
      {"items on the bar itself are no menus", "BEGIN\nMENUITEM \"x\", 10025\nPOPUP \"A\"\nEND\n", {"0P0:A"}},
      {"CR LF and blanks around lines", "  BEGIN  \r\n\tPOPUP \"A\"\r\n BEGIN\r\n MENUITEM \"x\",Line \r\n END\r\nEND\r\n",
       {"0P0:A", "1I10025:x"}},
      {"BEGIN without a popup ignored", "BEGIN\nBEGIN\nPOPUP \"A\"\nEND\n", {"0P0:A"}},
      {"padding of any length before the id, tabs among it",
       "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"x\",           \t  Line\nMENUITEM \"y\",       \t10300\n"
       "MENUITEM \"z\",                Line   \nEND\nEND\n",
       {"0P0:A", "1I10025:x", "1I10300:y", "1I10025:z"}},
  };
  // Each case alone (its lines near the end of the text), and followed by
  // a blank line long enough that its lines are read as in a whole script.
  const std::string longBlankLine = "\n" + std::string(kLongLine, ' ');
  for (const Case& c : cases) {
    for (const std::string& script : {c.script, c.script + longBlankLine}) {
      const auto read = ParseMenuScript(script, IdOf);
      ASSERT_TRUE(read) << c.name;
      EXPECT_EQ(Flat(read->menus), c.flat) << c.name << (script.size() > c.script.size() ? " (followed)" : "");
    }
  }
  EXPECT_FALSE(ParseMenuScript("", IdOf));
}

TEST(MenuScriptTest, LinesOfEveryLengthAroundTheReadersWindowReadAlike) {
  // An item line made longer a byte at a time across the 64 bytes the
  // reader takes at once, from each indent: its quotes, its last comma and
  // its "\t" pair fall on both sides of the window's edge, and the line
  // may end on it, one byte either side, or past it.
  for (const std::string indent : {"", "  ", "\t ", "        ", "            "}) {
    for (std::size_t length = 30; length <= 90; ++length) {
      for (const std::size_t tabAt : {std::size_t{0}, length / 2, length - 2}) {
        std::string text(length, 'a');
        text.replace(tabAt, 2, "\\t");
        const std::string line = indent + "MENUITEM \"" + text + "\",   Line \r";
        const std::string script = "BEGIN\r\nPOPUP \"A\"\r\nBEGIN\r\n" + line + "\r\nEND\r\nEND\r\n";
        std::string expected = text;
        expected.replace(tabAt, 2, "\t");
        expected = CutMenuText(expected);
        const auto read = ParseMenuScript(script + std::string(kLongLine, '\n'), IdOf);
        ASSERT_TRUE(read);
        EXPECT_EQ(Flat(read->menus), (std::vector<std::string>{"0P0:A", "1I10025:" + expected}))
            << "indent " << indent.size() << ", text of " << length << ", pair at " << tabAt;
      }
    }
  }
  // A backslash that ends the text pairs with nothing; a title with one
  // quote runs to its line's end, the blanks and CR after it trimmed.
  const std::string padding(kLongLine, '\n');
  const auto read = ParseMenuScript(
      "BEGIN\r\nPOPUP \"A\\\"\r\nBEGIN\r\nMENUITEM \"x\\\", 10025\r\nEND\r\nPOPUP \"B\\t \t\r\nEND\r\n" + padding,
      IdOf);
  ASSERT_TRUE(read);
  EXPECT_EQ(Flat(read->menus), (std::vector<std::string>{"0P0:A\\", "1I10025:x\\", "0P0:B\t"}));
}

TEST(MenuScriptTest, AReadWithinAnIdLookUpLeavesTheOuterReadWhole) {
  // The reader keeps its working list per thread: a look-up that reads a
  // script of its own must not take the outer read's list.
  const std::string inner = "BEGIN\nPOPUP \"I\"\nBEGIN\nMENUITEM \"i\", 10025\nEND\nEND\n";
  std::vector<std::string> innerRead;
  const MenuIdOfName readingLookUp = [&](std::string_view name) {
    innerRead = Flat(ParseMenuScript(inner, IdOf)->menus);
    return IdOf(name);
  };
  const auto read = ParseMenuScript(
      "BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"x\", Line\nPOPUP \"B\"\nBEGIN\nMENUITEM \"y\", Options\nEND\nEND\nEND\n",
      readingLookUp);
  ASSERT_TRUE(read);
  EXPECT_EQ(Flat(read->menus), (std::vector<std::string>{"0P0:A", "1I10025:x", "1P0:B", "2I10300:y"}));
  EXPECT_EQ(innerRead, (std::vector<std::string>{"0P0:I", "1I10025:i"}));
}

TEST(MenuScriptTest, DamagedScriptsStayWithinTheLimits) {
  // Nested 40 deep: what lies past 16 levels is skipped to its END, and the
  // items after it are read again.
  std::string deep = "BEGIN\n";
  for (int i = 0; i < 40; ++i) deep += "POPUP \"p" + std::to_string(i) + "\"\nBEGIN\n";
  for (int i = 0; i < 40; ++i) deep += "END\nMENUITEM \"after" + std::to_string(39 - i) + "\", 10025\n";
  deep += "END\n";
  const auto read = ParseMenuScript(deep, IdOf);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->skippedDeepBlocks, 1);
  int depth = 0;
  const std::vector<MenuItem>* level = &read->menus;
  while (!level->empty() && level->front().popup) {
    ++depth;
    level = &level->front().items;
  }
  EXPECT_EQ(depth, kMaxMenuDepth);
  EXPECT_TRUE(MenusReachCommand(read->menus, 10025));

  // A script of a million items takes the first ten thousand.
  std::string many = "BEGIN\nPOPUP \"A\"\nBEGIN\n";
  for (int i = 0; i < 1000000; ++i) many += "MENUITEM \"x\", 10025\n";
  many += "END\nEND\n";
  const auto big = ParseMenuScript(many, IdOf);
  ASSERT_TRUE(big);
  EXPECT_TRUE(big->itemLimitReached);
  ASSERT_EQ(big->menus.size(), 1u);
  EXPECT_EQ(big->menus[0].items.size(), static_cast<std::size_t>(kMaxMenuItems - 1));

  // A text of any length is read whole and kept to 79 bytes, never cut
  // inside a character.
  const std::string longText(77, 'a');
  const auto cut = ParseMenuScript("BEGIN\nPOPUP \"A\"\nBEGIN\nMENUITEM \"" + longText + "ąę" + std::string(5000, 'b') +
                                       "\", 10025\nEND\nEND\n",
                                   IdOf);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->menus[0].items[0].text, longText + "ą");
}

TEST(MenuScriptTest, TheRecordedBarRebuildsItselfWithoutAMenusFinalSeparator) {
  const std::vector<MenuItem> bar = {
      Pop("&Plik", {Item(57600, "&Nowy"), Item(57617, "&2 b"), Pop("Puste", {}), Item(10025, "Linia"), Sep()}),
      Pop("&Okno", {Item(57648, "&Nowe okno"), Sep()}),
  };
  const std::vector<MenuModelEntry> model = RecordMenuModel(bar);
  const std::vector<MenuModelEntry> expected = {
      {0, kMenuPopupId, "&Plik"}, {1, 57600, "&Nowy"},         {1, kMenuPopupId, "Puste"},
      {1, 10025, "Linia"},        {0, kMenuPopupId, "&Okno"}, {1, 57648, "&Nowe okno"},
  };
  EXPECT_EQ(model, expected);
  EXPECT_EQ(Flat(BuildMenusFromModel(model)),
            (std::vector<std::string>{"0P0:&Plik", "1I57600:&Nowy", "1P0:Puste", "1I10025:Linia", "0P0:&Okno", "1I57648:&Nowe okno"}));
}

TEST(MenuScriptTest, MenuTextsAreCutAtACharacter) {
  EXPECT_EQ(CutMenuText("abc", 2), "ab");
  EXPECT_EQ(CutMenuText("aą", 2), "a");
  EXPECT_EQ(CutMenuText("aą", 3), "aą");
  EXPECT_EQ(Utf8Length("Świat"), 5u);
}

}  // namespace
