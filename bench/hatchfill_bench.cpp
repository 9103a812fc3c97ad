// Hatch Fill: one cell of a square grid of lines (the search scans every
// line at each step, so the cost grows with the lines, not with their
// crossings), and a small rectangle beside a drawing of 400,000 entities far
// away, set against one screen pass of that drawing in the same run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "commands/create/hatchfill.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kCell = 10.0;
constexpr int kFarEntities = 400000;
constexpr double kFarOffset = 100000.0;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

struct FillSetup {
  FillSetup() {
    benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
  }
  void Line(double x0, double y0, double x1, double y1) {
    buffer[0] = P(x0, y0);
    buffer[1] = P(x1, y1);
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
  }
  // One fill at (x, y); the hatch it adds is dropped outside the timing.
  void FillOnce(benchmark::State& state, double x, double y) {
    const std::int32_t entities = doc.GetEntityCount(), points = doc.GetPointCount();
    const std::int32_t text = doc.Strings().GetLastUsedByte();
    if (CHatchFill(&doc).Fill(P(x, y)) != 1) state.SkipWithError("no area found");
    state.PauseTiming();
    doc.DropEntitiesFrom(entities, points, text);
    state.ResumeTiming();
  }
  CHALVDoc doc;
  CHALVView view{&doc};
  std::vector<PointRecord> buffer = std::vector<PointRecord>(PointWorkBuffer::kCapacity);
};

void BM_HatchFillGridCell(benchmark::State& state) {
  FillSetup s;
  const int lines = static_cast<int>(state.range(0));
  const double side = (lines - 1) * kCell;
  for (int i = 0; i < lines; ++i) {
    s.Line(i * kCell, 0.0, i * kCell, side);
    s.Line(0.0, i * kCell, side, i * kCell);
  }
  const double middle = (lines / 2) * kCell + kCell / 2;
  for (auto _ : state) s.FillOnce(state, middle + 1.0, middle - 2.0);
  state.counters["lines"] = 2.0 * lines;
}
BENCHMARK(BM_HatchFillGridCell)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// A small rectangle, and 400,000 short lines far off to the right.
void BuildFarDrawing(FillSetup& s) {
  for (int i = 0; i < kFarEntities; ++i) {
    const double x = kFarOffset + (i % 1000) * 3.0, y = (i / 1000) * 3.0;
    s.Line(x, y, x + 2.0, y + 1.0);
  }
  s.Line(0, 0, 40, 0);
  s.Line(40, 0, 40, 30);
  s.Line(40, 30, 0, 30);
  s.Line(0, 30, 0, 0);
}

void BM_HatchFillBesideFarEntities(benchmark::State& state) {
  FillSetup s;
  BuildFarDrawing(s);
  for (auto _ : state) s.FillOnce(state, 20.0, 10.0);
}
BENCHMARK(BM_HatchFillBesideFarEntities)->Unit(benchmark::kMillisecond);

// The baseline: one screen pass of the same drawing.
void BM_ScreenPassBesideFarEntities(benchmark::State& state) {
  FillSetup s;
  BuildFarDrawing(s);
  platform::ImageDC dc(kWidth, kHeight);
  for (auto _ : state) s.doc.DrawAllEntities(&dc, &s.view, nullptr, 0, nullptr);
}
BENCHMARK(BM_ScreenPassBesideFarEntities)->Unit(benchmark::kMillisecond);

}  // namespace
