// Auto trace of a 2,000 x 2,000 picture shown at that size. The baseline is
// the plain pass the trace cannot do without: every pixel read and tested
// against the colour list. Grid, outline and chains of a line drawing
// should stay within 3 x of it, and of a noise picture (every other pixel
// ink, the worst case for chains) within 10 x; making the entities (into a
// sink that keeps them) is timed apart.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/autotrace.h"

namespace {

// Side of the square test pictures in pixels: 2000 x 2000 makes 4,000,000 values of 4 bytes, about
// 16 MB each.
constexpr int kSide = 2000;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kInk = 0xFF000000u;

// Rectangles, circles and diagonals drawn 2 pixels wide.
const std::vector<std::uint32_t>& LineDrawing() {
  // Built once, on the first call, and handed out by reference. The benchmarks ask for it before
  // their timing loops, so drawing it is not measured.
  static const std::vector<std::uint32_t> pixels = [] {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kSide) * kSide, kWhite);
    auto set = [&](int x, int y) {
      // Rows lie one after another, so (x, y) is at y * kSide + x. The bounds test is needed: the
      // last rectangle (k = 19) starts at x = 1760 and would reach 2061, and the diagonal's second
      // pixel would land on x = 2000.
      if (x >= 0 && y >= 0 && x < kSide && y < kSide) p[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] = kInk;
    };
    for (int k = 0; k < 20; ++k) {
      const int x0 = 50 + 90 * k, y0 = 40 + 80 * k, w = 300, h = 200;
      for (int t = 0; t < 2; ++t) {
        for (int x = x0; x <= x0 + w; ++x) set(x, y0 + t), set(x, y0 + h + t);
        for (int y = y0; y <= y0 + h; ++y) set(x0 + t, y), set(x0 + w + t, y);
      }
      // The largest circle has radius 60 + 190 = 250, a circumference of about 1571 pixels, so
      // 4000 steps advance under half a pixel each and leave no gaps.
      for (int a = 0; a < 4000; ++a) {
        const double r = 60 + 10 * k, ang = a * 6.2831853 / 4000;
        set(1000 + static_cast<int>(r * std::cos(ang)), 1000 + static_cast<int>(r * std::sin(ang)));
      }
    }
    for (int i = 0; i < kSide; ++i) set(i, i), set(i + 1, i);
    return p;
  }();
  return pixels;
}

const std::vector<std::uint32_t>& Noise() {
  static const std::vector<std::uint32_t> pixels = [] {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(kSide) * kSide);
    // The fixed seed gives the same picture in every run, which keeps timings and chain counts
    // comparable.
    std::mt19937 random(3);
    for (std::uint32_t& v : p) v = (random() & 1) ? kInk : kWhite;
    return p;
  }();
  return pixels;
}

// The baseline and the grids test against this same list, so their times can be set against each
// other.
const core::TraceColourList kList{{0x000000u}};

void BM_AutoTraceBaselineReadAndTest(benchmark::State& state) {
  const core::TracePicture picture{kSide, kSide, LineDrawing()};
  for (auto _ : state) {
    std::size_t matches = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) matches += core::MatchesTraceColour(kList, picture.At(x, y));
    // Keeps the compiler from dropping the loops, as the sum is not used otherwise.
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_AutoTraceBaselineReadAndTest)->Unit(benchmark::kMillisecond);

void TraceGridOutlineChains(benchmark::State& state, const std::vector<std::uint32_t>& pixels) {
  const core::TracePicture picture{kSide, kSide, pixels};
  std::size_t chainCount = 0;
  for (auto _ : state) {
    // The grid is made afresh in each pass because the outline step works on it in place; reusing
    // it would time an already thinned grid.
    std::vector<std::uint8_t> grid = core::BuildTraceGrid(picture, kList);
    core::KeepOutlineCells(grid, kSide, kSide);
    std::vector<core::TraceChain> chains;
    core::TraceChains(grid, kSide, kSide, 0, 0, &chains);
    chainCount = chains.size();
    benchmark::DoNotOptimize(chains.data());
  }
  state.counters["chains"] = static_cast<double>(chainCount);
}
void BM_AutoTraceLineDrawingGridOutlineChains(benchmark::State& state) { TraceGridOutlineChains(state, LineDrawing()); }
void BM_AutoTraceNoiseGridOutlineChains(benchmark::State& state) { TraceGridOutlineChains(state, Noise()); }
BENCHMARK(BM_AutoTraceLineDrawingGridOutlineChains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoTraceNoiseGridOutlineChains)->Unit(benchmark::kMillisecond);

struct CountingSink : core::TraceSink {
  std::size_t points = 0, entities = 0;
  // The comma expression adds the points, counts the entity and then returns true; the points
  // themselves are not stored.
  bool AddPolyline(std::span<const core::TracePoint> v) override { return points += v.size(), ++entities, true; }
  bool AddCurve(std::span<const core::TracePoint> v) override { return points += v.size(), ++entities, true; }
};

void MakeEntities(benchmark::State& state, const std::vector<std::uint32_t>& pixels) {
  const core::TracePicture picture{kSide, kSide, pixels};
  std::vector<std::uint8_t> grid = core::BuildTraceGrid(picture, kList);
  core::KeepOutlineCells(grid, kSide, kSide);
  std::vector<core::TraceChain> traced;
  // Traced once before the loop, so only the making of entities is timed.
  core::TraceChains(grid, kSide, kSide, 0, 0, &traced);
  std::size_t entities = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass gets its own copy, made with the clock stopped, so it starts from the same chains.
    // Freeing the copy at the end of the pass is still timed.
    std::vector<core::TraceChain> chains = traced;
    state.ResumeTiming();
    CountingSink sink;
    core::MakeTraceEntities(chains, core::TraceSettings{}, sink);
    entities = sink.entities;
  }
  state.counters["entities"] = static_cast<double>(entities);
}
void BM_AutoTraceLineDrawingEntities(benchmark::State& state) { MakeEntities(state, LineDrawing()); }
void BM_AutoTraceNoiseEntities(benchmark::State& state) { MakeEntities(state, Noise()); }
BENCHMARK(BM_AutoTraceLineDrawingEntities)->Unit(benchmark::kMillisecond);
// Runs exactly three passes rather than a number the library chooses from the measured time.
BENCHMARK(BM_AutoTraceNoiseEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
