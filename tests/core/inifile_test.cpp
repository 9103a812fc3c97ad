/*
 * Exercises reading and writing settings, either directly in a file or through a batch, together
 * with the path helpers and the listing of files in a list box. Helpers that exist both for
 * strings and for fixed character buffers are mostly run on the same rows, so the two forms cannot
 * drift apart. The limit running through the tests is kIniBufferSize, which leaves 259 characters
 * plus a terminator. Tests that touch the disk work in a temporary folder, and message boxes are
 * replaced by a recorder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/inifile.h"
#include "platform/dialogs/listbox.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "support/tempdir.h"

namespace {

// Copies a text into a buffer of 260 characters.
struct Buffer260 {
  // The text may hold at most kIniBufferSize - 1 characters, because the copy includes the
  // terminator and checks no length. The fill with 'Z' makes a lost terminator show up as stray
  // letters in the comparison.
  explicit Buffer260(const std::string& text) {
    std::memset(chars, 'Z', sizeof chars);
    std::memcpy(chars, text.c_str(), text.size() + 1);
  }
  char chars[kIniBufferSize];
};

}  // namespace

// --- Main settings file ---------------------------------------------------------

TEST(IniFile, ValuesGoToTheBatchWhenThereIsOneElseToTheFile) {
  testsupport::TempDir dir;
  const std::string file = dir.File("HALV97.INI");
  // A null batch sends reads and writes straight to the named file.
  const IniTarget onFile{file, nullptr};
  EXPECT_TRUE(WriteIniInt(onFile, "Sec", "Int", 42));
  EXPECT_TRUE(WriteIniString(onFile, "Sec", "Text", "hello"));
  EXPECT_EQ(ReadIniInt(onFile, "Sec", "Int", 0), 42);
  EXPECT_EQ(ReadIniString(onFile, "Sec", "Text", ""), "hello");
  EXPECT_TRUE(RemoveIniKey(onFile, "Sec", "Text"));
  EXPECT_EQ(ReadIniString(onFile, "Sec", "Text", "gone"), "gone");

  platform::ProfileFile batch(file);
  // The path is left empty on purpose: a value read through this target can only come from the
  // batch.
  const IniTarget inBatch{std::string(), &batch};
  EXPECT_TRUE(WriteIniInt(inBatch, "Sec", "Int", 7));
  EXPECT_EQ(ReadIniInt(inBatch, "Sec", "Int", 0), 7);
  EXPECT_EQ(ReadIniInt(onFile, "Sec", "Int", 0), 42) << "the file changes only when the batch is saved";
  // Asserted, because the next line reads from the file what the save should have put there.
  ASSERT_TRUE(batch.Save());
  EXPECT_EQ(ReadIniInt(onFile, "Sec", "Int", 0), 7);
}

TEST(IniFile, WithoutAFileReadsGiveDefaultsCutTo259AndWritesFail) {
  // Neither a path nor a batch is set, so there is nowhere to write and reads fall back on the
  // default given.
  const IniTarget none;
  EXPECT_FALSE(WriteIniInt(none, "S", "K", 1));
  EXPECT_FALSE(RemoveIniKey(none, "S", "K"));
  EXPECT_EQ(ReadIniInt(none, "S", "K", 9), 9);
  // Even a default obeys the buffer limit: 300 characters come back as 259.
  EXPECT_EQ(ReadIniString(none, "S", "T", std::string(300, 'd')), std::string(kIniBufferSize - 1, 'd'));
}

// --- CheckFileExists --------------------------------------------------------------

// Records the complaints (the application's message boxes stand here).
class ComplaintRecorder : public platform::MessageBoxPresenter {
 public:
  // Keeps the message and answers with the default for the style, so the caller carries on without
  // a person clicking. The title is not recorded.
  int Show(std::string_view text, std::string_view, unsigned style) override {
    texts.emplace_back(text);
    return platform::DefaultAnswer(style);
  }
  std::vector<std::string> texts;
};

TEST(PathHelpersCheckFileExists, MissingFileComplainsOnlyToAPresenter) {
  testsupport::TempDir dir;
  const std::string file = dir.Write("plan.hv", "x");
  ComplaintRecorder complaints;
  EXPECT_TRUE(CheckFileExists(file, &complaints));
  EXPECT_TRUE(complaints.texts.empty());
  // The percent signs would be altered or read missing arguments if the path were ever used as a
  // format string.
  const std::string missing = dir.File("100%s %d %n.hv");  // shown as it stands
  EXPECT_FALSE(CheckFileExists(missing, &complaints));
  ASSERT_EQ(complaints.texts.size(), 1u);
  EXPECT_EQ(complaints.texts[0], "Error opening file " + missing + ".\nCheck the path and try it again.");
  EXPECT_FALSE(CheckFileExists(dir.path(), nullptr)) << "a folder is not a file";
  EXPECT_FALSE(CheckFileExists("", nullptr));
  // Still one complaint, since the two calls above passed no presenter and therefore only returned
  // false.
  EXPECT_EQ(complaints.texts.size(), 1u);
}

// --- AppendDefaultExtension -----------------------------------------------------

TEST(PathHelpersAppendDefaultExtension, Cases) {
  // An ending counts as an extension only if it lies in the last path part and has at most four
  // characters including the dot. So ".backup" gets .HV added, while a dot in a folder name is
  // ignored. A lone trailing dot counts as an extension, and empty text stays empty.
  struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"plan", "plan.HV"},
      {"plan.hv", "plan.hv"},
      {"plan.backup", "plan.backup.HV"},
      {"dir.x\\plan", "dir.x\\plan.HV"},
      {"dir.x/plan", "dir.x/plan.HV"},
      {"", ""},
      {"plan.abc", "plan.abc"},    // four characters with the dot
      {"plan.abcd", "plan.abcd.HV"},
      {"plan.", "plan."},
      {"dir.x/p.y/plan", "dir.x/p.y/plan.HV"},
      {"/home/u/a.b.c", "/home/u/a.b.c"},
  };
  for (const auto& c : cases) {
    std::string s = c.before;
    EXPECT_TRUE(AppendDefaultExtension(s, ".HV")) << c.before;
    EXPECT_EQ(s, c.after) << c.before;
    Buffer260 b(c.before);
    EXPECT_TRUE(AppendDefaultExtension(b.chars, sizeof b.chars, ".HV")) << c.before;
    EXPECT_STREQ(b.chars, c.after) << c.before;
  }
}

TEST(PathHelpersAppendDefaultExtension, RefusesWhatWouldNotFit) {
  // 256 + 3 gives exactly the 259 characters allowed; 257 + 3 is one too many, and the text must
  // then stay unchanged.
  std::string fits(256, 'a');
  EXPECT_TRUE(AppendDefaultExtension(fits, ".HV"));
  EXPECT_EQ(fits.size(), 259u);
  std::string tooLong(257, 'a');
  EXPECT_FALSE(AppendDefaultExtension(tooLong, ".HV"));
  EXPECT_EQ(tooLong, std::string(257, 'a'));

  Buffer260 b(std::string(257, 'a'));
  EXPECT_FALSE(AppendDefaultExtension(b.chars, sizeof b.chars, ".HV"));
  EXPECT_EQ(std::strlen(b.chars), 257u);

  // "plan.HV" takes 7 characters plus the terminator, exactly 8. One more letter needs 9, so the
  // buffer form must refuse and leave the text alone.
  char small[8] = "plan";
  EXPECT_TRUE(AppendDefaultExtension(small, sizeof small, ".HV"));
  EXPECT_STREQ(small, "plan.HV");
  char tight[8] = "planx";
  EXPECT_FALSE(AppendDefaultExtension(tight, sizeof tight, ".HV"));
  EXPECT_STREQ(tight, "planx");
  // A buffer without a terminator is refused, not read past its end.
  char full[4] = {'p', 'l', 'a', 'n'};
  EXPECT_FALSE(AppendDefaultExtension(full, sizeof full, ".HV"));
}

// --- ExpandProgramFolderPath ----------------------------------------------------

TEST(PathHelpersExpandProgramFolderPath, Cases) {
  // Only a star in first place stands for the folder, so "a*b" passes through. One separator of
  // either kind after the star is absorbed, and a folder that already ends in a slash does not get
  // a second one.
  struct {
    const char* folder;
    const char* before;
    const char* after;
  } cases[] = {
      {"/opt/prog", "*\\HV97DEF.INI", "/opt/prog/HV97DEF.INI"},
      {"/opt/prog", "*HV97DEF.INI", "/opt/prog/HV97DEF.INI"},
      {"/opt/prog", "*/HV97DEF.INI", "/opt/prog/HV97DEF.INI"},
      {"/opt/prog", "*\\sym\\lib", "/opt/prog/sym\\lib"},  // only the separator after "*" is ours
      {"/opt/prog", "*", "/opt/prog/"},
      {"/opt/prog/", "*x", "/opt/prog/x"},
      {"/", "*x", "/x"},
      {"/opt/prog", "C:\\x", "C:\\x"},
      {"/opt/prog", "/abs/x", "/abs/x"},
      {"/opt/prog", "a*b", "a*b"},
      {"/opt/prog", "", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.before;
    EXPECT_TRUE(ExpandProgramFolderPath(s, c.folder)) << c.before;
    EXPECT_EQ(s, c.after) << c.before;
  }
}

