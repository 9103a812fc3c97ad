#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/inifile.h"
#include "platform/listbox.h"
#include "platform/paths.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/userconfigfolder.h"

namespace {

// Copies a text into a buffer of 260 characters.
struct Buffer260 {
  explicit Buffer260(const std::string& text) {
    std::memset(chars, 'Z', sizeof chars);
    std::memcpy(chars, text.c_str(), text.size() + 1);
  }
  char chars[kIniBufferSize];
};

}  // namespace

// --- Main settings file ---------------------------------------------------------

TEST(IniFile, WritesGoToTheMainSettingsFileAndReadBack) {
  testsupport::ScopedApp a;
  EXPECT_TRUE(WriteIniInt("General Options", "CoordPrec", 4));
  EXPECT_TRUE(WriteIniInt("General Options", "CoordSystem", -1));
  EXPECT_TRUE(WriteIniString("Text Options", "Text Font", "Serif Face"));
  const std::string content = testsupport::ReadFile(a.SettingsFile());
  EXPECT_NE(content.find("[General Options]"), std::string::npos);
  EXPECT_NE(content.find("CoordPrec=4"), std::string::npos);
  EXPECT_NE(content.find("CoordSystem=-1"), std::string::npos);
  EXPECT_NE(content.find("Text Font=Serif Face"), std::string::npos);
  EXPECT_EQ(ReadIniInt("general options", "coordprec", 2), 4);
  EXPECT_EQ(ReadIniInt("General Options", "CoordSystem", 0), -1);
  EXPECT_EQ(ReadIniString("Text Options", "Text Font", "Ariel"), "Serif Face");
}

TEST(IniFile, MissingFileOrKeyGivesTheDefault) {
  testsupport::ScopedApp a;
  ASSERT_FALSE(platform::FileExists(a.SettingsFile()));
  EXPECT_EQ(ReadIniInt("Ruler", "Division", 4), 4);
  EXPECT_EQ(ReadIniString("Text Options", "Text Font", "Ariel"), "Ariel");
  EXPECT_EQ(ReadIniString("Text Options", "Text Font"), "");  // no default: empty
  WriteIniInt("Ruler", "Show", 1);
  EXPECT_EQ(ReadIniInt("Ruler", "Division", 7), 7);
  EXPECT_EQ(ReadIniString("Ruler", "Missing"), "");
}

TEST(IniFile, LongValuesAndDefaultsAreCutTo259Characters) {
  testsupport::ScopedApp a;
  const std::string longText(300, 'q');
  ASSERT_TRUE(WriteIniString("Text List", "TextList00", longText));
  EXPECT_EQ(ReadIniString("Text List", "TextList00"), std::string(259, 'q'));
  EXPECT_EQ(ReadIniString("Text List", "TextList01", longText), std::string(259, 'q'));
}

TEST(IniFile, AlwaysUsesTheCurrentSlotSix) {
  testsupport::ScopedApp a;
  WriteIniInt("S", "K", 1);
  testsupport::TempDir other;
  a.app.BuildSettingsFilePaths(other.path());
  EXPECT_EQ(ReadIniInt("S", "K", 0), 0) << "the old file is no longer read";
  WriteIniInt("S", "K", 2);
  EXPECT_TRUE(platform::FileExists(other.File("HALV97.INI")));
  EXPECT_EQ(ReadIniInt("S", "K", 0), 2);
  // No other settings file is touched.
  EXPECT_FALSE(platform::FileExists(other.File("HV97DEF.INI")));
}

TEST(IniFile, WithoutPathTableReadsGiveDefaultsAndWritesFail) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  testsupport::TempDir dir;
  std::filesystem::current_path(dir.path());
  {
    CHALVApp app;  // path table not built
    EXPECT_FALSE(WriteIniInt("S", "K", 1));
    EXPECT_FALSE(WriteIniString("S", "T", "x"));
    EXPECT_EQ(ReadIniInt("S", "K", 9), 9);
    EXPECT_EQ(ReadIniString("S", "T", "d"), "d");
  }
  EXPECT_FALSE(WriteIniInt("S", "K", 1));  // no application object at all
  EXPECT_EQ(ReadIniInt("S", "K", 5), 5);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing was written anywhere";
  std::filesystem::current_path(cwd);
}

