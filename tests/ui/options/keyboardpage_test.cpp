// The Keyboard page on its real window: the New Key modifiers, Assign
// moving a key, keys for files with their HV97KEY.INI entries, Remove,
// Reset All, Save As Default, and the files that cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "optionsfixture.h"
#include "platform/storage/filebytes.h"
#include "platform/system/profile.h"
#include "support/filesizelimit.h"
#include "support/tempdir.h"
#include "ui/options/keyboardpage.h"
#include "ui/options/keyfile.h"
#include "ui/options/keyfiles.h"

namespace {

using testsupport::FileSizeLimit;

namespace fs = std::filesystem;
using Page = CKeyboardPage;
using platform::AcceleratorEntry;

// Works the page through a few helpers: Bind picks a menu, a command and a key and presses Assign,
// ChooseKey sets up the key alone, and KeysOf and Ini read the results. Assign and Remove change
// the frame's key list at once, while menu texts wait for OK and the accelerator file for Save As
// Default. A key given to a file also needs an id, kept in the key INI in two sections, from file
// name to id and from id to path. The directory in programs supplies the files to be listed and
// must be set in m_strPathDir before the category is picked.
class KeyboardPageTest : public optionstest::OptionsPageTest {
 protected:
  // Finds the row of a key in the New Key list, or -1. The code alone is not enough: 116 is F5 as
  // a virtual key but the letter t as a character.
  int KeyIndex(std::uint16_t key, bool isVirtual) {
    for (std::size_t i = 0; i < Page::kNewKeys.size(); ++i)
      if (Page::kNewKeys[i].key == key && Page::kNewKeys[i].isVirtual == isVirtual) return static_cast<int>(i);
    return -1;
  }
  // Returns the row of a category by its shown name, without the "&" mark, or -1 if the menus have
  // none of that name.
  int CategoryOf(const Page& page, const std::string& name) {
    for (std::size_t i = 0; i < page.m_categories.size(); ++i)
      if (page.m_categories[i] == name) return static_cast<int>(i);
    return -1;
  }
  // Looks in the commands of the category picked last, so the category must be picked first;
  // otherwise the id is not found and the row is -1.
  int CommandRow(const Page& page, std::uint16_t id) {
    for (std::size_t i = 0; i < page.m_commandIds.size(); ++i)
      if (page.m_commandIds[i] == id) return static_cast<int>(i);
    return -1;
  }
  // Picks the command of a menu, the key with modifiers, and presses Assign.
  void Bind(Page& page, const std::string& menu, std::uint16_t command, std::uint16_t key, bool isVirtual,
            bool alt, bool ctrl, bool shift) {
    Pick(page, Page::kCategories, CategoryOf(page, menu), platform::kLbnSelChange);
    // The row is looked up only now, because picking the category has just refilled m_commandIds.
    Pick(page, Page::kCommands, CommandRow(page, command), platform::kLbnSelChange);
    ChooseKey(page, key, isVirtual, alt, ctrl, shift);
    page.ClickButton(Page::kAssign);
  }
  // The user ticks the boxes and picks the key.
  void ChooseKey(Page& page, std::uint16_t key, bool isVirtual, bool alt, bool ctrl, bool shift) {
    page.CheckDlgButton(Page::kAlt, alt);
    page.CheckDlgButton(Page::kCtrl, ctrl);
    page.CheckDlgButton(Page::kShift, shift);
    Pick(page, Page::kNewKey, KeyIndex(key, isVirtual));
    // Sends the command message that a click on the Shift box would send, after the boxes and the
    // key are all set, so that the page takes up the finished combination.
    Loop().SendMessage(page.Handle(), platform::kWmCommand, platform::MakeCommandWParam(Page::kShift, 0), 0);
  }
  // Collects a command's keys from the frame's live list, so a change by Assign or Remove shows
  // without OK.
  std::vector<AcceleratorEntry> KeysOf(std::uint16_t command) {
    std::vector<AcceleratorEntry> out;
    for (const AcceleratorEntry& e : *Frame().AcceleratorList())
      if (e.command == command) out.push_back(e);
    return out;
  }
  std::string KeyIni() { return App().GetSettingsFilePath(kKeyFile); }
  // A missing entry reads as an empty string, which is how the tests below see that an entry was
  // removed.
  std::string Ini(const char* section, const std::string& key) {
    return platform::ProfileReadString(section, key, "", KeyIni());
  }
  testsupport::TempDir programs;
};

constexpr std::uint16_t kLine = 10025;
constexpr std::uint16_t kCurve = 10026;
// Virtual key codes: 116 is F5 and 120 is F9.
constexpr std::uint16_t kF5 = 116;
constexpr std::uint16_t kF9 = 120;

TEST_F(KeyboardPageTest, CategoriesListTheMenusTheRuleAndTheFileKinds) {
  auto page = Open<Page>();
  // ASSERT, since the lines below index into the list.
  ASSERT_GE(page->m_categories.size(), 5u);
  EXPECT_EQ(page->m_categories[0], "Plik") << "the \"&\" marks go";
  // The rule is the last row before m_nFileBase, where the file kinds begin.
  EXPECT_EQ(page->m_categories[static_cast<std::size_t>(page->m_nFileBase - 1)], kCategoryRule);
  EXPECT_EQ(page->m_categories.back(), "Symbol");
  // The File menu's commands leave every recent file out.
  for (std::uint16_t id : page->m_commandIds) EXPECT_TRUE(id < 57616 || id > 57631) << id;
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kAssign));
  EXPECT_FALSE(page->IsDlgItemShown(Page::kDirectoryText));
}

