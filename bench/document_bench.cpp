// Adding entities with the current settings, deleting marked entities with
// the compaction of both tables, and extents of curved entities.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"

namespace {

// Times three document operations: filling an empty document with lines, deleting half of them by
// mark, and recomputing extents of stored curves. The first two share FillLines and build a new
// document in each iteration, because each uses its document up; the extents runs keep one
// document throughout.
constexpr std::int32_t kLines = 400000;

// Line i runs from (i, 0) to (i + 1, 1). Only the first two buffer points are written, so the
// caller must pass a buffer with at least two.
void FillLines(CHALVDoc& doc, std::vector<PointRecord>& buffer) {
  for (std::int32_t i = 0; i < kLines; ++i) {
    buffer[0] = PointRecord{double(i), 0.0, 0.0, 0.0, 0};
    buffer[1] = PointRecord{double(i) + 1.0, 1.0, 0.0, 0.0, 0};
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
  }
}

void BM_AddEntityLines(benchmark::State& state) {
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  double bytesPerLine = 0.0;
  for (auto _ : state) {
    const std::size_t before = platform::MemLiveBytes();
    auto doc = std::make_unique<CHALVDoc>();
    // Read after construction, so the document's own fixed memory stays out of the bytes per line.
    const std::size_t empty = platform::MemLiveBytes();
    FillLines(*doc, buffer);
    bytesPerLine = static_cast<double>(platform::MemLiveBytes() - empty) / kLines;
    benchmark::DoNotOptimize(doc->GetEntityCount());
    // Freeing 400,000 lines is kept out of the timing; constructing the document is inside it.
    state.PauseTiming();
    doc.reset();
    benchmark::DoNotOptimize(before);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  // The store's own memory per line: records of 70 + 4 x 33 bytes plus the
  // slack of the blocks allocated ahead.
  state.counters["bytes_per_line"] = bytesPerLine;
}
BENCHMARK(BM_AddEntityLines)->Unit(benchmark::kMillisecond);

void BM_DeleteEverySecondLine(benchmark::State& state) {
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    FillLines(*doc, buffer);
    // Marks indices 0, 2, 4 and so on, 200,000 of the 400,000, so survivors and deleted lines
    // alternate throughout the tables.
    for (std::int32_t i = 0; i < kLines; i += 2) doc->SetEntityFlags(i, kMarkWork);
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc->DeleteMarkedEntities(kMarkWork, 0));
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  // Counts the lines examined, not the 200,000 deleted.
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DeleteEverySecondLine)->Unit(benchmark::kMillisecond);

// Extents of 10,000 entities of one curved type, recomputed in place.
void CurveExtents(benchmark::State& state, unsigned type, std::vector<PointRecord> definition) {
  benchdrawing::RunApp();  // the run's one application object
  CHALVDoc doc;
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  constexpr int kEntities = 10000;
  for (int i = 0; i < kEntities; ++i) {
    // Copied again for each entity, so each add starts from the same points. The definition must
    // fit in the buffer's kCapacity.
    std::copy(definition.begin(), definition.end(), buffer.begin());
    doc.AddEntity(type, buffer.data(), static_cast<std::int32_t>(definition.size()), std::string(), 0);
  }
  for (auto _ : state) {
    for (int i = 0; i < kEntities; ++i) benchmark::DoNotOptimize(doc.UpdateEntityExtents(i, 1));
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_ExtentsArcs(benchmark::State& state) {
  CurveExtents(state, kEntCircleArc, {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {0, 10, 0, 0, 0}});
}
BENCHMARK(BM_ExtentsArcs)->Unit(benchmark::kMillisecond);

void BM_ExtentsCurves(benchmark::State& state) {
  CurveExtents(state, kEntCurve,
               {{0, 0, 0, 0, 0}, {10, 10, 0, 0, 0}, {20, 0, 0, 0, 0}, {30, 10, 0, 0, 0}, {40, 0, 0, 0, 0}});
}
BENCHMARK(BM_ExtentsCurves)->Unit(benchmark::kMillisecond);

}  // namespace
