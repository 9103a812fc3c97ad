// One drag image of a selection of 10,000 entities on a painted
// 1024 x 768 view: built in full with no mouse move waiting, and with a
// move waiting that has gone more than the break distance. The image must
// stop within one entity of the waiting move, so the second costs the
// fixed work of the image (the selection's extents, save-under, fill, mask,
// composition, the copy of the client) and nothing per entity; the
// extents alone are measured beside them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/drawall.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/window/messages.h"
#include "view/halvview.h"
#include "view/preview/dragimage.h"

namespace {

constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;
constexpr std::int32_t kEntities = 10000;
constexpr platform::IntPoint kPointer{512, 384};

// A painted view of 10,000 selected short lines spread over the window.
struct DragDrawing {
  DragDrawing() {
    bench.app.m_crPaperColor = 0x02FFFFFF;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bShowGrid = false;
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    for (std::int32_t i = 0; i < kEntities; ++i) {
      const double x = -450.0 + static_cast<double>(i % 100) * 9.0;
      const double y = -330.0 + static_cast<double>(i / 100) * 6.6;
      points[0] = PointRecord{x, y, 0.0, 0.0, 0};
      points[1] = PointRecord{x + 6.0, y + 4.0, 0.0, 0.0, 0};
      doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0);
      doc.SetEntityColor(i, 0x02000000 | (i % 200));
      doc.SetEntityFlags(i, kMarkSelected);
    }
    doc.RebuildSelectionList();
    doc.Handles().count = 1;
    doc.Handles().points[0] = PointRecord{0.0, 0.0, 0.0, 1.0, 0};
    doc.m_wRunningCommand = kCmdMoveSelectionDrag;
    bench.frame.SetActiveChildView(&view);
    view.SetClientSize(kClientWidth, kClientHeight);
    view.OnInitialUpdate();
    view.cursorFeedback = 0;
    view.Invalidate(true);
    view.UpdateWindowNow();
  }
  ~DragDrawing() { bench.frame.SetActiveChildView(nullptr); }

  void DropQueued() {
    platform::Message drop;
    while (bench.app.m_messageLoop.PeekMessage(drop, platform::kPmRemove)) {
    }
  }
  int BuildImage() {
    std::unique_ptr<platform::MemoryDC> dc = view.GetWindowDC();
    const int result = DrawSelectionDragImage(dc.get(), &view, doc.Handles().points[0], 0, 0, nullptr, 0.0);
    view.ReleaseWindowDC(std::move(dc));
    return result;
  }

  benchdrawing::BenchApp bench;
  CHALVDoc doc;
  CHALVView view{&doc};
};

void BuildDragImage(benchmark::State& state, bool moveWaiting) {
  DragDrawing drawing;
  drawing.DropQueued();
  drawing.view.lastMovePos = kPointer;
  if (moveWaiting)
    drawing.bench.app.m_messageLoop.PostMessage(platform::kNoWindow, platform::kWmMouseMove, 0,
                                                platform::MakeLParam(kPointer.x + kDragImageBreakDistance + 1,
                                                                     kPointer.y));
  for (auto _ : state) benchmark::DoNotOptimize(drawing.BuildImage());
  drawing.DropQueued();
  state.counters["entities"] = kEntities;
}

void BM_DragImage10kNoMoveWaiting(benchmark::State& state) { BuildDragImage(state, false); }
void BM_DragImage10kMoveWaiting(benchmark::State& state) { BuildDragImage(state, true); }

// The part of every image that comes before the entity loop and does not
// stop for the mouse: the selection's view extents.
void BM_SelectionViewExtents10k(benchmark::State& state) {
  DragDrawing drawing;
  double min[3] = {0.0, 0.0, 0.0};
  double max[3] = {0.0, 0.0, 0.0};
  for (auto _ : state) {
    drawing.doc.ComputeDrawingExtents(drawing.view, min, max, 1, 0);
    benchmark::DoNotOptimize(min[0]);
  }
}

BENCHMARK(BM_DragImage10kNoMoveWaiting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragImage10kMoveWaiting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionViewExtents10k)->Unit(benchmark::kMillisecond);

}  // namespace
