// Smooth Line on 1,000 selected polylines spread through a 100,000-entity
// drawing, through the dispatch, beside the limit it is measured against:
// one DeleteMarkedEntities pass over the same drawing with the same 1,000
// entities marked (both close the point table up once). Smooth may cost at
// most three times the pass.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr std::int32_t kDrawingEntities = 100000;
constexpr std::int32_t kSmoothed = 1000;
constexpr std::uint16_t kSmoothLine = 10463;
constexpr std::uint8_t kDeleteMark = 0x80;
const PointRecord kEnteredPoint{0.0, 0.0, 0.0, 0.0, 0};

// The mixed drawing with every n-th of its 8-point polylines taken, so
// that exactly kSmoothed are spread evenly through the table.
struct SmoothDrawing {
  explicit SmoothDrawing(int mark) {
    benchdrawing::RunApp();
    benchdrawing::BuildMixedDrawing(doc, kDrawingEntities);
    std::vector<std::int32_t> polylines;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == kEntVector && doc.GetEntityPointCount(e) == 8) polylines.push_back(e);
    const std::size_t step = std::max<std::size_t>(1, polylines.size() / kSmoothed);
    for (std::size_t i = 0; i < polylines.size() && taken < kSmoothed; i += step, ++taken)
      doc.SetEntityFlags(polylines[i], mark);
    doc.RebuildSelectionList();
    doc.ClearUndoHistory();
  }
  CHALVDoc doc;
  std::int32_t taken = 0;
};

void BM_SmoothLineOfSelection(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<SmoothDrawing>(kMarkSelected);
    d->doc.PushCommandEntry(kSmoothLine, 0);
    d->doc.SetCommandPoints(&kEnteredPoint, 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(d->doc.DispatchCommand(kSmoothLine, 0));
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSmoothed);
}
BENCHMARK(BM_SmoothLineOfSelection)->Unit(benchmark::kMillisecond);

// The limit.
void BM_DeleteMarkedEntitiesPass(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<SmoothDrawing>(kDeleteMark);
    state.ResumeTiming();
    benchmark::DoNotOptimize(d->doc.DeleteMarkedEntities(kDeleteMark, 1));
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSmoothed);
}
BENCHMARK(BM_DeleteMarkedEntitiesPass)->Unit(benchmark::kMillisecond);

}  // namespace
