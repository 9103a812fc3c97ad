// One computation of the Circle Tangent to 2 Lines rubber band on a drawing
// of 400,000 entities, as each mouse move runs it: the first line is kept
// by the running command, the second is picked at the cursor. It is meant
// to cost less than one frame at 60 Hz.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kEntities = 400000;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// 400,000 entities: two long crossing lines and short scattered lines (a
// fixed pseudo-random walk) around them, in the frame's active view at one
// pixel per unit.
struct CrossingDrawing {
  explicit CrossingDrawing(std::int32_t entities) {
    CHALVApp& app = benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    app.m_pMainWnd->SetActiveChildView(&view);
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    const auto line = [&](PointRecord a, PointRecord b) {
      buffer[0] = a;
      buffer[1] = b;
      doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    };
    line(P(-900, 0), P(900, 0));
    line(P(0, -500), P(0, 500));
    unsigned seed = 12345;
    auto next = [&seed](double range) {
      seed = seed * 1103515245u + 12345u;
      return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
    };
    for (std::int32_t i = 2; i < entities; ++i) {
      const double x = next(kWidth - 40), y = next(kHeight - 40);
      line(P(x, y), P(x + next(40), y + next(40)));
    }
  }
  ~CrossingDrawing() { HalvApp()->m_pMainWnd->SetActiveChildView(nullptr); }

  CHALVDoc doc;
  CHALVView view{&doc};
};

// Argument: the entities of the drawing; the run of 2 (the crossing lines
// alone) shows what the construction costs beside the pick at the cursor.
void BM_CircleTangentTo2LinesPreview(benchmark::State& state) {
  const auto entities = static_cast<std::int32_t>(state.range(0));
  CrossingDrawing d(entities);
  if (d.doc.GetEntityCount() != entities || !d.doc.PushCommandEntry(kCmdCircleTangentTo2Lines, 0)) {
    state.SkipWithError("no drawing");
    return;
  }
  PointWorkBuffer buffer;
  // The first point on the x axis, the cursor moving along the y axis.
  int step = 0;
  for (auto _ : state) {
    buffer[0] = P(300.0, 0.0);
    buffer[1] = P(0.0, 100.0 + (step++ % 200));
    if (!CHALVCmdSave(&d.doc).ComputeCircleTangentTo2Lines(buffer.data(), 2)) {
      state.SkipWithError("no circle");
      break;
    }
    benchmark::DoNotOptimize(buffer[0]);
  }
}
BENCHMARK(BM_CircleTangentTo2LinesPreview)->Arg(kEntities)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
