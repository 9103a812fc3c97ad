// Start-up of the program as a whole: the Qt application, the application
// object's start (settings, main frame, first drawing), the main window
// shown, the message loop idle, File Exit and the settings written.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/halvmain.h"

namespace {

// A program folder of its own (with the hatch pattern file start-up needs)
// and the user's folders inside it, for the benchmark's whole run.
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

 private:
  std::string path_;
};

void BM_StartToShownAndIdleThenExit(benchmark::State& state) {
  StartupFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  char arg0[] = "halvorine";
  char* argv[] = {arg0, nullptr};
  HalvMainOptions options;
  options.exitWhenIdle = true;
  options.programFolder = folder.path();
  for (auto _ : state) {
    int argc = 1;
    const int rc = HalvMain(argc, argv, options);
    if (rc != 0) state.SkipWithError("the run failed");
  }
}
BENCHMARK(BM_StartToShownAndIdleThenExit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
