#pragma once
// A program folder of its own (with the hatch pattern file start-up needs)
// and the user's folders inside it, for a start-up benchmark's whole run,
// and one start of the program from it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/halvmain.h"

namespace bench {

class StartupFolder {
 public:
  StartupFolder() {
    char pattern[] = "/tmp/halv_startup_XXXXXX";
    if (const char* dir = ::mkdtemp(pattern)) path_ = dir;
    if (path_.empty()) return;
    if (FILE* f = std::fopen((path_ + "/HVHATCH.SYS").c_str(), "w")) std::fclose(f);
    ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  ~StartupFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  StartupFolder(const StartupFolder&) = delete;
  StartupFolder& operator=(const StartupFolder&) = delete;
  const std::string& path() const { return path_; }

  // Starts the program with this folder as its own, lets it reach idle and
  // exit (writing its settings); true when it ran to the end.
  bool RunProgramToIdle() const {
    char arg0[] = "halvorine";
    char* argv[] = {arg0, nullptr};
    int argc = 1;
    HalvMainOptions options;
    options.exitWhenIdle = true;
    options.programFolder = path_;
    return HalvMain(argc, argv, options) == 0;
  }

 private:
  std::string path_;
};

}  // namespace bench
