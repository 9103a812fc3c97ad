// The feedback of one mouse move during Line in a 1920 x 1080 view: the
// band erased and drawn again through the new cursor point, the crosshair
// moved and the coordinate display updated, on drawings of 10,000 and
// 400,000 entities. The feedback draws into the window only, so its cost
// should not grow with the drawing (and stay well below a 60 Hz frame).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "platform/application.h"
#include "view/halvview.h"

namespace {

using benchdrawing::BenchDrawings;

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint32_t kMoveNoGridSnap = 2;

// The drawing's Line command waiting for its second point, for a scope.
class WaitingLine {
 public:
  explicit WaitingLine(CHALVDoc& doc) : doc_(doc), saved_(doc.m_wRunningCommand) {
    pushed_ = doc.PushCommandEntry(kCmdLine, 0) == 1;
    doc.m_wRunningCommand = kCmdLine;
    doc.AddCommandPoint(PointRecord{10.0, 10.0, 0.0, 1.0, 0});
  }
  ~WaitingLine() {
    if (pushed_) doc_.PopCommandEntry();
    doc_.m_wRunningCommand = saved_;
  }
  WaitingLine(const WaitingLine&) = delete;
  WaitingLine& operator=(const WaitingLine&) = delete;
  bool Ready() const { return pushed_; }

 private:
  CHALVDoc& doc_;
  std::uint16_t saved_;
  bool pushed_ = false;
};

void BM_CursorMoveFeedbackDuringLine(benchmark::State& state) {
  benchdrawing::SizedDrawing* drawing = BenchDrawings::Get().Drawing(static_cast<std::int32_t>(state.range(0)));
  if (!drawing) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  CHALVDoc& doc = *drawing->doc;
  const platform::ApplicationActiveOverride live(true);
  benchdrawing::RunApp().m_cursors.Apply(CursorChoice{CursorKind::kHidden, 0});
  CHALVView view(&doc);
  view.SetClientSize(kClientWidth, kClientHeight);
  view.OnInitialUpdate();
  view.Invalidate(true);
  view.UpdateWindowNow();
  WaitingLine line(doc);
  if (!line.Ready()) {
    state.SkipWithError("the command could not start");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    // Back and forth across the window, a new point every move.
    const double t = static_cast<double>(step++ % 400);
    PointRecord to{t * 3.0 - 600.0, t * 1.5 - 300.0, 0.0, 1.0, 0};
    view.MoveCursorTo(to, kMoveNoGridSnap);
  }
  state.counters["entities"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CursorMoveFeedbackDuringLine)->Arg(10000)->Arg(400000)->Unit(benchmark::kMicrosecond);

}  // namespace
