// Opening drawings built to be expensive: many distinct materials, and a
// small drawing padded with free space to a 4 GB sparse file. Both open in
// time that grows with what the drawing holds, not with what it claims.
// And files of 4 GB of zero bytes offered as a text drawing and as a DXF
// file: each is refused by its first bytes, in the time it takes to read
// them (the floor reads the same 64 KiB), not by reading the 4 GB.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "bench/benchdrawing.h"
#include "core/scopedvalue.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "document/materialtable.h"
#include "files/asciiread.h"
#include "files/nativeread.h"
#include "platform/dwg/dxfdrawing.h"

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

// A sparse file of 4 GB of zero bytes by the name given; empty when it
// cannot be made here.
std::string ZeroFile(const std::string& name) {
  const std::string path = BenchDrawings::Get().Folder().File(name);
  std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
  return ::truncate(path.c_str(), kPaddedFileBytes) == 0 ? path : std::string();
}

// The floor: the first 64 KiB of the zero file read from the page cache.
void BM_ReadZeroFileHead(benchmark::State& state) {
  const std::string path = ZeroFile("zeros.bin");
  if (path.empty()) {
    state.SkipWithError("no sparse file here");
    return;
  }
  std::string head(64u << 10, ' ');
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    benchmark::DoNotOptimize(head.data());
  }
}
BENCHMARK(BM_ReadZeroFileHead)->Unit(benchmark::kMillisecond);

// File Open of the zero file as a text drawing: no drawing (once it read
// every byte looking for the end of its first line).
void BM_OpenZeroTextDrawing(benchmark::State& state) {
  const std::string path = ZeroFile("zeros.hv3");
  if (path.empty()) {
    state.SkipWithError("no sparse file here");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    AsciiReadStatus status;
    {
      const ScopedValue<std::uint16_t> command(doc->m_wRunningCommand, nativeread::kCmdFileOpen);
      ascii::AsciiFileSource in(path);
      CHALVRetrieveAscii reader(*doc);
      status = reader.ReadDrawing(in, nullptr, 0);
    }
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
    if (status != AsciiReadStatus::kNotDrawing) {
      state.SkipWithError("the zero file was taken for a drawing");
      return;
    }
  }
}
BENCHMARK(BM_OpenZeroTextDrawing)->Unit(benchmark::kMillisecond);

// The DXF toolkit's open of the zero file (the first step of an import):
// refused (once it read the 4 GB into memory first).
void BM_OpenZeroDxf(benchmark::State& state) {
  const std::string path = ZeroFile("zeros.dxf");
  if (path.empty()) {
    state.SkipWithError("no sparse file here");
    return;
  }
  for (auto _ : state) {
    platform::DxfToolkit toolkit;
    if (toolkit.OpenDrawing(path)) {
      state.SkipWithError("the zero file was taken for a drawing");
      return;
    }
  }
}
BENCHMARK(BM_OpenZeroDxf)->Unit(benchmark::kMillisecond);

}  // namespace
