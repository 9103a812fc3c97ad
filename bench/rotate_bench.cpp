// Selection Rotate of 100,000 selected entities of a 400,000-entity
// drawing, beside the Selection Move of the same selection that it is
// measured against (both the executor's pass alone, without undo saving).

#include <benchmark/benchmark.h>

#include <memory>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/edit/cmdexec.h"
#include "document/halvdoc.h"

namespace {

constexpr std::int32_t kEntities = 400000;
constexpr std::int32_t kEverySelected = 4;  // 100,000 selected
constexpr float kQuarterTurn = 90.0f;
const PointRecord kPivot{1500.0, 300.0, 0.0, 0.0, 0};
const PointRecord kMoveTo{1525.0, 290.0, 0.0, 0.0, 0};

// The mixed drawing with every fourth entity selected, the first handle
// point in its middle.
struct SelectedDrawing {
  SelectedDrawing() {
    benchdrawing::RunApp();
    benchdrawing::BuildMixedDrawing(doc, kEntities);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); e += kEverySelected) doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    doc.SetHandlePoints(&kPivot, 1);
  }
  CHALVDoc doc;
};

SelectedDrawing& Drawing() {
  static SelectedDrawing drawing;
  return drawing;
}

void BM_RotateSelection(benchmark::State& state) {
  SelectedDrawing& d = Drawing();
  CHALVApp& app = benchdrawing::RunApp();
  app.m_inputSettings.rotationAxis = CHALVCmdExec::kRotateAboutZ;
  app.m_cmdOptions.rotateAngle = kQuarterTurn;
  app.m_cmdOptions.rotateSwitch = 1;
  for (auto _ : state) {
    PointRecord pivot = kPivot;
    benchmark::DoNotOptimize(CHALVCmdExec(&d.doc).RotateSelection(&pivot, 1));
  }
  state.SetItemsProcessed(state.iterations() * (kEntities / kEverySelected));
}
BENCHMARK(BM_RotateSelection)->Unit(benchmark::kMillisecond);

// The baseline: the same selection moved there and back.
void BM_MoveSelectionBaseline(benchmark::State& state) {
  SelectedDrawing& d = Drawing();
  bool back = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(back ? CHALVCmdExec(&d.doc).TranslateSelection(kMoveTo, kPivot)
                                  : CHALVCmdExec(&d.doc).TranslateSelection(kPivot, kMoveTo));
    back = !back;
  }
  state.SetItemsProcessed(state.iterations() * (kEntities / kEverySelected));
}
BENCHMARK(BM_MoveSelectionBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
