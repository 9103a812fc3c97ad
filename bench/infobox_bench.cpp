// The Info box on a drawing of 400,000 entities whose last entity is a
// line of 4999 points (the most a line holds), for four selections: the last entity, three of two
// kinds, 200, and 100,000 entities.
//
// - The panel choice (ExpandPanelMode, read from the selection summary)
//   should stay within twice the same run's plain pass over the selection
//   list, for any selection.
// - The whole refresh with the panel refilled (offscreen platform) should
//   stay under 0.5 ms.
// - A drag step that moves a point of the selected 4999-point line (the
//   point written and the extents updated) plus the idle check that
//   refreshes the shown panel should cost under 1 ms more than the step
//   alone.
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/window/window.h"
#include "ui/infobox/infopanel.h"

namespace {

constexpr std::int32_t kEntities = 400000;
// The longest line an entity can hold: one point below the work buffer's
// 5000.
constexpr int kLongLinePoints = PointWorkBuffer::kCapacity - 1;

// The drawing for the whole run: the mix, then the long line as its last
// entity (400,000 in all).
CHALVDoc* Drawing() {
  static std::unique_ptr<CHALVDoc> doc = [] {
    benchdrawing::RunApp();
    auto d = std::make_unique<CHALVDoc>();
    benchdrawing::BuildMixedDrawing(*d, kEntities - 1);
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    for (int i = 0; i < kLongLinePoints; ++i)
      points[static_cast<std::size_t>(i)] = PointRecord{i * 0.1, (i % 7) * 0.2, 0.0, 0.0, 0};
    d->AddEntity(kEntVector, points.data(), kLongLinePoints, std::string(), 0);
    return d;
  }();
  return doc->GetEntityCount() == kEntities ? doc.get() : nullptr;
}

// The selection of the benchmark's argument: 1 (the last entity), 3 (two
// lines and a text), 200 or 100,000 entities spread over the drawing, or
// kOneCircle (one arc, whose panel measures its area at every refresh).
constexpr std::int64_t kOneCircle = -1;
void SelectFor(CHALVDoc& doc, std::int64_t count) {
  doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox | kMarkSelected);
  if (count == 1) {
    doc.OrEntityFlags(kEntities - 1, kMarkSelected);
  } else if (count == kOneCircle) {
    doc.OrEntityFlags(7, kMarkSelected);  // every 20 entities from the 7th is an arc
  } else if (count == 3) {
    for (std::int32_t e : {0, 1, 10}) doc.OrEntityFlags(e, kMarkSelected);  // entity 10 is a text
  } else {
    const std::int32_t step = kEntities / static_cast<std::int32_t>(count);
    for (std::int32_t e = 0; e < kEntities; e += step) doc.OrEntityFlags(e, kMarkSelected);
  }
  doc.RebuildSelectionList();
}

void SetSelectionLabel(benchmark::State& state) {
  state.counters["selected"] = static_cast<double>(state.range(0));
  state.counters["entities"] = kEntities;
}

void BM_InfoPanelModeDecision(benchmark::State& state) {
  CHALVDoc* doc = Drawing();
  if (!doc) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  SelectFor(*doc, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ExpandPanelMode(*doc));
  SetSelectionLabel(state);
}
BENCHMARK(BM_InfoPanelModeDecision)->Arg(1)->Arg(3)->Arg(200)->Arg(100000);

// The floor the decision is held to: one pass over the selection list.
void BM_SelectionListPass(benchmark::State& state) {
  CHALVDoc* doc = Drawing();
  if (!doc) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  SelectFor(*doc, state.range(0));
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::int32_t e : doc->GetSelectionListIndices()) sum += e;
    benchmark::DoNotOptimize(sum);
  }
  SetSelectionLabel(state);
}
BENCHMARK(BM_SelectionListPass)->Arg(1)->Arg(3)->Arg(200)->Arg(100000);

// The main frame's window up with the drawing active and the panel of the
// selection shown, for a scope.
class ShownPanel {
 public:
  explicit ShownPanel(std::int64_t count) : frame_(*benchdrawing::RunApp().m_pMainWnd) {
    doc_ = Drawing();
    if (!doc_ || !benchdrawing::EnsureWindowSystem()) return;
    if (!frame_.Window() && !frame_.LoadFrame()) return;
    frame_.Window()->Show();
    frame_.SetActiveChildDocument(doc_);
    SelectFor(*doc_, count);
    std::int32_t first = -1;
    if (!doc_->FindFirstSelected(first)) return;
    EntityRecord record{};
    doc_->GetEntityRecord(first, record);
    frame_.CreateInfoBoxPanel(record, ExpandPanelMode(*doc_));
    platform::ProcessPendingEvents();
    ready_ = frame_.CurrentInfoPanel() != nullptr;
  }
  ~ShownPanel() {
    frame_.DestroyInfoPanel();
    frame_.SetActiveChildDocument(nullptr);
    platform::ProcessPendingEvents();
  }
  ShownPanel(const ShownPanel&) = delete;
  ShownPanel& operator=(const ShownPanel&) = delete;
  bool Ready() const { return ready_; }
  CHALVDoc& Doc() { return *doc_; }
  CMainFrame& Frame() { return frame_; }

 private:
  CMainFrame& frame_;
  CHALVDoc* doc_ = nullptr;
  bool ready_ = false;
};

void BM_InfoBoxRefreshWithPanelRefilled(benchmark::State& state) {
  ShownPanel shown(state.range(0));
  if (!shown.Ready()) {
    state.SkipWithError("no window system, drawing or panel");
    return;
  }
  for (auto _ : state) shown.Frame().RefreshInfoBox();
  state.counters["panelKind"] = shown.Frame().m_nInfoPanelKind;
  SetSelectionLabel(state);
  if (state.range(0) == kOneCircle) state.SetLabel("one arc, its area measured");
}
BENCHMARK(BM_InfoBoxRefreshWithPanelRefilled)
    ->Arg(1)
    ->Arg(3)
    ->Arg(200)
    ->Arg(100000)
    ->Arg(kOneCircle)
    ->Unit(benchmark::kMicrosecond);

// One drag step on the selected 4999-point line: a middle point moved by a
// little each time and the line's extents updated; with argument 1 the idle
// check follows, which sees the change and refreshes the Vector panel.
void BM_DragStepOfALongLine(benchmark::State& state) {
  ShownPanel shown(1);
  if (!shown.Ready()) {
    state.SkipWithError("no window system, drawing or panel");
    return;
  }
  CHALVDoc& doc = shown.Doc();
  const bool refresh = state.range(0) != 0;
  EntityRecord line{};
  doc.GetEntityRecord(kEntities - 1, line);
  const std::int32_t moved = line.firstPoint + kLongLinePoints / 2;
  PointRecord p{};
  doc.GetPoints(&p, 1, moved);
  int step = 0;
  for (auto _ : state) {
    p.y += (++step & 1) ? 0.01 : -0.01;
    doc.PutPoints(&p, 1, moved, 1);
    doc.UpdateEntityExtents(kEntities - 1, 1);
    if (refresh) shown.Frame().RefreshInfoBoxWhenChanged();
  }
  state.counters["points"] = kLongLinePoints;
  state.SetLabel(refresh ? "step and refresh" : "step alone");
}
BENCHMARK(BM_DragStepOfALongLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
