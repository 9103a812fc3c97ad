// The nearest-entity pick and the vertex snap on a drawing of 400,000 lines,
// beside one screen pass of the same drawing into the view's back buffer:
// a snap is meant to cost less than that pass. The plain pick runs through
// the pick index; beside it the same pick walking every entity, and the
// pick right after an edit, which lays the index out anew.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/pickindex.h"
#include "view/pick/snapgrid.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kLines = 400000;
// The flags of the first pick of an intersection snap: vectors, curves,
// circles, planes and grid cells, segment ends, appended to the pick list.
constexpr std::int32_t kIntersectPickFlags = 0x310D;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// A 2-D drawing of scattered lines (a fixed pseudo-random walk) and its view
// at one pixel per unit, centred on the image, with a back buffer.
struct LineDrawing {
  explicit LineDrawing(std::int32_t count) {
    benchdrawing::RunApp();  // the run's one application object
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    unsigned seed = 12345;
    auto next = [&seed](double range) {
      seed = seed * 1103515245u + 12345u;
      return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
    };
    for (std::int32_t i = 0; i < count; ++i) {
      const double x = next(kWidth - 40), y = next(kHeight - 40);
      buffer[0] = P(x, y);
      buffer[1] = P(x + next(40), y + next(40));
      doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    }
  }

  // A probe off every vertex, so that the pick runs both of its phases.
  static PointRecord Probe() { return PointRecord{101.37, -57.91, 0.0, 1.0, 0}; }

  CHALVDoc doc;
  CHALVView view{&doc};
};

void BM_PickScreenPass(benchmark::State& state) {
  LineDrawing d(kLines);
  platform::ImageDC window(kWidth, kHeight);
  if (!d.view.CreateBackBuffer(&d.doc, &window, kWidth, kHeight)) {
    state.SkipWithError("no back buffer");
    return;
  }
  platform::MemoryDC memory(&window);
  memory.SelectBitmap(d.view.backBufferBitmap);
  for (auto _ : state) d.doc.DrawAllEntities(&memory, &d.view, nullptr, 0, nullptr);
  memory.SelectBitmap(nullptr);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PickScreenPass)->Unit(benchmark::kMillisecond);

// One pick as an intersection snap makes it (twice per snap).
void BM_PickEntityIntersectFlags(benchmark::State& state) {
  LineDrawing d(kLines);
  for (auto _ : state) {
    PointRecord probe[3] = {LineDrawing::Probe(), LineDrawing::Probe(), LineDrawing::Probe()};
    std::int32_t entity = -1, index = 0, part = 0;
    const PickRequest request{d.view, probe, &entity, &index, &part, kIntersectPickFlags, 0.0, nullptr, -1};
    benchmark::DoNotOptimize(PickEntity(request));
    d.doc.ClearPickList();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PickEntityIntersectFlags)->Unit(benchmark::kMillisecond);

// The plain nearest-line pick (flags 0, no aperture), found as walk says;
// with afterAnEdit the drawing changes before each pick, so that the pick
// index is laid out anew every time.
void PlainPicks(benchmark::State& state, PickWalk walk, bool afterAnEdit) {
  LineDrawing d(kLines);
  for (auto _ : state) {
    if (afterAnEdit) NoteGeometryChanged(d.doc);
    PointRecord probe = LineDrawing::Probe();
    std::int32_t entity = -1, index = 0;
    const PickRequest request{d.view, &probe, &entity, &index, nullptr, 0, 0.0, nullptr, -1};
    benchmark::DoNotOptimize(PickEntityBy(request, walk));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_PickEntityPlain(benchmark::State& state) { PlainPicks(state, PickWalk::kAuto, false); }
BENCHMARK(BM_PickEntityPlain)->Unit(benchmark::kMillisecond);

void BM_PickEntityPlainEveryEntity(benchmark::State& state) { PlainPicks(state, PickWalk::kEveryEntity, false); }
BENCHMARK(BM_PickEntityPlainEveryEntity)->Unit(benchmark::kMillisecond);

void BM_PickEntityAfterAnEdit(benchmark::State& state) { PlainPicks(state, PickWalk::kAuto, true); }
BENCHMARK(BM_PickEntityAfterAnEdit)->Unit(benchmark::kMillisecond);

// The vertex snap (Gravity).
void BM_SnapToNearestPoint(benchmark::State& state) {
  LineDrawing d(kLines);
  for (auto _ : state) {
    PointRecord probe = LineDrawing::Probe();
    benchmark::DoNotOptimize(SnapToNearestPoint(&d.view, probe));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SnapToNearestPoint)->Unit(benchmark::kMillisecond);

}  // namespace
