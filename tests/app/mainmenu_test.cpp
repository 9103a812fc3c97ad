// The main menu resource and the state the application gives its items.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"
#include "startupfixture.h"
#include "support/recordingmessagebox.h"

namespace {

// Walks the tree depth first and appends to ids without clearing it. A popup contributes only its
// children and a separator nothing. Duplicates are kept on purpose, because the uniqueness test
// compares the raw count with that of a set.
void CollectIds(const std::vector<platform::MenuItem>& items, std::vector<std::uint16_t>& ids) {
  for (const platform::MenuItem& item : items) {
    if (item.popup) CollectIds(item.items, ids);
    else if (!item.separator) ids.push_back(item.id);
  }
}

// Searches in the same depth-first order and returns the first match, or null. The result points
// into the given vector, so it is valid only while that vector stays unchanged. A popup's own id
// is never compared.
const platform::MenuItem* FindItem(const std::vector<platform::MenuItem>& items, std::uint16_t id) {
  for (const platform::MenuItem& item : items) {
    if (item.popup) {
      if (const platform::MenuItem* found = FindItem(item.items, id)) return found;
    } else if (item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

TEST(MainMenuResource, PolishPopupsWithTheMacroItemsAtPositionEight) {
  EXPECT_EQ(platform::MenuResourceProblems(), "");
  const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME");
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> titles;
  for (const platform::MenuItem& popup : menu->items) {
    EXPECT_TRUE(popup.popup);
    titles.push_back(popup.text);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"&Plik", "&Edycja", "&Widok", "&Rysuj", "&Zmień", "&Wymiary", "&3-D",
                                              "&Narzędzia", "&Makro", "&Okno", "Pomo&c"}));
  // Must be fatal: the next lines index items[8], the ninth popup, "&Makro", which would be out of
  // bounds in a shorter menu.
  ASSERT_GT(menu->items.size(), 8u);
  std::vector<std::uint16_t> macro;
  CollectIds(menu->items[8].items, macro);
  for (std::uint16_t id : {10187, 10198, 10348})
    EXPECT_NE(std::find(macro.begin(), macro.end(), id), macro.end()) << id;
}

TEST(MainMenuResource, EveryCommandOnceAndNoItemGreyedByTheResource) {
  const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME");
  ASSERT_NE(menu, nullptr);
  std::vector<std::uint16_t> ids;
  CollectIds(menu->items, ids);
  // The set folds repeated ids together, so ids 5, 7, 5 would give 2 against 3 and fail the
  // comparison.
  const std::set<std::uint16_t> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size()) << "a command appears twice";
  // The update rules grey the items; the resource itself greys none.
  for (std::uint16_t id : ids) {
    const platform::MenuItem* item = FindItem(menu->items, id);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->grayed) << id;
  }
}

TEST(MainMenuState, CommandsNotBuiltAreDisabledExitAndAboutEnabled) {
  // Declared first so that it is destroyed last, after the application that uses its folder.
  startuptest::ProgramSandbox sandbox;
  CHALVApp app;
  testsupport::RecordingMessageBox boxes;
  app.m_strProgramFolder = sandbox.Folder();
  app.m_strCommandLine = "-e";
  ASSERT_TRUE(app.InitInstance());
  CMainFrame& frame = *app.m_pMainWnd;
  struct Case {
    std::uint16_t id;
    bool handled;
    bool enabled;
  };
  // Each case expects handled to be true, so a disabled item here is one whose update was answered
  // with "off", not one that nothing answered.
  for (const Case& c : {Case{10025, true, false}, Case{57600, true, true}, Case{10187, true, false},
                        Case{57665, true, true}, Case{57664, true, true}, Case{10000, true, false}}) {
    // A fresh state for each case keeps the enabled flag of one command from leaking into the
    // next.
    CommandUpdateState state;
    state.id = c.id;
    EXPECT_EQ(frame.RouteCommandUpdate(state), c.handled) << c.id;
    EXPECT_EQ(state.enabled, c.enabled) << c.id;
  }
  app.ExitInstance();
}

}  // namespace
