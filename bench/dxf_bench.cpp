// The DXF import and export of a drawing of 400,000 lines, as an R2000
// file writes them (handles, owners, subclass markers: about 66 MB), beside
// the fastest loop that reads the same bytes and parses every group code
// and value, and beside the native open and save of the same drawing; the
// peak memory of the import and its first paint; a drawing of 100,000
// mixed curves, texts and inserts imported to where the program waits for
// input, beside its own parse floor; and the expansion of arrays of
// inserts, which should cost the same per copy at every size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <system_error>

#include "bench/benchdrawing.h"
#include "bench/firstrepetition.h"
#include "view/halvview.h"
#include "view/pick/pickindex.h"
#include "view/zoom.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "exchange/exchangecases.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/dwg/dxfdrawing.h"
#include "platform/dwg/dxfgroups.h"
#include "platform/storage/filebytes.h"

namespace {

constexpr std::int32_t kLines = 400000;

// The R2000 file, made once for the run; its data file beside it.
struct DxfFiles {
  DxfFiles() {
    dataFile = folder.File("adinit.dat");
    std::ofstream(dataFile) << "LAYER.name = 0\n";
    dxfFile = folder.File("lines.dxf");
    std::string text;
    text.reserve(70u << 20);
    text += "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";
    text += "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n";
    text += "  0\nLAYER\n  5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\nWALLS\n 70\n0\n"
            " 62\n1\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n";
    text += "  0\nSECTION\n  2\nENTITIES\n";
    char line[512];
    for (std::int32_t i = 0; i < kLines; ++i) {
      const double x = static_cast<double>(i % 1000) * 3.0 + 0.123456789, y = static_cast<double>(i / 1000) * 3.0;
      const int n = std::snprintf(line, sizeof line,
                                  "  0\nLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\nWALLS\n 62\n     256\n"
                                  "370\n    -1\n100\nAcDbLine\n 10\n%.15g\n 20\n%.15g\n 30\n0.0\n 11\n%.15g\n 21\n"
                                  "%.15g\n 31\n0.0\n",
                                  static_cast<unsigned>(0x100 + i), x, y, x + 2.5123456789, y + 1.5123456789);
      text.append(line, static_cast<std::size_t>(n));
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    bytes = text.size();
    std::ofstream(dxfFile, std::ios::binary) << text;
  }
  benchdrawing::BenchFolder folder;
  std::string dataFile;
  std::string dxfFile;
  std::size_t bytes = 0;
};

DxfFiles& Files() {
  static DxfFiles files;
  return files;
}

benchdrawing::BenchApp& App() {
  static benchdrawing::BenchApp app;
  return app;
}

// The floor: read the bytes from the page cache as the import does and
// parse every group code and value (reals and integers by their code) in
// one tight loop.
double ParseEveryGroup(const std::string& path) {
  double sum = 0.0;
  platform::FileBytes bytes;
  bytes.Read(path);
  const std::string_view text = bytes.View();
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    int code = 0;
    p = std::from_chars(p, end, code).ptr;
    while (p < end && *p != '\n') ++p;
    ++p;
    const char* value = p;
    while (p < end && *p != '\n') ++p;
    platform::DxfValueType type;
    if (platform::DxfGroupValueType(code, type)) {
      if (type == platform::DxfValueType::kReal) {
        double v = 0.0;
        std::from_chars(value, p, v);
        sum += v;
      } else if (type != platform::DxfValueType::kString && type != platform::DxfValueType::kBinary) {
        const char* q = value;
        while (q < p && *q == ' ') ++q;
        long v = 0;
        std::from_chars(q, p, v);
        sum += static_cast<double>(v);
      }
    }
    ++p;
  }
  return sum;
}

void BM_DxfParseFloor(benchmark::State& state) {
  DxfFiles& files = Files();
  for (auto _ : state) benchmark::DoNotOptimize(ParseEveryGroup(files.dxfFile));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes));
  state.counters["file_bytes"] = static_cast<double>(files.bytes);
}
BENCHMARK(BM_DxfParseFloor)->Unit(benchmark::kMillisecond);

