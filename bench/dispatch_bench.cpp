// An immediate command that changes nothing, through the document's
// dispatch (work buffer, undo attempt, case, the undo-mark pass), beside one
// plain pass over the undo marks, at growing drawing sizes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/mainframe.h"

namespace {

// Times a whole command dispatch against a bare JoinNewEntitiesToStep pass on identically built
// drawings of 10,000 to 400,000 lines. Both rates count drawing entities, so the two can be
// compared per entity at each size.
constexpr std::uint16_t kSetSelectionHandles = 10166;

struct Drawing {
  explicit Drawing(std::int32_t entities) {
    app.m_pMainWnd = &frame;
    doc.ResetDocument();
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    for (std::int32_t i = 0; i < entities; ++i) {
      buffer[0] = PointRecord{double(i), 0.0, 0.0, 0.0, 0};
      buffer[1] = PointRecord{double(i) + 1.0, 1.0, 0.0, 0.0, 0};
      doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    }
    // Cleared after the fill, so the loops don't start with undo history left from building the
    // drawing. The command entry and its point are then set up once, and the timed loop doesn't
    // renew them.
    doc.ClearUndoHistory();
    doc.PushCommandEntry(kSetSelectionHandles, 0);
    doc.AddCommandPoint(PointRecord{1.0, 1.0, 0.0, 0.0, 0});
  }
  // Members are destroyed in reverse order, frame before app, so without this the application
  // would still point at a dead frame.
  ~Drawing() { app.m_pMainWnd = nullptr; }
  CHALVApp app;
  CMainFrame frame;
  CHALVDoc doc;
};

void BM_DispatchOfCommandThatChangesNothing(benchmark::State& state) {
  Drawing d(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(d.doc.DispatchCommand(kSetSelectionHandles, 0));
  // Entities, not dispatches: 10 iterations at 10,000 lines count as 100,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DispatchOfCommandThatChangesNothing)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);

void BM_PlainUndoMarkPass(benchmark::State& state) {
  Drawing d(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) JoinNewEntitiesToStep(d.doc);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainUndoMarkPass)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMicrosecond);

}  // namespace
