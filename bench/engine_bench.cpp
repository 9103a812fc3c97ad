// The command engine's round trips, each beside one plain pass over the undo
// marks of the same drawing (the store's own pass, the least work either
// trip must do), at 10,000, 100,000 and 400,000 entities:
//   - an immediate command that changes nothing, started as an interrupt
//     and finished through the execution switch (start, execute, dispatch,
//     the undo-mark pass);
//   - a Line: started, two points entered, finished with the flags its
//     input row gives (the entity built, the marks aged, the redo emptied).
// Each trip should stay within twice the pass.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr std::uint16_t kLine = 10025;
// Set Selection Handles: with no points and no view it moves no handle and
// draws nothing, so the dispatch does only the engine's own work.
constexpr std::uint16_t kSetSelectionHandles = 10166;

// One drawing per size for the whole run: building 400,000 entities takes
// far longer than any of the timed work.
CHALVDoc& EngineDrawing(std::int64_t size) {
  static std::map<std::int64_t, std::unique_ptr<CHALVDoc>> drawings;
  benchdrawing::RunApp();  // the appends consult the application
  std::unique_ptr<CHALVDoc>& doc = drawings[size];
  if (!doc) {
    doc = std::make_unique<CHALVDoc>();
    benchdrawing::BuildMixedDrawing(*doc, static_cast<std::int32_t>(size));
    doc->ClearCommandStack();
  }
  return *doc;
}

// What each trip must leave as it found it.
struct DrawingSize {
  explicit DrawingSize(const CHALVDoc& doc)
      : entities(doc.GetEntityCount()), points(doc.GetPointCount()), stackTop(doc.GetCommandStackTop()) {}
  bool operator==(const DrawingSize&) const = default;
  std::int32_t entities;
  std::int32_t points;
  std::int32_t stackTop;
};

void CheckSteady(benchmark::State& state, const DrawingSize& before, const CHALVDoc& doc) {
  if (!(DrawingSize(doc) == before)) state.SkipWithError("the round trip changed the drawing's size or stack");
}

void BM_UndoMarkPass(benchmark::State& state) {
  CHALVDoc& doc = EngineDrawing(state.range(0));
  benchdrawing::ActiveDocumentScope active(doc);
  for (auto _ : state) JoinNewEntitiesToStep(doc);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UndoMarkPass)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);

void BM_ImmediateCommandRoundTrip(benchmark::State& state) {
  CHALVDoc& doc = EngineDrawing(state.range(0));
  CHALVApp& app = benchdrawing::RunApp();
  benchdrawing::ActiveDocumentScope active(doc);
  // One trip first so that the timed ones start from the idle state a trip
  // leaves behind.
  app.StartCommand(&doc, kSetSelectionHandles, kStartForce);
  doc.ExecuteCommand(kSetSelectionHandles, kFinishImmediate, 0, nullptr);
  const DrawingSize before(doc);
  for (auto _ : state) {
    benchmark::DoNotOptimize(app.StartCommand(&doc, kSetSelectionHandles, kStartForce));
    doc.ExecuteCommand(kSetSelectionHandles, kFinishImmediate, 0, nullptr);
  }
  CheckSteady(state, before, doc);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImmediateCommandRoundTrip)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);

void BM_LineRoundTrip(benchmark::State& state) {
  CHALVDoc& doc = EngineDrawing(state.range(0));
  CHALVApp& app = benchdrawing::RunApp();
  benchdrawing::ActiveDocumentScope active(doc);
  // The finish flags of a Line whose points are all entered.
  std::uint16_t effective = kLine;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  app.GetCommandInputSpec(&doc, kLine, effective, wanted, kInputStageEnding, &finish, nullptr);
  const std::int32_t entities = doc.GetEntityCount();
  const std::int32_t points = doc.GetPointCount();
  const std::int32_t poolBytes = doc.Strings().GetLastUsedByte();
  bool built = true;
  auto trip = [&] {
    app.StartCommand(&doc, kLine, kStartEndRunning);
    doc.AddCommandPoint(PointRecord{0.0, 0.0, 0.0, 0.0, 0});
    doc.AddCommandPoint(PointRecord{5.0, 5.0, 0.0, 0.0, 0});
    doc.ExecuteCommand(effective, finish, 0, nullptr);
  };
  // The drawing keeps its size: the new line goes again, untimed. Dropping
  // walks the whole string pool, which pushes the records out of the cache;
  // one read pass brings them back, so that each trip starts from the cache
  // state the baseline runs in.
  auto dropLine = [&] {
    built = built && doc.GetEntityCount() == entities + 1;
    doc.DropEntitiesFrom(entities, points, poolBytes);
    JoinNewEntitiesToStep(doc);
  };
  trip();
  dropLine();
  const DrawingSize before(doc);
  // Timed by hand around the trip alone: pausing the timer costs more than
  // a Line at 10,000 entities.
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    trip();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    dropLine();
  }
  if (!built) state.SkipWithError("a Line built no entity");
  CheckSteady(state, before, doc);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["finish"] = finish;
}
BENCHMARK(BM_LineRoundTrip)->Arg(10000)->Arg(100000)->Arg(400000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
