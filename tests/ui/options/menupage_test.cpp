// The Menu page and the Menu Bar dialog on their real windows: the
// position list, Add, Change and Remove on the live menu bar, file items
// with their HV97KEY.INI entries, Reset with HV97MENU.SYS, and the bar's
// own menus; the frame's script load that refuses a bar without Options.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "optionsfixture.h"
#include "platform/system/profile.h"
#include "support/filesizelimit.h"
#include "support/tempdir.h"
#include "ui/options/keyfiles.h"
#include "ui/options/menupage.h"
#include "ui/options/menuscript.h"

namespace {

using testsupport::FileSizeLimit;

namespace fs = std::filesystem;
using Page = CMenuPage;
using platform::MenuItem;

class MenuPageTest : public optionstest::OptionsPageTest {
 protected:
  void SetUp() override {
    OptionsPageTest::SetUp();
    // Two command groups, as the built program's HV97CMD.INI holds them.
    std::ofstream(App().GetSettingsFilePath(kCommandFile), std::ios::binary)
        << "[Halvorine Command Name]\nLine=10025\nCurve=10026\nOptions=10300\n"
        << "[Halvorine Command Group]\nG00=Rysuj\nG01=Inne\n"
        << "[Halvorine Command Group00]\nLine=10025\nCurve=10026\n"
        << "[Halvorine Command Group01]\nOptions=10300\n";
  }
  int MenuIndex(const Page& page, const std::string& title) {
    for (std::size_t i = 0; i < page.m_menus.titles.size(); ++i)
      if (page.m_menus.titles[i] == title) return static_cast<int>(i);
    return -1;
  }
  int CommandRow(const Page& page, const std::string& text) {
    for (std::size_t i = 0; i < page.m_commandTexts.size(); ++i)
      if (page.m_commandTexts[i] == text) return static_cast<int>(i);
    return -1;
  }
  MenuItem& Menu(const std::string& title) {
    for (MenuItem& m : Frame().MenuBar())
      if (m.text == title) return m;
    static MenuItem none;
    return none;
  }
  std::vector<std::string> Lines(const Page& page) {
    std::vector<std::string> out;
    for (const MenuPositionEntry& e : page.m_positions) out.push_back(e.line);
    return out;
  }
  testsupport::TempDir files;
};

TEST_F(MenuPageTest, ThePositionListShowsPopupsSeparatorsTheRecentFileAndTheMarkers) {
  MenuItem menu;
  menu.popup = true;
  menu.text = "&A";
  MenuItem sub;
  sub.popup = true;
  sub.text = "&Sub";
  MenuItem line;
  line.id = 10025;
  line.text = "&Linia\tCtrl+L";
  sub.items = {line};
  MenuItem sep;
  sep.separator = true;
  MenuItem recent;
  recent.id = 57616;
  recent.text = "&1 a.hv";
  MenuItem second = recent;
  second.id = 57617;
  menu.items = {sub, sep, recent, second, line};
  const std::vector<MenuPositionEntry> entries = MenuPositionEntries(menu);
  std::vector<std::string> lines;
  for (const auto& e : entries) lines.push_back(e.line);
  EXPECT_EQ(lines, (std::vector<std::string>{"< &Sub >", "   &Linia", "--- < End Popup > ---", "----- Separator -----",
                                             "Recent File", "&Linia", "------- End Menu -------"}));
  EXPECT_EQ(entries[2].position, 1) << "End Popup: the popup's count";
  EXPECT_EQ(entries.back().position, 5) << "End Menu: the menu's count";
  EXPECT_EQ(entries[5].position, 4);
}

TEST_F(MenuPageTest, AddChangeAndRemoveActOnTheLiveBar) {
  auto page = Open<Page>();
  EXPECT_EQ(page->m_categories, (std::vector<std::string>{"Rysuj", "Inne", kCategoryRule, "Executable", "Macro",
                                                          "Symbol"}));
  EXPECT_EQ(page->m_commandTexts,
            (std::vector<std::string>{"< Auto >", "< Popup Menu >", "> --- Separator --- <", "Curve", "Line"}));
  Pick(*page, Page::kMenuToChange, MenuIndex(*page, "&Rysuj"));
  const std::size_t before = Menu("&Rysuj").items.size();
  // A separator first, then a renamed Line in front of it.
  Pick(*page, Page::kPosition, 0);
  Pick(*page, Page::kCommands, CommandRow(*page, "> --- Separator --- <"), platform::kLbnSelChange);
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kAdd));
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kName)) << "a separator takes no name";
  page->ClickButton(Page::kAdd);
  ASSERT_EQ(Menu("&Rysuj").items.size(), before + 1);
  EXPECT_TRUE(Menu("&Rysuj").items[0].separator);
  Pick(*page, Page::kCommands, CommandRow(*page, "Line"), platform::kLbnSelChange);
  page->SetDlgItemText(Page::kName, "Moja &linia\\tL");
  page->ClickButton(Page::kAdd);
  EXPECT_EQ(Menu("&Rysuj").items[0].id, 10025);
  EXPECT_EQ(Menu("&Rysuj").items[0].text, "Moja &linia\tL") << "the first \\t a tab";
  // Change renames the item at the position; with Popup Menu it only beeps.
  page->SetDlgItemText(Page::kName, "Inna");
  page->ClickButton(Page::kChange);
  EXPECT_EQ(Menu("&Rysuj").items[0].text, "Inna");
  // Remove of a popup asks first; No keeps it.
  Pick(*page, Page::kCommands, CommandRow(*page, "< Popup Menu >"), platform::kLbnSelChange);
  page->SetDlgItemText(Page::kName, "Nowe");
  page->ClickButton(Page::kAdd);
  ASSERT_TRUE(Menu("&Rysuj").items[0].popup);
  int asked = 0;
  page->m_confirmRemoveMenu = [&] { return ++asked == 2; };
  Pick(*page, Page::kPosition, 0);
  page->ClickButton(Page::kRemove);
  EXPECT_TRUE(Menu("&Rysuj").items[0].popup);
  Pick(*page, Page::kPosition, 0);
  page->ClickButton(Page::kRemove);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Menu("&Rysuj").items.size(), before + 2);
  EXPECT_FALSE(page->IsDlgItemEnabled(Page::kRemove)) << "no entry selected after Remove";
}

