// The options pages on a drawing of 400,000 lines shown in two views, half
// of them on layer 3: OK after a change of the display grid's size, a click
// on Visible of the Layer page (hiding, then showing the 200,000 lines of
// layer 3), OK after a change of the background colour; each must cost at
// most one full redraw of the views (Regenerate All, measured alongside),
// never an erase and a draw of every entity. The counters give the paints
// each change cost. Also the sheet opening on its Layer page, which must
// stay under one 60 Hz frame (16.7 ms).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/propertysheet.h"
#include "platform/window/messages.h"
#include "ui/options/colorpage.h"
#include "ui/options/gridpage.h"
#include "ui/options/layerpage.h"
#include "ui/options/optionssheet.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr std::int32_t kLines = 400000;
constexpr int kHalfLayer = 3;
constexpr int kViews = 2;
constexpr int kViewWidth = 800, kViewHeight = 600;

// The drawing and its views, made once for the run.
struct ShownDrawing {
  ShownDrawing() {
    benchdrawing::RunApp();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    windows = benchdrawing::EnsureWindowSystem();
    doc.m_n2DDrawing = 1;
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    for (std::int32_t i = 0; i < kLines; ++i) {
      const double x = static_cast<double>(i % 1000) * 3.0, y = static_cast<double>(i / 1000) * 3.0;
      points[0] = PointRecord{x, y, 0.0, 0.0, 0};
      points[1] = PointRecord{x + 2.5, y + 1.5, 0.0, 0.0, 0};
      doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0);
      if (i % 2) doc.SetEntityLayer(i, kHalfLayer);
    }
    doc.UpdateLayerUsage();
    doc.m_nLayer = 1;
    for (int i = 0; i < kViews; ++i) {
      auto view = std::make_unique<CHALVView>(&doc);
      view->SetClientSize(kViewWidth, kViewHeight);
      view->InitialiseViewParameters();
      view->windowNumber = i + 1;
      doc.AddView(view.get());
      views.push_back(std::move(view));
    }
    CHALVZoom(&doc).FitToAllWindows(0);
    PaintPending();
  }
  // Paints what the change left to paint, as the window system would.
  void PaintPending() {
    for (auto& view : views) view->UpdateWindowNow();
  }
  std::int32_t Paints() const {
    std::int32_t n = 0;
    for (const auto& view : views) n += view->paintCounters.paints;
    return n;
  }
  std::int32_t EntityWalks() const {
    std::int32_t n = 0;
    for (const auto& view : views) n += view->paintCounters.entityWalks;
    return n;
  }
  CHALVDoc doc;
  std::vector<std::unique_ptr<CHALVView>> views;
  bool windows = false;
};

ShownDrawing& Shown() {
  static ShownDrawing* shown = new ShownDrawing;
  return *shown;
}

// The drawing made the frame's active one, with its first view active.
class ActiveScope {
 public:
  explicit ActiveScope(ShownDrawing& shown) : frame_(*benchdrawing::RunApp().m_pMainWnd) {
    frame_.SetActiveChildDocument(&shown.doc);
    frame_.SetActiveChildView(shown.views.front().get());
  }
  ~ActiveScope() {
    frame_.SetActiveChildView(nullptr);
    frame_.SetActiveChildDocument(nullptr);
  }
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;

 private:
  CMainFrame& frame_;
};

// Paints and entity walks per change, from the counts before the loop.
void CountPerChange(benchmark::State& state, const ShownDrawing& shown, std::int32_t paints, std::int32_t walks) {
  const double changes = static_cast<double>(state.iterations());
  state.counters["paints_per_change"] = (shown.Paints() - paints) / changes;
  state.counters["entity_walks_per_change"] = (shown.EntityWalks() - walks) / changes;
  state.counters["views"] = kViews;
}

// The reference: Regenerate All on the same views.
void BM_RegenerateAll(benchmark::State& state) {
  ShownDrawing& shown = Shown();
  ActiveScope active(shown);
  const std::int32_t paints = shown.Paints(), walks = shown.EntityWalks();
  for (auto _ : state) {
    CHALVZoom(&shown.doc).RegenerateAll();
    shown.PaintPending();
  }
  CountPerChange(state, shown, paints, walks);
}
BENCHMARK(BM_RegenerateAll)->Unit(benchmark::kMillisecond);

template <class Page>
std::unique_ptr<Page> OpenPage() {
  CHALVApp& app = benchdrawing::RunApp();
  auto page = std::make_unique<Page>(app.m_messageLoop, *app.m_pMainWnd);
  page->ShowModeless(false);
  return page;
}

