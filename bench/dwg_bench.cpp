// The DWG reader and writer over a drawing of many lines: writing DXF text
// as DWG, and reading the DWG file back into DXF text. Both should grow
// linearly with the drawing.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/dwg/dwgfile.h"

namespace {

std::string LinesDxf(int count) {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < count; ++i) {
    const std::string x = std::to_string(i * 0.5);
    dxf += "0\nLINE\n8\n0\n10\n" + x + "\n20\n1.25\n30\n0\n11\n" + x + "\n21\n7.75\n31\n0\n";
  }
  return dxf + "0\nENDSEC\n0\nEOF\n";
}

void BM_DxfToDwg(benchmark::State& state) {
  const std::string dxf = LinesDxf(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> dwg;
  std::string error;
  for (auto _ : state) {
    if (!platform::DxfToDwg(dxf, dwg, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(dwg.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dxf.size()));
}
BENCHMARK(BM_DxfToDwg)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DwgToDxf(benchmark::State& state) {
  std::vector<std::uint8_t> dwg;
  std::string error, dxf;
  if (!platform::DxfToDwg(LinesDxf(static_cast<int>(state.range(0))), dwg, error)) state.SkipWithError(error.c_str());
  for (auto _ : state) {
    if (!platform::DwgToDxf(dwg, dxf, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(dxf.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dwg.size()));
}
BENCHMARK(BM_DwgToDxf)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
