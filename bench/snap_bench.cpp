// The object snaps over a 400,000-entity drawing: a Gravity snap (every
// vertex of the drawing compared) and an Intersect-1 snap beside a crossing
// (two picks over the drawing and their intersection), each against one
// screen pass of the same drawing into a 1920 x 1080 image, the limit they
// are held to; and Intersect-1 where no partner meets the first entity,
// which re-picks up to its bound of 60 partners.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/drawall.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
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
    // Two short lines that cross beside the probe, in the middle of the
    // mixed drawing (whose own lines of one row run parallel).
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    buffer[0] = PointRecord{1500.0, 900.75, 0.0, 0.0, 0};
    buffer[1] = PointRecord{1500.8, 900.75, 0.0, 0.0, 0};
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    buffer[0] = PointRecord{1500.45, 900.4, 0.0, 0.0, 0};
    buffer[1] = PointRecord{1500.45, 901.1, 0.0, 0.0, 0};
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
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

// Beside the two crossing lines in the middle of the drawing.
PointRecord Probe() { return PointRecord{1500.4, 900.7, 0.0, 0.0, 0}; }
// Among parallel lines only: every partner fails, so the snap tries the
// most partners it takes (60) before it gives up.
PointRecord ParallelProbe() { return PointRecord{600.4, 300.7, 0.0, 0.0, 0}; }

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

void BM_SnapIntersect1AmongParallels(benchmark::State& state) {
  SnapDrawing& s = Drawing();
  for (auto _ : state) {
    PointRecord p = ParallelProbe();
    benchmark::DoNotOptimize(SnapToIntersection(&s.view, p));
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_SnapIntersect1AmongParallels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
