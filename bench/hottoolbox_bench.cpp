// Start-up with 40 custom toolboxes of 48 buttons each in the per-user
// store, against the same start-up with none (the bare start-up of
// BM_StartToShownAndIdleThenExit in startup_bench.cpp), and with every bar
// of the main window shown besides, and again with the bar layout the
// last run left. The goal: every bar and the forty toolboxes within twice
// the bare start-up.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "startupfolder.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "platform/system/profile.h"
#include "platform/system/usersettings.h"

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

// With keptLayout every start after the first finds the bar layout (some
// fifty bars) and the toolboxes that the run before wrote at exit, as a
// user's second start does.
void RunStartup(benchmark::State& state, bool withToolboxes, bool everyBar = false, bool keptLayout = false) {
  bench::StartupFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const auto freshStore = [&] {
    if (everyBar) ShowEveryBar(folder.path());
    platform::UserSettings store("Tessaloom", "Halvorine");
    store.DeleteAll();
    platform::UserSettings fresh("Tessaloom", "Halvorine");
    if (withToolboxes) WriteToolboxes(fresh);
  };
  if (keptLayout) {
    freshStore();
    if (!folder.RunProgramToIdle()) state.SkipWithError("the first run failed");
  }
  for (auto _ : state) {
    if (!keptLayout) {
      state.PauseTiming();
      freshStore();
      state.ResumeTiming();
    }
    if (!folder.RunProgramToIdle()) state.SkipWithError("the run failed");
  }
}

void BM_StartupWithFortyCustomToolboxes(benchmark::State& state) { RunStartup(state, true); }
BENCHMARK(BM_StartupWithFortyCustomToolboxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupWithoutCustomToolboxes(benchmark::State& state) { RunStartup(state, false); }
BENCHMARK(BM_StartupWithoutCustomToolboxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupWithEveryBarAndFortyCustomToolboxes(benchmark::State& state) { RunStartup(state, true, true); }
BENCHMARK(BM_StartupWithEveryBarAndFortyCustomToolboxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupWithEveryBarFortyCustomToolboxesAndTheirKeptLayout(benchmark::State& state) {
  RunStartup(state, true, true, true);
}
BENCHMARK(BM_StartupWithEveryBarFortyCustomToolboxesAndTheirKeptLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
