// Start-up with 40 custom toolboxes of 48 buttons each in the per-user
// store, against the same start-up with none (the bare start-up of
// BM_StartToShownAndIdleThenExit in startup_bench.cpp), and with every bar
// of the main window shown besides. The goal: every bar and the forty
// toolboxes within twice the bare start-up.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/halvmain.h"
#include "startupfolder.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "platform/profile.h"
#include "platform/usersettings.h"

namespace {

constexpr int kToolboxes = CMainFrame::kHotToolboxSlots;
constexpr int kButtons = kHotToolboxButtonMax;
constexpr std::int32_t kFirstCommand = 10025;

// 40 shown toolboxes of 48 command buttons in the store.
void WriteToolboxes(platform::UserSettings& store) {
  store.WriteInt("Hot Toolboxes", "Number", kToolboxes);  // makes the file
  platform::ProfileFile file(store.FilePath());
  for (int k = 1; k <= kToolboxes; ++k) {
    const std::string section = "Hot Tool" + std::to_string(k);
    file.WriteString(section, "Name", "Box" + std::to_string(k));
    file.WriteString(section, "Show", "1");
    file.WriteString(section, "HotToolNo", std::to_string(kButtons));
    for (int j = 1; j <= kButtons; ++j)
      file.WriteString(section, "HotToolCmd" + std::to_string(j), std::to_string(kFirstCommand + j));
  }
  file.Save();
}

// Every bar shown: the View, Color and Material Toolboxes start hidden.
void ShowEveryBar(const std::string& folder) {
  if (std::FILE* f = std::fopen((folder + "/HALV97.INI").c_str(), "w")) {
    std::fputs("[View Tool]\nShow=1\n[Color Tool]\nShow=1\n[Material Tool]\nShow=1\n", f);
    std::fclose(f);
  }
}

void RunStartup(benchmark::State& state, bool withToolboxes, bool everyBar = false) {
  bench::StartupFolder folder;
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
    if (everyBar) ShowEveryBar(folder.path());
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

void BM_StartupWithEveryBarAndFortyCustomToolboxes(benchmark::State& state) { RunStartup(state, true, true); }
BENCHMARK(BM_StartupWithEveryBarAndFortyCustomToolboxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