// An import past the drawing's room checks the entities up to the room
// without converting them: the open that checks the whole entities section
// and stops at its last entity (the limit one short of it), read a window
// at a time as a file past the room is, beside BM_DxfParseFloor.
void BM_DxfCheckToLimit(benchmark::State& state) {
  DxfFiles& files = Files();
  platform::DxfToolkit toolkit;
  if (!toolkit.Initialise(files.dataFile)) {
    state.SkipWithError("no data file");
    return;
  }
  constexpr std::uint64_t kHeldNone = 0;
  toolkit.SetStreamLimits(kHeldNone, platform::kDxfWindowBytes);
  platform::DxfEntityLimit limit;
  limit.most = kLines - 1;
  limit.counted.insert("LINE");
  toolkit.SetEntityLimit(limit);
  for (auto _ : state) {
    platform::DxfHandle drawing = toolkit.OpenDrawing(files.dxfFile);
    if (!drawing || !drawing->StoppedAtLimit()) {
      state.SkipWithError("the open did not stop at the limit");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes));
}
BENCHMARK(BM_DxfCheckToLimit)->Unit(benchmark::kMillisecond);

void BM_DxfImport(benchmark::State& state) {
  App();
  DxfFiles& files = Files();
  benchfirst::FirstRepetition first(__func__);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    first.Begin();
    CHVImport import(doc.get());
    const int imported = import.ImportDwgDxfFile(files.dxfFile, files.dataFile);
    first.End();
    state.PauseTiming();
    const bool whole = imported && doc->GetEntityCount() == kLines;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("import failed or incomplete");
      return;
    }
  }
  first.Report(state);
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.bytes));
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond);

// The native open and save of the imported drawing, in the same run.
struct ImportedDrawing {
  ImportedDrawing() {
    App();
    CHVImport import(&doc);
    ok = import.ImportDwgDxfFile(Files().dxfFile, Files().dataFile) == 1;
    nativeFile = Files().folder.File("lines.hv");
    ContainerSaveOptions options = benchdrawing::BenchDrawings::SaveOptions();
    ok = ok && CompoundDocument(doc).SaveDocument(nativeFile, options);
  }
  CHALVDoc doc;
  std::string nativeFile;
  bool ok = false;
};

ImportedDrawing& Imported() {
  static ImportedDrawing drawing;
  return drawing;
}

void BM_DxfNativeOpen(benchmark::State& state) {
  ImportedDrawing& d = Imported();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be imported or saved");
    return;
  }
  benchfirst::FirstRepetition first(__func__);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    first.Begin();
    CompoundDocument container(*doc);
    const int opened = container.OpenDocument(d.nativeFile);
    first.End();
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
    if (!opened) {
      state.SkipWithError("open failed");
      return;
    }
  }
  first.Report(state);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DxfNativeOpen)->Unit(benchmark::kMillisecond);

void BM_DxfNativeSave(benchmark::State& state) {
  ImportedDrawing& d = Imported();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be imported");
    return;
  }
  const ContainerSaveOptions options = benchdrawing::BenchDrawings::SaveOptions();
  const std::string path = Files().folder.File("save.hv");
  benchfirst::FirstRepetition first(__func__);
  for (auto _ : state) {
    first.Begin();
    const bool saved = CompoundDocument(d.doc).SaveDocument(path, options);
    first.End();
    if (!saved) {
      state.SkipWithError("save failed");
      return;
    }
  }
  first.Report(state);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_DxfNativeSave)->Unit(benchmark::kMillisecond);