// These forms take no folder argument and must use the one the platform reports.
TEST(PathHelpersExpandProgramFolderPath, UsesTheProgramFolder) {
  std::string s = "*\\HV97DEF.INI";
  EXPECT_TRUE(ExpandProgramFolderPath(s));
  EXPECT_EQ(s, platform::ProgramFolder() + "/HV97DEF.INI");
  Buffer260 b("*HV97DEF.INI");
  EXPECT_TRUE(ExpandProgramFolderPath(b.chars, sizeof b.chars));
  EXPECT_EQ(std::string(b.chars), platform::ProgramFolder() + "/HV97DEF.INI");
}

TEST(PathHelpersExpandProgramFolderPath, RefusesWhatWouldNotFit) {
  const std::string folder = "/" + std::string(200, 'f');  // 201 characters
  std::string fits = "*" + std::string(57, 'r');          // 201 + 1 + 57 = 259
  EXPECT_TRUE(ExpandProgramFolderPath(fits, folder));
  EXPECT_EQ(fits.size(), 259u);
  const std::string longer = "*" + std::string(58, 'r');
  std::string s = longer;
  EXPECT_FALSE(ExpandProgramFolderPath(s, folder));
  EXPECT_EQ(s, longer) << "left as it was";

  // The buffer form with the real program folder: a rest that cannot fit.
  Buffer260 b("*" + std::string(258, 'r'));
  // The text already uses all 259 characters. Replacing the star by a folder and separator of two
  // or more characters in total would need at least 260.
  EXPECT_FALSE(ExpandProgramFolderPath(b.chars, sizeof b.chars));
  EXPECT_EQ(std::strlen(b.chars), 259u);
  EXPECT_EQ(b.chars[0], '*');
}

