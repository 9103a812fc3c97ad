// Selection Mirror of 100,000 selected entities (the copies kept beside
// their sources, and the sources removed), beside Selection Move of the
// same selection that it is measured against: each mirror may cost at most
// twice the move. The drawing holds 300,000 entities, so that with the
// copies it holds 400,000: the entity table takes at most 409,600, and the
// copies are added before any source goes.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr std::int32_t kEntities = 300000;
constexpr std::int32_t kEverySelected = 3;  // 100,000 selected
constexpr std::uint16_t kSelectionMove = 10169;
constexpr std::uint16_t kSelectionMirror = 10194;
constexpr std::uint16_t kUndo = 57643;
constexpr int kMirrorAboutX = 0;
// 100,000 selected in groups of 20: 5,000 groups, well within the 10,240 ids.
constexpr std::int32_t kGroupSize = 20;
const PointRecord kMovePoints[2] = {{0.0, 0.0, 0.0, 0.0, 0}, {25.0, -10.0, 0.0, 0.0, 0}};
const PointRecord kMirrorPoint = {3000.0, 0.0, 0.0, 0.0, 0};

// The mixed drawing with every third entity selected, outside the
// history as a drawing just opened.
struct MirrorDrawing {
  // grouped: the selected entities in groups of kGroupSize, each copy
  // group then needing an id of its own.
  explicit MirrorDrawing(bool grouped = false) {
    CHALVApp& app = benchdrawing::RunApp();
    app.m_inputSettings.mirrorAxis = kMirrorAboutX;
    app.m_nMirrorText = 0;
    RegisterSelectionCopyCompletion();
    // Its tables as a new drawing has them (the layer table among them).
    doc.ResetDocument();
    benchdrawing::BuildMixedDrawing(doc, kEntities);
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      if (i % kEverySelected == 0) doc.SetEntityFlags(i, kMarkSelected);
      SetUndoMark(doc, i, -1);
      if (!grouped || i % kEverySelected != 0) continue;
      const int group = 1 + (i / kEverySelected) / kGroupSize;
      doc.SetEntityGroup(i, static_cast<std::int16_t>(group));
      doc.UseGroupId(group);
      sourceGroups = group;
    }
    doc.RebuildSelectionList();
    doc.SetHandlePoints(&kMovePoints[0], 1);
  }
  int Run(std::uint16_t command, const PointRecord* points, std::int32_t count) {
    doc.PushCommandEntry(command, 0);
    doc.SetCommandPoints(points, count);
    const int result = command == kSelectionMirror && HalvApp()->m_bMirrorMakeCopy
                           ? doc.CompleteDrawingCommand(command)
                           : doc.DispatchCommand(command, 0);
    doc.PopCommandEntry();
    return result;
  }
  // Back to the drawing before the command (not timed).
  void TakeBack() {
    Run(kUndo, nullptr, 0);
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) SetUndoMark(doc, i, -1);
    ClearUndoHistory(doc);
    doc.SetHandlePoints(&kMovePoints[0], 1);
    // The ids the copies took are free again.
    doc.ClearGroupIds();
    for (int g = 1; g <= sourceGroups; ++g) doc.UseGroupId(g);
  }
  // One run taken back before the timing: the tables keep the blocks it
  // grew (as they do in a session), so the figures are the work, not the
  // first growth of the tables.
  void WarmUp(std::uint16_t command, const PointRecord* points, std::int32_t count) {
    Run(command, points, count);
    TakeBack();
  }
  CHALVDoc doc;
  int sourceGroups = 0;
};

void BM_MirrorKeepingTheSources(benchmark::State& state) {
  MirrorDrawing d;
  HalvApp()->m_bMirrorMakeCopy = true;
  d.WarmUp(kSelectionMirror, &kMirrorPoint, 1);
  for (auto _ : state) {
    const int done = d.Run(kSelectionMirror, &kMirrorPoint, 1);
    state.PauseTiming();
    if (done != 1) {
      state.SkipWithError("the mirror failed");
      state.ResumeTiming();
      break;
    }
    d.TakeBack();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kEntities / kEverySelected));
}
BENCHMARK(BM_MirrorKeepingTheSources)->Unit(benchmark::kMillisecond);

void BM_MirrorRemovingTheSources(benchmark::State& state) {
  MirrorDrawing d;
  HalvApp()->m_bMirrorMakeCopy = false;
  d.WarmUp(kSelectionMirror, &kMirrorPoint, 1);
  for (auto _ : state) {
    const int done = d.Run(kSelectionMirror, &kMirrorPoint, 1);
    state.PauseTiming();
    if (done != 1) {
      state.SkipWithError("the mirror failed");
      state.ResumeTiming();
      break;
    }
    d.TakeBack();
    state.ResumeTiming();
  }
  HalvApp()->m_bMirrorMakeCopy = true;
  state.SetItemsProcessed(state.iterations() * (kEntities / kEverySelected));
}
BENCHMARK(BM_MirrorRemovingTheSources)->Unit(benchmark::kMillisecond);

// The copies of 5,000 groups each form a group of their own.
void BM_MirrorOfGroupedSelection(benchmark::State& state) {
  MirrorDrawing d(true);
  HalvApp()->m_bMirrorMakeCopy = true;
  d.WarmUp(kSelectionMirror, &kMirrorPoint, 1);
  for (auto _ : state) {
    const int done = d.Run(kSelectionMirror, &kMirrorPoint, 1);
    state.PauseTiming();
    if (done != 1) {
      state.SkipWithError("the mirror failed");
      state.ResumeTiming();
      break;
    }
    d.TakeBack();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kEntities / kEverySelected));
}
BENCHMARK(BM_MirrorOfGroupedSelection)->Unit(benchmark::kMillisecond);

// The limit: Selection Move of the same selection through the dispatch.
void BM_MoveOfTheSameSelection(benchmark::State& state) {
  MirrorDrawing d;
  d.WarmUp(kSelectionMove, kMovePoints, 2);
  for (auto _ : state) {
    const int done = d.Run(kSelectionMove, kMovePoints, 2);
    state.PauseTiming();
    if (done != 1) {
      state.SkipWithError("the move failed");
      state.ResumeTiming();
      break;
    }
    d.TakeBack();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kEntities / kEverySelected));
}
BENCHMARK(BM_MoveOfTheSameSelection)->Unit(benchmark::kMillisecond);

}  // namespace