void BM_DxfExport(benchmark::State& state) {
  ImportedDrawing& d = Imported();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be imported");
    return;
  }
  const std::string path = Files().folder.File("export.dxf");
  for (auto _ : state) {
    CHVExport exporter(&d.doc);
    if (!exporter.ExportDwgDxfFile(path, false, Files().dataFile, Files().folder.File("none.dwg"))) {
      state.SkipWithError("export failed");
      return;
    }
  }
  std::error_code ignored;
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
}
BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond);

// ---- Peak memory and first paint --------------------------------------------

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::int64_t StatusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::istringstream fields(line.substr(prefix.size()));
    std::int64_t kib = 0;
    fields >> kib;
    return kib * 1024;
  }
  return -1;
}

// Starts a new peak: the kernel sets the high-water mark to the present size.
bool ResetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// The import's peak memory beyond what the imported drawing keeps: the high
// water mark during the import less the resident size after it, with the
// drawing still held (its tables), against the file's size.
void BM_DxfImportPeakMemory(benchmark::State& state) {
  App();
  DxfFiles& files = Files();
  double transient = 0.0, tables = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    const std::int64_t before = StatusBytes("VmRSS");
    if (!ResetPeak() || before < 0) {
      state.SkipWithError("the peak of the process cannot be reset here");
      return;
    }
    state.ResumeTiming();
    CHVImport import(doc.get());
    const int imported = import.ImportDwgDxfFile(files.dxfFile, files.dataFile);
    state.PauseTiming();
    const std::int64_t peak = StatusBytes("VmHWM");
    const std::int64_t after = StatusBytes("VmRSS");
    transient = static_cast<double>(peak - after);
    tables = static_cast<double>(after - before);
    const bool whole = imported && doc->GetEntityCount() == kLines;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("import failed or incomplete");
      return;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(files.bytes);
  state.counters["tables_bytes"] = tables;
  state.counters["peak_less_tables_bytes"] = transient;
  state.counters["peak_less_tables_per_file_byte"] = transient / static_cast<double>(files.bytes);
}
BENCHMARK(BM_DxfImportPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 1920 x 1080 view of the drawing, set up and painted once, as a shown
// window is before an import ends.
std::unique_ptr<CHALVView> PaintedView(CHALVDoc& doc) {
  constexpr int kWidth = 1920, kHeight = 1080;
  auto view = std::make_unique<CHALVView>(&doc);
  view->SetClientSize(kWidth, kHeight);
  view->OnInitialUpdate();
  view->Invalidate(true);
  view->UpdateWindowNow();
  return view;
}

// The import as the command ends it (FinishImport): the view fitted to the
// drawing and drawn into its 1920 x 1080 window; entity_walks counts the
// times the view walked the drawing to draw it.
void BM_DxfImportAndFirstPaint(benchmark::State& state) {
  App();
  DxfFiles& files = Files();
  int walks = 0;
  benchfirst::FirstRepetition first(__func__);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    doc->m_n2DDrawing = 1;
    auto view = PaintedView(*doc);
    const int walksBefore = view->paintCounters.entityWalks;
    state.ResumeTiming();
    first.Begin();
    CHVImport import(doc.get());
    const int imported = import.ImportDwgDxfFile(files.dxfFile, files.dataFile);
    FinishImport(*doc, 0, imported);
    first.End();
    state.PauseTiming();
    walks = view->paintCounters.entityWalks - walksBefore;
    const bool whole = imported && doc->GetEntityCount() == kLines;
    view.reset();
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("import failed or incomplete");
      return;
    }
  }
  first.Report(state);
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["entity_walks"] = walks;
}
BENCHMARK(BM_DxfImportAndFirstPaint)->Unit(benchmark::kMillisecond);

