// Undo and Redo of a move of 100,000 selected lines through the dispatch,
// beside the undo saving of the same move (the copy of every selected line
// into the undo store) that they are measured against.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr std::int32_t kSelected = 100000;
constexpr std::uint16_t kSelectionMove = 10169;
constexpr std::uint16_t kUndo = 57643;
constexpr std::uint16_t kRedo = 57644;
const PointRecord kMovePoints[2] = {{0.0, 0.0, 0.0, 0.0, 0}, {25.0, -10.0, 0.0, 0.0, 0}};

// A drawing of the selected lines, outside the history as a drawing just
// opened, with the move's two points entered.
struct MoveDrawing {
  MoveDrawing() {
    benchdrawing::RunApp();
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    for (std::int32_t i = 0; i < kSelected; ++i) {
      buffer[0] = PointRecord{double(i), 0.0, 0.0, 0.0, 0};
      buffer[1] = PointRecord{double(i) + 1.0, 1.0, 0.0, 0.0, 0};
      doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
      doc.SetEntityFlags(i, kMarkSelected);
      SetUndoMark(doc, i, -1);
    }
    doc.RebuildSelectionList();
    doc.SetHandlePoints(&kMovePoints[0], 1);
    doc.PushCommandEntry(kSelectionMove, 0);
  }
  int Run(std::uint16_t command, const PointRecord* points, std::int32_t count) {
    doc.SetCommandPoints(points, count);
    return doc.DispatchCommand(command, 0);
  }
  int Move() { return Run(kSelectionMove, kMovePoints, 2); }
  CHALVDoc doc;
};

void BM_UndoOfMove(benchmark::State& state) {
  MoveDrawing d;
  for (auto _ : state) {
    state.PauseTiming();
    d.Move();
    state.ResumeTiming();
    benchmark::DoNotOptimize(d.Run(kUndo, nullptr, 0));
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_UndoOfMove)->Unit(benchmark::kMillisecond);

void BM_RedoOfMove(benchmark::State& state) {
  MoveDrawing d;
  for (auto _ : state) {
    state.PauseTiming();
    d.Move();
    d.Run(kUndo, nullptr, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(d.Run(kRedo, nullptr, 0));
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_RedoOfMove)->Unit(benchmark::kMillisecond);

// The limit: Undo and Redo may each cost at most three times this. The
// store keeps the blocks an earlier save grew (as it does in a session), so
// the figure is the copying, not the first growth of the store.
void BM_SaveUndoOfMove(benchmark::State& state) {
  MoveDrawing d;
  SaveUndoForCommand(d.doc, kSelectionMove, kMovePoints, 2);
  for (auto _ : state) {
    state.PauseTiming();
    TrimUndoStore(d.doc, 1);
    for (std::int32_t i = 0; i < kSelected; ++i) SetUndoMark(d.doc, i, -1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(SaveUndoForCommand(d.doc, kSelectionMove, kMovePoints, 2));
  }
  state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_SaveUndoOfMove)->Unit(benchmark::kMillisecond);

}  // namespace
