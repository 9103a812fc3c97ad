// The benchmark run's entry point: Google Benchmark's, then the shared
// fixture ends before the program's static objects do (its main frame may
// hold widgets, which need the window system's per-thread state).

#include <benchmark/benchmark.h>

#include "bench/benchdrawing.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchdrawing::BenchDrawings::Release();
  return 0;
}
