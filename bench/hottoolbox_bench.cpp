// Start-up with 40 custom toolboxes of 48 buttons each in the per-user
// store, against the same start-up with none (compare with
// BM_StartToShownAndIdleThenExit of startup_bench.cpp); and the frame's
// restore of the 40 toolboxes alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/halvmain.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "platform/usersettings.h"

namespace {

constexpr int kToolboxes = CMainFrame::kHotToolboxSlots;
constexpr int kButtons = kHotToolboxButtonMax;
constexpr std::int32_t kFirstCommand = 10025;

class BenchFolder {
 public:
  BenchFolder() {
    char pattern[] = "/tmp/halv_hottool_XXXXXX";
    if (const char* dir = ::mkdtemp(pattern)) path_ = dir;
    if (path_.empty()) return;
    if (FILE* f = std::fopen((path_ + "/HVHATCH.SYS").c_str(), "w")) std::fclose(f);
    ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// 40 shown toolboxes of 48 command buttons in the store.
void WriteToolboxes(platform::UserSettings& store) {
  store.WriteInt("Hot Toolboxes", "Number", kToolboxes);
  for (int k = 1; k <= kToolboxes; ++k) {
    const std::string section = "Hot Tool" + std::to_string(k);
    store.WriteString(section, "Name", "Box" + std::to_string(k));
    store.WriteInt(section, "Show", 1);
    store.WriteInt(section, "HotToolNo", kButtons);
    for (int j = 1; j <= kButtons; ++j) store.WriteInt(section, "HotToolCmd" + std::to_string(j), kFirstCommand + j);
  }
}

void RunStartup(benchmark::State& state, bool withToolboxes) {
  BenchFolder folder;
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
    state.PauseTiming();
    {
      platform::UserSettings store("Tessaloom", "Halvorine");
      store.DeleteAll();
      platform::UserSettings fresh("Tessaloom", "Halvorine");
      if (withToolboxes) WriteToolboxes(fresh);
    }
    state.ResumeTiming();
    int argc = 1;
    if (HalvMain(argc, argv, options) != 0) state.SkipWithError("the run failed");
  }
}

void BM_StartupWithFortyCustomToolboxes(benchmark::State& state) { RunStartup(state, true); }
BENCHMARK(BM_StartupWithFortyCustomToolboxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupWithoutCustomToolboxes(benchmark::State& state) { RunStartup(state, false); }
BENCHMARK(BM_StartupWithoutCustomToolboxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