TEST_F(KeyboardPageTest, ACharacterKeyTakesNoModifiersAndAVirtualKeyGivesThemBack) {
  auto page = Open<Page>();
  // Alt and Ctrl are ticked before the character is picked, so the page has to clear them as well
  // as disable them.
  ChooseKey(*page, '$', false, true, true, false);
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kAlt));
  EXPECT_FALSE(page->IsDlgButtonChecked(Page::kCtrl));
  EXPECT_EQ(page->m_wNewFlags, platform::kKeyNoInvert);
  Pick(*page, Page::kNewKey, KeyIndex('L', true));
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kAlt));
  EXPECT_FALSE(page->IsDlgButtonChecked(Page::kAlt)) << "enabled again, unchecked";
  // The virtual flag comes back with the virtual key; Alt and Ctrl do not, because the character
  // key cleared their boxes.
  EXPECT_EQ(page->m_wNewFlags, platform::kKeyNoInvert | platform::kKeyVirtual);
}

TEST_F(KeyboardPageTest, AssignMovesABoundKeyAndTheMenuTextsFollowOnOk) {
  auto page = Open<Page>();
  Bind(*page, "Rysuj", kLine, kF5, true, false, true, false);
  ASSERT_EQ(KeysOf(kLine).size(), 1u);
  // 11 is 1 for a virtual key, 2 for no inversion and 8 for Ctrl.
  EXPECT_EQ(KeysOf(kLine)[0], (AcceleratorEntry{11, kF5, kLine}));
  EXPECT_EQ(page->m_currentKeyTexts, (std::vector<std::string>{"Ctrl+F5"}));
  // The same key for another command: the key moves.
  Bind(*page, "Rysuj", kCurve, kF5, true, false, true, false);
  // One combination runs one command: without the move both commands would hold Ctrl+F5.
  EXPECT_TRUE(KeysOf(kLine).empty());
  EXPECT_EQ(KeysOf(kCurve).size(), 1u);
  const std::string shown = page->GetDlgItemText(Page::kNewKeyText);
  // rfind from position 0 tests the beginning of the text only; the name of the command that has
  // the key now is left open.
  EXPECT_EQ(shown.rfind("Ctrl+F5      Currently: ", 0), 0u) << shown;
  page->OnOK();
  // Searches the items directly under the menu bar's menus and returns an empty string for an
  // unknown id.
  const auto text = [&](std::uint16_t id) -> std::string {
    for (const platform::MenuItem& menu : Frame().MenuBar())
      for (const platform::MenuItem& item : menu.items)
        if (item.id == id) return item.text;
    return std::string();
  };
  EXPECT_EQ(text(kCurve), "&Krzywa\tCtrl+F5");
  // A command that lost its last key also loses the tab and the key text behind it.
  EXPECT_EQ(text(kLine), "&Linia");
}

