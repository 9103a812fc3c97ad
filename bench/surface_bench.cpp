// A Smooth Surface Connect through 20 bent lines (36 planes between lines,
// 8 intermediate breaks), run through the dispatch with its picked points,
// beside the spline fits it needs measured alone: one guide spline through
// the 20 lines for each of the 37 columns (the connect fits each column's
// guide once for all its rows), and the fits of one guide per column and
// intermediate row. The connect is meant to cost at most twice the fits.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "view/draw/drawentity.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kSurfaceConnect = 10393;
constexpr int kSmooth = 2;
constexpr int kLines = 20;
constexpr int kPlanesBetween = 36;
constexpr int kBreaks = 8;
constexpr int kGuidePoints = 200;
constexpr double kSpacing = 40.0;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// Line i runs across at y = 40 i, bent and shifted a little more each time.
PointRecord LinePoint(int i, int k) { return P(k * 50.0 + (i % 3) * 7.0, i * kSpacing + (k == 1 ? 10.0 : 0.0)); }

struct LinesDrawing {
  LinesDrawing() : app(benchdrawing::RunApp()) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    for (int i = 0; i < kLines; ++i) {
      for (int k = 0; k < 3; ++k) buffer[static_cast<std::size_t>(k)] = LinePoint(i, k);
      doc.AddEntity(kEntVector, buffer.data(), 3, std::string(), 0);
    }
    doc.ClearUndoHistory();
    view.SetClientSize(1920, 1080);
    view.InitialiseViewParameters();
    // The window's surface is made, as a shown window has it, so that the
    // first connect timed does not make it.
    view.ReleaseWindowDC(view.GetWindowDC());
    app.m_pMainWnd->SetActiveChildView(&view);
    app.m_cmdOptions.connectType = kSmooth;
    app.m_cmdOptions.connectSegments1 = kPlanesBetween;
    app.m_cmdOptions.connectSegments2 = kBreaks;
  }
  ~LinesDrawing() { app.m_pMainWnd->SetActiveChildView(nullptr); }
  LinesDrawing(const LinesDrawing&) = delete;
  LinesDrawing& operator=(const LinesDrawing&) = delete;

  int Connect() {
    doc.ClearCommandStack();
    doc.PushCommandEntry(kSurfaceConnect, 0);
    std::vector<PointRecord> picks;
    for (int i = 0; i < kLines; ++i) picks.push_back(LinePoint(i, 0));
    doc.SetCommandPoints(picks.data(), kLines);
    return doc.DispatchCommand(kSurfaceConnect, 0);
  }

  CHALVApp& app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// The baseline: the column splines alone, through as many points as lines.
void BM_SmoothConnectSplineFits(benchmark::State& state) {
  benchdrawing::RunApp();
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  for (auto _ : state) {
    for (int column = 0; column <= kPlanesBetween; ++column) {
      for (int i = 0; i < kLines; ++i) buffer[static_cast<std::size_t>(i)] = P(column * 2.5 + (i % 3) * 7.0, i * kSpacing);
      int n = kLines;
      ExpandSplineCurve(buffer.data(), n, nullptr, kGuidePoints);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
}
BENCHMARK(BM_SmoothConnectSplineFits)->Unit(benchmark::kMicrosecond);

// For comparison: one fit per column for every intermediate row, as many
// as a connect that fitted each row's guides afresh would make.
void BM_SmoothConnectSplineFitsPerRow(benchmark::State& state) {
  benchdrawing::RunApp();
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  for (auto _ : state) {
    for (int row = 0; row < (kLines - 1) * kBreaks; ++row)
      for (int column = 0; column <= kPlanesBetween; ++column) {
        for (int i = 0; i < kLines; ++i)
          buffer[static_cast<std::size_t>(i)] = P(column * 2.5 + (i % 3) * 7.0, i * kSpacing);
        int n = kLines;
        ExpandSplineCurve(buffer.data(), n, nullptr, kGuidePoints);
        benchmark::DoNotOptimize(buffer.data());
      }
  }
}
BENCHMARK(BM_SmoothConnectSplineFitsPerRow)->Unit(benchmark::kMicrosecond);

void BM_SmoothConnectOf20Lines(benchmark::State& state) {
  LinesDrawing d;
  const std::int32_t entities = d.doc.GetEntityCount();
  const std::int32_t points = d.doc.GetPointCount();
  const std::int32_t strings = d.doc.Strings().GetLastUsedByte();
  for (auto _ : state) {
    if (d.Connect() != 1) {
      state.SkipWithError("the connect failed");
      break;
    }
    state.PauseTiming();
    d.doc.DropEntitiesFrom(entities, points, strings);
    d.doc.ClearUndoHistory();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SmoothConnectOf20Lines)->Unit(benchmark::kMicrosecond);

// The share of the connect that is drawing: the grid it makes drawn alone,
// as the connect draws it (the header draws its rows), into an image of the
// view's size.
void BM_SmoothConnectGridDrawnAlone(benchmark::State& state) {
  LinesDrawing d;
  const std::int32_t header = d.doc.GetEntityCount();
  if (d.Connect() != 1) {
    state.SkipWithError("the connect failed");
    return;
  }
  platform::ImageDC dc(1920, 1080);
  for (auto _ : state) benchmark::DoNotOptimize(DrawEntity(&dc, &d.view, header, 1, 0, nullptr));
  state.counters["rows"] = d.doc.GetEntityPointCount(header);
}
BENCHMARK(BM_SmoothConnectGridDrawnAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
