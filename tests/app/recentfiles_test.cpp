// The recent-file list: order, store and menu texts.

#include <gtest/gtest.h>

#include "app/recentfiles.h"
#include "platform/window/messages.h"
#include "platform/system/usersettings.h"
#include "platform/window/window.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

TEST(RecentFileList, NewestFirstWithoutDuplicatesAndAtMostFour) {
  std::vector<std::string> files;
  // The repeated a.hv moves to the front instead of being listed twice: after four calls the order
  // is a, c, b. Then e.hv makes four, and f.hv pushes out b.hv, the oldest.
  for (const char* f : {"/d/a.hv", "/d/b.hv", "/d/c.hv", "/d/a.hv", "/d/e.hv", "/d/f.hv"}) AddRecentFile(files, f);
  EXPECT_EQ(files, (std::vector<std::string>{"/d/f.hv", "/d/e.hv", "/d/a.hv", "/d/c.hv"}));
  AddRecentFile(files, "");
  EXPECT_EQ(files.size(), 4u) << "an empty name is no file";
  // The result tells whether the name was in the list, so the same removal succeeds once and then
  // reports false.
  EXPECT_TRUE(RemoveRecentFile(files, "/d/e.hv"));
  EXPECT_FALSE(RemoveRecentFile(files, "/d/e.hv"));
  EXPECT_EQ(files, (std::vector<std::string>{"/d/f.hv", "/d/a.hv", "/d/c.hv"}));
}

TEST(RecentFileList, StoredInItsSectionAndShorterListsDropOldKeys) {
  testsupport::TempDir dir;
  platform::UserSettings store(dir.path() + "/user.ini");
  ASSERT_TRUE(SaveRecentFiles(store, {"/a.hv", "/b.hv", "/c.hv"}));
  EXPECT_EQ(store.GetString("Recent File List", "File3", ""), "/c.hv");
  // Saving one file over three must also delete File2 and File3, or the next load could bring old
  // names back. The default "none" tells a missing key from one stored empty.
  ASSERT_TRUE(SaveRecentFiles(store, {"/x.hv"}));
  EXPECT_EQ(store.GetString("Recent File List", "File1", ""), "/x.hv");
  EXPECT_EQ(store.GetString("Recent File List", "File2", "none"), "none");
  // A second store on the same path shows that the list reached the file and not only the first
  // object's memory.
  platform::UserSettings again(dir.path() + "/user.ini");
  EXPECT_EQ(LoadRecentFiles(again), (std::vector<std::string>{"/x.hv"}));
}

TEST(RecentFileList, MenuTexts) {
  struct Case {
    const char* path;
    int position;
    int first;
    const char* folder;
    const char* text;
  };
  // The digit after the ampersand is the position plus one, with position 9 shown as 0. A file in
  // the given folder loses its path, with or without a slash at the folder's end; others keep it.
  // The limit of 30 leaves out the digit prefix and counts UTF-8 bytes: 27 plain letters and the
  // two-byte ż make 29, and the next two-byte letter would reach 31, so it is dropped whole.
  const Case cases[] = {
      {"/work/plans/house.hv", 0, 0, "/work/plans", "&1 house.hv"},
      {"/work/plans/house.hv", 3, 0, "/work/plans/", "&4 house.hv"},
      {"/other/house.hv", 1, 0, "/work", "&2 /other/house.hv"},
      {"/w/R&D.hv", 0, 0, "/w", "&1 R&&D.hv"},
      {"/w/a.hv", 9, 0, "/w", "&0 a.hv"},
      // 30 characters stay whole; 31 are cut to 30 and "...".
      {"/w/abcdefghijklmnopqrstuvwxyz1.hv", 0, 0, "/w", "&1 abcdefghijklmnopqrstuvwxyz1.hv"},
      {"/w/abcdefghijklmnopqrstuvwxyz12.hv", 0, 0, "/w", "&1 abcdefghijklmnopqrstuvwxyz12.h..."},
      // The doubling counts toward the 30.
      {"/w/&&&&&&&&&&&&&&&&.hv", 0, 0, "/w", "&1 &&&&&&&&&&&&&&&&&&&&&&&&&&&&&&..."},
      // A character is never split.
      {"/w/abcdefghijklmnopqrstuvwxyz1żółw.hv", 0, 0, "/w",
       "&1 abcdefghijklmnopqrstuvwxyz1ż..."},
  };
  for (const Case& c : cases) EXPECT_EQ(RecentFileMenuText(c.path, c.position, c.first, c.folder), c.text) << c.path;
}

// The File menu's recent-file items, reached by command id through the
// frame window: file names shown in place of the items, the first item's
// own text greyed when there are none, the rest hidden.
TEST(RecentFileList, ShownInTheFileMenuByCommandId) {
  HALV_REQUIRE_WIDGETS();
  constexpr std::uint16_t kSecond = kCmdFirstRecentFile + 1;
  constexpr std::uint16_t kThird = kCmdFirstRecentFile + 2;
  constexpr std::uint16_t kExit = 57665;
  // The ids in this text must agree with the constants above. The third item sits in a submenu, so
  // it is found only if the search by id goes below the first level.
  const char* const kMenu =
      "MENU M\n POPUP \"&File\"\n  ITEM 57616 \"Recent File\" GRAYED\n  ITEM 57617 \"R2\"\n"
      "  POPUP \"More\"\n   ITEM 57618 \"R3\"\n  END\n  SEPARATOR\n  ITEM 57665 \"E&xit\"\n END\nEND\n";
  std::vector<platform::MenuResource> menus;
  ASSERT_TRUE(platform::ParseMenuResources(kMenu, menus));
  platform::MessageLoop loop;
  platform::FrameWindow frame(loop, platform::kNoWindow);
  frame.SetMenu(menus[0]);

  // Two names for three items: the first loses the grey state its resource gave it, and the third
  // is hidden.
  ASSERT_TRUE(ShowRecentFilesInMenu(frame, {"/d/a.hv", "/d/b&c.hv"}, "/d"));
  EXPECT_EQ(frame.GetMenuItemText(kCmdFirstRecentFile), "&1 a.hv");
  EXPECT_EQ(frame.GetMenuItemText(kSecond), "&2 b&&c.hv");
  EXPECT_TRUE(frame.GetMenuItemState(kCmdFirstRecentFile)->enabled);
  EXPECT_EQ(frame.IsMenuItemShown(kThird), false);
  EXPECT_EQ(frame.GetMenuItemText(kExit), "E&xit") << "other items are left alone";

  // The first item must get back its own text, which the call before replaced, so that text has to
  // be remembered. It stays visible but greyed, while the second is hidden.
  ASSERT_TRUE(ShowRecentFilesInMenu(frame, {}, "/d"));
  EXPECT_EQ(frame.GetMenuItemText(kCmdFirstRecentFile), "Recent File");
  EXPECT_FALSE(frame.GetMenuItemState(kCmdFirstRecentFile)->enabled);
  EXPECT_EQ(frame.IsMenuItemShown(kCmdFirstRecentFile), true);
  EXPECT_EQ(frame.IsMenuItemShown(kSecond), false);

  // A menu without the first recent-file item is not one to fill.
  std::vector<platform::MenuResource> other;
  ASSERT_TRUE(platform::ParseMenuResources("MENU N\n POPUP \"&File\"\n  ITEM 57617 \"R2\"\n END\nEND\n", other));
  frame.SetMenu(other[0]);
  EXPECT_FALSE(ShowRecentFilesInMenu(frame, {"/d/a.hv"}, "/d"));
  EXPECT_EQ(frame.GetMenuItemText(kSecond), "R2");
}

}  // namespace
