// Saving the undo step of a move of a large selection: every selected entity
// copied with its points into the undo store, the rest of the marks passes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/mainframe.h"

namespace {

constexpr std::int32_t kSelected = 100000;
constexpr std::uint16_t kSelectionMove = 10169;

void BM_SaveUndoForMoveOfSelection(benchmark::State& state) {
  benchdrawing::RunApp();  // the run's one application object
  CHALVDoc doc;
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  for (std::int32_t i = 0; i < kSelected; ++i) {
    buffer[0] = PointRecord{double(i), 0.0, 0.0, 0.0, 0};
    buffer[1] = PointRecord{double(i) + 1.0, 1.0, 0.0, 0.0, 0};
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    doc.SetEntityFlags(i, kMarkSelected);
  }
  for (auto _ : state) {
    state.PauseTiming();
    ClearUndoHistory(doc);
    state.ResumeTiming();
    benchmark::DoNotOptimize(SaveUndoForCommand(doc, kSelectionMove, nullptr, 0));
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
  state.counters["copies"] = doc.UndoTables().entityCount;
}
BENCHMARK(BM_SaveUndoForMoveOfSelection)->Unit(benchmark::kMillisecond);

}  // namespace
