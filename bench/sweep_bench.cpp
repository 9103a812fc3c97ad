// Sweep of a 100-point profile.
//
// BM_SweepProfile sweeps one selected 100-point line about the z axis in
// `copies` steps (a helix, so no row repeats another) into an empty
// drawing. Rows are counted as items: the cost per row at 6,000 copies
// (two grids) may exceed that at 600 by at most 20 %, so the sweep runs in
// linear time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

namespace {

constexpr int kProfilePoints = 100;
constexpr std::int32_t kAxisZ = 2;

void BM_SweepProfile(benchmark::State& state) {
  CHALVApp& app = benchdrawing::RunApp();
  const auto copies = static_cast<std::int32_t>(state.range(0));
  app.m_inputSettings.sweepAxis = kAxisZ;
  app.m_cmdOptions.sweepSegments = copies;
  app.m_cmdOptions.sweepAngle = 3600.0f;
  app.m_staged.sweepOffset = 500.0f;
  std::vector<PointRecord> profile(PointWorkBuffer::kCapacity);
  for (int i = 0; i < kProfilePoints; ++i)
    profile[static_cast<std::size_t>(i)] = PointRecord{100.0 + i, 10.0 * std::sin(i * 0.2), 0.0, 0.0, 0};
  for (auto _ : state) {
    state.PauseTiming();
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    std::vector<PointRecord> points = profile;
    doc.AddEntity(kEntVector, points.data(), kProfilePoints, std::string(), 0);
    doc.SetEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
    PointRecord axis[4] = {};
    state.ResumeTiming();
    benchmark::DoNotOptimize(CHALVCmdSave(&doc).Sweep(axis, 1));
    state.PauseTiming();
    doc.ResetDocument();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (copies + 1));
}
BENCHMARK(BM_SweepProfile)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace
