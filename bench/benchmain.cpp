// The benchmark run's entry point: Google Benchmark's, then the frames the
// benchmarks keep and the shared fixture end before the program's static
// objects do (they may hold widgets, which need the window system's
// per-thread state).

#include <benchmark/benchmark.h>

#include "bench/benchdrawing.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchdrawing::EndOfRun();
  benchdrawing::BenchDrawings::Release();
  return 0;
}
