// One notch of the mouse wheel with Ctrl over a 1920 x 1080 view of a
// drawing of 400,000 entities: the zoom about the point under the pointer
// and the one redraw it needs. Beside it, the baseline: one screen pass of
// the same drawing in the same view (a redraw), which a notch should cost
// about once, not more.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "view/halvview.h"

namespace {

using benchdrawing::BenchDrawings;

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;

// The drawing's view, fitted and painted once, for the scope.
class WheelView {
 public:
  explicit WheelView(CHALVDoc& doc)
      : doc_(doc), frame_(*benchdrawing::RunApp().m_pMainWnd), active_(doc), view_(&doc) {
    view_.SetClientSize(kClientWidth, kClientHeight);
    doc_.AddView(&view_);
    frame_.SetActiveChildView(&view_);
    view_.OnInitialUpdate();
    view_.Invalidate(true);
    view_.UpdateWindowNow();
  }
  ~WheelView() {
    frame_.SetActiveChildView(nullptr);
    doc_.RemoveView(&view_);
  }
  WheelView(const WheelView&) = delete;
  WheelView& operator=(const WheelView&) = delete;
  CHALVView& view() { return view_; }
  CMainFrame& frame() { return frame_; }

 private:
  CHALVDoc& doc_;
  CMainFrame& frame_;
  platform::ApplicationActiveOverride live_{true};
  benchdrawing::ActiveDocumentScope active_;
  CHALVView view_;
};

void BM_WheelZoomNotch(benchmark::State& state) {
  benchdrawing::SizedDrawing* drawing = BenchDrawings::Get().Drawing(static_cast<std::int32_t>(state.range(0)));
  if (!drawing) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  WheelView w(*drawing->doc);
  const platform::IntPoint centre{kClientWidth / 2, kClientHeight / 2};
  int notch = 0;
  for (auto _ : state) {
    // In and out in turn, so the scale stays where it was.
    const int delta = (notch++ & 1) ? -platform::kWheelDelta : platform::kWheelDelta;
    w.frame().OnMouseWheel(w.view(), delta, platform::kMkControl, centre);
  }
  state.counters["entities"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WheelZoomNotch)->Arg(400000)->Unit(benchmark::kMillisecond);

// The baseline: one redraw of the same view.
void BM_WheelBaselineRedraw(benchmark::State& state) {
  benchdrawing::SizedDrawing* drawing = BenchDrawings::Get().Drawing(static_cast<std::int32_t>(state.range(0)));
  if (!drawing) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  WheelView w(*drawing->doc);
  for (auto _ : state) w.view().RedrawView();
  state.counters["entities"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WheelBaselineRedraw)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