TEST_F(KeyboardPageTest, FilesTakeTheLowestFreeIdAndKeepTheirEntriesWhileAKeyRunsThem) {
  App().m_strPathDir[kSymbolDir] = programs.path();
  programs.Write("Drzwi.HV", "x");
  programs.Write("okno.hw2", "x");
  // Fits the pattern but is not listed: the name becomes a key in the INI file, where the "="
  // would end it early.
  programs.Write("a=b.hv", "x");
  programs.Write("notes.txt", "x");
  auto page = Open<Page>();
  const int symbol = CategoryOf(*page, "Symbol");
  Pick(*page, Page::kCategories, symbol, platform::kLbnSelChange);
  EXPECT_EQ(page->m_files, (std::vector<std::string>{"Drzwi.HV", "okno.hw2"})) << "patterns ignore case";
  EXPECT_TRUE(page->IsDlgItemShown(Page::kDirectoryText));
  Pick(*page, Page::kCommands, 0, platform::kLbnSelChange);
  ChooseKey(*page, kF9, true, false, false, false);
  page->ClickButton(Page::kAssign);
  // 26000 is the first id given out for symbols. The other section leads from the id back to the
  // full path, so both must be written together.
  EXPECT_EQ(Ini(kFileCommandSection, "Drzwi.HV"), "26000");
  EXPECT_EQ(Ini(kCommandFileSection, "26000"), programs.File("Drzwi.HV"));
  // A second key for the same file takes its id; the entries stay.
  ChooseKey(*page, kF9, true, false, true, false);
  page->ClickButton(Page::kAssign);
  // Two keys, one id: a second id for the same file would leave the name pointing to only one of
  // them.
  EXPECT_EQ(KeysOf(26000).size(), 2u);
  EXPECT_EQ(page->m_currentKeyTexts, (std::vector<std::string>{"F9", "Ctrl+F9"}));
  // The next file takes the next id.
  Pick(*page, Page::kCommands, 1, platform::kLbnSelChange);
  ChooseKey(*page, 'K', true, true, false, false);
  page->ClickButton(Page::kAssign);
  EXPECT_EQ(Ini(kFileCommandSection, "okno.hw2"), "26001");
  // F9 moves to a command: Ctrl+F9 still runs the file, so its entries stay.
  Bind(*page, "Rysuj", kLine, kF9, true, false, false, false);
  EXPECT_EQ(Ini(kCommandFileSection, "26000"), programs.File("Drzwi.HV"));
  // Ctrl+F9 moves too: nothing runs the file any more, its entries go.
  Bind(*page, "Rysuj", kLine, kF9, true, false, true, false);
  EXPECT_EQ(Ini(kCommandFileSection, "26000"), "");
  // Both directions must go, or the name would still lead to an id that no key uses.
  EXPECT_EQ(Ini(kFileCommandSection, "Drzwi.HV"), "");
  EXPECT_EQ(Ini(kFileCommandSection, "okno.hw2"), "26001");
}

TEST_F(KeyboardPageTest, AFullRangeRefusesANewFileWithAMessage) {
  App().m_strPathDir[kMacroDir] = programs.path();
  programs.Write("run.h3m", "x");
  platform::ProfileFile ini(KeyIni());
  // Takes all 500 ids for macros, 25500 to 25999. No key uses them, but an id with an entry in the
  // file counts as taken.
  for (int id = 25500; id < 26000; ++id) ini.WriteString(kCommandFileSection, std::to_string(id), "/x/old.h3m");
  // The entries must be on disk before the page looks for a free id.
  ASSERT_TRUE(ini.Save());
  auto page = Open<Page>();
  Pick(*page, Page::kCategories, CategoryOf(*page, "Macro"), platform::kLbnSelChange);
  Pick(*page, Page::kCommands, 0, platform::kLbnSelChange);
  const std::size_t before = Frame().AcceleratorList()->size();
  ChooseKey(*page, kF9, true, false, false, false);
  page->ClickButton(Page::kAssign);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("500"), std::string::npos);
  // The refusal has to come before the key list is touched; otherwise F9 would run an id without a
  // file.
  EXPECT_EQ(Frame().AcceleratorList()->size(), before);
  EXPECT_EQ(Ini(kCommandFileSection, "25999"), "/x/old.h3m") << "the last id keeps its file";
}

