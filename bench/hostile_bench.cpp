// Opening drawings built to be expensive: many distinct materials, and a
// small drawing padded with free space to a 4 GB sparse file. Both open in
// time that grows with what the drawing holds, not with what it claims.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench/benchdrawing.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "document/materialtable.h"

namespace {

using benchdrawing::BenchDrawings;

constexpr off_t kPaddedFileBytes = off_t{4} << 30;

// A saved drawing of a few lines and `materials` distinct materials.
std::string ManyMaterialsFile(int materials) {
  CHALVDoc doc;
  doc.ResetDocument();
  benchdrawing::BuildMixedDrawing(doc, 20);
  for (int i = 0; i < materials; ++i) {
    MaterialRecord r{};
    r.ambient = static_cast<std::uint8_t>(i);
    r.diffuse = static_cast<std::uint8_t>(i >> 8);
    r.red = static_cast<std::uint8_t>(i >> 4);
    std::snprintf(r.name, sizeof r.name, "M%d", i);
    if (!doc.AddMaterial(r)) return {};
  }
  const std::string path = BenchDrawings::Get().Folder().File("materials-" + std::to_string(materials) + ".hv");
  CompoundDocument container(doc);
  return container.SaveDocument(path, BenchDrawings::SaveOptions()) ? path : std::string();
}

void OpenRepeatedly(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    CompoundDocument container(*doc);
    if (!container.OpenDocument(path)) {
      state.SkipWithError("the drawing did not open");
      return;
    }
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}

void BM_OpenManyMaterials(benchmark::State& state) {
  BenchDrawings::Get();
  const std::string path = ManyMaterialsFile(static_cast<int>(state.range(0)));
  if (path.empty()) {
    state.SkipWithError("the drawing could not be built or saved");
    return;
  }
  OpenRepeatedly(state, path);
  state.counters["materials"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OpenManyMaterials)->Arg(2000)->Arg(20000)->Arg(65000)->Unit(benchmark::kMillisecond);

void BM_OpenPaddedSparseFile(benchmark::State& state) {
  BenchDrawings& fixture = BenchDrawings::Get();
  benchdrawing::SizedDrawing* drawing = fixture.Drawing(1000);
  const std::string path = fixture.Folder().File("padded.hv");
  std::error_code ec;
  if (!drawing ||
      !std::filesystem::copy_file(drawing->savedFile, path, std::filesystem::copy_options::overwrite_existing, ec) ||
      ::truncate(path.c_str(), kPaddedFileBytes) != 0) {
    state.SkipWithError("the padded file could not be made");
    return;
  }
  OpenRepeatedly(state, path);
}
BENCHMARK(BM_OpenPaddedSparseFile)->Unit(benchmark::kMillisecond);

}  // namespace
