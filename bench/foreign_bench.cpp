// The foreign 2-D formats on the DXF benchmark's drawing of 400,000 lines:
// the WMF export beside the first paint of the same drawing and beside the
// bare encoding of its records from projected points; the WPG export
// beside the encoding of its records; the imports of that metafile, of a
// PU/PD plot of 400,000 pairs and of an XYZ file in marks, each beside the
// native open of the drawing it gives; and the XYZ import joining points
// beside the parsing of their numbers.
//
// The marks of XYZ mode 3 are two lines a point, so its file holds 200,000
// points (400,000 lines): 400,000 points would make more entities than a
// drawing holds.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/draw/wmfrecords.h"
#include "platform/storage/filebytes.h"
#include "platform/storage/outputfile.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr std::int32_t kLines = 400000;
constexpr std::int32_t kMarkPoints = 200000;

void LineEnds(std::int32_t i, double& x, double& y, double& x1, double& y1) {
  x = static_cast<double>(i % 1000) * 3.0 + 0.123456789;
  y = static_cast<double>(i / 1000) * 3.0;
  x1 = x + 2.5123456789;
  y1 = y + 1.5123456789;
}

const benchdrawing::BenchFolder& Folder() { return benchdrawing::BenchDrawings::Get().Folder(); }

// The lines of the DXF benchmark, added directly; its metafile, its plot
// and its point files, made once for the run.
struct ForeignFiles {
  ForeignFiles() {
    benchdrawing::BenchDrawings::Get();
    lines.m_n2DDrawing = 1;
    PointWorkBuffer buffer;
    for (std::int32_t i = 0; i < kLines; ++i) {
      double x, y, x1, y1;
      LineEnds(i, x, y, x1, y1);
      buffer.data()[0] = PointRecord{x, y, 0, 0, 0};
      buffer.data()[1] = PointRecord{x1, y1, 0, 0, 0};
      lines.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    }
    wmf = Folder().File("lines.wmf");
    CHVExport exporter(&lines);
    ok = exporter.ExportWmfFile(wmf, nullptr) == 1;

    plt = Folder().File("lines.plt");
    std::string text = "IN;SP1;";
    text.reserve(12u << 20);
    char step[96];
    for (std::int32_t i = 0; i < kLines; ++i) {
      double x, y, x1, y1;
      LineEnds(i, x, y, x1, y1);
      const int n = std::snprintf(step, sizeof step, "PU%d,%d;PD%d,%d;\n", static_cast<int>(x * 40),
                                  static_cast<int>(y * 40), static_cast<int>(x1 * 40), static_cast<int>(y1 * 40));
      text.append(step, static_cast<std::size_t>(n));
    }
    pltBytes = text.size();
    ok = ok && WriteFile(plt, text);

    xyzMarks = Folder().File("marks.xyz");
    xyzLines = Folder().File("lines.xyz");
    std::string marks, joined;
    for (std::int32_t i = 0; i < kLines; ++i) {
      double x, y, x1, y1;
      LineEnds(i, x, y, x1, y1);
      const int n = std::snprintf(step, sizeof step, "%.6f %.6f %.3f\n", x, y, 0.5 * (i % 7));
      joined.append(step, static_cast<std::size_t>(n));
      if (i < kMarkPoints) marks.append(step, static_cast<std::size_t>(n));
      // A run of 1,000 points, then the next.
      if (i % 1000 == 999) joined += "\n";
    }
    xyzLinesBytes = joined.size();
    ok = ok && WriteFile(xyzMarks, marks) && WriteFile(xyzLines, joined);
  }
  static bool WriteFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool whole = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && whole;
  }

  CHALVDoc lines;
  std::string wmf, plt, xyzMarks, xyzLines;
  std::size_t pltBytes = 0, xyzLinesBytes = 0;
  bool ok = false;
};

ForeignFiles& Files() {
  static ForeignFiles files;
  return files;
}

#define REQUIRE_FILES(files)                               \
  if (!(files).ok) {                                       \
    state.SkipWithError("the benchmark files were not made"); \
    return;                                                \
  }

