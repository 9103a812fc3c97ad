// One Parallel preview computation on a 400,000-entity drawing, which must
// cost less than a frame at 60 Hz (16.7 ms): the first one of a command,
// which picks the source among all entities, and the ones after it, which
// take the remembered source. The source is a 200-point polyline added
// after the mixed drawing; beside it the parallel of one of the drawing's
// own 8-point polylines, and a Tickmark run on the long polyline.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/create/cmdsave.h"
#include "commands/edit/cmdexec.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace {

constexpr std::int32_t kEntities = 400000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::uint16_t kCmdParallel = 10328;
constexpr std::uint16_t kCmdTickmark = 10606;
constexpr int kAtPoint = 0;
constexpr int kSourcePoints = 200;
// The long polyline lies above the mixed drawing's 3000 x 1200 field.
constexpr double kSourceY = 1500.0;

struct ParallelDrawing {
  ParallelDrawing() {
    benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    benchdrawing::BuildMixedDrawing(doc, kEntities - 1);
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    for (int i = 0; i < kSourcePoints; ++i)
      buffer[static_cast<std::size_t>(i)] = PointRecord{10.0 * i, kSourceY + 20.0 * std::sin(i * 0.1), 0.0, 0.0, 0};
    doc.AddEntity(kEntVector, buffer.data(), kSourcePoints, std::string(), 0);
    HalvApp()->m_pMainWnd->SetActiveChildView(&view);
  }
  ~ParallelDrawing() { HalvApp()->m_pMainWnd->SetActiveChildView(nullptr); }

  // One preview computation for the pick and position; 1 when it gave a copy.
  int Compute(const PointRecord& pick, const PointRecord& position) {
    work[0] = pick;
    work[1] = position;
    std::uint16_t type = kCmdParallel;
    std::int32_t count = 2;
    return CHALVCmdExec(&doc).ComputeParallel(type, work.data(), count, kAtPoint);
  }

  CHALVDoc doc;
  CHALVView view{&doc};
  std::vector<PointRecord> work = std::vector<PointRecord>(PointWorkBuffer::kCapacity);
};

// The pick on the long polyline's first segment and a position above it.
const PointRecord kPick{5.0, kSourceY + 1.0, 0.0, 0.0, 0};
const PointRecord kPosition{500.0, kSourceY + 60.0, 0.0, 0.0, 0};
// A pick on one of the drawing's own 8-point polylines (entity 3).
const PointRecord kSmallPick{0.15, 0.25, 0.0, 0.0, 0};
const PointRecord kSmallPosition{0.5, 2.0, 0.0, 0.0, 0};

void BM_ParallelPreviewFirstPick(benchmark::State& state) {
  ParallelDrawing d;
  for (auto _ : state) {
    d.doc.PushCommandEntry(kCmdParallel, 0);
    if (!d.Compute(kPick, kPosition)) state.SkipWithError("no parallel computed");
    d.doc.PopCommandEntry();
  }
}
BENCHMARK(BM_ParallelPreviewFirstPick)->Unit(benchmark::kMillisecond);

void BM_ParallelPreviewRemembered(benchmark::State& state) {
  ParallelDrawing d;
  d.doc.PushCommandEntry(kCmdParallel, 0);
  if (!d.Compute(kPick, kPosition)) state.SkipWithError("no parallel computed");
  for (auto _ : state) benchmark::DoNotOptimize(d.Compute(kPick, kPosition));
  d.doc.PopCommandEntry();
}
BENCHMARK(BM_ParallelPreviewRemembered)->Unit(benchmark::kMillisecond);

void BM_ParallelPreviewSmallPolyline(benchmark::State& state) {
  ParallelDrawing d;
  for (auto _ : state) {
    d.doc.PushCommandEntry(kCmdParallel, 0);
    if (!d.Compute(kSmallPick, kSmallPosition)) state.SkipWithError("no parallel computed");
    d.doc.PopCommandEntry();
  }
}
BENCHMARK(BM_ParallelPreviewSmallPolyline)->Unit(benchmark::kMillisecond);

// Tickmark on the long polyline (101 marks), the marks taken back after
// every run outside the timing.
void BM_TickmarkLongPolyline(benchmark::State& state) {
  ParallelDrawing d;
  const std::int32_t entities = d.doc.GetEntityCount();
  const std::int32_t points = d.doc.GetPointCount();
  const std::int32_t stringBytes = d.doc.Strings().GetLastUsedByte();
  for (auto _ : state) {
    d.work[0] = kPick;
    d.doc.PushCommandEntry(kCmdTickmark, 0);
    if (!CHALVCmdSave(&d.doc).TickMark(d.work.data(), 1)) state.SkipWithError("no marks");
    d.doc.PopCommandEntry();
    state.PauseTiming();
    d.doc.DropEntitiesFrom(entities, points, stringBytes);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TickmarkLongPolyline)->Unit(benchmark::kMillisecond);

}  // namespace
