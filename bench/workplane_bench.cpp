// The working plane laid through a 400,000-entity drawing and taken off
// again, beside the baseline it is held to: one TransformPoints pass over
// every stored point of the same drawing, there and back.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "view/zoom.h"

namespace {

constexpr std::int32_t kEntities = 400000;
// A tilted plane with an in-plane angle, so every part of the transform
// (the arcs' sense check included) does its work.
const PointRecord kPlane[3] = {{0.0, 0.0, 0.0, 0.0, 0}, {10.0, 0.0, 5.0, 0.0, 0}, {0.0, 10.0, 3.0, 0.0, 0}};
constexpr double kTilt = 0.4;

struct PlaneDrawing {
  PlaneDrawing() {
    benchdrawing::RunApp();
    benchdrawing::BuildMixedDrawing(doc, kEntities);
  }
  CHALVDoc doc;
};

PlaneDrawing& Drawing() {
  static PlaneDrawing drawing;
  return drawing;
}

void BM_WorkingPlaneSetAndReset(benchmark::State& state) {
  PlaneDrawing& d = Drawing();
  CHALVZoom zoom(&d.doc);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zoom.SetWorkingPlane(kPlane, 3));
    zoom.ResetWorkingPlane();
  }
  state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_WorkingPlaneSetAndReset)->Unit(benchmark::kMillisecond);

// The baseline: every stored point read, rotated by TransformPoints and
// written back, there and back again.
void BM_TransformPointsBaseline(benchmark::State& state) {
  PlaneDrawing& d = Drawing();
  const std::int32_t count = d.doc.GetPointCount();
  std::vector<PointRecord> points(static_cast<std::size_t>(count));
  Matrix4 there;
  Matrix4 back;
  RotationXMatrix4(kTilt, there);
  RotationXMatrix4(-kTilt, back);
  for (auto _ : state) {
    for (const double* m : {there, back}) {
      d.doc.GetPoints(points.data(), count, 0);
      TransformPoints(m, points.data(), points.data(), count);
      d.doc.PutPoints(points.data(), count, 0, 1);
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntities * 2);
}
BENCHMARK(BM_TransformPointsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
