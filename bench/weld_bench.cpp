// Selection Weld of a staircase of overlapping squares: 100 of them against
// 10 (the union's outline grows with every square welded on).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "commands/edit/merge.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr int kSelectionWeld = 10411;
constexpr double kSide = 10.0;
// Each square overlaps the next four.
constexpr double kStep = 2.0;

// n selected squares outside the history, as a drawing just opened.
void BuildSquares(CHALVDoc& doc, std::int32_t n) {
  doc.ResetDocument();
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = kStep * i, y = kStep * i;
    const double corners[5][2] = {{x, y}, {x + kSide, y}, {x + kSide, y + kSide}, {x, y + kSide}, {x, y}};
    for (int k = 0; k < 5; ++k) buffer[static_cast<std::size_t>(k)] = PointRecord{corners[k][0], corners[k][1], 0, 0, 0};
    doc.AddEntity(kEntVector, buffer.data(), 5, std::string(), 0);
    doc.SetEntityFlags(i, kMarkSelected);
  }
  doc.ClearUndoHistory();
  doc.RebuildSelectionList();
}

void BM_WeldOverlappingSquares(benchmark::State& state) {
  benchdrawing::RunApp();
  const auto n = static_cast<std::int32_t>(state.range(0));
  CHALVDoc doc;
  for (auto _ : state) {
    state.PauseTiming();
    BuildSquares(doc, n);
    state.ResumeTiming();
    CHALVMerge merge(&doc);
    benchmark::DoNotOptimize(merge.WeldSelection(kSelectionWeld, nullptr, 0, 0));
  }
  state.counters["entities_after"] = static_cast<double>(doc.GetEntityCount());
}
BENCHMARK(BM_WeldOverlappingSquares)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
