/*
 * Checks the path helpers against the running test program and against folders made for each test.
 * The disk tests build a small known folder first and then ask about it, so they need nothing from
 * the machine but /dev/null. Wildcard matching is checked on plain strings alone.
 */
#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/tempdir.h"

using namespace platform;

TEST(Paths, ProgramFolderHoldsTheExecutable) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  // rfind with position 0 looks only at the start, so 0 means the program path begins with the
  // folder and a slash.
  EXPECT_EQ(ProgramPath().rfind(folder + "/", 0), 0u);
  EXPECT_TRUE(FileExists(ProgramPath()));
}

TEST(Paths, FileExistsOnlyForReadableRegularFiles) {
  testsupport::TempDir dir;
  std::string f = dir.Write("a.txt", "x");
  EXPECT_TRUE(FileExists(f));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(dir.path()));
  EXPECT_FALSE(FileExists(dir.File("missing")));
  // It exists and can be read, but it is a device and not a regular file.
  EXPECT_FALSE(FileExists("/dev/null"));
  EXPECT_TRUE(FolderExists(dir.path()));
}

TEST(Paths, WildcardMatch) {
  // The pattern must cover the whole name, so "*.hv" refuses "plan.hv2"; letter case is ignored.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "a.hv", true},     {"*.hv", "PLAN.HV", true}, {"*.hv", "plan.hv2", false},
      {"?lan.*", "plan.x", true}, {"*", "", true},           {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false}, {"*.dgm", "x.DGM", true},
  };
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Paths, ListFolderGivesAttributes) {
  testsupport::TempDir dir;
  dir.Write("b.hv", "1");
  dir.Write("A.HV", "2");
  dir.Write("c.txt", "3");
  std::filesystem::create_directory(dir.File("sub.hv"));
  auto all = ListFolder(dir.path(), "*.hv");
  // The pattern applies to folders too: sub.hv counts, c.txt does not.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].name, "A.HV");
  EXPECT_EQ(all[0].attributes & kAttrArchive, kAttrArchive);
  EXPECT_EQ(all[2].name, "sub.hv");
  EXPECT_EQ(all[2].attributes, kAttrDirectory);
  auto dots = ListFolder(dir.path(), "*");
  ASSERT_GE(dots.size(), 2u);
  EXPECT_EQ(dots[0].name, ".");
  EXPECT_EQ(dots[1].name, "..");
  EXPECT_EQ(dots[1].attributes & kAttrDirectory, kAttrDirectory);
  EXPECT_TRUE(ListFolder(dir.File("missing"), "*").empty());
}
