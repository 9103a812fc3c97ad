// Trim One Line and Trim Between Two Lines through the dispatch on a
// drawing of 400,000 entities, beside one screen pass of the same drawing
// into the view's back buffer: each trim is meant to cost less than two
// such passes. The undo that puts the drawing back runs outside the timing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kEntities = 400000;
constexpr std::uint16_t kCmdTrimOneLine = 10155;
constexpr std::uint16_t kCmdTrimBetween = 10461;
constexpr std::uint16_t kCmdUndo = 57643;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// The mixed drawing with a line and two cutting lines of its own, clear of
// the rest, in the main frame's active view at one pixel per unit.
struct TrimDrawing {
  TrimDrawing() {
    CHALVApp& app = benchdrawing::RunApp();
    doc.ResetDocument();
    benchdrawing::BuildMixedDrawing(doc, kEntities);
    doc.m_n2DDrawing = 1;
    AddLine(-500, -300, -400, -300);
    AddLine(-480, -320, -480, -280);
    AddLine(-420, -320, -420, -280);
    doc.ClearUndoHistory();
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    app.m_pMainWnd->SetActiveChildView(&view);
  }
  ~TrimDrawing() { HalvApp()->m_pMainWnd->SetActiveChildView(nullptr); }

  void AddLine(double x0, double y0, double x1, double y1) {
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    buffer[0] = P(x0, y0);
    buffer[1] = P(x1, y1);
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
  }
  int Run(std::uint16_t command, std::initializer_list<PointRecord> points) {
    doc.PushCommandEntry(command, 0);
    for (const PointRecord& p : points) doc.AddCommandPoint(p);
    return doc.DispatchCommand(command, 0);
  }

  CHALVDoc doc;
  CHALVView view{&doc};
};

TrimDrawing& Drawing() {
  static TrimDrawing drawing;
  return drawing;
}

void BM_TrimScreenPass(benchmark::State& state) {
  TrimDrawing& d = Drawing();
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
BENCHMARK(BM_TrimScreenPass)->Unit(benchmark::kMillisecond);

// The line cut at its first cutting line, changed in place.
void BM_TrimOneLine(benchmark::State& state) {
  TrimDrawing& d = Drawing();
  for (auto _ : state) {
    if (d.Run(kCmdTrimOneLine, {P(-490, -300), P(-480, -290)}) != 1) {
      state.SkipWithError("the trim failed");
      break;
    }
    state.PauseTiming();
    d.Run(kCmdUndo, {});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TrimOneLine)->Unit(benchmark::kMillisecond);

// The middle of the line removed: two pieces replace it, one compaction.
void BM_TrimBetween(benchmark::State& state) {
  TrimDrawing& d = Drawing();
  for (auto _ : state) {
    if (d.Run(kCmdTrimBetween, {P(-450, -300), P(-480, -290), P(-420, -290)}) != 1) {
      state.SkipWithError("the trim failed");
      break;
    }
    state.PauseTiming();
    d.Run(kCmdUndo, {});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TrimBetween)->Unit(benchmark::kMillisecond);

}  // namespace