TEST_F(MenuPageTest, FileItemsTakeANewIdEachAddAndKeepThePathForMenus) {
  App().m_strPathDir[kMacroDir] = files.path();
  files.Write("Rysuj.TQS", "x");
  auto page = Open<Page>();
  Pick(*page, Page::kMenuToChange, MenuIndex(*page, "&Rysuj"));
  Pick(*page, Page::kCategories, 4, platform::kLbnSelChange);  // Macro
  EXPECT_EQ(page->GetDlgItemText(Page::kCommandsCaption), "Files:");
  Pick(*page, Page::kCommands, 0, platform::kLbnSelChange);
  EXPECT_EQ(page->GetDlgItemText(Page::kName), "Rysuj") << "the file's title";
  EXPECT_EQ(page->GetDlgItemText(Page::kDescription), "Assign a Macro to a menu item");
  Pick(*page, Page::kPosition, 0);
  page->ClickButton(Page::kAdd);
  page->ClickButton(Page::kAdd);
  const std::string ini = App().GetSettingsFilePath(kKeyFile);
  EXPECT_EQ(platform::ProfileReadString(kMenuCommandFileSection, "25500", "", ini), files.File("Rysuj.TQS"));
  EXPECT_EQ(platform::ProfileReadString(kMenuCommandFileSection, "25501", "", ini), files.File("Rysuj.TQS"));
  EXPECT_EQ(Menu("&Rysuj").items[0].id, 25501);
  EXPECT_EQ(Menu("&Rysuj").items[1].id, 25500);
}

