/*
 * Checks the settings layer on small INI files: what reads return, how writes change the text, and
 * whether answers stay current. The free functions work on a path at each call, while ProfileFile
 * gathers writes in memory until Save. Several tests compare the whole file text, so line ends,
 * blank lines and key order are part of what is fixed here. The last test keeps a read scope open
 * while the file changes under it.
 */
#include "platform/system/profile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/tempdir.h"

using namespace platform;
using testsupport::ReadFile;
using testsupport::TempDir;

TEST(Profile, MissingFileSectionOrKeyGivesTheDefault) {
  TempDir dir;
  std::string f = dir.File("none.ini");
  EXPECT_EQ(ProfileReadString("S", "K", "dflt", f), "dflt");
  EXPECT_EQ(ProfileReadInt("S", "K", 42, f), 42);
  dir.Write("a.ini", "[S]\nK=1\n");
  // The file exists now, so first the section and then the key is what is missing.
  EXPECT_EQ(ProfileReadString("T", "K", "d", dir.File("a.ini")), "d");
  EXPECT_EQ(ProfileReadString("S", "L", "d", dir.File("a.ini")), "d");
}

TEST(Profile, MatchesWithoutCaseTrimsAndUnquotes) {
  TempDir dir;
  std::string f = dir.Write("a.ini",
                            "; comment\r\n[General Options]\r\n  Units = 3 \r\nName=\"quoted text\"\r\n"
                            "Empty=\r\nNeg=-12abc\r\nJunk=abc\r\n[Other]\r\nUnits=9\r\n");
  // The blanks around "Units = 3" are dropped, and the Units=9 in [Other] must not answer for this
  // section.
  EXPECT_EQ(ProfileReadInt("general options", "UNITS", 0, f), 3);
  EXPECT_EQ(ProfileReadString("General Options", "name", "", f), "quoted text");
  // A key with nothing after the equals sign is present, so the text read gives an empty string
  // and not the default. The number read below treats it as no value and gives 7.
  EXPECT_EQ(ProfileReadString("General Options", "Empty", "d", f), "");
  EXPECT_EQ(ProfileReadInt("General Options", "Empty", 7, f), 7);
  // Digits are read up to the first other character, so "-12abc" gives -12. Text with no leading
  // number gives 0 and not the default 5.
  EXPECT_EQ(ProfileReadInt("General Options", "Neg", 0, f), -12);
  EXPECT_EQ(ProfileReadInt("General Options", "Junk", 5, f), 0);
  EXPECT_EQ(ProfileReadInt("Other", "Units", 0, f), 9);
}

TEST(Profile, ValuesAreCutToTheBuffer) {
  TempDir dir;
  std::string f = dir.Write("a.ini", "[S]\nK=" + std::string(300, 'x') + "\n");
  EXPECT_EQ(ProfileReadString("S", "K", "", f).size(), 259u);
  // The size counts a closing zero: a buffer of 10 holds nine characters. By the same count the
  // 259 above comes from a default of 260.
  EXPECT_EQ(ProfileReadString("S", "K", "", f, 10), "xxxxxxxxx");
  // The default is cut in the same way as a value from the file.
  EXPECT_EQ(ProfileReadString("S", "none", std::string(300, 'd'), f).size(), 259u);
}

