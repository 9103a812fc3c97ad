// The Object Edit dialog's refresh (the names brought in step and the
// member list filled) on one group of 1,000 and of 100,000 members, every
// tenth of them in one of ten solids; it should grow linearly with the
// count. The baseline is the same run's plain pass reading every entity's
// record once.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "document/objectedit.h"

namespace {

constexpr std::int16_t kGroup = 5;
constexpr int kSolids = 10;
constexpr int kSolidEvery = 10;

// The drawing of a group of `members` lines, kept for the run per count.
CHALVDoc& GroupDrawing(std::int32_t members) {
  static std::map<std::int32_t, std::unique_ptr<CHALVDoc>> drawings;
  std::unique_ptr<CHALVDoc>& doc = drawings[members];
  if (doc) return *doc;
  benchdrawing::RunApp();
  doc = std::make_unique<CHALVDoc>();
  doc->ResetDocument();
  PointWorkBuffer buffer;
  for (std::int32_t i = 0; i < members; ++i) {
    buffer[0] = PointRecord{0.0, static_cast<double>(i), 0.0, 0.0, 0};
    buffer[1] = PointRecord{10.0, static_cast<double>(i), 0.0, 0.0, 0};
    doc->AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    doc->SetEntityGroup(i, kGroup);
    if (i % kSolidEvery == 0) doc->SetEntitySolid(i, static_cast<std::int16_t>(1 + (i / kSolidEvery) % kSolids));
  }
  doc->RefreshNamedObjects();
  return *doc;
}

std::string TypeName(unsigned type) { return "Type " + std::to_string(type); }

void BM_ObjectEditRefresh(benchmark::State& state) {
  CHALVDoc& doc = GroupDrawing(static_cast<std::int32_t>(state.range(0)));
  ObjectEditModel model(TypeName);
  model.Start(doc);
  for (auto _ : state) {
    model.RefreshNames(doc);
    model.DropStaleLines(doc);
    model.FillMemberList(doc);
    benchmark::DoNotOptimize(model.Lines().data());
  }
  state.counters["lines"] = static_cast<double>(model.Lines().size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectEditRefresh)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The baseline: one read of every record.
void BM_ObjectEditRecordPass(benchmark::State& state) {
  CHALVDoc& doc = GroupDrawing(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    std::int64_t sum = 0;
    doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t) {
      sum += r.group + r.serial;
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectEditRecordPass)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
