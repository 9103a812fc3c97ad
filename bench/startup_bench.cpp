// Start-up of the program as a whole: the Qt application, the application
// object's start (settings, main frame, first drawing), the main window
// shown, the message loop idle, File Exit and the settings written.

#include <benchmark/benchmark.h>

#include "startupfolder.h"

namespace {

void BM_StartToShownAndIdleThenExit(benchmark::State& state) {
  bench::StartupFolder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state)
    if (!folder.RunProgramToIdle()) state.SkipWithError("the run failed");
}
BENCHMARK(BM_StartToShownAndIdleThenExit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
