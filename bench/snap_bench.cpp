// The object snaps over a 400,000-entity drawing: a Gravity snap (every
// vertex of the drawing compared) and an Intersect-1 snap (two picks over
// the drawing and their intersection), each against one screen pass of the
// same drawing into a 1920 x 1080 image, the limit they are held to.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "document/drawall.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dc.h"
#include "view/halvview.h"
#include "view/pick/snapgrid.h"
#include "view/pick/snaps.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kEntities = 400000;

// The mixed drawing in a 2-D view that shows it whole, built once.
struct SnapDrawing {
  SnapDrawing() {
    benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    benchdrawing::BuildMixedDrawing(doc, kEntities);
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    doc.AddView(&view);
  }
  ~SnapDrawing() { doc.RemoveView(&view); }
  CHALVDoc doc;
  CHALVView view{&doc};
};

SnapDrawing& Drawing() {
  static const std::unique_ptr<SnapDrawing> drawing = std::make_unique<SnapDrawing>();
  return *drawing;
}

// Near the middle of the drawing, between the entities of one row.
PointRecord Probe() { return PointRecord{1500.4, 900.7, 0.0, 0.0, 0}; }

void BM_SnapBaselineScreenPass(benchmark::State& state) {
  SnapDrawing& s = Drawing();
  platform::ImageDC dc(kWidth, kHeight);
  for (auto _ : state) s.doc.DrawAllEntities(&dc, &s.view, nullptr, 0, nullptr);
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SnapBaselineScreenPass)->Unit(benchmark::kMillisecond);

void BM_SnapGravity(benchmark::State& state) {
  SnapDrawing& s = Drawing();
  for (auto _ : state) {
    PointRecord p = Probe();
    benchmark::DoNotOptimize(SnapToNearestPoint(&s.view, p));
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SnapGravity)->Unit(benchmark::kMillisecond);

void BM_SnapIntersect1(benchmark::State& state) {
  SnapDrawing& s = Drawing();
  for (auto _ : state) {
    PointRecord p = Probe();
    benchmark::DoNotOptimize(SnapToIntersection(&s.view, p));
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SnapIntersect1)->Unit(benchmark::kMillisecond);

}  // namespace
