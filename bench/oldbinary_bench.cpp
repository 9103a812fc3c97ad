// Opening a drawing of 100,000 lines from the old binary format (".hw3",
// doubles) beside the native open of the same drawing, and the old binary
// open with colours alternating per entity beside one colour throughout
// (a pen is made only when the colour changes).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "benchdrawing.h"
#include "core/pointbuffer.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "files/nativeread.h"
#include "files/nativewrite.h"
#include "files/oldbinary.h"
#include "files/tagstream.h"
#include "platform/memory/memory.h"

namespace {

constexpr std::int32_t kEntities = 100000;

template <typename T>
void Put(std::vector<std::uint8_t>& out, T v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

// A 3-D file of doubles: extents, then n lines with a colour header.
std::vector<std::uint8_t> OldBinaryLines(std::int32_t n, bool alternating) {
  std::vector<std::uint8_t> out;
  for (const std::int16_t w : {std::int16_t{1100}, std::int16_t{5}, std::int16_t{8}}) Put(out, w);
  Put<std::int16_t>(out, 1200);
  Put<std::int16_t>(out, 48);
  for (const double v : {0.0, 0.0, double(n) + 1.0, 1.0, 0.0, 0.0}) Put(out, v);
  for (std::int32_t i = 0; i < n; ++i) {
    Put<std::int16_t>(out, 1);
    Put<std::int16_t>(out, 4);
    Put<std::int16_t>(out, 2);
    Put<std::int16_t>(out, alternating && (i & 1) ? -10 : -12);
    for (const double v : {double(i), double(i) + 1.0, 0.0, 1.0, 0.0, 0.0}) Put(out, v);
  }
  Put<std::int16_t>(out, -1);
  Put<std::int16_t>(out, -1);
  return out;
}

// The same lines as a native "Contents" stream.
std::vector<std::uint8_t> NativeLines(std::int32_t n) {
  CHALVDoc doc;
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  for (std::int32_t i = 0; i < n; ++i) {
    buffer[0] = PointRecord{double(i), 0.0, 0.0, 0.0, 0};
    buffer[1] = PointRecord{double(i) + 1.0, 1.0, 0.0, 0.0, 0};
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
  }
  MemoryTagSink sink;
  WriteNativeDrawing(sink, doc, nullptr, NativeSaveSwitches{});
  return sink.bytes();
}

// Opens the bytes into a fresh document per iteration (made and freed
// outside the timing) with read(doc, in), which tells whether the whole
// drawing came in.
template <typename Read>
void RunOpen(benchmark::State& state, const std::vector<std::uint8_t>& bytes, Read read) {
  benchdrawing::RunApp();
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    {
      const ScopedValue<std::uint16_t> running(doc->m_wRunningCommand, nativeread::kCmdFileOpen);
      MemoryTagSource in(bytes);
      if (!read(*doc, in) || doc->GetEntityCount() != kEntities) {
        state.SkipWithError("the drawing was not read whole");
        return;
      }
    }
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_OpenOldBinary(benchmark::State& state, bool alternating) {
  RunOpen(state, OldBinaryLines(kEntities, alternating), [](CHALVDoc& doc, TagSource& in) {
    return CHALVRetrieveBinary(doc).ReadDrawing(in, nullptr, 0) == OldBinaryReadStatus::kComplete;
  });
}

void BM_OpenOldBinaryOneColour(benchmark::State& state) { BM_OpenOldBinary(state, false); }
void BM_OpenOldBinaryAlternatingColours(benchmark::State& state) { BM_OpenOldBinary(state, true); }
BENCHMARK(BM_OpenOldBinaryOneColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOldBinaryAlternatingColours)->Unit(benchmark::kMillisecond);

void BM_OpenNativeSameDrawing(benchmark::State& state) {
  RunOpen(state, NativeLines(kEntities), [](CHALVDoc& doc, TagSource& in) {
    return CRetrieveBinary(doc).ReadDrawing(in, nullptr, 0) == NativeReadStatus::kComplete;
  });
}
BENCHMARK(BM_OpenNativeSameDrawing)->Unit(benchmark::kMillisecond);

// The symbol block of n lines: a drawing ten times as large takes about
// ten times as long (the block grows geometrically, without quadratic
// copying). Measured on the shared 8-core machine: with the entries built
// in a vector and copied out whole, 0.78 ms and 258 ms (330 times); built
// straight in the growing block, 1.08 ms and 14.8 ms (14 times, the
// machine loaded by a build).
void BM_OldBinaryReadSymbol(benchmark::State& state) {
  benchdrawing::RunApp();
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::vector<std::uint8_t> bytes = OldBinaryLines(n, false);
  CHALVDoc doc;
  for (auto _ : state) {
    MemoryTagSource in(bytes);
    SymbolCacheRecord symbol;
    if (!CHALVRetrieveBinary(doc).ReadSymbol(symbol, in)) {
      state.SkipWithError("the symbol was not read");
      return;
    }
    benchmark::DoNotOptimize(symbol.size);
    platform::MemFree(symbol.block);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OldBinaryReadSymbol)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