TEST(Profile, WritingKeepsEveryOtherLine) {
  TempDir dir;
  std::string f = dir.Write("a.ini", "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  // The key is found without regard to case, and the line keeps the file's spelling: "x=10", not
  // "X=10".
  ASSERT_TRUE(ProfileWriteString("a", "X", "10", f));
  // A new key goes after the last key of its section, before the blank line that parts it from
  // [B].
  ASSERT_TRUE(ProfileWriteString("A", "z", "3", f));
  // A new section goes to the end after a blank line, with the CRLF line ends the file already
  // uses.
  ASSERT_TRUE(ProfileWriteString("C", "w", "4", f));
  EXPECT_EQ(ReadFile(f), "; keep me\r\n[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n");
  ASSERT_TRUE(ProfileWriteString("B", "y", std::nullopt, f));
  EXPECT_EQ(ProfileReadString("B", "y", "gone", f), "gone");
  ASSERT_TRUE(ProfileDeleteSection("A", f));
  // [B] lost its only key above but is still listed, since removing a key leaves the section
  // header.
  EXPECT_EQ(ProfileReadSections(f), (std::vector<std::string>{"B", "C"}));
}

TEST(Profile, CreatesFileAndSectionAndListsKeys) {
  TempDir dir;
  std::string f = dir.File("new.ini");
  ASSERT_TRUE(ProfileWriteString("S", "a", "1", f));
  ASSERT_TRUE(ProfileWriteString("S", "b", "2", f));
  // A new file gets plain LF line ends and no blank line before its first section.
  EXPECT_EQ(ReadFile(f), "[S]\na=1\nb=2\n");
  EXPECT_EQ(ProfileReadKeys("s", f), (std::vector<std::string>{"a", "b"}));
  // Missing folders are not made, so the write fails.
  EXPECT_FALSE(ProfileWriteString("S", "a", "1", dir.File("no/such/folder/x.ini")));
}

// Many writes through one file in memory (the section written last is
// remembered between them) leave the same text as the same writes done one
// file rewrite each: keys replaced, added, removed, sections made, removed
// and written again, case changed.
TEST(Profile, ARunOfWritesGivesWhatSingleWritesGive) {
  struct Op {
    const char* section;
    const char* key;
    std::optional<std::string_view> value;  // nullopt removes; key null: remove the section
  };
  // The order matters: sections alternate so that a remembered section is left and met again, [B]
  // is removed and then written anew, and "gone" is removed from a section that was never there.
  const Op ops[] = {
      {"A", "x", "10"},     {"A", "new", "1"},   {"a", "NEW", "2"},     {"B", "y", std::nullopt},
      {"B", "z", "3"},      {"C", "w", "4"},     {"C", "v", "5"},       {"A", "x", std::nullopt},
      {"A", "after", "6"},  {"B", nullptr, {}},  {"C", "u", "7"},       {"B", "again", "8"},
      {"D", "gone", std::nullopt}, {"C", "w", std::nullopt}, {"C", "w", "9"}, {"B", "again", "10"},
  };
  constexpr char kStart[] = "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\n";
  testsupport::TempDir dir;
  const std::string single = dir.Write("single.ini", kStart);
  const std::string run = dir.Write("run.ini", kStart);
  ProfileFile file(run);
  for (const Op& op : ops) {
    if (op.key) {
      // Each of these calls rewrites single.ini, while the same change to the other file waits for
      // Save.
      ASSERT_TRUE(ProfileWriteString(op.section, op.key, op.value, single));
      file.WriteString(op.section, op.key, op.value);
    } else {
      ASSERT_TRUE(ProfileDeleteSection(op.section, single));
      file.DeleteSection(op.section);
    }
  }
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(ReadFile(run), ReadFile(single));
  // Key w is written as 4, removed and written as 9. The fixed value catches a fault that both
  // ways would share.
  EXPECT_EQ(ProfileReadString("C", "w", "", run), "9");
}

// Reads inside a read scope answer what the file holds at each read: after a
// write through the layer, after the file was replaced, rewritten in place
// (its modification time moved), removed or made, and in a scope nested in
// another.
TEST(Profile, ReadsInAReadScopeFollowEveryChangeOfTheFile) {
  TempDir dir;
  const std::string file = dir.Write("scoped.ini", "[S]\nkey=first\n");
  const std::string other = dir.Write("other.ini", "[T]\nkey=1\n");
  constexpr char kDefault[] = "none";
  const auto read = [&] { return platform::ProfileReadString("S", "key", kDefault, file); };
  const auto rewriteInPlaceLater = [&](const char* text) {
    struct stat before {};
    // The old times must be taken before the write changes them.
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Mode "r+" keeps the same file and does not shorten it, so the new text has to cover all of
    // the old one.
    std::FILE* f = std::fopen(file.c_str(), "r+");  // same file, same size
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    // A later modification time, as any clock tick gives it.
    timespec times[2] = {before.st_atim, before.st_mtim};
    // The write may fall in the same clock tick as the one before, so the time is moved on by a
    // full second.
    times[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  struct Step {
    const char* what;
    // An ASSERT in a change leaves only that lambda; the reads after it still run.
    std::function<void()> change;
    const char* expected;
    // The value in the second file, which must not be disturbed by changes to the first.
    int otherExpected;
  };
  const std::vector<Step> steps = {
      {"unchanged", [] {}, "first", 1},
      {"written through the layer", [&] { ASSERT_TRUE(platform::ProfileWriteString("S", "key", "second", file)); },
       "second", 1},
      {"another file written", [&] { ASSERT_TRUE(platform::ProfileWriteString("T", "key", "2", other)); }, "second",
       2},
      {"replaced by other means", [&] { dir.Write("scoped.ini", "[S]\nkey=third value\n"); }, "third value", 2},
      {"rewritten in place, same size", [&] { rewriteInPlaceLater("[S]\nkey=fourth value\n"); }, "fourth value", 2},
      {"removed", [&] { ASSERT_EQ(std::remove(file.c_str()), 0); }, kDefault, 2},
      {"made again", [&] { dir.Write("scoped.ini", "[S]\nkey=fifth\n"); }, "fifth", 2},
  };
  {
    // One scope spans all the steps, so an answer kept too long from one step shows as a wrong
    // value in the next.
    const platform::ProfileReadScope scope;
    for (const Step& step : steps) {
      step.change();
      EXPECT_EQ(read(), step.expected) << step.what;
      // The first read meets the change and this one follows with nothing changed; both must give
      // the same answer.
      EXPECT_EQ(read(), step.expected) << step.what << ", read again";
      {
        // The nested scope ends here in each round, and the outer one must go on working in the
        // steps that follow.
        const platform::ProfileReadScope nested;
        EXPECT_EQ(read(), step.expected) << step.what << ", in a nested scope";
      }
      EXPECT_EQ(platform::ProfileReadInt("T", "key", 0, other), step.otherExpected) << step.what;
    }
    EXPECT_EQ(platform::ProfileReadKeys("S", file), std::vector<std::string>{"key"});
    // The lists of keys must follow a write inside the scope just as single values do.
    ASSERT_TRUE(platform::ProfileWriteString("S", "added", "1", file));
    EXPECT_EQ(platform::ProfileReadKeys("S", file), (std::vector<std::string>{"key", "added"}));
    EXPECT_EQ(platform::ProfileReadSections(file), std::vector<std::string>{"S"});
  }
  dir.Write("scoped.ini", "[S]\nkey=after the scope\n");
  EXPECT_EQ(read(), "after the scope");
}
