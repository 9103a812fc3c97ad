// Drawing Information on a 400,000-entity drawing against one pass over
// the entity table that only reads each record, and the missing-file
// search of a picture in a folder of 10,000 files against listing that
// folder.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "ui/dialogs/command/drawinginfodialog.h"

namespace {

constexpr std::int32_t kEntities = 400000;
constexpr int kFolderFiles = 10000;

CHALVDoc* Drawing() {
  benchdrawing::SizedDrawing* d = benchdrawing::BenchDrawings::Get().Drawing(kEntities);
  return d ? d->doc.get() : nullptr;
}

void BM_DrawingInformation(benchmark::State& state) {
  if (!Drawing()) return state.SkipWithError("no drawing");
  CHALVDoc& doc = *Drawing();
  for (auto _ : state) {
    const DrawingInformation info = CollectDrawingInformation(doc);
    benchmark::DoNotOptimize(info.sizeX);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_DrawingInformation)->Unit(benchmark::kMillisecond);

// The yardstick: one pass over the entity table reading each type.
void BM_EntityTablePass(benchmark::State& state) {
  if (!Drawing()) return state.SkipWithError("no drawing");
  CHALVDoc& doc = *Drawing();
  const EntityTable& table = doc.Entities();
  for (auto _ : state) {
    std::int64_t sum = 0;
    table.ForEach(0, doc.GetEntityCount(), [&](EntityRecord& r, std::int32_t) {
      sum += r.entityType;
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_EntityTablePass)->Unit(benchmark::kMillisecond);

// The same pass reading, besides each type, the two stored extents points
// that follow each entity's points: the data the figures are made of.
void BM_EntityAndExtentsPass(benchmark::State& state) {
  if (!Drawing()) return state.SkipWithError("no drawing");
  CHALVDoc& doc = *Drawing();
  const EntityTable& table = doc.Entities();
  const PointTable& points = doc.Points();
  for (auto _ : state) {
    double sum = 0.0;
    table.ForEach(0, doc.GetEntityCount(), [&](EntityRecord& r, std::int32_t) {
      PointRecord corners[2];
      points.Read(r.firstPoint + r.pointCount, 2, corners);
      sum += r.entityType + corners[0].x + corners[1].y;
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_EntityAndExtentsPass)->Unit(benchmark::kMillisecond);

struct FullFolder {
  FullFolder() {
    for (int i = 0; i < kFolderFiles; ++i) std::ofstream(folder.File("picture" + std::to_string(i) + ".bmp")) << "BM";
    benchdrawing::RunApp().AddSearchPath(0, folder.path());
  }
  benchdrawing::BenchFolder folder;
  CHALVDoc doc;
};

FullFolder& Folder() {
  static FullFolder folder;
  return folder;
}

// A picture the folder holds under another case, and one it does not hold.
void BM_MissingFileSearch(benchmark::State& state) {
  FullFolder& f = Folder();
  const char* names[] = {"D:\\OLD\\PICTURE9999.BMP", "D:\\OLD\\absent.bmp"};
  for (auto _ : state) {
    std::string path = names[state.range(0)];
    benchmark::DoNotOptimize(f.doc.FindMissingLinkedFile(-1, path, kEntBitmap, 0, nullptr));
  }
}
BENCHMARK(BM_MissingFileSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: listing the folder once.
void BM_ListFolder(benchmark::State& state) {
  FullFolder& f = Folder();
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(f.folder.path())) n += entry.path().native().size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

}  // namespace