// ---- Exports --------------------------------------------------------------------

std::unique_ptr<CHALVView> PaintedView(CHALVDoc& doc) {
  auto view = std::make_unique<CHALVView>(&doc);
  view->SetClientSize(1920, 1080);
  view->OnInitialUpdate();
  view->Invalidate(true);
  view->UpdateWindowNow();
  return view;
}

// The first paint of the drawing in a 1920 x 1080 view, fitted, as after
// an import or an open.
void BM_ForeignFirstPaint(benchmark::State& state) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  for (auto _ : state) {
    state.PauseTiming();
    auto view = PaintedView(files.lines);
    state.ResumeTiming();
    {
      CHALVZoom zoom(&files.lines);
      zoom.FitToAllWindows(1);
      zoom.UpdateAllViewsNow();
    }
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ForeignFirstPaint)->Unit(benchmark::kMillisecond);

void BM_WmfExport(benchmark::State& state) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  const std::string path = Folder().File("export.wmf");
  for (auto _ : state) {
    CHVExport exporter(&files.lines);
    if (exporter.ExportWmfFile(path, nullptr) != 1) {
      state.SkipWithError("export failed");
      return;
    }
  }
  std::error_code ignored;
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
}
BENCHMARK(BM_WmfExport)->Unit(benchmark::kMillisecond);

// The floor of the metafile export: each line's points read, projected
// through the fitted view and written as one 2-point POLYLINE record.
void BM_WmfEncodeFloor(benchmark::State& state) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  const std::string path = Folder().File("floor.wmf");
  CHALVView view(&files.lines);
  view.SetClientSize(1000, 1000);
  view.InitialiseViewParameters();
  CHVExport fitter(&files.lines);
  const CHVExport::WmfFrame frame = fitter.FitWmfFrame(view);
  PointRecord p[2];
  for (auto _ : state) {
    platform::OutputFile out;
    if (!out.Open(path)) {
      state.SkipWithError("cannot write");
      return;
    }
    for (std::int32_t i = 0; i < kLines; ++i) {
      files.lines.GetEntityPointRange(i, 0, 2, p);
      out.PutLe32(8);
      out.PutLe16(platform::wmfrec::kPolyline);
      out.PutLe16(2);
      for (const PointRecord& q : p) {
        PointRecord v{};
        view.WorldToView(q, v);
        out.PutLe16(static_cast<std::uint16_t>(static_cast<int>(v.x - frame.originX)));
        out.PutLe16(static_cast<std::uint16_t>(static_cast<int>(v.y - frame.originY)));
      }
    }
    if (!out.Commit()) {
      state.SkipWithError("cannot write");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WmfEncodeFloor)->Unit(benchmark::kMillisecond);

void BM_WpgExport(benchmark::State& state) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  const std::string path = Folder().File("export.wpg");
  for (auto _ : state) {
    CHVExport exporter(&files.lines);
    if (exporter.ExportWpgFile(path, nullptr) != 1) {
      state.SkipWithError("export failed");
      return;
    }
  }
  std::error_code ignored;
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
}
BENCHMARK(BM_WpgExport)->Unit(benchmark::kMillisecond);

