// Merge of a saved drawing into an empty one, beside the open of the same
// file: the merge reads through the same native reader and should cost
// about as much.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "document/completionbuilders.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"

namespace {

using benchdrawing::BenchDrawings;
using benchdrawing::SizedDrawing;

// Calls the registered merge builder directly on a fresh document, so command dispatch is not part
// of the measured time.
void BM_MergeDrawing(benchmark::State& state) {
  CHALVApp& app = benchdrawing::RunApp();
  // Must come before the FindCompletionBuilder lookup below, whose result the loop dereferences.
  RegisterMergeCompletion();
  const auto n = static_cast<std::int32_t>(state.range(0));
  SizedDrawing* drawing = BenchDrawings::Get().Drawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be built or saved");
    return;
  }
  // The builder's arguments carry no path, so the file to merge is handed over through the
  // application object.
  app.SetMergeFileName(drawing->savedFile);
  const CompletionBuilder* merge = FindCompletionBuilder(kCmdMerge);
  for (auto _ : state) {
    // Each turn needs its own document: a second merge into the same one would leave 200,000
    // entities, not 100,000, and fail the count test.
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    doc->m_wRunningCommand = kCmdMerge;
    PointRecord points[CHALVDoc::kCommandMaxPoints]{};
    state.ResumeTiming();
    const int merged = (*merge)(*doc, kCmdMerge, points, 0);
    state.PauseTiming();
    const bool whole = merged == 1 && doc->GetEntityCount() == n;
    doc.reset();
    // The timer runs again before the error exit and the next turn, because PauseTiming expects a
    // running timer.
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("merge failed or incomplete");
      return;
    }
  }
  state.counters["entities"] = static_cast<double>(n);
}
BENCHMARK(BM_MergeDrawing)->Arg(100000)->Unit(benchmark::kMillisecond);

// The open of the same file, for the ratio.
void BM_MergeBaselineOpen(benchmark::State& state) {
  benchdrawing::RunApp();
  const auto n = static_cast<std::int32_t>(state.range(0));
  SizedDrawing* drawing = BenchDrawings::Get().Drawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be built or saved");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    // Constructing the container counts towards the open, while creating and freeing the document
    // do not.
    CompoundDocument container(*doc);
    const int opened = container.OpenDocument(drawing->savedFile);
    state.PauseTiming();
    const bool whole = opened && doc->GetEntityCount() == n;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("open failed or incomplete");
      return;
    }
  }
  state.counters["entities"] = static_cast<double>(n);
}
// The size matches the merge's, so both read the same savedFile and their times can be divided
// directly.
BENCHMARK(BM_MergeBaselineOpen)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
