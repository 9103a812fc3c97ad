// The open dialog's preview of a drawing against opening that drawing in
// the same run (the preview should cost at most a twentieth of the open),
// and the symbol library's thumbnails of 20 and 200 drawings (the cost
// should grow linearly with their count).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/benchdrawing.h"
#include "document/compounddoc.h"
#include "platform/draw/dc.h"
#include "tests/support/drawingpictures.h"
#include "ui/dialogs/files/openfilepreview.h"
#include "ui/dialogs/symbols/symbollist.h"

namespace {

// The preview control's size (72 x 68 dialog units at the usual base units).
constexpr int kPreviewWidth = 108;
constexpr int kPreviewHeight = 110;
constexpr int kSymbolSide = 32;

void BM_OpenDialogPreview(benchmark::State& state) {
  const benchdrawing::SizedDrawing* drawing = benchdrawing::BenchDrawings::Get().Drawing(static_cast<std::int32_t>(state.range(0)));
  if (!drawing) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  platform::ImageDC dc(kPreviewWidth, kPreviewHeight, 0xC0C0C0);
  const platform::Rect area{0, 0, kPreviewWidth, kPreviewHeight};
  for (auto _ : state) benchmark::DoNotOptimize(DrawDrawingPreview(dc, area, drawing->savedFile));
}
BENCHMARK(BM_OpenDialogPreview)->Arg(400000)->Unit(benchmark::kMillisecond);

// The baseline: opening the same drawing.
void BM_OpenDialogPreviewBaselineOpen(benchmark::State& state) {
  const benchdrawing::SizedDrawing* drawing = benchdrawing::BenchDrawings::Get().Drawing(static_cast<std::int32_t>(state.range(0)));
  if (!drawing) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  for (auto _ : state) {
    CHALVDoc doc;
    CompoundDocument container(doc);
    benchmark::DoNotOptimize(container.OpenDocument(drawing->savedFile));
  }
}
BENCHMARK(BM_OpenDialogPreviewBaselineOpen)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A folder of n symbol drawings with their stored pictures, made once per n.
const std::string& SymbolFolder(int n) {
  static std::map<int, std::string> folders;
  std::string& folder = folders[n];
  if (folder.empty()) {
    folder = benchdrawing::BenchDrawings::Get().Folder().File("symbols-" + std::to_string(n));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < n; ++i)
      testsupport::WriteDrawingWithPictures(folder + "/s" + std::to_string(i) + ".hv", 0, 0, 0, kSymbolSide,
                                            static_cast<platform::ColorRef>(0x102030 + i));
  }
  return folder;
}

void BM_SymbolThumbnails(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string folder = WithTrailingSeparator(SymbolFolder(n));
  for (auto _ : state) {
    for (const std::string& name : SymbolFilesOf(folder, ".HV"))
      benchmark::DoNotOptimize(MakeSymbolThumbnail(folder + name, 0xFFFFFF));
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SymbolThumbnails)->Arg(20)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
