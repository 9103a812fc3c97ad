// Appending and reading back a drawing of 400,000 lines (2 points and 2
// extents points each) through the document's entity and point tables.

#include <benchmark/benchmark.h>

#include <memory>

#include "document/halvdoc.h"

namespace {

constexpr std::int32_t kLines = 400000;

EntityRecord LineRecord(std::int32_t i) {
  EntityRecord r{};
  r.entityType = kEntVector;
  r.color = 0x02000000 + (i & 0xFFFFFF);
  r.layer = static_cast<std::uint8_t>(i & 0xFF);
  return r;
}

// Points and record in one call; the extents come from the stored points.
void FillWithPointsAppend(CHALVDoc& doc) {
  for (std::int32_t i = 0; i < kLines; ++i) {
    PointRecord p[2] = {{double(i), 0.0, 0.0, 0.0, 0}, {double(i) + 1.0, 1.0, 0.0, 0.0, 0}};
    doc.AppendEntityWithPoints(LineRecord(i), nullptr, p, 2, 0, 0);
  }
}

// The steps of adding a new entity: defining points, extents points, record.
void FillStepByStep(CHALVDoc& doc) {
  for (std::int32_t i = 0; i < kLines; ++i) {
    const PointRecord p[2] = {{double(i), 0.0, 0.0, 0.0, 0}, {double(i) + 1.0, 1.0, 0.0, 0.0, 0}};
    EntityRecord r = LineRecord(i);
    r.firstPoint = doc.GetPointCount();
    // Counts the defining points alone; the two extents points follow them directly, and readers
    // reach those by asking for pointCount + 2.
    r.pointCount = 2;
    doc.AppendPoints(p, 2, 0);
    // The line rises to the right, so its lower corner (i, 0) and upper corner (i + 1, 1) equal
    // its end points and need no computing.
    doc.AppendPoint(i, 0, 0, 0, 0);
    doc.AppendPoint(i + 1.0, 1, 0, 0, 0);
    doc.AppendEntityRecord(r, nullptr, 0);
  }
}

void BM_AppendLinesWithPoints(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh document per iteration makes every fill start from empty tables; creating and
    // destroying it is part of the measured time.
    auto doc = std::make_unique<CHALVDoc>();
    FillWithPointsAppend(*doc);
    benchmark::DoNotOptimize(doc->GetEntityCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_AppendLinesWithPoints)->Unit(benchmark::kMillisecond);

void BM_AppendLinesStepByStep(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = std::make_unique<CHALVDoc>();
    FillStepByStep(*doc);
    benchmark::DoNotOptimize(doc->GetEntityCount());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_AppendLinesStepByStep)->Unit(benchmark::kMillisecond);

// Filled on the first call and then shared by both read benchmarks. They call it ahead of their
// timing loops, so the fill is not measured, and the const reference keeps one from changing what
// the other reads.
const CHALVDoc& FilledDocument() {
  static const std::unique_ptr<CHALVDoc> doc = [] {
    auto d = std::make_unique<CHALVDoc>();
    FillWithPointsAppend(*d);
    return d;
  }();
  return *doc;
}

void BM_ReadFieldByField(benchmark::State& state) {
  const CHALVDoc& doc = FilledDocument();
  for (auto _ : state) {
    // 64 bits are needed: the colours alone add up to more than 0x02000000 * 400,000, about 13
    // trillion.
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < kLines; ++i) {
      sum += doc.GetEntityType(i) + doc.GetEntityColor(i) + doc.GetEntityFirstPoint(i) +
             doc.GetEntityPointCount(i) + doc.GetEntityLayer(i);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadFieldByField)->Unit(benchmark::kMillisecond);

void BM_ReadWholeRecords(benchmark::State& state) {
  const CHALVDoc& doc = FilledDocument();
  for (auto _ : state) {
    std::int64_t sum = 0;
    EntityRecord r;
    // Holds exactly two defining and two extents points; a drawing with longer entities would need
    // a larger array.
    PointRecord p[4];
    for (std::int32_t i = 0; i < kLines; ++i) {
      doc.GetEntityRecord(i, r);
      // Depends on the record fetched just above for both the count and the start. Entry 3 is then
      // the second extents point.
      doc.GetPoints(p, r.pointCount + 2, r.firstPoint);
      sum += r.entityType + r.color + r.layer + static_cast<std::int64_t>(p[3].x);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ReadWholeRecords)->Unit(benchmark::kMillisecond);

}  // namespace