// --- StripDirAndExtension ---------------------------------------------------------

TEST(PathHelpersStripDirAndExtension, Cases) {
  // Only the last extension goes, so "house.old.hv" keeps ".old". A name that begins with its only
  // dot is all extension and becomes empty, as does a path ending in a separator.
  struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"C:\\plans\\house.old.hv", "house.old"},
      {"/home/u/plans/house.old.hv", "house.old"},
      {"dir.x\\plan", "plan"},
      {"a/b\\c.d", "c"},
      {"plan", "plan"},
      {".hidden", ""},
      {"folder/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.before;
    StripDirAndExtension(s);
    EXPECT_EQ(s, c.after) << c.before;
    Buffer260 b(c.before);
    StripDirAndExtensionBuf(b.chars);
    EXPECT_STREQ(b.chars, c.after) << c.before;
  }
}

TEST(PathHelpersStripDirAndExtension, BufferWithoutTerminatorStaysInside) {
  // One byte longer than the function may use, so that the last byte can serve as a guard.
  char b[kIniBufferSize + 1];
  std::memset(b, 'x', sizeof b);
  b[kIniBufferSize] = '#';  // the byte after the buffer must not be touched
  StripDirAndExtensionBuf(b);
  // With no terminator to find, the function must end the text itself in the last place of the
  // buffer.
  EXPECT_EQ(std::strlen(b), kIniBufferSize - 1);
  EXPECT_EQ(b[kIniBufferSize], '#');
}

// --- ListFilesInListBox -----------------------------------------------------------

class PathHelpersListFiles : public ::testing::Test {
 protected:
  // Runs before each test in a fresh folder. The names mix letter case, and one folder is called
  // sym.hv so that it matches the file pattern and shows whether files and folders are kept apart.
  void SetUp() override {
    dir.Write("a.hv", "1");
    dir.Write("B.HV", "2");
    dir.Write("c.txt", "3");
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_directory(dir.File("sym.hv"));
    dir.Write("sub/inner.hv", "4");
  }
  // Uses a new list box for each call, so entries from an earlier listing cannot add up.
  std::vector<std::string> List(unsigned mask, const std::string& folder, std::string_view pattern) {
    platform::MemoryListBox box;
    ListFilesInListBox(box, mask, folder, pattern);
    return box.items;
  }
  testsupport::TempDir dir;
};

TEST_F(PathHelpersListFiles, FilesMatchingThePattern) {
  using V = std::vector<std::string>;
  // Mask 160 lists files and leaves out the folder sym.hv. Matching ignores letter case, and
  // capitals come first in the expected order. A slash ending the folder or starting the pattern
  // makes no difference.
  EXPECT_EQ(List(160, dir.path(), "*.hv"), (V{"B.HV", "a.hv"}));
  EXPECT_EQ(List(160, dir.path() + "/", "*.hv"), (V{"B.HV", "a.hv"}));
  EXPECT_EQ(List(160, dir.path(), "\\*.hv"), (V{"B.HV", "a.hv"}));
  EXPECT_EQ(List(160, dir.path(), "/*.txt"), (V{"c.txt"}));
  // A folder in the pattern is searched, but only the bare file name is listed.
  EXPECT_EQ(List(160, dir.path(), "sub/*.hv"), (V{"inner.hv"}));
  EXPECT_EQ(List(160, dir.path(), "*.none"), V{});
}

TEST_F(PathHelpersListFiles, FoldersInBracketsWithoutTheDot) {
  using V = std::vector<std::string>;
  EXPECT_EQ(List(16, dir.path(), "*"), (V{"[..]", "[sub]", "[sym.hv]"}));
  EXPECT_EQ(List(16, dir.path(), "*.hv"), (V{"[sym.hv]"}));
  // With both masks combined, files come before the bracketed folders instead of being sorted
  // among them.
  EXPECT_EQ(List(16 | 160, dir.path(), "*.hv"), (V{"B.HV", "a.hv", "[sym.hv]"}));
}

TEST_F(PathHelpersListFiles, MissingFolderAddsNothing) {
  EXPECT_TRUE(List(160 | 16, dir.File("none"), "*").empty());
  EXPECT_TRUE(List(0, dir.path(), "*").empty());
}
