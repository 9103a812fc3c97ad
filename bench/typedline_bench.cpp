// A typed command line against the same command chosen from the menu:
//   - from the menu: WM_COMMAND for Circle (center-radius) with the menu's
//     origin, routed by the frame to the drawing's handler, which starts it;
//   - typed: "BenchCircle 0,50" through the typed command line (the name
//     looked up across HV97CMD.INI and the two command INI files it lists,
//     found only in the second; both values checked and filed; the command
//     posted), then the posted WM_COMMAND taken from the queue and routed the
//     same way, its start running the stage that applies the values and
//     frees them.
// The typed line should cost at most twice the menu's start; the INI files
// are read once, not per lookup.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/typedcmd.h"
#include "commands/create/cmdsave.h"
#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "ui/dialogs/command/registration.h"

namespace {

constexpr std::uint16_t kCircleCenterRadius = 10474;
constexpr const char* kTypedLine = "BenchCircle 0,50";
// Names in the main file and in the first listed file, none of them the one typed.
constexpr int kMainNames = 1100;
constexpr int kFirstListedNames = 200;

void WriteNames(std::ofstream& out, const char* prefix, int count, int firstId) {
  out << "[Halvorine Command ID Name]\n";
  for (int i = 0; i < count; ++i) out << 'C' << firstId + i << '=' << prefix << i << '\n';
  out << "[Halvorine Command Name]\n";
  for (int i = 0; i < count; ++i) out << prefix << i << '=' << firstId + i << '\n';
}

// The command INI files in the run's settings folder, written once.
void WriteCommandInis(CHALVApp& app) {
  static bool written = false;
  if (written) return;
  written = true;
  const std::string main = app.GetSettingsFilePath(kCommandFile);
  const std::string folder = main.substr(0, main.find_last_of('/') + 1);
  const std::string first = folder + "BENCH1.INI";
  const std::string second = folder + "BENCH2.INI";
  {
    std::ofstream out(main, std::ios::binary);
    WriteNames(out, "Command", kMainNames, 10000);
    out << "[Command INI Files]\nFile1=" << first << "\nFile2=" << second << '\n';
  }
  {
    std::ofstream out(first, std::ios::binary);
    WriteNames(out, "Listed", kFirstListedNames, 11000);
  }
  {
    std::ofstream out(second, std::ios::binary);
    out << "[Halvorine Command Name]\nBenchCircle=" << kCircleCenterRadius << '\n';
  }
}

CHALVDoc& BenchDocument() {
  static CHALVDoc doc;
  return doc;
}

// The drawing's command handlers in the run's frame, for as long as a benchmark runs.
struct RoutedDrawing {
  RoutedDrawing() : active(BenchDocument()), handler(*benchdrawing::RunApp().m_pMainWnd) {
    // The frame routes commands once start-up is complete, and only those
    // whose option box and creation are registered, as start-up registers them.
    benchdrawing::RunApp().m_startup.complete = true;
    RegisterCommandOptionDialogs();
    RegisterCreationBuilders();
  }
  benchdrawing::ActiveDocumentScope active;
  DrawingCommandMapHandler handler;
};

// Routes the queued commands as the frame's loop does.
int RoutePosted(CHALVApp& app) {
  int routed = 0;
  platform::Message m;
  while (app.m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand)) {
    app.m_messageLoop.DispatchMessage(m);
    ++routed;
  }
  return routed;
}

bool CircleRuns() { return BenchDocument().m_wRunningCommand == kCircleCenterRadius; }

void BM_CommandFromMenu(benchmark::State& state) {
  CHALVApp& app = benchdrawing::RunApp();
  RoutedDrawing routed;
  CMainFrame& frame = *app.m_pMainWnd;
  const platform::WParam wParam = platform::MakeCommandWParam(kCircleCenterRadius, platform::kOriginMenu);
  for (auto _ : state)
    benchmark::DoNotOptimize(app.m_messageLoop.SendMessage(frame.Handle(), platform::kWmCommand, wParam, 0));
  if (!CircleRuns()) state.SkipWithError("the menu's command did not start");
}
BENCHMARK(BM_CommandFromMenu)->Unit(benchmark::kMicrosecond);

void BM_TypedCommandLine(benchmark::State& state) {
  CHALVApp& app = benchdrawing::RunApp();
  WriteCommandInis(app);
  RoutedDrawing routed;
  for (auto _ : state) {
    std::string line = kTypedLine;
    benchmark::DoNotOptimize(CHVCmd(&BenchDocument()).ExecuteLine(line));
    benchmark::DoNotOptimize(RoutePosted(app));
  }
  if (!CircleRuns()) state.SkipWithError("the typed command did not start");
  if (app.m_hPendingParams) state.SkipWithError("the stage left the values pending");
}
BENCHMARK(BM_TypedCommandLine)->Unit(benchmark::kMicrosecond);

}  // namespace