// The floor of the WPG export: each line's points read, projected and
// written as a line-attributes record and a 2-point polyline record.
void BM_WpgEncodeFloor(benchmark::State& state) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  const std::string path = Folder().File("floor.wpg");
  CHALVView view(&files.lines);
  view.SetClientSize(1000, 1000);
  view.InitialiseViewParameters();
  PointRecord p[2];
  for (auto _ : state) {
    platform::OutputFile out;
    if (!out.Open(path)) {
      state.SkipWithError("cannot write");
      return;
    }
    for (std::int32_t i = 0; i < kLines; ++i) {
      files.lines.GetEntityPointRange(i, 0, 2, p);
      out.PutByte(2);
      out.PutByte(4);
      out.PutByte(1);
      out.PutByte(0);
      out.PutLe16(0);
      out.PutByte(6);
      out.PutByte(10);
      out.PutLe16(2);
      for (const PointRecord& q : p) {
        PointRecord v{};
        view.WorldToView(q, v);
        out.PutLe16(static_cast<std::uint16_t>(static_cast<int>(v.x * 3.0 + 18)));
        out.PutLe16(static_cast<std::uint16_t>(static_cast<int>(-v.y * 3.0 + 36)));
      }
    }
    if (!out.Commit()) {
      state.SkipWithError("cannot write");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WpgEncodeFloor)->Unit(benchmark::kMillisecond);

// ---- Imports and the native open of what they give ---------------------------------

enum class Source { kWmf, kHpgl, kXyzMarks };

int ImportInto(CHALVDoc& doc, Source source) {
  ForeignFiles& files = Files();
  doc.m_dDrawingUnit = 1.0;
  CHVImport import(&doc);
  switch (source) {
    case Source::kWmf: return import.ImportWmfFile(files.wmf);
    case Source::kHpgl: return import.ImportHpglFile(files.plt);
    case Source::kXyzMarks: return import.ImportXyzFile(files.xyzMarks, CHVImport::kXyzMarks, 0.5);
  }
  return 0;
}

void BM_ForeignImport(benchmark::State& state, Source source) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  std::int32_t entities = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    const int imported = ImportInto(*doc, source);
    state.PauseTiming();
    entities = doc->GetEntityCount();
    doc.reset();
    state.ResumeTiming();
    if (imported != 1) {
      state.SkipWithError("import failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * entities);
  state.counters["entities"] = entities;
}
BENCHMARK_CAPTURE(BM_ForeignImport, wmf, Source::kWmf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ForeignImport, hpgl, Source::kHpgl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ForeignImport, xyz_marks, Source::kXyzMarks)->Unit(benchmark::kMillisecond);

// The native open of the drawing an import gives, saved once.
void BM_ForeignNativeOpen(benchmark::State& state, Source source) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  const std::string path = Folder().File("native-" + std::to_string(static_cast<int>(source)) + ".hv");
  {
    CHALVDoc doc;
    if (ImportInto(doc, source) != 1 ||
        !CompoundDocument(doc).SaveDocument(path, benchdrawing::BenchDrawings::SaveOptions())) {
      state.SkipWithError("the drawing could not be imported or saved");
      return;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    const int opened = CompoundDocument(*doc).OpenDocument(path);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
    if (!opened) {
      state.SkipWithError("open failed");
      return;
    }
  }
}
BENCHMARK_CAPTURE(BM_ForeignNativeOpen, wmf, Source::kWmf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ForeignNativeOpen, hpgl, Source::kHpgl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ForeignNativeOpen, xyz_marks, Source::kXyzMarks)->Unit(benchmark::kMillisecond);

// ---- XYZ points joined, beside parsing their numbers -----------------------------------

void BM_XyzImportJoined(benchmark::State& state) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    doc->m_dDrawingUnit = 1.0;
    state.ResumeTiming();
    CHVImport import(doc.get());
    const int imported = import.ImportXyzFile(files.xyzLines, CHVImport::kXyzVectors, 0.5);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
    if (imported != 1) {
      state.SkipWithError("import failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.xyzLinesBytes));
}
BENCHMARK(BM_XyzImportJoined)->Unit(benchmark::kMillisecond);

// The floor: the file read and every number of it parsed.
void BM_XyzParseFloor(benchmark::State& state) {
  ForeignFiles& files = Files();
  REQUIRE_FILES(files);
  double sum = 0.0;
  for (auto _ : state) {
    platform::FileBytes bytes;
    bytes.Read(files.xyzLines);
    const std::string_view text = bytes.View();
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      if (p >= end) break;
      double v = 0.0;
      const auto r = std::from_chars(p, end, v);
      sum += v;
      p = r.ptr == p ? p + 1 : r.ptr;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.xyzLinesBytes));
}
BENCHMARK(BM_XyzParseFloor)->Unit(benchmark::kMillisecond);

}  // namespace
