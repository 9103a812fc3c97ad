// Option boxes on a drawing of 100,000 entities: a command switch that
// creates and shows the next command's box from its template (strip and
// full forms), and one read-back of the box with the rubber-band redraw it
// brings. Each should cost less than one frame at 60 Hz (16.7 ms). Beside
// them, the same work's floor: a bare dialog of the same template made and
// shown, and the rubber-band redraw of a mouse move without a read-back.
// A hundred switches should leave the process's resident memory where it
// was (counter rssGrowthKiB). Run with QT_QPA_PLATFORM=offscreen where
// there is no display.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/registration.h"
#include "view/halvview.h"

namespace {

constexpr std::int32_t kEntities = 100000;
constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
// Circle (its box: strip 8008, full 8207) and Polygon (8007, 8219).
constexpr std::uint16_t kCmdCircle = 10030;
constexpr std::uint16_t kCmdPolygon = 10077;
constexpr std::uint16_t kCircleStrip = 8008;
constexpr std::uint16_t kCircleFull = 8207;
constexpr int kSwitchesForMemory = 100;

// The drawing shown in a view of the main frame, with the frame's window
// up (boxes get windows only then), for a scope.
class ShownDrawing {
 public:
  ShownDrawing() : app_(benchdrawing::RunApp()), frame_(*app_.m_pMainWnd) {
    drawing_ = benchdrawing::BenchDrawings::Get().Drawing(kEntities);
    if (!drawing_) return;
    RegisterCommandOptionDialogs();
    if (!frame_.Window() && !frame_.LoadFrame()) return;
    frame_.Window()->Show();
    view_ = std::make_unique<CHALVView>(drawing_->doc.get());
    view_->SetClientSize(kClientWidth, kClientHeight);
    Doc().AddView(view_.get());
    frame_.SetActiveChildDocument(&Doc());
    frame_.SetActiveChildView(view_.get());
    view_->OnInitialUpdate();
    view_->Invalidate(true);
    view_->UpdateWindowNow();
    ready_ = true;
  }
  ~ShownDrawing() {
    if (!view_) return;
    Doc().ExecuteCommand(Doc().m_wRunningCommand, kFinishClearStack, 0, nullptr);
    Doc().DestroyOptionBox(0);
    frame_.SetActiveChildView(nullptr);
    frame_.SetActiveChildDocument(nullptr);
    Doc().RemoveView(view_.get());
    if (frame_.Window()) frame_.Window()->Hide();
  }
  ShownDrawing(const ShownDrawing&) = delete;
  ShownDrawing& operator=(const ShownDrawing&) = delete;

  bool Ready() const { return ready_; }
  CHALVDoc& Doc() { return *drawing_->doc; }
  CHALVView& View() { return *view_; }
  CHALVApp& App() { return app_; }
  CMainFrame& Frame() { return frame_; }
  bool Start(std::uint16_t id, bool singleLine) {
    Doc().m_nUseSingleLine = singleLine ? 1 : 0;
    return app_.StartCommand(&Doc(), id, kStartEndRunning) == 1;
  }

