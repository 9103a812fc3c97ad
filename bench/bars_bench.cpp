// The bars' idle pass: every button of every bar asks whether its command
// may run and repaints only when its state changed. It runs whenever the
// program goes idle, so it must cost far less than one 60 Hz frame
// (16.7 ms). Measured with every bar of the main window built.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/benchdrawing.h"
#include "frame/mainframe.h"
#include "frame/toolbarbase.h"
#include "platform/application.h"

namespace {

CMainFrame* BarsFrame() {
  static std::unique_ptr<platform::WindowSystemApplication> windowSystem;
  static std::unique_ptr<CMainFrame> frame;
  if (!frame) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchdrawing::RunApp();
    static int argc = 1;
    static char arg0[] = "halv_bench";
    static char* argv[] = {arg0, nullptr};
    windowSystem = std::make_unique<platform::WindowSystemApplication>(argc, argv);
    frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame()) frame.reset();
  }
  return frame.get();
}

void BM_IdleUpdateOfEveryBarButton(benchmark::State& state) {
  CMainFrame* frame = BarsFrame();
  if (!frame) {
    state.SkipWithError("no main window");
    return;
  }
  int buttons = 0;
  for (CHVToolBar* bar : frame->ButtonBars()) buttons += bar->ButtonCount();
  for (auto _ : state) benchmark::DoNotOptimize(frame->UpdateBarButtons());
  state.counters["buttons"] = buttons;
}
BENCHMARK(BM_IdleUpdateOfEveryBarButton)->Unit(benchmark::kMicrosecond);

}  // namespace