void BM_GridSizeOk(benchmark::State& state) {
  ShownDrawing& shown = Shown();
  if (!shown.windows) return state.SkipWithError("no window system");
  ActiveScope active(shown);
  auto page = OpenPage<CGridPage>();
  const std::int32_t paints = shown.Paints(), walks = shown.EntityWalks();
  bool finer = false;
  for (auto _ : state) {
    finer = !finer;
    page->SetDlgItemText(CGridPage::kDisplaySize, finer ? "4.00" : "5.00");
    page->OnOK();
    shown.PaintPending();
  }
  CountPerChange(state, shown, paints, walks);
}
BENCHMARK(BM_GridSizeOk)->Unit(benchmark::kMillisecond);

// Each click hides or shows layer 3's 200,000 lines.
void BM_LayerVisibleClick(benchmark::State& state) {
  ShownDrawing& shown = Shown();
  if (!shown.windows) return state.SkipWithError("no window system");
  ActiveScope active(shown);
  auto page = OpenPage<CLayerPage>();
  for (int selected : page->GetSelectedItems(CLayerPage::kList)) page->SetItemSelected(CLayerPage::kList, selected, false);
  page->SetItemSelected(CLayerPage::kList, kHalfLayer, true);
  benchdrawing::RunApp().m_messageLoop.SendMessage(
      page->Handle(), platform::kWmCommand,
      platform::MakeCommandWParam(static_cast<std::uint16_t>(CLayerPage::kList), platform::kLbnSelChange), 0);
  const std::int32_t paints = shown.Paints(), walks = shown.EntityWalks();
  for (auto _ : state) {
    page->ClickButton(CLayerPage::kVisible);
    shown.PaintPending();
  }
  CountPerChange(state, shown, paints, walks);
  if (!(shown.doc.GetLayerStatus(kHalfLayer) & kLayerVisible)) page->ClickButton(CLayerPage::kVisible);
  shown.PaintPending();
}
BENCHMARK(BM_LayerVisibleClick)->Unit(benchmark::kMillisecond);

void BM_BackgroundColourOk(benchmark::State& state) {
  ShownDrawing& shown = Shown();
  if (!shown.windows) return state.SkipWithError("no window system");
  ActiveScope active(shown);
  auto page = OpenPage<CColorPage>();
  const std::int32_t paints = shown.Paints(), walks = shown.EntityWalks();
  bool grey = false;
  for (auto _ : state) {
    grey = !grey;
    page->m_colours[CColorPage::kBackground] = grey ? 0x02E0E0E0 : 0x02FFFFFF;
    page->OnOK();
    shown.PaintPending();
  }
  CountPerChange(state, shown, paints, walks);
}
BENCHMARK(BM_BackgroundColourOk)->Unit(benchmark::kMillisecond);

// Ends the running sheet as soon as its loop runs, noting when that was.
class SheetCloser : public platform::MessageTarget {
 public:
  explicit SheetCloser(platform::MessageLoop& loop) : MessageTarget(loop) {}
  static constexpr platform::MsgId kClose = platform::kWmUser + 58;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam, platform::LParam) override {
    if (message != kClose) return 0;
    shownAt = std::chrono::steady_clock::now();
    if (platform::PropertySheet* sheet = platform::PropertySheet::Running()) {
      shown = true;
      sheet->PressButton(platform::kIdCancelButton);
    }
    return 0;
  }
  std::chrono::steady_clock::time_point shownAt;
  bool shown = false;
};

// From the Options command's run of the sheet to its loop with the Layer
// page shown.
void BM_SheetOpensOnLayerPage(benchmark::State& state) {
  ShownDrawing& shown = Shown();
  if (!shown.windows) return state.SkipWithError("no window system");
  ActiveScope active(shown);
  CHALVApp& app = benchdrawing::RunApp();
  CMainFrame& frame = *app.m_pMainWnd;
  SheetCloser closer(app.m_messageLoop);
  for (auto _ : state) {
    frame.m_nLastOptionsPage = app.m_nPagePos[kPageLayer];
    closer.shown = false;
    app.m_messageLoop.PostMessage(closer.Handle(), SheetCloser::kClose, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    const OptionsSheetRun run = RunOptionsSheet(app, frame);
    if (!run.shown || !closer.shown) return state.SkipWithError("the sheet did not open");
    state.SetIterationTime(std::chrono::duration<double>(closer.shownAt - start).count());
  }
}
BENCHMARK(BM_SheetOpensOnLayerPage)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
