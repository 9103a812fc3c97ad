// A Fillet of two lines on a drawing of 400,000 entities, run through the
// dispatch with its two picked points as the user runs it (the undo step,
// the picks, the trims, the deletion of the picked lines), beside one
// screen pass of the same drawing into the view's back buffer: the fillet
// is meant to cost less than two such passes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kEntities = 400000;
constexpr std::uint16_t kFillet = 10325;
constexpr std::size_t kFilletRadiusSlot = 1;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// The two lines of a corner come first in the table (the picked lines'
// deletion then moves every later entity: the dearest place), followed by
// the mixed drawing; a 2-D view of it is the main frame's active view.
struct CornerDrawing {
  CornerDrawing() : app(benchdrawing::RunApp()) {
    Build();
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    app.m_pMainWnd->SetActiveChildView(&view);
    app.m_cmdOptions.filletSize[kFilletRadiusSlot] = 10.0;
    app.m_cmdOptions.filletSwitch = {0, 0};
  }
  ~CornerDrawing() { app.m_pMainWnd->SetActiveChildView(nullptr); }
  CornerDrawing(const CornerDrawing&) = delete;
  CornerDrawing& operator=(const CornerDrawing&) = delete;

  void Build() {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    buffer[0] = P(-400, -300);
    buffer[1] = P(-200, -300);
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    buffer[0] = P(-400, -300);
    buffer[1] = P(-400, -100);
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    benchdrawing::BuildMixedDrawing(doc, kEntities - 2);
    // A drawing as opened: outside the history.
    doc.ClearUndoHistory();
  }
  int Fillet() {
    doc.ClearCommandStack();
    doc.PushCommandEntry(kFillet, 0);
    const PointRecord picks[2] = {P(-300, -299), P(-399, -200)};
    doc.SetCommandPoints(picks, 2);
    return doc.DispatchCommand(kFillet, 0);
  }

  CHALVApp& app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// The limit: two of these.
void BM_FilletScreenPass(benchmark::State& state) {
  CornerDrawing d;
  platform::ImageDC window(kWidth, kHeight);
  if (!d.view.CreateBackBuffer(&d.doc, &window, kWidth, kHeight)) {
    state.SkipWithError("no back buffer");
    return;
  }
  platform::MemoryDC memory(&window);
  memory.SelectBitmap(d.view.backBufferBitmap);
  for (auto _ : state) d.doc.DrawAllEntities(&memory, &d.view, nullptr, 0, nullptr);
  memory.SelectBitmap(nullptr);
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_FilletScreenPass)->Unit(benchmark::kMillisecond);

// One Fillet through the dispatch; the drawing is built again (untimed)
// for each, so every run finds the corner at the start of the table.
void BM_FilletOfTwoLines(benchmark::State& state) {
  CornerDrawing d;
  for (auto _ : state) {
    const int result = d.Fillet();
    state.PauseTiming();
    if (result != 1 || d.doc.GetEntityCount() != kEntities + 1) {
      state.SkipWithError("the fillet did not run");
      break;
    }
    d.Build();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_FilletOfTwoLines)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
