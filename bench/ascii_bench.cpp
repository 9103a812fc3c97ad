// Opening drawings of 10,000 and 100,000 entities written in the text
// format (beside BM_NativeOpen of the same drawings in native_bench.cpp),
// and reading them as symbol definitions: the definition block grows with
// the drawing, so reading ten times the entities should take about ten
// times as long.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench/benchdrawing.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "files/asciiread.h"
#include "files/asciiwrite.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"

namespace {

using benchdrawing::BenchDrawings;

// The text of the fixture's drawing of n entities, and that text as a file.
struct AsciiDrawing {
  std::string text;
  std::string file;
};

const AsciiDrawing* TextDrawing(std::int32_t n) {
  static std::map<std::int32_t, AsciiDrawing> drawings;
  AsciiDrawing& d = drawings[n];
  if (d.text.empty()) {
    benchdrawing::SizedDrawing* drawing = BenchDrawings::Get().Drawing(n);
    if (!drawing) return nullptr;
    ascii::AsciiStringSink out;
    CHALVSaveAscii writer(*drawing->doc, nullptr, NativeSaveSwitches::FromApp(HalvApp()));
    if (!writer.WriteDrawing(out, false)) return nullptr;
    d.text = out.Text();
    d.file = BenchDrawings::Get().Folder().File("open-" + std::to_string(n) + ".hv3");
    if (!platform::ReplaceFileContents(d.file, d.text.data(), d.text.size())) return nullptr;
  }
  return &d;
}

void BM_AsciiOpen(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const AsciiDrawing* drawing = TextDrawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    AsciiReadStatus status;
    {
      const ScopedValue<std::uint16_t> command(doc->m_wRunningCommand, nativeread::kCmdFileOpen);
      ascii::AsciiFileSource in(drawing->file);
      CHALVRetrieveAscii reader(*doc);
      status = reader.ReadDrawing(in, nullptr, 0);
    }
    state.PauseTiming();
    const bool whole = status == AsciiReadStatus::kComplete && doc->GetEntityCount() == n;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("open failed or incomplete");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["file_bytes"] = static_cast<double>(drawing->text.size());
}
BENCHMARK(BM_AsciiOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The symbol block of n lines read from text; 100,000 entities are meant to
// cost at most twelve times 10,000. The work is linear (callgrind counts
// 762 million instructions against 74 million). What a large block adds is
// memory: its 17 MB were once cleared up front, and faulted in a small page
// at a time on every read; measured on the shared 8-core machine they now
// cost 4.25 ms and 42.4 ms (10 times), against 4.1 ms and 108 ms before.
void BM_AsciiReadSymbol(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const AsciiDrawing* drawing = TextDrawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be written");
    return;
  }
  CHALVDoc doc;
  std::uint32_t size = 0;
  for (auto _ : state) {
    ascii::AsciiMemorySource in(drawing->text);
    CHALVRetrieveAscii reader(doc);
    SymbolCacheRecord out;
    if (!reader.ReadSymbol(out, in)) {
      state.SkipWithError("no definition");
      return;
    }
    size = out.size;
    platform::MemFree(out.block);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["block_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_AsciiReadSymbol)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
