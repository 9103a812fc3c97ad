// Copy of a large selection to the clipboard (the drawing stream of the
// selection and its picture, one put) beside a native save of the same
// entities, the limit it is held to (at most 1.5 times the save).
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/benchdrawing.h"
#include "commands/edit/cmdexec.h"
#include "platform/window/application.h"
#include "platform/window/clipboard.h"
#include "platform/window/messages.h"
#include "view/halvview.h"

namespace {

constexpr std::int32_t kSelectedEntities = 100000;

// A drawing of n mixed entities, all selected, shown in the main frame's
// active view; built once.
struct SelectedDrawing {
  explicit SelectedDrawing(std::int32_t n) : view(&doc) {
    benchdrawing::BuildMixedDrawing(doc, n);
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) doc.SetEntityFlags(i, kMarkSelected);
    doc.RebuildSelectionList();
    view.SetClientSize(1200, 800);
    view.InitialiseViewParameters();
    doc.AddView(&view);
  }
  ~SelectedDrawing() { doc.RemoveView(&view); }
  CHALVDoc doc;
  CHALVView view;
};

SelectedDrawing* Drawing() {
  static std::unique_ptr<SelectedDrawing> drawing;
  if (!drawing) {
    benchdrawing::RunApp().RegisterPrivateClipboardFormat();
    drawing = std::make_unique<SelectedDrawing>(kSelectedEntities);
    // The drawing tells the main frame it goes: before the frame does.
    benchdrawing::AtEndOfRun([] { drawing.reset(); });
  }
  return drawing->doc.GetEntityCount() == kSelectedEntities ? drawing.get() : nullptr;
}

// Shows the drawing in the main frame for a scope.
class ShownDrawing {
 public:
  explicit ShownDrawing(SelectedDrawing& d) : frame_(*benchdrawing::RunApp().m_pMainWnd) {
    frame_.SetActiveChildDocument(&d.doc);
    frame_.SetActiveChildView(&d.view);
  }
  ~ShownDrawing() {
    frame_.SetActiveChildView(nullptr);
    frame_.SetActiveChildDocument(nullptr);
  }
  ShownDrawing(const ShownDrawing&) = delete;
  ShownDrawing& operator=(const ShownDrawing&) = delete;

 private:
  CMainFrame& frame_;
};

void BM_ClipboardCopySelection(benchmark::State& state) {
  if (!benchdrawing::EnsureWindowSystem()) {
    state.SkipWithError("no window system for the clipboard");
    return;
  }
  SelectedDrawing* d = Drawing();
  if (!d) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  ShownDrawing shown(*d);
  for (auto _ : state) {
    if (!CHALVCmdExec(&d->doc).CopyToClipboard()) {
      state.SkipWithError("copy failed");
      return;
    }
  }
  const auto stream = platform::GetClipboardData(*platform::FindClipboardFormat(HalvApp()->m_startup.clipboardFormat));
  const auto picture = platform::GetClipboardData(platform::PngClipboardFormat());
  state.counters["stream_bytes"] = stream ? static_cast<double>(stream->size()) : 0.0;
  state.counters["png_bytes"] = picture ? static_cast<double>(picture->size()) : 0.0;
  state.SetItemsProcessed(state.iterations() * kSelectedEntities);
  platform::EmptyClipboard();
}
BENCHMARK(BM_ClipboardCopySelection)->Unit(benchmark::kMillisecond);

// The baseline: the drawing holding exactly those entities saved as a
// native file (stream, pictures and view data).
void BM_ClipboardCopyNativeSaveBaseline(benchmark::State& state) {
  SelectedDrawing* d = Drawing();
  if (!d) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  ShownDrawing shown(*d);
  const std::string path = benchdrawing::BenchDrawings::Get().Folder().File("clipboard-baseline.hv");
  for (auto _ : state) {
    if (!d->doc.SaveCompoundFile(path)) {
      state.SkipWithError("save failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kSelectedEntities);
}
BENCHMARK(BM_ClipboardCopyNativeSaveBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
