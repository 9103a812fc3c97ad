// A Line's completion (its entity added, the drawing's undo generation
// advanced, the redo store emptied) beside one plain pass over the undo
// marks, at several drawing sizes: the completion should stay within twice
// the pass.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"

namespace {

constexpr std::uint16_t kLine = 10025;

struct LineDrawing {
  explicit LineDrawing(std::int32_t entities) {
    app.m_pMainWnd = &frame;
    doc.ResetDocument();
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    for (std::int32_t i = 0; i < entities; ++i) {
      buffer[0] = PointRecord{double(i), 0.0, 0.0, 0.0, 0};
      buffer[1] = PointRecord{double(i) + 1.0, 1.0, 0.0, 0.0, 0};
      doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    }
    doc.PushCommandEntry(kLine, 0);
    doc.AddCommandPoint(PointRecord{0.0, 0.0, 0.0, 0.0, 0});
    doc.AddCommandPoint(PointRecord{5.0, 5.0, 0.0, 0.0, 0});
  }
  ~LineDrawing() { app.m_pMainWnd = nullptr; }
  CHALVApp app;
  CMainFrame frame;
  CHALVDoc doc;
};

void BM_UndoMarkPass(benchmark::State& state) {
  LineDrawing d(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    d.doc.Entities().ForEach(0, d.doc.GetEntityCount(), [](EntityRecord& r, std::int32_t) {
      if (r.undoMark >= 0 && r.undoMark < 100) ++r.undoMark;
      return true;
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UndoMarkPass)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);

void BM_LineCompletion(benchmark::State& state) {
  LineDrawing d(static_cast<std::int32_t>(state.range(0)));
  const std::int32_t entities = d.doc.GetEntityCount();
  const std::int32_t points = d.doc.GetPointCount();
  const std::int32_t poolBytes = d.doc.Strings().GetLastUsedByte();
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.doc.CompleteDrawingCommand(kLine));
    // The drawing keeps its size: the new line goes again.
    state.PauseTiming();
    d.doc.DropEntitiesFrom(entities, points, poolBytes);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineCompletion)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);

}  // namespace
