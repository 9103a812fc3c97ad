// Expansion speed of the curve generators in the 5000-point work buffer.

#include <benchmark/benchmark.h>

#include <cmath>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "frame/curvework.h"
#include "core/pointbuffer.h"
#include "frame/mainframe.h"

namespace {

// A full circle from its 2-point definition at the given density.
void BM_CurveExpandCircle(benchmark::State& state) {
  PointWorkBuffer buffer;
  const int steps = static_cast<int>(state.range(0));
  for (auto _ : state) {
    buffer[0] = PointRecord{0, 0, 0, 0, 0};
    buffer[1] = PointRecord{25, 0, 0, 0, 0};
    int count = 2;
    ExpandArc(buffer.data(), count, steps);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * (2 * steps + 1));
}
BENCHMARK(BM_CurveExpandCircle)->Arg(18)->Arg(180);

// A tilted elliptical arc from its full 7-point definition.
void BM_CurveExpandEllipse(benchmark::State& state) {
  PointWorkBuffer buffer;
  const int steps = static_cast<int>(state.range(0));
  const PointRecord def[7] = {{0, 0, 0, 0, 0},  {30, 0, 10, 0, 0}, {0, 10, 0, 0, 0}, {30, 0, 10, 0, 0},
                              {0, 10, 0, 0, 0}, {30, 0, 10, 0, 0}, {0, 10, 0, 0, 0}};
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) buffer[i] = def[i];
    int count = 7;
    ExpandEllipse(kEntEllipse, buffer.data(), count, steps);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * (2 * steps + 1));
}
BENCHMARK(BM_CurveExpandEllipse)->Arg(18)->Arg(180);

// A 200-point curve; the argument is the point budget (200: one step per
// span, 2400: twelve).
void BM_CurveExpandSpline200(benchmark::State& state) {
  benchdrawing::RunApp();  // the run's one application object
  PointWorkBuffer buffer;
  const int budget = static_cast<int>(state.range(0));
  int produced = 0;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) buffer[i] = PointRecord{i * 2.0, 10.0 * std::sin(i * 0.3), 0.1 * i, 0, 0};
    int count = 200;
    ExpandSplineCurve(buffer.data(), count, nullptr, budget);
    produced = count;
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * produced);
}
BENCHMARK(BM_CurveExpandSpline200)->Arg(200)->Arg(2400);

// An 8-point Bezier chain at 36 points per segment.
void BM_CurveExpandBezierChain(benchmark::State& state) {
  benchdrawing::RunApp();  // the run's one application object
  PointWorkBuffer buffer;
  const PointRecord chain[8] = {{0, 0, 0, 0, 0},  {2, 3, 0, 0, 0},  {10, 0, 0, 0, 0}, {12, 3, 0, 0, 0},
                                {20, 0, 0, 0, 0}, {22, -3, 0, 0, 0}, {30, 0, 0, 0, 0}, {33, 3, 0, 0, 0}};
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) buffer[i] = chain[i];
    int count = 8;
    ExpandBezierChain(buffer.data(), count, 36);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_CurveExpandBezierChain);

}  // namespace