 private:
  CHALVApp& app_;
  CMainFrame& frame_;
  // The view follows the mouse only while the program is the active one.
  platform::ApplicationActiveOverride active_{true};
  benchdrawing::SizedDrawing* drawing_ = nullptr;
  std::unique_ptr<CHALVView> view_;
  bool ready_ = false;
};

bool Prepared(benchmark::State& state) {
  if (!benchdrawing::EnsureWindowSystem()) {
    state.SkipWithError("no window system for dialogs");
    return false;
  }
  return true;
}

// One command switch: the running command ends with its box, the next one
// starts with its box made, filled, placed and shown.
void BM_CommandSwitchShowsItsBox(benchmark::State& state) {
  if (!Prepared(state)) return;
  ShownDrawing shown;
  if (!shown.Ready()) {
    state.SkipWithError("the drawing or the main frame could not be set up");
    return;
  }
  const bool singleLine = state.range(0) != 0;
  int step = 0;
  for (auto _ : state) {
    if (!shown.Start(step++ % 2 ? kCmdPolygon : kCmdCircle, singleLine)) {
      state.SkipWithError("the command did not start");
      break;
    }
    platform::ProcessPendingEvents();
  }
  CCommandOptionDialog* box = shown.Doc().m_engine.optionBoxes[0];
  state.counters["boxShown"] = box && box->windowShown ? 1 : 0;
  state.counters["entities"] = kEntities;
  state.SetLabel(singleLine ? "strip" : "full");
}
BENCHMARK(BM_CommandSwitchShowsItsBox)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor of the above: a bare dialog of the Circle box's template made,
// shown and destroyed.
void BM_BareDialogOfTheSameTemplate(benchmark::State& state) {
  if (!Prepared(state)) return;
  ShownDrawing shown;
  const platform::DialogTemplate* dialogTemplate =
      platform::FindDialogTemplate(state.range(0) != 0 ? kCircleStrip : kCircleFull);
  if (!shown.Ready() || !dialogTemplate) {
    state.SkipWithError("no main frame or no template");
    return;
  }
  for (auto _ : state) {
    platform::Dialog dialog(shown.App().m_messageLoop, *dialogTemplate);
    dialog.ShowModeless();
    platform::ProcessPendingEvents();
  }
  state.SetLabel(state.range(0) != 0 ? "strip" : "full");
}
BENCHMARK(BM_BareDialogOfTheSameTemplate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Circle waiting for its radius with the rubber band up: a field left in its
// box reads the box back, which redraws the band.
void BM_ReadBackWithRubberBand(benchmark::State& state) {
  if (!Prepared(state)) return;
  ShownDrawing shown;
  if (!shown.Ready() || !shown.Start(kCmdCircle, true)) {
    state.SkipWithError("Circle did not start");
    return;
  }
  shown.Doc().AddCommandPoint(PointRecord{100.0, 100.0, 0.0, 1.0, 0});
  shown.View().OnMouseMove(0, platform::IntPoint{kClientWidth / 2, kClientHeight / 2});
  if (!shown.Doc().IsCommandFeedbackShown()) {
    state.SkipWithError("the rubber band does not show");
    return;
  }
  const bool withBand = state.range(0) != 0;
  int step = 0;
  for (auto _ : state) {
    if (withBand) {
      ReadBackRunningCommand();
    } else {
      // Two pixels in turn, so that every move moves the band.
      shown.View().OnMouseMove(0, platform::IntPoint{kClientWidth / 2 + (++step & 1), kClientHeight / 2});
    }
  }
  state.counters["entities"] = kEntities;
  state.SetLabel(withBand ? "read-back and band" : "band of a mouse move (floor)");
}
BENCHMARK(BM_ReadBackWithRubberBand)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The resident memory of the process, in KiB.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A hundred switches after a hundred to warm the caches: the growth.
void BM_HundredCommandSwitchesMemory(benchmark::State& state) {
  if (!Prepared(state)) return;
  ShownDrawing shown;
  if (!shown.Ready()) {
    state.SkipWithError("the drawing or the main frame could not be set up");
    return;
  }
  const auto switches = [&](int n) {
    for (int i = 0; i < n; ++i) {
      shown.Start(i % 2 ? kCmdPolygon : kCmdCircle, i % 4 < 2);
      platform::ProcessPendingEvents();
    }
  };
  long growth = 0;
  for (auto _ : state) {
    switches(kSwitchesForMemory);
    const long before = ResidentKiB();
    switches(kSwitchesForMemory);
    growth = ResidentKiB() - before;
  }
  state.counters["rssGrowthKiB"] = static_cast<double>(growth);
}
BENCHMARK(BM_HundredCommandSwitchesMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
