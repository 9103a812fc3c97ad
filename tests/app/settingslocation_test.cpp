// Where HALV97.INI is read and written when the program's folder cannot be
// written (an installed program), and where the data files are found.
//
// The read-only folders are real: the checks run in a child process without
// the rights of the super-user, who could write into them anyway.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "app/settingsfile.h"
#include "core/inifile.h"
#include "platform/system/paths.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

constexpr char kIni[] = "HALV97.INI";
// The seed is compared as a whole string, so a copy must match it byte for byte. Its value 1
// differs from the default 0 that the tests pass to ReadIniInt, so reading 1 proves the file was
// found.
constexpr char kSeed[] = "[General Options]\nSeeded=1\n";
constexpr uid_t kUnprivilegedId = 65534;  // "nobody"
// Read and search stay for everyone while write is gone: files inside can still be opened and
// read, but no entry can be created, renamed or deleted.
constexpr mode_t kReadOnlyFolder = 0555;

// Collects what went wrong in the child process.
class Problems {
 public:
  // A failed gtest check in the child would not reach the parent, which sees just the exit code
  // and stderr. Failures are therefore gathered as text, and the checks go on after one.
  void Expect(bool ok, const std::string& what) {
    if (!ok) out_ << what << "\n";
  }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// Runs the checks as an ordinary user in a child process: its exit code
// and its message say whether they held.
void RunUnprivileged(const std::string& sandbox, const std::function<void(Problems&)>& checks) {
  // The block runs in a child process, so its changes of user, folder modes and environment end
  // with it. The parent wants exit code 0 and "all held" on stderr; a failed check gives code 1
  // and its messages.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0) {
          // The parent made these files as the super-user, so they are handed over before the
          // rights are dropped; otherwise the child could neither write to them nor change their
          // modes. The walk leaves out the sandbox folder itself, which follows separately.
          for (const auto& e : fs::recursive_directory_iterator(sandbox))
            if (::lchown(e.path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0) std::_Exit(3);
          if (::chown(sandbox.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) std::_Exit(3);
          // The group goes first, because after setuid the process no longer has the right to
          // change it. Codes 3 and 4 tell a failed preparation from a failed check, which is 1.
          if (::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0) std::_Exit(4);
        }
        Problems problems;
        checks(problems);
        const std::string text = problems.Text();
        std::fputs(text.empty() ? "all held\n" : text.c_str(), stderr);
        std::_Exit(text.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "all held");
}

// A program folder (made read-only in the child) and a configuration folder.
struct Sandbox {
  // It must stay the first member: program and config are initialised from its path, and members
  // are initialised in the order they are declared.
  testsupport::TempDir dir;
  std::string program = dir.path() + "/bin";
  std::string config = dir.path() + "/config";
  // Built in the parent, so the folders and the seed exist before the child takes them over.
  Sandbox(bool withSeed) {
    fs::create_directories(program);
    fs::create_directories(config);
    if (withSeed) {
      std::FILE* f = std::fopen((program + "/" + kIni).c_str(), "w");
      std::fputs(kSeed, f);
      std::fclose(f);
    }
  }
  // Just puts the path together; the file and its folder need not exist yet.
  std::string UserFile() const { return config + "/" + kUserSettingsFolderName + "/" + kIni; }
  std::string Beside() const { return program + "/" + kIni; }
};

TEST(SettingsLocation, AWritableProgramFolderKeepsItsOwnFile) {
  Sandbox box(true);
  RunUnprivileged(box.dir.path(), [&](Problems& p) {
    const SettingsFileChoice c = ChooseMainSettingsFile(box.program, box.config, kIni);
    p.Expect(c.path == box.Beside(), "the file beside the program is used: " + c.path);
    p.Expect(c.writable, "it can be written");
    p.Expect(!fs::exists(box.UserFile()), "no user file is made");
  });
}

TEST(SettingsLocation, AReadOnlyProgramFolderMovesTheSettingsToTheUsersFolderSeededOnce) {
  Sandbox box(true);
  RunUnprivileged(box.dir.path(), [&](Problems& p) {
    ::chmod(box.program.c_str(), kReadOnlyFolder);
    SettingsFileChoice c = ChooseMainSettingsFile(box.program, box.config, kIni);
    p.Expect(c.path == box.UserFile(), "the user's file is used: " + c.path);
    p.Expect(c.writable, "the user's file can be written");
    // The user's folder was not there before the call, so the choice has to create it as well as
    // copy the file.
    p.Expect(ReadFile(box.UserFile()) == kSeed, "it starts as a copy of the one beside the program");
    // A later run keeps what the user's file holds.
    std::FILE* f = std::fopen(box.UserFile().c_str(), "w");
    // If the file cannot be opened nothing is written, and the check for Changed=1 below reports
    // it.
    if (f) std::fputs("[General Options]\nChanged=1\n", f), std::fclose(f);
    c = ChooseMainSettingsFile(box.program, box.config, kIni);
    p.Expect(c.path == box.UserFile(), "the user's file again");
    p.Expect(ReadFile(box.UserFile()).find("Changed=1") != std::string::npos, "the user's file is not seeded again");
    p.Expect(ReadFile(box.Beside()) == kSeed, "the file beside the program is untouched");
  });
}

TEST(SettingsLocation, SettingsWrittenByTheProgramReachTheUsersFile) {
  Sandbox box(true);
  RunUnprivileged(box.dir.path(), [&](Problems& p) {
    ::chmod(box.program.c_str(), kReadOnlyFolder);
    ::setenv("XDG_CONFIG_HOME", box.config.c_str(), 1);
    // The application is made after XDG_CONFIG_HOME is set, so a lookup at any point of its life
    // finds the sandbox.
    testsupport::ScopedApp scoped;
    testsupport::RecordingMessageBox boxes;
    // Only the program folder is passed in; the configuration folder has to come from
    // XDG_CONFIG_HOME.
    scoped.app.BuildSettingsFilePaths(box.program);
    p.Expect(scoped.SettingsFile() == box.UserFile(), "the settings file is the user's: " + scoped.SettingsFile());
    p.Expect(ReadIniInt("General Options", "Seeded", 0) == 1, "the seeded settings are read");
    WriteIniString("General Options", "Written", "7");
    // Reads the file from disk rather than through the settings functions, so a value held just in
    // memory would not pass.
    p.Expect(ReadFile(box.UserFile()).find("Written=7") != std::string::npos, "a written setting lands in it");
    p.Expect(boxes.boxes.empty(), "nothing to tell the user");
  });
}

TEST(SettingsLocation, WhenNothingCanBeWrittenTheUserIsToldOnce) {
  Sandbox box(true);
  RunUnprivileged(box.dir.path(), [&](Problems& p) {
    ::chmod(box.program.c_str(), kReadOnlyFolder);
    ::chmod(box.config.c_str(), kReadOnlyFolder);
    ::setenv("XDG_CONFIG_HOME", box.config.c_str(), 1);
    const SettingsFileChoice c = ChooseMainSettingsFile(box.program, box.config, kIni);
    p.Expect(!c.writable, "nothing can be written");
    p.Expect(c.path == box.Beside(), "the settings beside the program are still read: " + c.path);

    testsupport::ScopedApp scoped;
    testsupport::RecordingMessageBox boxes;
    scoped.app.BuildSettingsFilePaths(box.program);
    // The second call is the point of the test: it meets the same failure and must stay silent.
    scoped.app.BuildSettingsFilePaths(box.program);
    p.Expect(boxes.boxes.size() == 1, "one message, however often the paths are built: " +
                                          std::to_string(boxes.boxes.size()));
    // Expect does not stop the checks after a wrong count, so the first message is looked at only
    // if there is one.
    if (!boxes.boxes.empty()) {
      p.Expect(boxes.boxes[0].text.find(box.Beside()) != std::string::npos, "it names the program's file");
      p.Expect(boxes.boxes[0].text.find(box.UserFile()) != std::string::npos, "and the user's file");
    }
    p.Expect(ReadIniInt("General Options", "Seeded", 0) == 1, "the settings are read all the same");
  });
}

// Needs no lost rights, so it runs in the test process. The three lookups go through the states in
// order: file in neither folder, in the installed one, then in both.
TEST(SettingsLocation, DataFilesBesideTheProgramFirstThenInTheInstalledDataFolder) {
  testsupport::TempDir dir;
  const std::string program = dir.path() + "/bin";
  const std::string installed = dir.path() + "/" + platform::kInstalledDataFolder;
  fs::create_directories(program);
  fs::create_directories(installed);
  EXPECT_EQ(platform::InstalledDataFolder(program), installed);
  // With no file anywhere the answer is still a path, the one beside the program, so a result does
  // not prove that the file exists.
  EXPECT_EQ(FindProgramDataFile(program, "HVHATCH.SYS"), program + "/HVHATCH.SYS") << "in neither: beside";
  dir.Write(std::string(platform::kInstalledDataFolder) + "/HVHATCH.SYS", "installed");
  EXPECT_EQ(FindProgramDataFile(program, "HVHATCH.SYS"), installed + "/HVHATCH.SYS");
  dir.Write("bin/HVHATCH.SYS", "beside");
  EXPECT_EQ(FindProgramDataFile(program, "HVHATCH.SYS"), program + "/HVHATCH.SYS") << "beside comes first";
}

}  // namespace
