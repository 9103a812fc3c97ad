// The bars' idle pass: every button of every bar asks whether its command
// may run and repaints only when its state changed. It runs whenever the
// program goes idle, so it must cost far less than one 60 Hz frame
// (16.7 ms). Measured with every bar of the main window built, and again
// with forty custom toolboxes of 48 buttons each besides.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/benchdrawing.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "frame/toolbarbase.h"
#include "platform/window/application.h"
#include "platform/system/profile.h"
#include "platform/system/usersettings.h"
#include "startupfolder.h"

namespace {

CMainFrame* BarsFrame() {
  static std::unique_ptr<CMainFrame> frame;
  if (!frame) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchdrawing::RunApp();
    // The run's one window system (another benchmark may have made it).
    if (!benchdrawing::EnsureWindowSystem()) return nullptr;
    frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame()) frame.reset();
    benchdrawing::AtEndOfRun([] { frame.reset(); });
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

// The same frame with forty custom toolboxes of 48 buttons besides.
void BM_IdleUpdateWithFortyCustomToolboxes(benchmark::State& state) {
  CMainFrame* frame = BarsFrame();
  static bench::StartupFolder folder;
  if (!frame || folder.path().empty()) {
    state.SkipWithError("no main window");
    return;
  }
  if (!frame->HotToolbox(0)) {
    const std::string file = folder.path() + "/user.ini";
    frame->SetUserStoreFile(file);
    platform::UserSettings store(file);
    store.WriteInt("Hot Toolboxes", "Number", CMainFrame::kHotToolboxSlots);
    platform::ProfileFile profile(file);
    for (int k = 1; k <= CMainFrame::kHotToolboxSlots; ++k) {
      const std::string section = "Hot Tool" + std::to_string(k);
      profile.WriteString(section, "Show", "1");
      profile.WriteString(section, "HotToolNo", std::to_string(kHotToolboxButtonMax));
      for (int j = 1; j <= kHotToolboxButtonMax; ++j)
        profile.WriteString(section, "HotToolCmd" + std::to_string(j), std::to_string(10025 + j));
    }
    profile.Save();
    frame->CreateHotToolboxes(true);
  }
  int buttons = 0;
  for (CHVToolBar* bar : frame->ButtonBars()) buttons += bar->ButtonCount();
  for (auto _ : state) benchmark::DoNotOptimize(frame->UpdateBarButtons());
  state.counters["buttons"] = buttons;
}
BENCHMARK(BM_IdleUpdateWithFortyCustomToolboxes)->Unit(benchmark::kMicrosecond);

}  // namespace