// The first paint alone, as FinishImport gives it after the import: a 2-D
// view of the imported lines in its 1920 x 1080 window, fitted and drawn
// whole through its back buffer. Each view is made and painted once
// outside the timing, so its buffer exists as after the empty drawing's
// paint in the benchmark above.
void BM_DxfFirstPaint(benchmark::State& state) {
  App();
  // The imported 2-D drawing, made once for the run.
  struct PaintDrawing {
    PaintDrawing() {
      doc.m_n2DDrawing = 1;
      CHVImport import(&doc);
      import.ImportDwgDxfFile(Files().dxfFile, Files().dataFile);
    }
    CHALVDoc doc;
  };
  static PaintDrawing drawing;
  CHALVDoc& doc = drawing.doc;
  if (doc.GetEntityCount() != kLines) {
    state.SkipWithError("import failed or incomplete");
    return;
  }
  int walks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto view = PaintedView(doc);
    const int walksBefore = view->paintCounters.entityWalks;
    state.ResumeTiming();
    {
      CHALVZoom zoom(&doc);
      zoom.FitToAllWindows(1);
      zoom.UpdateAllViewsNow();
    }
    state.PauseTiming();
    walks = view->paintCounters.entityWalks - walksBefore;
    view.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["entity_walks"] = walks;
}
BENCHMARK(BM_DxfFirstPaint)->Unit(benchmark::kMillisecond);

// ---- A drawing of mixed curves ----------------------------------------------------

constexpr std::int32_t kMixedEntities = 100000;

// Arcs, circles, bulged polylines, texts and inserts of a small block (a
// line and a circle), in turn, as bench/wholeprocess.py writes them.
const std::string& MixedFile() {
  static const std::string path = [] {
    const std::string file = Files().folder.File("mixed.dxf");
    std::string text =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nMARK\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n"
        "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n"
        "  0\nCIRCLE\n  8\n0\n 10\n0.5\n 20\n0.5\n 30\n0\n 40\n0.25\n  0\nENDBLK\n  8\n0\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n";
    char line[512];
    for (std::int32_t i = 0; i < kMixedEntities; ++i) {
      const double x = (i % 300) * 4.0, y = (i / 300) * 4.0;
      int n = 0;
      switch (i % 5) {
        case 0:
          n = std::snprintf(line, sizeof line, "  0\nARC\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 40\n1.5\n 50\n%d\n 51\n%d\n", x,
                            y, i % 90, 180 + i % 90);
          break;
        case 1:
          n = std::snprintf(line, sizeof line, "  0\nCIRCLE\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 40\n%g\n", x, y,
                            0.5 + (i % 7) * 0.2);
          break;
        case 2:
          n = std::snprintf(line, sizeof line,
                            "  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0\n 20\n0\n 30\n0\n"
                            "  0\nVERTEX\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 42\n0.4\n"
                            "  0\nVERTEX\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 42\n-0.6\n"
                            "  0\nVERTEX\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n"
                            "  0\nSEQEND\n  8\n0\n",
                            x, y, x + 2, y, x + 2, y + 2);
          break;
        case 3:
          n = std::snprintf(line, sizeof line, "  0\nTEXT\n  8\n0\n 10\n%g\n 20\n%g\n 30\n0\n 40\n0.8\n  1\nT%d\n", x, y,
                            i);
          break;
        default:
          n = std::snprintf(line, sizeof line, "  0\nINSERT\n  8\n0\n  2\nMARK\n 10\n%g\n 20\n%g\n 30\n0\n", x, y);
          break;
      }
      text.append(line, static_cast<std::size_t>(n));
    }
    text += "  0\nENDSEC\n  0\nEOF\n";
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }();
  return path;
}

// The floor of the mixed file: every group parsed with from_chars.
void BM_DxfMixedParseFloor(benchmark::State& state) {
  const std::string& path = MixedFile();
  for (auto _ : state) benchmark::DoNotOptimize(ParseEveryGroup(path));
  state.SetItemsProcessed(state.iterations() * kMixedEntities);
}
BENCHMARK(BM_DxfMixedParseFloor)->Unit(benchmark::kMillisecond);

