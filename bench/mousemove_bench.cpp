// One mouse move over a 1920 x 1080 view while Line waits for its second
// point: the cursor point, the crosshair, the rubber band and the
// coordinate display. A move should cost well below one frame at 60 Hz and
// about the same with 10,000 and 400,000 entities in the drawing, since it
// touches no entity. Beside it, the copy of one whole window image of that
// size: what showing a frame costs at least.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "view/coorddisplay.h"
#include "view/halvview.h"

namespace {

using benchdrawing::BenchDrawings;

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr std::uint16_t kCmdLine = 10025;

// A coordinate bar that keeps the texts, so the display formats them all.
class TextBar : public CoordinateBarAccess {
 public:
  bool HasWindow() const override { return true; }
  bool IsVisible() const override { return true; }
  void SetFieldText(int field, const std::string& text) override { texts_[static_cast<std::size_t>(field)] = text; }
  int FocusedField() const override { return -1; }
  void SelectFieldText(int) override {}
  void ApplyLockedFields(double&, double&, double&) override {}

 private:
  std::array<std::string, CHVNewCoordBar::kFieldCount> texts_;
};

void BM_MouseMoveDuringLine(benchmark::State& state) {
  benchdrawing::SizedDrawing* drawing = BenchDrawings::Get().Drawing(static_cast<std::int32_t>(state.range(0)));
  if (!drawing) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  CHALVDoc& doc = *drawing->doc;
  CHALVApp& app = benchdrawing::RunApp();
  CMainFrame& frame = *app.m_pMainWnd;
  platform::ApplicationActiveOverride active(true);
  benchdrawing::ActiveDocumentScope activeDocument(doc);
  // The crosshair is drawn only while it stands in for the pointer.
  app.m_cursors.Apply(CursorChoice{CursorKind::kHidden, 0});

  CHALVView view(&doc);
  TextBar bar;
  view.coordinateBar = &bar;
  view.SetClientSize(kClientWidth, kClientHeight);
  doc.AddView(&view);
  frame.SetActiveChildView(&view);
  view.OnInitialUpdate();
  view.Invalidate(true);
  view.UpdateWindowNow();

  if (app.StartCommand(&doc, kCmdLine, kStartEndRunning) != 1) {
    state.SkipWithError("Line did not start");
  } else {
    doc.AddCommandPoint(PointRecord{0.0, 0.0, 0.0, 1.0, 0});
    int step = 0;
    for (auto _ : state) {
      // Two pixels in turn, so no move repeats the last one.
      view.OnMouseMove(0, platform::IntPoint{kClientWidth / 2 + (step & 1), kClientHeight / 2 + 7});
      ++step;
    }
    state.counters["entities"] = static_cast<double>(state.range(0));
    doc.ExecuteCommand(kCmdLine, kFinishClearStack, 0, nullptr);
  }
  frame.SetActiveChildView(nullptr);
  doc.RemoveView(&view);
}
BENCHMARK(BM_MouseMoveDuringLine)->Arg(10000)->Arg(400000)->Unit(benchmark::kMicrosecond);

// The baseline: one 1920 x 1080 window image (four bytes a pixel) copied.
void BM_CopyOneWindowImage(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(kClientWidth) * kClientHeight * 4u;
  std::vector<std::uint8_t> from(bytes, 0xFF), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyOneWindowImage)->Unit(benchmark::kMicrosecond);

}  // namespace
