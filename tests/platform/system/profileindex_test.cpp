/*
 * Checks the index built for quick lookups against the plain file reader, and the shared copies of
 * it that callers hold. The first test puts the same questions to both on a file full of odd lines
 * and expects equal answers. The shared tests compare handles to tell a reused index from a new
 * one, and keep the first handle to show that a change of the file does not alter an index already
 * given out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/profile.h"
#include "support/tempdir.h"

using platform::ProfileFile;
using platform::ProfileIndex;
using platform::SharedProfileIndex;
using testsupport::TempDir;

namespace {

// Duplicated sections and keys, comments, quotes, blanks and both line ends:
// the places where an index could answer other than the file reader.
constexpr char kAwkwardFile[] =
    "; comment=not a key\r\n"
    "Before=outside any section\r\n"
    "[Names]\r\n"
    "  Line = 10001 \r\n"
    "LINE=second key of the name\r\n"
    "Quoted=\"a b\"\r\n"
    "Single='c'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "[other]\n"
    "line=20002\n"
    "[NAMES]\n"
    "Arc=in a repeated section\n";

}  // namespace

TEST(ProfileIndex, AnswersAsTheFileReaderDoes) {
  TempDir dir;
  const std::string file = dir.Write("a.ini", kAwkwardFile);
  const ProfileIndex index(file);
  const ProfileFile reader(file);
  ASSERT_TRUE(index.Exists());
  struct Case {
    const char* section;
    const char* key;
  };
  // These cover a repeated key, quotes, an empty value, a line without an equals sign, a key
  // before any section, a comment line and a repeated section.
  const Case cases[] = {{"Names", "line"}, {"names", "LINE"}, {"Names", "Quoted"}, {"Names", "Single"},
                        {"Names", "Empty"},  {"Names", "NoEquals"}, {"Other", "Line"}, {"Names", "Arc"},
                        {"", "Before"},      {"Names", "; comment"}, {"Missing", "Line"}};
  // This text does not occur in the file, so a missing key cannot be taken for one with an empty
  // value.
  constexpr char kAbsent[] = "<absent>";
  for (const Case& c : cases) {
    const std::optional<std::string_view> found = index.Find(c.section, c.key);
    EXPECT_EQ(found ? std::string(*found) : std::string(kAbsent), reader.ReadString(c.section, c.key, kAbsent))
        << c.section << " / " << c.key;
    constexpr int kDefault = -7;
    EXPECT_EQ(index.GetInt(c.section, c.key, kDefault), reader.ReadInt(c.section, c.key, kDefault))
        << c.section << " / " << c.key;
  }
  // Whether a section exists is worked out from the reader's list, compared without case. Both
  // ends are given to std::equal, so names of different length never match.
  for (const char* section : {"Names", "names", "OTHER", "Missing", ""}) {
    const std::vector<std::string> all = reader.ReadSections();
    const bool listed = std::any_of(all.begin(), all.end(), [section](const std::string& s) {
      return std::equal(s.begin(), s.end(), section, section + std::char_traits<char>::length(section),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
    EXPECT_EQ(index.HasSection(section), listed) << section;
  }
  // The first of the two "line" keys wins. A literal is expected here because the loop above would
  // pass if both sides were wrong alike.
  EXPECT_EQ(index.Find("Names", "Line").value_or(""), "10001");
  EXPECT_FALSE(index.Find("Names", "Arc"));  // only the first section of a name counts
}

TEST(ProfileIndex, MissingFileIsEmpty) {
  TempDir dir;
  const ProfileIndex index(dir.File("none.ini"));
  EXPECT_FALSE(index.Exists());
  EXPECT_FALSE(index.Find("S", "K"));
}

TEST(SharedProfileIndex, ReadOnceAndAgainOnlyWhenTheFileChanges) {
  TempDir dir;
  const std::string file = dir.Write("a.ini", "[S]\nK=1\n");
  const auto first = SharedProfileIndex(file);
  EXPECT_EQ(first, SharedProfileIndex(file));  // unchanged: the same index, not read again

  dir.Write("a.ini", "[S]\nK=22\n");
  // Lookups may trust the index for a while, so this makes the next one look at the file again.
  platform::RefreshSharedProfileIndexes();
  const auto second = SharedProfileIndex(file);
  // The first index is still held, so the new one cannot lie at the same address, and different
  // handles mean a new index.
  EXPECT_NE(first, second);
  EXPECT_EQ(second->Find("S", "K").value_or(""), "22");
  EXPECT_EQ(first->Find("S", "K").value_or(""), "1");  // a reader holding the old one keeps it

  std::remove(file.c_str());
  platform::RefreshSharedProfileIndexes();
  // A missing file still gives an index that can be asked, not a null handle.
  EXPECT_FALSE(SharedProfileIndex(file)->Exists());
  dir.Write("a.ini", "[S]\nK=333\n");
  platform::RefreshSharedProfileIndexes();
  EXPECT_EQ(SharedProfileIndex(file)->Find("S", "K").value_or(""), "333");
}

// Lookups within a second trust the index; a write through the settings
// layer is seen by the next one.
TEST(SharedProfileIndex, WritesThroughTheLayerAreSeenAtOnce) {
  TempDir dir;
  const std::string file = dir.Write("b.ini", "[S]\nK=1\n");
  platform::RefreshSharedProfileIndexes();
  const auto first = SharedProfileIndex(file);
  ASSERT_TRUE(platform::ProfileWriteString("S", "K", "2", file));
  // No refresh is called between the write and this lookup, and the file's size stays the same, so
  // the write itself must make the old index stale.
  EXPECT_EQ(SharedProfileIndex(file)->Find("S", "K").value_or(""), "2");
  EXPECT_EQ(first->Find("S", "K").value_or(""), "1");
}
