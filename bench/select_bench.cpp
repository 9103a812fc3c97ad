// Box selection on a drawing of 400,000 entities: a window and a crossing
// box over a quarter of it, with "2DSelect" on (the projected outlines) and
// off (the 3-D extents box), against one screen pass of the same drawing
// into an image the size of the view's back buffer.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/edit/cmdexec.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr std::int32_t kEntities = 400000;
constexpr int kClientWidth = 960;
constexpr int kClientHeight = 540;
constexpr std::int32_t kWindowBox = 0;
constexpr std::int32_t kCrossingBox = 8;

// The drawing, fitted into its one view, which is the main frame's active
// view for the run.
struct SelectDrawing {
  SelectDrawing() : frame(*benchdrawing::RunApp().m_pMainWnd) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    benchdrawing::BuildMixedDrawing(doc, kEntities);
    view.SetClientSize(kClientWidth, kClientHeight);
    view.InitialiseViewParameters();
    doc.AddView(&view);
    frame.SetActiveChildDocument(&doc);
    frame.SetActiveChildView(&view);
    CHALVZoom zoom(&doc);
    zoom.FitToWindow(view, 1);
  }
  ~SelectDrawing() {
    frame.SetActiveChildView(nullptr);
    frame.SetActiveChildDocument(nullptr);
    doc.RemoveView(&view);
  }
  SelectDrawing(const SelectDrawing&) = delete;
  SelectDrawing& operator=(const SelectDrawing&) = delete;

  static SelectDrawing& Get() {
    static SelectDrawing drawing;
    return drawing;
  }

  CMainFrame& frame;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// The mixed drawing spans 3000 x 1200 units: the box holds its lower left
// quarter.
void BoxSelection(benchmark::State& state, std::int32_t flags, int twoDSelect) {
  SelectDrawing& s = SelectDrawing::Get();
  CHALVApp& app = *HalvApp();
  const std::int32_t savedMode = app.m_n2DSelect;
  app.m_n2DSelect = twoDSelect;
  PointRecord corners[2] = {{-1.0, -1.0, 0.0, 1.0, 0}, {1500.0, 600.0, 0.0, 1.0, 0}};
  for (auto _ : state) {
    CHALVCmdExec(&s.doc).SelectInBox(corners, 2, flags);
    benchmark::DoNotOptimize(s.doc.GetSelectionListCount());
  }
  state.counters["selected"] = static_cast<double>(s.doc.CountSelected());
  s.doc.ClearSelection(0);
  app.m_n2DSelect = savedMode;
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_SelectWindowBox2D(benchmark::State& state) { BoxSelection(state, kWindowBox, 1); }
void BM_SelectCrossingBox2D(benchmark::State& state) { BoxSelection(state, kCrossingBox, 1); }
void BM_SelectWindowBox3D(benchmark::State& state) { BoxSelection(state, kWindowBox, 0); }
void BM_SelectCrossingBox3D(benchmark::State& state) { BoxSelection(state, kCrossingBox, 0); }
BENCHMARK(BM_SelectWindowBox2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCrossingBox2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectWindowBox3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectCrossingBox3D)->Unit(benchmark::kMillisecond);

// The limit: one screen pass of the whole drawing into the back buffer's
// image (twice the client size).
void BM_SelectBaselineScreenPass(benchmark::State& state) {
  SelectDrawing& s = SelectDrawing::Get();
  platform::ImageDC dc(2 * kClientWidth, 2 * kClientHeight);
  for (auto _ : state) s.doc.DrawAllEntities(&dc, &s.view, nullptr, 0, nullptr);
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SelectBaselineScreenPass)->Unit(benchmark::kMillisecond);

}  // namespace