TEST_F(KeyboardPageTest, RemoveResetAllAndSaveAsDefault) {
  const std::string sys = App().GetSettingsFilePath(kAcceleratorFile);
  auto page = Open<Page>();
  Bind(*page, "Rysuj", kLine, 'L', true, false, true, true);
  // Taken after Bind, so that removing the one key must give exactly one less.
  const std::size_t count = Frame().AcceleratorList()->size();
  // Save As Default writes the list as it is.
  page->ClickButton(kSaveAsDefaultButton);
  platform::FileBytes bytes;
  ASSERT_TRUE(bytes.Read(sys));
  // Compares the whole list, order included, after a round trip through the file.
  EXPECT_EQ(ParseKeyboardFile(bytes.View())->entries, *Frame().AcceleratorList());
  // A chosen key enables Remove, a cancelled choice disables it again.
  Pick(*page, Page::kCurrentKeys, 0, platform::kLbnSelChange);
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kRemove));
  Loop().SendMessage(page->Handle(), platform::kWmCommand,
                     platform::MakeCommandWParam(Page::kCurrentKeys, platform::kLbnSelCancel), 0);
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kRemove));
  // Remove takes the key (the last entry of the list) away.
  Pick(*page, Page::kCurrentKeys, 0, platform::kLbnSelChange);
  page->ClickButton(Page::kRemove);
  EXPECT_EQ(Frame().AcceleratorList()->size(), count - 1);
  // Ctrl+Shift+L was the command's single key, so none is left.
  EXPECT_TRUE(KeysOf(kLine).empty());
  // Reset All: the built-in keys, HV97KEY.SYS gone; Cancel undoes nothing.
  page->ClickButton(Page::kResetAll);
  // Reset All has already acted on the list and the file, so leaving by Cancel cannot bring the
  // old keys back.
  page->OnCancel();
  EXPECT_FALSE(fs::exists(sys));
  // The expected list is converted from the built-in table by the same function that the key file
  // test checks on its own.
  EXPECT_EQ(*Frame().AcceleratorList(), KeyEntriesOf(*platform::FindAcceleratorTable("IDR_ACCELERATOR1")));
}

TEST_F(KeyboardPageTest, AFileThatCannotBeWrittenIsNamedAndKeptAsItWas) {
  const std::string sys = App().GetSettingsFilePath(kAcceleratorFile);
  // An older key file stands ready, so that a failed save has something to lose.
  std::ofstream(sys, std::ios::binary) << "1\r\n9,78,57600\r\n";
  auto page = Open<Page>();
  Bind(*page, "Rysuj", kLine, 'L', true, false, true, false);
  {
    // No file may grow past four bytes, so the save fails partway. The braces lift the limit again
    // right after the click.
    const FileSizeLimit limit(4);
    page->ClickButton(kSaveAsDefaultButton);
  }
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find(sys), std::string::npos);
  // The old bytes must survive whole. Writing straight over the file would have left it cut short.
  EXPECT_EQ(testsupport::ReadFile(sys), "1\r\n9,78,57600\r\n");
}

TEST_F(KeyboardPageTest, AnotherReaderReadsTheKeyFile) {
  if (!HaveCrudini()) GTEST_SKIP() << "crudini is not installed";
  App().m_strPathDir[kExecutableDir] = programs.path();
  programs.Write("calc", "#!/bin/sh\n");
  ::chmod(programs.File("calc").c_str(), 0755);
  // Written without the execute permission that calc gets, so it must not appear in the list.
  programs.Write("readme", "x");
  auto page = Open<Page>();
  Pick(*page, Page::kCategories, CategoryOf(*page, "Executable"), platform::kLbnSelChange);
  EXPECT_EQ(page->m_files, (std::vector<std::string>{"calc"})) << "programs the user may execute";
  Pick(*page, Page::kCommands, 0, platform::kLbnSelChange);
  ChooseKey(*page, kF9, true, false, false, false);
  page->ClickButton(Page::kAssign);
  // Asks crudini instead of the program's own reader, so a mistake shared by writer and reader
  // would still show. If the command cannot be started the result is empty and the checks fail.
  const auto read = [&](const char* section, const char* key) {
    const std::string command = "crudini --get '" + KeyIni() + "' '" + section + "' '" + key + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  };
  EXPECT_EQ(read(kFileCommandSection, "calc"), "25000");
  EXPECT_EQ(read(kCommandFileSection, "25000"), programs.File("calc"));
}

}  // namespace