TEST(IniFile, FailedWriteIsReportedAsFailure) {
  testsupport::ScopedApp a;
  // Nor can the settings move to the user's folder.
  const testsupport::ScopedUserConfigFolder config(a.settingsDir.Write("not-a-folder", "x") + "/config");
  testsupport::RecordingMessageBox boxes;
  // Slot 6 inside a folder that does not exist.
  a.app.BuildSettingsFilePaths(a.settingsDir.File("missing/sub"));
  EXPECT_FALSE(WriteIniInt("S", "K", 1));
  EXPECT_FALSE(WriteIniString("S", "K", "v"));
}

TEST(IniBatch, ReadsAndWritesInMemoryAndWritesTheFileOnceAtCommit) {
  testsupport::ScopedApp a;
  ASSERT_TRUE(WriteIniInt("Keep", "Other", 7));
  const std::string before = testsupport::ReadFile(a.SettingsFile());
  {
    IniBatch batch;
    EXPECT_TRUE(WriteIniInt("S", "K", 1));
    EXPECT_TRUE(WriteIniString("S", "T", "text"));
    EXPECT_TRUE(RemoveIniKey("Keep", "Other"));
    EXPECT_EQ(ReadIniInt("S", "K", 0), 1) << "reads see the batch's writes";
    EXPECT_EQ(ReadIniInt("Keep", "Other", -1), -1);
    EXPECT_EQ(testsupport::ReadFile(a.SettingsFile()), before) << "nothing written before commit";
    {
      IniBatch inner;  // leaves the outer batch in charge
      WriteIniInt("S", "Inner", 3);
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(testsupport::ReadFile(a.SettingsFile()), before);
    EXPECT_TRUE(batch.Commit());
  }
  EXPECT_EQ(ReadIniInt("S", "K", 0), 1);
  EXPECT_EQ(ReadIniString("S", "T"), "text");
  EXPECT_EQ(ReadIniInt("S", "Inner", 0), 3);
  EXPECT_EQ(ReadIniInt("Keep", "Other", -1), -1);
}

TEST(IniBatch, CommitThatCannotWriteFails) {
  testsupport::ScopedApp a;
  // Nor can the settings move to the user's folder.
  const testsupport::ScopedUserConfigFolder config(a.settingsDir.Write("not-a-folder", "x") + "/config");
  testsupport::RecordingMessageBox boxes;
  a.app.BuildSettingsFilePaths(a.settingsDir.File("missing/sub"));
  IniBatch batch;
  WriteIniInt("S", "K", 1);
  EXPECT_FALSE(batch.Commit());
}

// --- CheckFileExists --------------------------------------------------------------

TEST(PathHelpersCheckFileExists, ExistingFileGivesTrueWithoutComplaint) {
  testsupport::ScopedApp a;
  testsupport::RecordingMessageBox boxes;
  const std::string file = a.settingsDir.Write("plan.hv", "x");
  EXPECT_TRUE(CheckFileExists(file, true));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(PathHelpersCheckFileExists, MissingFileComplainsOnlyWhenAsked) {
  testsupport::ScopedApp a;
  testsupport::RecordingMessageBox boxes;
  struct {
    std::string path;
    bool report;
    bool shown;
  } cases[] = {
      {a.settingsDir.File("nothing.hv"), true, true},
      {a.settingsDir.File("nothing.hv"), false, false},
      {a.settingsDir.path(), true, true},  // a folder is not a file
      {"", true, true},
      {"", false, false},
      {a.settingsDir.File("100%s %d %n.hv"), true, true},  // shown as it stands
  };
  for (const auto& c : cases) {
    boxes.boxes.clear();
    a.frame.m_nModal = 3;
    EXPECT_FALSE(CheckFileExists(c.path, c.report)) << c.path;
    ASSERT_EQ(boxes.boxes.size(), c.shown ? 1u : 0u) << c.path;
    EXPECT_EQ(a.frame.m_nModal, 3) << "modal flag restored";
    if (!c.shown) continue;
    EXPECT_EQ(boxes.boxes[0].text, "Error opening file " + c.path + ".\nCheck the path and try it again.");
    EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  }
}

TEST(PathHelpersCheckFileExists, WithoutApplicationItOnlyAnswers) {
  EXPECT_FALSE(CheckFileExists("/no/such/file", true));
}

// --- AppendDefaultExtension -----------------------------------------------------

TEST(PathHelpersAppendDefaultExtension, Cases) {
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
  std::string fits(256, 'a');
  EXPECT_TRUE(AppendDefaultExtension(fits, ".HV"));
  EXPECT_EQ(fits.size(), 259u);
  std::string tooLong(257, 'a');
  EXPECT_FALSE(AppendDefaultExtension(tooLong, ".HV"));
  EXPECT_EQ(tooLong, std::string(257, 'a'));

  Buffer260 b(std::string(257, 'a'));
  EXPECT_FALSE(AppendDefaultExtension(b.chars, sizeof b.chars, ".HV"));
  EXPECT_EQ(std::strlen(b.chars), 257u);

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
  EXPECT_FALSE(ExpandProgramFolderPath(b.chars, sizeof b.chars));
  EXPECT_EQ(std::strlen(b.chars), 259u);
  EXPECT_EQ(b.chars[0], '*');
}

// --- StripDirAndExtension ---------------------------------------------------------

TEST(PathHelpersStripDirAndExtension, Cases) {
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
  char b[kIniBufferSize + 1];
  std::memset(b, 'x', sizeof b);
  b[kIniBufferSize] = '#';  // the byte after the buffer must not be touched
  StripDirAndExtensionBuf(b);
  EXPECT_EQ(std::strlen(b), kIniBufferSize - 1);
  EXPECT_EQ(b[kIniBufferSize], '#');
}

// --- ListFilesInListBox -----------------------------------------------------------

class PathHelpersListFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("a.hv", "1");
    dir.Write("B.HV", "2");
    dir.Write("c.txt", "3");
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_directory(dir.File("sym.hv"));
    dir.Write("sub/inner.hv", "4");
  }
  std::vector<std::string> List(unsigned mask, const std::string& folder, std::string_view pattern) {
    platform::MemoryListBox box;
    ListFilesInListBox(box, mask, folder, pattern);
    return box.items;
  }
  testsupport::TempDir dir;
};

