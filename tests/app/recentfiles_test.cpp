// The recent-file list: order, store and menu texts.

#include <gtest/gtest.h>

#include "app/recentfiles.h"
#include "platform/usersettings.h"
#include "support/tempdir.h"

namespace {

TEST(RecentFileList, NewestFirstWithoutDuplicatesAndAtMostFour) {
  std::vector<std::string> files;
  for (const char* f : {"/d/a.hv", "/d/b.hv", "/d/c.hv", "/d/a.hv", "/d/e.hv", "/d/f.hv"}) AddRecentFile(files, f);
  EXPECT_EQ(files, (std::vector<std::string>{"/d/f.hv", "/d/e.hv", "/d/a.hv", "/d/c.hv"}));
  AddRecentFile(files, "");
  EXPECT_EQ(files.size(), 4u) << "an empty name is no file";
  EXPECT_TRUE(RemoveRecentFile(files, "/d/e.hv"));
  EXPECT_FALSE(RemoveRecentFile(files, "/d/e.hv"));
  EXPECT_EQ(files, (std::vector<std::string>{"/d/f.hv", "/d/a.hv", "/d/c.hv"}));
}

TEST(RecentFileList, StoredInItsSectionAndShorterListsDropOldKeys) {
  testsupport::TempDir dir;
  platform::UserSettings store(dir.path() + "/user.ini");
  ASSERT_TRUE(SaveRecentFiles(store, {"/a.hv", "/b.hv", "/c.hv"}));
  EXPECT_EQ(store.GetString("Recent File List", "File3", ""), "/c.hv");
  ASSERT_TRUE(SaveRecentFiles(store, {"/x.hv"}));
  EXPECT_EQ(store.GetString("Recent File List", "File1", ""), "/x.hv");
  EXPECT_EQ(store.GetString("Recent File List", "File2", "none"), "none");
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

}  // namespace
