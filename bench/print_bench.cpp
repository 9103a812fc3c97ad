// Printing a drawing of 400,000 lines to the built-in PDF printer, against
// the screen pass over the same drawing in the same run: the print should
// take at most three screen passes, and the print preview's drawing of the
// entities (Preview Drawing) at most one.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/print/previewdialog.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "view/halvview.h"

namespace {

constexpr int kLines = 400000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The preview area of the print preview, in pixels.
constexpr int kPreviewWidth = 314;
constexpr int kPreviewHeight = 296;

// The print job needs a window-system application (offscreen here).
void EnsurePrintingApplication() {
  // Qt allows one application object per process, so an existing one is kept and nothing below
  // runs.
  if (platform::HaveApplicationObject()) return;
  // The last argument 0 leaves a value already in the environment alone. It has to be set before
  // the application is constructed, which is when Qt reads it.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static because Qt keeps references to argc and argv for as long as the application lives, well
  // past this function's return.
  static int argc = 1;
  static char name[] = "print_bench";
  static char* argv[] = {name, nullptr};
  static auto* app = new platform::WindowSystemApplication(argc, argv);
  (void)app;
}

struct PrintDrawing {
  PrintDrawing() {
    EnsurePrintingApplication();
    CHALVApp& app = benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    // A fixed seed gives the same lines on every run, so timings can be compared.
    unsigned seed = 12345;
    auto next = [&seed](double range) {
      seed = seed * 1103515245u + 12345u;
      // Sixteen bits of the seed are scaled to -0.5..0.5 and then by range: next(40) gives -20 to
      // 20.
      return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
    };
    for (int i = 0; i < kLines; ++i) {
      // x lies within 940 of zero and the second end at most 20 further, so lines stay within 960,
      // half of kWidth; likewise y within 520 + 20 = 540.
      const double x = next(kWidth - 40), y = next(kHeight - 40);
      b[0] = PointRecord{x, y, 0, 0, 0};
      b[1] = PointRecord{x + next(40), y + next(40), 0, 0, 0};
      doc.AddEntity(kEntVector, b.data(), 2, std::string(), 0);
    }
    app.m_pMainWnd->SetActiveChildDocument(&doc);
    app.m_pMainWnd->SetActiveChildView(&view);
    app.SelectPrinter("PDF");
    pdf = folder.File("bench.pdf");
    // Answers the print's file request with the path in pdf, read through this at call time, so
    // the object must stay in place while the presenter is set.
    app.m_printFilePresenter = [this](const platform::FileDialogRequest&) {
      return platform::FileDialogResult{true, {pdf}, 0};
    };
    CPrintCommandDialog dialog;
    // Loaded first, so that the store below starts from the application's settings with
    // fit-to-paper switched on.
    app.LoadPrintSettings(&dialog);
    dialog.SetFitToPaper(true);
    app.StorePrintSettings(&dialog);
    layout = dialog.Layout();
  }
  // The application was given pointers to members and a presenter holding this; they are withdrawn
  // before the members go. HalvApp() must still be valid here.
  ~PrintDrawing() {
    CHALVApp& app = *HalvApp();
    app.m_pMainWnd->SetActiveChildDocument(nullptr);
    app.m_pMainWnd->SetActiveChildView(nullptr);
    app.m_printFilePresenter = nullptr;
  }
  benchdrawing::BenchFolder folder;
  CHALVDoc doc;
  // Declared after doc, whose address it takes, and so destroyed before it.
  CHALVView view{&doc};
  std::string pdf;
  PrintLayout layout;
};

// Built on the first call, ahead of the caller's timed loop, then shared by the three benchmarks.
PrintDrawing& Drawing() {
  static PrintDrawing drawing;
  return drawing;
}

void BM_ScreenPass400kLines(benchmark::State& state) {
  PrintDrawing& d = Drawing();
  platform::ImageDC dc(kWidth, kHeight);
  for (auto _ : state) d.doc.DrawAllEntities(&dc, &d.view, nullptr, 0, nullptr);
}
BENCHMARK(BM_ScreenPass400kLines)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf400kLines(benchmark::State& state) {
  PrintDrawing& d = Drawing();
  for (auto _ : state) benchmark::DoNotOptimize(d.view.OnFilePrint());
}
BENCHMARK(BM_PrintToPdf400kLines)->Unit(benchmark::kMillisecond);

void BM_PreviewDrawing400kLines(benchmark::State& state) {
  PrintDrawing& d = Drawing();
  CHALVApp& app = *HalvApp();
  CPrintPreviewDialog preview(app, nullptr);
  // The geometry is filled in by hand and computed once, so the loop times the drawing alone.
  PreviewGeometry& g = preview.geometry;
  g.layout = d.layout;
  g.width = kPreviewWidth;
  g.height = kPreviewHeight;
  g.viewMode = PreviewGeometry::kOnePanel;
  g.ComputePanels(true);
  g.ComputePreviewScale();
  g.ComputePrintAreaRect();
  g.PlaceDrawingRect(6);
  platform::ImageDC dc(kPreviewWidth, kPreviewHeight);
  for (auto _ : state) preview.DrawPreviewDrawing(dc);
}
BENCHMARK(BM_PreviewDrawing400kLines)->Unit(benchmark::kMillisecond);

}  // namespace
