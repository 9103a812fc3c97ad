// The per-user settings store in the XDG configuration folder.
#include "platform/system/usersettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/system/paths.h"
#include "support/tempdir.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the environment changes.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value means the test wants the variable absent, which is not the same as set to an
    // empty text.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Runs at the end of the scope, also when an ASSERT leaves the test early. A variable that was
  // absent before is removed again, not left behind as an empty one.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name has to outlive the guard; the tests here pass string
  // literals.
  const char* name_;
  // Holds no value when the variable was not set at the start.
  std::optional<std::string> old_;
};

TEST(UserSettingsTest, LivesInTheXdgConfigFolderAndRoundTrips) {
  testsupport::TempDir dir;
  // Set before a store is built, so that the test does not touch the real configuration of whoever
  // runs it.
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
  platform::UserSettings store("Tessaloom", "Halvorine 97");
  EXPECT_EQ(store.FilePath(), dir.path() + "/Tessaloom/Halvorine 97.ini");

  EXPECT_EQ(store.GetInt("Window Size", "Left", -7), -7);  // nothing written yet
  // Reading a missing setting gives the default and does not create the file; the first write
  // does.
  EXPECT_FALSE(platform::FileExists(store.FilePath()));
  EXPECT_TRUE(store.WriteInt("Window Size", "Left", 12));
  EXPECT_TRUE(store.WriteInt("Window Size", "Max", 1));
  EXPECT_TRUE(store.WriteString("Recent File List", "File1", "/home/u/a b.hv"));
  EXPECT_TRUE(store.WriteString("General-Bar0", "Visible", "1"));

  // A second store on the same file reads what the first wrote.
  platform::UserSettings again("Tessaloom", "Halvorine 97");
  // Section and key names are found whatever their case, here lower case against the "Window Size"
  // and "Left" that were written.
  EXPECT_EQ(again.GetInt("window size", "left", 0), 12);
  EXPECT_EQ(again.GetString("Recent File List", "File1", ""), "/home/u/a b.hv");
  // Sections come back in the order they were first written and with the spelling used then.
  EXPECT_EQ(again.Sections(), (std::vector<std::string>{"Window Size", "Recent File List", "General-Bar0"}));
  EXPECT_EQ(again.Keys("Window Size"), (std::vector<std::string>{"Left", "Max"}));

  EXPECT_TRUE(again.DeleteSection("General-Bar0"));
  // Deleting what is no longer there reports false, so a caller can tell whether anything was
  // removed.
  EXPECT_FALSE(again.DeleteSection("General-Bar0"));
  EXPECT_FALSE(again.HasSection("General-Bar0"));
  EXPECT_TRUE(again.DeleteKey("Window Size", "Max"));
  // The stored value was 1, so a 5 can only be the default given here.
  EXPECT_EQ(again.GetInt("Window Size", "Max", 5), 5);

  EXPECT_TRUE(again.DeleteAll());
  EXPECT_FALSE(platform::FileExists(store.FilePath()));
  // The program's own folder goes along with the file.
  EXPECT_FALSE(platform::FolderExists(dir.path() + "/Tessaloom"));
}

TEST(UserSettingsTest, ValuesStayOnOneLine) {
  testsupport::TempDir dir;
  platform::UserSettings store(dir.File("u.ini"));
  // Written as it is, this value would start a section named Other on its second line. Each line
  // break becomes one space instead, so the file still has the single section S.
  EXPECT_TRUE(store.WriteString("S", "Name", "first\n[Other]\nkey=2"));
  EXPECT_EQ(store.Sections(), (std::vector<std::string>{"S"}));
  EXPECT_EQ(store.GetString("S", "Name", ""), "first [Other] key=2");
}

TEST(UserSettingsTest, FolderFallsBackToHomeAndNamesAreMadeSafe) {
  {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and the folder is built from
    // HOME.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::UserConfigFolder(), "/home/someone/.config");
  }
  {
    // With neither variable there is no folder. The store then has an empty path, refuses writes
    // and answers reads with the default.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(platform::UserConfigFolder(), "");
    platform::UserSettings nowhere("Tessaloom", "Halvorine 97");
    EXPECT_EQ(nowhere.FilePath(), "");
    EXPECT_FALSE(nowhere.WriteInt("A", "B", 1));
    EXPECT_EQ(nowhere.GetInt("A", "B", 3), 3);
  }
  struct Case {
    const char* in;
    const char* out;
  };
  // In "../etc" the leading dot and the slash are each replaced while the second dot stays, which
  // gives "_._etc". An empty name becomes "_", so there is always a name to use.
  for (const Case& c : {Case{"Halvorine 97", "Halvorine 97"}, Case{"../etc", "_._etc"}, Case{"a\\b/c", "a_b_c"},
                        Case{"", "_"}, Case{".hidden", "_hidden"}, Case{"tab\there", "tab_here"}})
    EXPECT_EQ(platform::SafeFileName(c.in), c.out) << c.in;
}

}  // namespace

// A snapshot answers every read as the store does, from one read of the
// file: later writes by others are not seen, a write through it is.
TEST(UserSettingsTest, ASnapshotReadsAsTheStoreDoes) {
  testsupport::TempDir dir;
  platform::UserSettings store(dir.File("u.ini"));
  ASSERT_TRUE(store.WriteInt("Window Size", "Left", -12));
  ASSERT_TRUE(store.WriteString("Window Size", "Empty", ""));
  // The value is 53 characters long with its quotes, well over kShort, so the reads with a limit
  // below have something to cut.
  ASSERT_TRUE(store.WriteString("Recent File List", "File1", "\"/home/u/" + std::string(40, 'x') + ".hv\""));
  const platform::UserSettings snapshot = store.Snapshot();
  constexpr int kDefault = 77;
  constexpr std::size_t kShort = 10;
  // The snapshot is compared with the store itself, not with fixed texts. The pairs cover names in
  // other cases, an empty value, a key that lives in another section and a section that does not
  // exist.
  for (const char* section : {"Window Size", "window size", "Recent File List", "Missing"}) {
    for (const char* key : {"Left", "LEFT", "Empty", "File1", "None"}) {
      EXPECT_EQ(snapshot.GetInt(section, key, kDefault), store.GetInt(section, key, kDefault)) << section << key;
      EXPECT_EQ(snapshot.GetString(section, key, "default text"), store.GetString(section, key, "default text"));
      EXPECT_EQ(snapshot.GetString(section, key, "default text", kShort),
                store.GetString(section, key, "default text", kShort));
    }
    EXPECT_EQ(snapshot.HasSection(section), store.HasSection(section)) << section;
  }
  ASSERT_TRUE(store.WriteInt("Window Size", "Left", 5));
  EXPECT_EQ(snapshot.GetInt("Window Size", "Left", 0), -12) << "read once, when it was taken";
  platform::UserSettings writer = store.Snapshot();
  ASSERT_TRUE(writer.WriteInt("Window Size", "Top", 9));
  EXPECT_EQ(writer.GetInt("Window Size", "Top", 0), 9) << "its own writes are seen";
  // A store without a path can be copied too, and its snapshot gives defaults.
  EXPECT_EQ(platform::UserSettings(std::string()).Snapshot().GetInt("S", "K", kDefault), kDefault);
}