TEST_F(MenuPageTest, ResetRestoresTheRecordedBarAndDeletesTheScript) {
  Frame().LoadMenuScript();  // records the built-in bar
  const std::vector<MenuItem> builtIn = Frame().MenuBar();
  const std::string script = App().GetSettingsFilePath(kMenuScriptFile);
  auto page = Open<Page>();
  Pick(*page, Page::kPosition, 0);
  page->ClickButton(Page::kRemove);
  ASSERT_NE(Frame().MenuBar()[0].items.size(), builtIn[0].items.size());
  page->ClickButton(Page::kSave);
  ASSERT_TRUE(fs::exists(script));
  Pick(*page, Page::kPosition, 3);
  page->ClickButton(Page::kReset);
  EXPECT_FALSE(fs::exists(script));
  ASSERT_EQ(Frame().MenuBar().size(), builtIn.size());
  EXPECT_EQ(RecordMenuModel(Frame().MenuBar()), RecordMenuModel(builtIn));
  EXPECT_EQ(page->GetCurSel(Page::kPosition), 3) << "the previous position kept";
}

TEST_F(MenuPageTest, TheMenuBarDialogAddsRenamesAndRemovesMenus) {
  auto page = Open<Page>();
  const std::size_t count = Frame().MenuBar().size();
  page->m_confirmRemoveMenu = [] { return true; };
  page->m_runMenuBar = [&](platform::Dialog& d) {
    auto& dialog = static_cast<CMenuBarDialog&>(d);
    dialog.ShowModeless(false);
    EXPECT_EQ(dialog.m_texts.back(), "------- End Menu -------");
    EXPECT_FALSE(dialog.IsDlgItemEnabled(CMenuBarDialog::kAdd)) << "no name yet";
    dialog.SetDlgItemText(CMenuBarDialog::kName, "&Moje");
    dialog.SetCurSel(CMenuBarDialog::kList, static_cast<int>(dialog.m_texts.size()) - 1);
    dialog.ClickButton(CMenuBarDialog::kAdd);
    EXPECT_EQ(Frame().MenuBar().back().text, "&Moje");
    dialog.SetDlgItemText(CMenuBarDialog::kName, "&Twoje");
    dialog.SetCurSel(CMenuBarDialog::kList, 0);
    dialog.ClickButton(CMenuBarDialog::kRename);
    EXPECT_EQ(Frame().MenuBar().front().text, "&Twoje");
    dialog.ClickButton(CMenuBarDialog::kRemove);
    dialog.Hide();
  };
  page->ClickButton(Page::kMenuBar);
  EXPECT_EQ(Frame().MenuBar().size(), count);
  EXPECT_EQ(page->m_menus.titles.back(), "&Moje");
}

TEST_F(MenuPageTest, AScriptWithoutOptionsIsNotAppliedAndAnUnwritableOneIsNamed) {
  const std::string script = App().GetSettingsFilePath(kMenuScriptFile);
  const std::vector<MenuItem> builtIn = Frame().MenuBar();
  std::ofstream(script, std::ios::binary) << "HALVORINE MENU\r\nBEGIN\r\n    POPUP \"&X\"\r\n    BEGIN\r\n"
                                             "        MENUITEM \"&Linia\", 10025\r\n    END\r\nEND\r\n";
  Frame().LoadMenuScript();
  EXPECT_EQ(RecordMenuModel(Frame().MenuBar()), RecordMenuModel(builtIn)) << "no way back to Options: not taken";
  // With Options on it the script is the bar.
  std::ofstream(script, std::ios::binary) << "BEGIN\r\nPOPUP \"&X\"\r\nBEGIN\r\nMENUITEM \"&Opcje\", 10300\r\n"
                                             "END\r\nEND\r\n";
  Frame().LoadMenuScript();
  ASSERT_EQ(Frame().MenuBar().size(), 1u);
  EXPECT_EQ(Frame().MenuBar()[0].items[0].id, 10300);
  // Reset goes back to the bar before the script.
  Frame().RestoreDefaultMenu();
  EXPECT_EQ(RecordMenuModel(Frame().MenuBar()), RecordMenuModel(builtIn));
  {
    const FileSizeLimit limit(4);
    EXPECT_FALSE(Frame().SaveMenuScript());
  }
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find(script), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(script).substr(0, 5), "BEGIN") << "the old file stays";
}

}  // namespace
