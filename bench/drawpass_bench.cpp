// The screen pass over a whole drawing into a 1920 x 1080 image: lines,
// arcs and curves, and a pass in which most entities lie outside the view
// (they should cost only the extents test).

#include <benchmark/benchmark.h>

#include <cmath>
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
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// An application, a 2-D drawing and its view at one pixel per unit, centred
// on the image.
struct DrawingSetup {
  DrawingSetup() {
    benchdrawing::RunApp();  // the run's one application object
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
  }

  // Draws the whole drawing once; clipBox in view coordinates or null.
  void Pass(platform::DeviceContext& dc, const double* clipBox, int drawFlags = 0) {
    doc.DrawAllEntities(&dc, &view, clipBox, drawFlags, nullptr);
  }

  CHALVDoc doc;
  CHALVView view{&doc};
  std::vector<PointRecord> buffer = std::vector<PointRecord>(PointWorkBuffer::kCapacity);
};

// Lines scattered over the image (a fixed pseudo-random walk).
void AddLines(DrawingSetup& s, int count, double offsetX) {
  unsigned seed = 12345;
  auto next = [&seed](double range) {
    seed = seed * 1103515245u + 12345u;
    return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
  };
  for (int i = 0; i < count; ++i) {
    const double x = next(kWidth - 40) + offsetX, y = next(kHeight - 40);
    s.buffer[0] = P(x, y);
    s.buffer[1] = P(x + next(40), y + next(40));
    s.doc.AddEntity(kEntVector, s.buffer.data(), 2, std::string(), 0);
  }
}

void BM_ScreenPassLines(benchmark::State& state) {
  DrawingSetup s;
  AddLines(s, static_cast<int>(state.range(0)), 0.0);
  platform::ImageDC dc(kWidth, kHeight);
  for (auto _ : state) s.Pass(dc, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScreenPassLines)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The same pass as the views run it: polling for Esc between entities.
void BM_ScreenPassLinesPollingEsc(benchmark::State& state) {
  DrawingSetup s;
  AddLines(s, 100000, 0.0);
  platform::ImageDC dc(kWidth, kHeight);
  for (auto _ : state) s.Pass(dc, nullptr, kDrawBreakOnEsc);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScreenPassLinesPollingEsc)->Unit(benchmark::kMillisecond);

void BM_ScreenPassArcs(benchmark::State& state) {
  DrawingSetup s;
  for (int i = 0; i < 10000; ++i) {
    const double x = (i % 100) * 18.0 - 900.0, y = (i / 100) * 10.0 - 500.0;
    s.buffer[0] = P(x, y);
    s.buffer[1] = P(x + 8.0, y);
    s.buffer[2] = P(x, y + 8.0);
    s.doc.AddEntity(kEntCircleArc, s.buffer.data(), 3, std::string(), 0);
  }
  platform::ImageDC dc(kWidth, kHeight);
  for (auto _ : state) s.Pass(dc, nullptr);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScreenPassArcs)->Unit(benchmark::kMillisecond);

void BM_ScreenPassCurves(benchmark::State& state) {
  DrawingSetup s;
  for (int i = 0; i < 10000; ++i) {
    const double x = (i % 100) * 18.0 - 900.0, y = (i / 100) * 10.0 - 500.0;
    s.buffer[0] = P(x, y);
    s.buffer[1] = P(x + 5.0, y + 6.0);
    s.buffer[2] = P(x + 10.0, y);
    s.buffer[3] = P(x + 15.0, y + 6.0);
    s.doc.AddEntity(kEntCurve, s.buffer.data(), 4, std::string(), 0);
  }
  platform::ImageDC dc(kWidth, kHeight);
  for (auto _ : state) s.Pass(dc, nullptr);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScreenPassCurves)->Unit(benchmark::kMillisecond);

// 100,000 lines of which 95 % lie far to the right of the view: the clip
// box test against their stored extents is all they should cost.
void BM_ScreenPassMostlyOutside(benchmark::State& state) {
  DrawingSetup s;
  AddLines(s, 5000, 0.0);
  AddLines(s, 95000, 50000.0);
  platform::ImageDC dc(kWidth, kHeight);
  const double clip[4] = {0.0, 0.0, double(kWidth), double(kHeight)};
  for (auto _ : state) s.Pass(dc, clip);
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ScreenPassMostlyOutside)->Unit(benchmark::kMillisecond);

}  // namespace
