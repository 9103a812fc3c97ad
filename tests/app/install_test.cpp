// `cmake --install` of this build into a fresh prefix: the program lands in
// bin, and every data file the program reads is where the installed program
// looks for it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settingsfile.h"
#include "platform/system/paths.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// This test program lives in <build>/tests/app.
fs::path BuildFolder() { return fs::path(platform::ProgramFolder()).parent_path().parent_path(); }

// The source folder this build was configured from.
fs::path SourceFolder(const fs::path& build) {
  std::ifstream cache(build / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return {};
}

TEST(Install, PutsTheProgramInBinAndEveryDataFileWhereItLooks) {
  const fs::path build = BuildFolder();
  if (!fs::exists(build / "cmake_install.cmake") || !fs::exists(build / "halvorine"))
    GTEST_SKIP() << "needs the program built in " << build;
  const fs::path source = SourceFolder(build);
  ASSERT_FALSE(source.empty());
  std::vector<std::string> dataFiles;
  for (const auto& e : fs::directory_iterator(source / "resources" / "files"))
    if (e.is_regular_file()) dataFiles.push_back(e.path().filename().string());
  ASSERT_FALSE(dataFiles.empty());

  testsupport::TempDir prefix;
  const std::string command = "cmake --install '" + build.string() + "' --prefix '" + prefix.path() + "' > '" +
                              prefix.path() + "/install.log' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(prefix.path() + "/install.log");

  const std::string bin = prefix.path() + "/bin";
  struct stat st {};
  ASSERT_EQ(::stat((bin + "/halvorine").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "the program can be run";
  for (const std::string& name : dataFiles) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs::exists(bin + "/" + name)) << "data files stay out of bin";
    const std::string found = FindProgramDataFile(bin, name);
    EXPECT_TRUE(platform::FileExists(found)) << "the installed program finds it: " << found;
    EXPECT_EQ(found, platform::InstalledDataFolder(bin) + "/" + name);
  }
}

}  // namespace
