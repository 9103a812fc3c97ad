// Speed of the parallel of a closed outline as the size of the point list
// grows: the self-crossing cut compares every segment with every other one,
// the bounding boxes rejecting most pairs first.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/offset.h"

namespace {

class CountingCanvas : public WidePolylineCanvas {
 public:
  void DrawPolyline(const PointRecord*, int count) override { points += count; }
  long points = 0;
};

// A closed outline of n points on a wavy circle: turns of both signs, so
// the parallel runs through the runs, their joins and the closing join.
std::vector<PointRecord> WavyOutline(int n) {
  std::vector<PointRecord> points;
  for (int i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * i / n;
    const double r = 100.0 + 4.0 * std::sin(40.0 * t);
    points.push_back(PointRecord{r * std::cos(t), r * std::sin(t), 0.0, 0.0, 0});
  }
  return points;
}

void BM_OffsetClosedOutline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<PointRecord> outline = WavyOutline(n);
  std::vector<PointRecord> points(outline.size());
  CountingCanvas canvas;
  for (auto _ : state) {
    points = outline;
    BuildWidePolyline(&canvas, nullptr, EntityRecord{}, points.data(), n, 1, 1, 1.0, PlaneRotation{1.0, 0.0, 1.0, 0.0});
  }
  benchmark::DoNotOptimize(canvas.points);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_OffsetClosedOutline)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace
