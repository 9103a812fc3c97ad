// Writing the native drawing stream of large drawings into memory, beside
// a plain copy of the same entity and point records.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "files/nativewrite.h"
#include "files/tagstream.h"

namespace {

// One drawing of n lines per size, built once: building 400,000 entities
// takes longer than writing them.
CHALVDoc& LinesDrawing(std::int32_t n) {
  static std::map<std::int32_t, std::unique_ptr<CHALVDoc>> drawings;
  std::unique_ptr<CHALVDoc>& doc = drawings[n];
  if (!doc) {
    doc = std::make_unique<CHALVDoc>();
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    for (std::int32_t i = 0; i < n; ++i) {
      buffer[0] = PointRecord{double(i), 0.0, 0.0, 0.0, 0};
      buffer[1] = PointRecord{double(i) + 1.0, 1.0, 0.0, 0.0, 0};
      doc->AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    }
  }
  return *doc;
}

void BM_NativeWriteContents(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  CHALVDoc& doc = LinesDrawing(n);
  if (doc.GetEntityCount() != n) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  NativeSaveSwitches switches;
  std::size_t bytes = 0;
  for (auto _ : state) {
    MemoryTagSink sink;
    if (!WriteNativeDrawing(sink, doc, nullptr, switches)) {
      state.SkipWithError("write failed");
      return;
    }
    bytes = sink.bytes().size();
    benchmark::DoNotOptimize(sink.bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NativeWriteContents)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The floor: copying each entity's record and its two points into a
// buffer sized ahead and already touched.
void BM_NativeWriteMemcpyBaseline(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::size_t perEntity = sizeof(EntityRecord) + 2 * sizeof(PointRecord);
  const std::vector<EntityRecord> records(n, EntityRecord{});
  const std::vector<PointRecord> points(2 * n, PointRecord{});
  std::vector<std::uint8_t> out(n * perEntity);
  for (auto _ : state) {
    std::uint8_t* p = out.data();
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(p, &records[i], sizeof(EntityRecord));
      std::memcpy(p + sizeof(EntityRecord), &points[2 * i], 2 * sizeof(PointRecord));
      p += perEntity;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * perEntity));
}
BENCHMARK(BM_NativeWriteMemcpyBaseline)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
