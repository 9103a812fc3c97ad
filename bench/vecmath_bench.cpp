/*
 * Measures applying one 4x4 matrix to 5,000 points in three ways: in bulk into a second buffer, in
 * bulk over the source itself, and point by point into a four-component result. All three start
 * from the same points and matrix, prepared before timing, and report points as items, so their
 * rates compare directly.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/vecmath.h"
#include "core/records.h"

namespace {

// A full work buffer of points, as the drawing and extents loops pass.
constexpr int kBufferPoints = 5000;

std::vector<PointRecord> MakePoints() {
  std::vector<PointRecord> points(kBufferPoints);
  for (int i = 0; i < kBufferPoints; ++i) {
    // Point 4, for example, is (2, -1, 0.5); the last field cycles through 0 to 3.
    points[i] = PointRecord{i * 0.5, i * -0.25, i * 0.125, 1.0,
                            static_cast<std::uint8_t>(i & 3)};
  }
  return points;
}

void ViewMatrix(double* m) {
  Matrix4 step;
  // Writes m first, since the multiplications below combine into what it already holds; step is
  // overwritten before each use.
  RotationZMatrix4(0.3, m);
  RotationXMatrix4(1.1, step);
  PreMultiplyMatrix4(m, step);
  TranslationMatrix4(Vector3{10, -20, 5}, step);
  PreMultiplyMatrix4(m, step);
}

void BM_TransformPointsSeparate(benchmark::State& state) {
  const std::vector<PointRecord> source = MakePoints();
  std::vector<PointRecord> destination(kBufferPoints);
  Matrix4 m;
  ViewMatrix(m);
  for (auto _ : state) {
    TransformPoints(m, source.data(), destination.data(), kBufferPoints);
    benchmark::DoNotOptimize(destination.data());
    // Makes the compiler treat the buffer as read, so the stores cannot be dropped between
    // iterations.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBufferPoints);
}
BENCHMARK(BM_TransformPointsSeparate);

void BM_TransformPointsInPlace(benchmark::State& state) {
  std::vector<PointRecord> points = MakePoints();
  Matrix4 m;
  ViewMatrix(m);
  for (auto _ : state) {
    // Each pass transforms the result of the one before, so the coordinates move on from their
    // starting values.
    TransformPoints(m, points.data(), points.data(), kBufferPoints);
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBufferPoints);
}
BENCHMARK(BM_TransformPointsInPlace);

void BM_TransformPointH(benchmark::State& state) {
  const std::vector<PointRecord> points = MakePoints();
  Matrix4 m;
  ViewMatrix(m);
  for (auto _ : state) {
    Vector4 out;
    for (const PointRecord& p : points) {
      TransformPointH(m, p, &out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBufferPoints);
}
BENCHMARK(BM_TransformPointH);

}  // namespace
