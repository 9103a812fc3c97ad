// The main settings file of the application object (its slot 6 and its
// batch) and the file check with the application's complaint; the rules of
// the values themselves are tested in core.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/coresettings.h"
#include "platform/system/paths.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/userconfigfolder.h"

// --- Main settings file ---------------------------------------------------------

TEST(IniFile, WritesGoToTheMainSettingsFileAndReadBack) {
  // The INI functions take a section and a key but no path: the file comes from the application
  // object, so one has to exist before the first write.
  testsupport::ScopedApp a;
  EXPECT_TRUE(WriteIniInt("General Options", "CoordPrec", 4));
  EXPECT_TRUE(WriteIniInt("General Options", "CoordSystem", -1));
  EXPECT_TRUE(WriteIniString("Text Options", "Text Font", "Serif Face"));
  // The raw text is checked as well as the values read back, so a writer and a reader that agreed
  // on a wrong layout would still fail.
  const std::string content = testsupport::ReadFile(a.SettingsFile());
  EXPECT_NE(content.find("[General Options]"), std::string::npos);
  EXPECT_NE(content.find("CoordPrec=4"), std::string::npos);
  EXPECT_NE(content.find("CoordSystem=-1"), std::string::npos);
  EXPECT_NE(content.find("Text Font=Serif Face"), std::string::npos);
  // Section and key are in lower case here but were written in mixed case, so the lookup must
  // ignore case. The default 2 differs from the stored 4, so a missed lookup cannot pass.
  EXPECT_EQ(ReadIniInt("general options", "coordprec", 2), 4);
  EXPECT_EQ(ReadIniInt("General Options", "CoordSystem", 0), -1);
  EXPECT_EQ(ReadIniString("Text Options", "Text Font", "Ariel"), "Serif Face");
}

TEST(IniFile, MissingFileOrKeyGivesTheDefault) {
  testsupport::ScopedApp a;
  // Without this check the reads below might find a file, and the case of no file at all would go
  // untested.
  ASSERT_FALSE(platform::FileExists(a.SettingsFile()));
  EXPECT_EQ(ReadIniInt("Ruler", "Division", 4), 4);
  EXPECT_EQ(ReadIniString("Text Options", "Text Font", "Ariel"), "Ariel");
  EXPECT_EQ(ReadIniString("Text Options", "Text Font"), "");  // no default: empty
  // This write creates the file and the Ruler section, so the next two reads miss only the key.
  WriteIniInt("Ruler", "Show", 1);
  EXPECT_EQ(ReadIniInt("Ruler", "Division", 7), 7);
  EXPECT_EQ(ReadIniString("Ruler", "Missing"), "");
}

TEST(IniFile, LongValuesAndDefaultsAreCutTo259Characters) {
  testsupport::ScopedApp a;
  // 300 characters are 41 more than a read returns, so a missing cut shows in the length.
  const std::string longText(300, 'q');
  // The write accepts all 300 characters; the limit is checked on what the read returns.
  ASSERT_TRUE(WriteIniString("Text List", "TextList00", longText));
  EXPECT_EQ(ReadIniString("Text List", "TextList00"), std::string(259, 'q'));
  // TextList01 was never written, so this read takes the default, which is cut in the same way as
  // a stored value.
  EXPECT_EQ(ReadIniString("Text List", "TextList01", longText), std::string(259, 'q'));
}

TEST(IniFile, AlwaysUsesTheCurrentSlotSix) {
  testsupport::ScopedApp a;
  WriteIniInt("S", "K", 1);
  testsupport::TempDir other;
  // Rebuilding the table points slot 6 at another folder while the old file keeps K=1. The next
  // read must therefore work out its path anew and not reuse an earlier one.
  a.app.BuildSettingsFilePaths(other.path());
  EXPECT_EQ(ReadIniInt("S", "K", 0), 0) << "the old file is no longer read";
  WriteIniInt("S", "K", 2);
  EXPECT_TRUE(platform::FileExists(other.File("HALV97.INI")));
  EXPECT_EQ(ReadIniInt("S", "K", 0), 2);
  // No other settings file is touched.
  EXPECT_FALSE(platform::FileExists(other.File("HV97DEF.INI")));
}

TEST(IniFile, WithoutPathTableReadsGiveDefaultsAndWritesFail) {
  // The working directory belongs to the whole process. It moves to an empty folder so that a
  // write to an empty or relative path would leave a file that the check at the end finds.
  const std::filesystem::path cwd = std::filesystem::current_path();
  testsupport::TempDir dir;
  std::filesystem::current_path(dir.path());
  {
    // The inner scope destroys this object before the calls below, which need a state without any
    // application.
    CHALVApp app;  // path table not built
    EXPECT_FALSE(WriteIniInt("S", "K", 1));
    EXPECT_FALSE(WriteIniString("S", "T", "x"));
    EXPECT_EQ(ReadIniInt("S", "K", 9), 9);
    EXPECT_EQ(ReadIniString("S", "T", "d"), "d");
  }
  EXPECT_FALSE(WriteIniInt("S", "K", 1));  // no application object at all
  EXPECT_EQ(ReadIniInt("S", "K", 5), 5);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing was written anywhere";
  // The checks above are all EXPECT, so a failed one still reaches this line and later tests get
  // their own working directory back.
  std::filesystem::current_path(cwd);
}

// The user's folder is set below a regular file, where no directory can be created, so both the
// usual place and the fallback are closed to the write.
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
  // The snapshot already holds Other=7, so comparing with it later shows that neither the new keys
  // nor the removal has reached the file.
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
      // Committing the inner batch reports success but leaves the file as it was. Its value 3 is
      // written only when the outer batch commits.
      IniBatch inner;  // leaves the outer batch in charge
      WriteIniInt("S", "Inner", 3);
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(testsupport::ReadFile(a.SettingsFile()), before);
    EXPECT_TRUE(batch.Commit());
  }
  // The batch is gone by now, so these reads show what the commit left behind, including the
  // removed key.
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
  // The result is not checked, because a write inside a batch only changes memory; the unreachable
  // path shows up at the commit.
  WriteIniInt("S", "K", 1);
  EXPECT_FALSE(batch.Commit());
}

// --- CheckFileExists --------------------------------------------------------------

TEST(PathHelpersCheckFileExists, ExistingFileGivesTrueWithoutComplaint) {
  testsupport::ScopedApp a;
  testsupport::RecordingMessageBox boxes;
  const std::string file = a.settingsDir.Write("plan.hv", "x");
  // The complaint is asked for, so the empty list below shows that an existing file raises none.
  EXPECT_TRUE(CheckFileExists(file, true));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(PathHelpersCheckFileExists, MissingFileComplainsOnlyWhenAsked) {
  testsupport::ScopedApp a;
  testsupport::RecordingMessageBox boxes;
  // The flag report is what the caller asks for and shown is whether a box must appear; the answer
  // is false in every row.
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
    // 3 is neither 0 nor the 1 expected while the box is up, so resetting the flag to a fixed
    // value would not pass as restoring it.
    a.frame.m_nModal = 3;
    EXPECT_FALSE(CheckFileExists(c.path, c.report)) << c.path;
    // This has to be an ASSERT, since the checks below index the first box.
    ASSERT_EQ(boxes.boxes.size(), c.shown ? 1u : 0u) << c.path;
    EXPECT_EQ(a.frame.m_nModal, 3) << "modal flag restored";
    if (!c.shown) continue;
    // The path with percent signs must come out unchanged, so it cannot serve as a format string
    // on its way into the message.
    EXPECT_EQ(boxes.boxes[0].text, "Error opening file " + c.path + ".\nCheck the path and try it again.");
    EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  }
}

// Even with the complaint asked for, the call must cope without an application object and just
// return false.
TEST(PathHelpersCheckFileExists, WithoutApplicationItOnlyAnswers) {
  EXPECT_FALSE(CheckFileExists("/no/such/file", true));
}

