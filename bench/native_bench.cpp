// Saving and opening drawing files of 10,000 to 400,000 entities through
// the document's compound file (drawing stream, the four pictures and the
// view layout), beside a plain copy of the same entity and point records:
// the floor any save or open has to compare with.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/compounddoc.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"

namespace {

// A folder of its own under the system's temporary folder, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halv-native-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The application and main frame the document's appends and the pictures
// consult, with their settings files in a folder of the run's own.
struct BenchApp {
  BenchApp() {
    app.m_pMainWnd = &frame;
    app.BuildSettingsFilePaths(settings.path());
  }
  ~BenchApp() { app.m_pMainWnd = nullptr; }
  BenchFolder settings;
  CHALVApp app;
  CMainFrame frame;
};

// One drawing of n entities in a realistic mix: of every 20, 14 lines, two
// polylines of 8 points, two arcs, one text and one hatch.
void BuildMixedDrawing(CHALVDoc& doc, std::int32_t n) {
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  auto at = [&buffer](int i, double x, double y) { buffer[static_cast<std::size_t>(i)] = PointRecord{x, y, 0.0, 0.0, 0}; };
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i % 1000) * 3.0, y = static_cast<double>(i / 1000) * 3.0;
    switch (i % 20) {
      case 3:
      case 13:
        for (int k = 0; k < 8; ++k) at(k, x + 0.3 * k, y + ((k & 1) ? 0.5 : 0.0));
        doc.AddEntity(kEntVector, buffer.data(), 8, std::string(), 0);
        break;
      case 7:
      case 17:
        at(0, x + 1.0, y + 1.0), at(1, x + 2.0, y + 1.0), at(2, x + 1.0, y + 2.0);
        doc.AddEntity(kEntCircleArc, buffer.data(), 3, std::string(), 0);
        break;
      case 10:
        at(0, x, y), at(1, x + 2.0, y), at(2, x + 2.0, y + 0.5), at(3, x, y + 0.5);
        doc.AddEntity(kEntText3D, buffer.data(), 4, "Room " + std::to_string(i), 0);
        break;
      case 19:
        at(0, x, y), at(1, x + 2.0, y), at(2, x + 2.0, y + 2.0), at(3, x, y + 2.0), at(4, x, y);
        doc.AddEntity(kEntHatch, buffer.data(), 5, "ANSI31", 0);
        break;
      default:
        at(0, x, y), at(1, x + 2.5, y + 1.5);
        doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
        break;
    }
  }
}

// Everything one size needs, built once per size for the whole run:
// building 400,000 entities takes longer than saving them.
struct SizedDrawing {
  std::unique_ptr<CHALVDoc> doc;
  std::string savedFile;  // the drawing saved once, for the open benchmark
};

class NativeFixture {
 public:
  static NativeFixture& Get() {
    static NativeFixture fixture;
    return fixture;
  }
  const BenchFolder& Folder() const { return files_; }

  // The drawing of n entities; null when it could not be built whole.
  SizedDrawing* Drawing(std::int32_t n) {
    SizedDrawing& d = drawings_[n];
    if (!d.doc) {
      d.doc = std::make_unique<CHALVDoc>();
      BuildMixedDrawing(*d.doc, n);
      d.savedFile = files_.File("open-" + std::to_string(n) + ".hv");
      CompoundDocument container(*d.doc);
      if (!container.SaveDocument(d.savedFile, SaveOptions())) d.savedFile.clear();
    }
    if (d.doc->GetEntityCount() != n || d.savedFile.empty()) return nullptr;
    return &d;
  }

  static ContainerSaveOptions SaveOptions() {
    ContainerSaveOptions options;
    options.switches = NativeSaveSwitches::FromApp(HalvApp());
    return options;
  }

 private:
  NativeFixture() = default;
  BenchApp app_;
  BenchFolder files_;
  std::map<std::int32_t, SizedDrawing> drawings_;
};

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
  for (auto _ : state) {
    CompoundDocument container(*drawing->doc);
    if (!container.SaveDocument(path, options)) {
      state.SkipWithError("save failed");
      return;
    }
  }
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
  for (auto _ : state) {
    // Making and freeing the empty document is not part of the open.
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    CompoundDocument container(*doc);
    const int opened = container.OpenDocument(drawing->savedFile);
    state.PauseTiming();
    const bool whole = opened && doc->GetEntityCount() == n;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("open failed or incomplete");
      return;
    }
  }
  SetEntityCounters(state, n);
}
BENCHMARK(BM_NativeOpen)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The floor: every entity record and every point record of the same
// drawing copied into a fresh buffer.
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
  for (auto _ : state) {
    std::vector<std::uint8_t> out(entityBytes + pointBytes);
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
