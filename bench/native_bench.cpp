// Saving and opening drawing files of 10,000 to 400,000 entities through
// the document's compound file (drawing stream, the four pictures and the
// view layout), beside a plain copy of the same entity and point records:
// the floor any save or open has to compare with.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/benchdrawing.h"
#include "bench/firstrepetition.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "files/nativewrite.h"
#include "files/tagstream.h"
#include "platform/storage/compoundfile.h"

namespace {

using benchdrawing::SizedDrawing;
using NativeFixture = benchdrawing::BenchDrawings;

void SetEntityCounters(benchmark::State& state, std::int32_t n) {
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["entities"] = static_cast<double>(n);
}

void BM_NativeSave(benchmark::State& state) {
  NativeFixture& fixture = NativeFixture::Get();
  const auto n = static_cast<std::int32_t>(state.range(0));
  SizedDrawing* drawing = fixture.Drawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be built or saved");
    return;
  }
  const std::string path = fixture.Folder().File("save-" + std::to_string(n) + ".hv");
  const ContainerSaveOptions options = NativeFixture::SaveOptions();
  benchfirst::FirstRepetition first(__func__, state.range(0));
  for (auto _ : state) {
    first.Begin();
    CompoundDocument container(*drawing->doc);
    const bool saved = container.SaveDocument(path, options);
    first.End();
    if (!saved) {
      state.SkipWithError("save failed");
      return;
    }
  }
  first.Report(state);
  SetEntityCounters(state, n);
  std::error_code ignored;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
}
BENCHMARK(BM_NativeSave)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_NativeOpen(benchmark::State& state) {
  NativeFixture& fixture = NativeFixture::Get();
  const auto n = static_cast<std::int32_t>(state.range(0));
  SizedDrawing* drawing = fixture.Drawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be built or saved");
    return;
  }
  benchfirst::FirstRepetition first(__func__, state.range(0));
  for (auto _ : state) {
    // Making and freeing the empty document is not part of the open.
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    first.Begin();
    CompoundDocument container(*doc);
    const int opened = container.OpenDocument(drawing->savedFile);
    first.End();
    state.PauseTiming();
    const bool whole = opened && doc->GetEntityCount() == n;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("open failed or incomplete");
      return;
    }
  }
  first.Report(state);
  SetEntityCounters(state, n);
}
BENCHMARK(BM_NativeOpen)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The drawing stream alone: every tag of the drawing written into the
// "Contents" stream of a compound file held in memory (no pictures, no commit).
void BM_NativeContentsWrite(benchmark::State& state) {
  NativeFixture& fixture = NativeFixture::Get();
  const auto n = static_cast<std::int32_t>(state.range(0));
  SizedDrawing* drawing = fixture.Drawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be built or saved");
    return;
  }
  const std::string path = fixture.Folder().File("contents-" + std::to_string(n) + ".hv");
  const ContainerSaveOptions options = NativeFixture::SaveOptions();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path);
    platform::Storage root = file.Root();
    platform::Stream contents = root.CreateStream("Contents");
    StreamTagSink sink(contents);
    if (!WriteNativeDrawing(sink, *drawing->doc, nullptr, options.switches, nullptr, nullptr)) {
      state.SkipWithError("write failed");
      return;
    }
    bytes = contents.Size();
  }
  SetEntityCounters(state, n);
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NativeContentsWrite)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Laying out and writing a compound file holding one stream of the size of
// the drawing stream at each count.
void BM_CompoundCommit(benchmark::State& state) {
  NativeFixture& fixture = NativeFixture::Get();
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::string path = fixture.Folder().File("commit-" + std::to_string(n) + ".cfb");
  platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path);
  platform::Storage root = file.Root();
  platform::Stream stream = root.CreateStream("Contents");
  // About 150 bytes of tags per entity.
  const std::vector<std::uint8_t> payload(static_cast<std::size_t>(n) * 150, 0x5A);
  if (stream.Write(payload.data(), payload.size()) != platform::StorageError::kOk) {
    state.SkipWithError("stream write failed");
    return;
  }
  for (auto _ : state) {
    if (file.Commit() != platform::StorageError::kOk) {
      state.SkipWithError("commit failed");
      return;
    }
  }
  SetEntityCounters(state, n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(payload.size()));
}
BENCHMARK(BM_CompoundCommit)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The floor: every entity record and every point record of the same
// drawing copied into a buffer already touched (a copy into fresh pages
// would time the kernel's page faults, not the copy).
void BM_RecordCopy(benchmark::State& state) {
  NativeFixture& fixture = NativeFixture::Get();
  const auto n = static_cast<std::int32_t>(state.range(0));
  SizedDrawing* drawing = fixture.Drawing(n);
  if (!drawing) {
    state.SkipWithError("the drawing could not be built or saved");
    return;
  }
  const CHALVDoc& doc = *drawing->doc;
  std::vector<EntityRecord> entities(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) doc.GetEntityRecord(i, entities[static_cast<std::size_t>(i)]);
  std::vector<PointRecord> points(static_cast<std::size_t>(doc.GetPointCount()));
  doc.GetPoints(points.data(), static_cast<std::int32_t>(points.size()), 0);
  const std::size_t entityBytes = entities.size() * sizeof(EntityRecord);
  const std::size_t pointBytes = points.size() * sizeof(PointRecord);
  std::vector<std::uint8_t> out(entityBytes + pointBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), entities.data(), entityBytes);
    std::memcpy(out.data() + entityBytes, points.data(), pointBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetEntityCounters(state, n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(entityBytes + pointBytes));
}
BENCHMARK(BM_RecordCopy)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