// The import of the mixed file to the point where the program waits for
// input: the import and FinishImport's fitted first paint of a 1920 x 1080
// view. The pick index is not laid out ahead: the first pick makes it, and
// its share is reported beside (pick_index_ms, untimed).
void BM_DxfMixedImportToInteractive(benchmark::State& state) {
  App();
  const std::string& path = MixedFile();
  benchfirst::FirstRepetition first(__func__);
  std::int32_t entities = 0;
  double indexMs = 0.0;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    doc->m_n2DDrawing = 1;
    auto view = PaintedView(*doc);
    state.ResumeTiming();
    first.Begin();
    CHVImport import(doc.get());
    const int imported = import.ImportDwgDxfFile(path, Files().dataFile);
    FinishImport(*doc, 0, imported);
    const bool waits = !PreparePickIndex(*view);
    first.End();
    state.PauseTiming();
    const Clock::time_point start = Clock::now();
    const bool ready = imported && waits && PickIndex::For(*view) && PickIndex::IsReady(*view);
    indexMs = ms(Clock::now() - start);
    entities = doc->GetEntityCount();
    view.reset();
    doc.reset();
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("import failed, the index was laid out ahead, or the first pick did not make it");
      return;
    }
  }
  first.Report(state);
  state.SetItemsProcessed(state.iterations() * kMixedEntities);
  state.counters["drawing_entities"] = entities;
  state.counters["pick_index_ms"] = indexMs;
}
BENCHMARK(BM_DxfMixedImportToInteractive)->Unit(benchmark::kMillisecond);

// ---- Arrays of inserts ---------------------------------------------------------

constexpr int kBlocks = 1000;
constexpr int kArrayColumns = 2;
constexpr int kArrayRows = 3;

// 1,000 blocks of one line each, every block inserted `inserts` times as a
// 2 x 3 array: blocks x inserts x 6 copies. A hundred inserts a block would
// make 600,000 copies, past the 409,600 entities a drawing holds (the
// import stops that with the store's message), so the sizes stay below.
std::string InsertArrayFile(int inserts) {
  const std::string path = Files().folder.File("inserts" + std::to_string(inserts) + ".dxf");
  if (std::filesystem::exists(path)) return path;
  std::string text = "  0\nSECTION\n  2\nBLOCKS\n";
  char line[256];
  for (int b = 0; b < kBlocks; ++b) {
    const int n = std::snprintf(line, sizeof line,
                                "  0\nBLOCK\n  8\n0\n  2\nB%d\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.5\n 21\n%d.25\n 31\n0.0\n"
                                "  0\nENDBLK\n  8\n0\n",
                                b, b % 7);
    text.append(line, static_cast<std::size_t>(n));
  }
  text += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (int b = 0; b < kBlocks; ++b) {
    for (int i = 0; i < inserts; ++i) {
      const int n = std::snprintf(line, sizeof line,
                                  "  0\nINSERT\n  8\n0\n  2\nB%d\n 10\n%d.0\n 20\n%d.0\n 30\n0.0\n 50\n%d\n"
                                  " 70\n%d\n 71\n%d\n 44\n4.0\n 45\n5.0\n",
                                  b, i * 10, b * 20, (b + i) % 360, kArrayColumns, kArrayRows);
      text.append(line, static_cast<std::size_t>(n));
    }
  }
  text += "  0\nENDSEC\n  0\nEOF\n";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void BM_DxfInsertArrays(benchmark::State& state) {
  App();
  const int inserts = static_cast<int>(state.range(0));
  const std::string path = InsertArrayFile(inserts);
  const std::int64_t copies = static_cast<std::int64_t>(kBlocks) * inserts * kArrayColumns * kArrayRows;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    CHVImport import(doc.get());
    const int imported = import.ImportDwgDxfFile(path, Files().dataFile);
    state.PauseTiming();
    const bool whole = imported && doc->GetEntityCount() == copies;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("import failed or incomplete");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * copies);
  state.SetComplexityN(copies);
}
BENCHMARK(BM_DxfInsertArrays)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