TEST_F(PathHelpersListFiles, FilesMatchingThePattern) {
  using V = std::vector<std::string>;
  EXPECT_EQ(List(160, dir.path(), "*.hv"), (V{"B.HV", "a.hv"}));
  EXPECT_EQ(List(160, dir.path() + "/", "*.hv"), (V{"B.HV", "a.hv"}));
  EXPECT_EQ(List(160, dir.path(), "\\*.hv"), (V{"B.HV", "a.hv"}));
  EXPECT_EQ(List(160, dir.path(), "/*.txt"), (V{"c.txt"}));
  EXPECT_EQ(List(160, dir.path(), "sub/*.hv"), (V{"inner.hv"}));
  EXPECT_EQ(List(160, dir.path(), "*.none"), V{});
}

TEST_F(PathHelpersListFiles, FoldersInBracketsWithoutTheDot) {
  using V = std::vector<std::string>;
  EXPECT_EQ(List(16, dir.path(), "*"), (V{"[..]", "[sub]", "[sym.hv]"}));
  EXPECT_EQ(List(16, dir.path(), "*.hv"), (V{"[sym.hv]"}));
  EXPECT_EQ(List(16 | 160, dir.path(), "*.hv"), (V{"B.HV", "a.hv", "[sym.hv]"}));
}

TEST_F(PathHelpersListFiles, MissingFolderAddsNothing) {
  EXPECT_TRUE(List(160 | 16, dir.File("none"), "*").empty());
  EXPECT_TRUE(List(0, dir.path(), "*").empty());
}
