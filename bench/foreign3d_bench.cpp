// The 3-D text exports and the IGES import beside their floors:
//   - the IGES export of the DXF benchmark's drawing of 400,000 lines beside
//     formatting its numbers into memory in the file's layout (std::to_chars);
//   - the import of that file beside reading it and tokenising its
//     parameter section, and beside the import of a file of 40,000 lines;
//   - the VRML 1.0, VRML 2.0 and RIB exports of a closed solid of 100,000
//     planes beside formatting its coordinates into memory;
//   - the VRML 2.0 export of 10,000 lines that 10 keyframes move beside the
//     same of 1,000.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/storage/filebytes.h"

namespace {

// The smaller counts are a tenth of the larger ones, so items per second of a pair can be compared
// directly: equal rates mean the time grows in step with the number of lines. kRings times
// kSegments is the plane count, 250 * 400 = 100,000.
constexpr std::int32_t kLines = 400000;
constexpr std::int32_t kFewLines = 40000;
constexpr int kRings = 250, kSegments = 400;  // 100,000 planes
constexpr std::int32_t kAnimatedLines = 10000, kFewAnimatedLines = 1000;
constexpr int kKeyframes = 10;

void LineEnds(std::int32_t i, double& x, double& y, double& x1, double& y1) {
  x = static_cast<double>(i % 1000) * 3.0 + 0.123456789;
  y = static_cast<double>(i / 1000) * 3.0;
  x1 = x + 2.5123456789;
  y1 = y + 1.5123456789;
}

void AddLines(CHALVDoc& doc, std::int32_t n) {
  PointWorkBuffer buffer;
  for (std::int32_t i = 0; i < n; ++i) {
    double x, y, x1, y1;
    LineEnds(i, x, y, x1, y1);
    buffer.data()[0] = PointRecord{x, y, 0, 0, 0};
    buffer.data()[1] = PointRecord{x1, y1, 0, 0, 0};
    doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
  }
}

// Rings run from the bottom pole (ring 0, z = -100) to the top one (ring 250, z = 100); ring 125
// is the equator. The segment is taken modulo kSegments, so segment 400 gives exactly the
// coordinates of segment 0 and the last plane of a ring meets the first without a rounding gap.
PointRecord SpherePoint(int ring, int segment) {
  const double kPi = 3.14159265358979323846;
  const double v = kPi * ring / kRings - kPi / 2, h = 2 * kPi * (segment % kSegments) / kSegments;
  return PointRecord{100.0 * std::cos(v) * std::cos(h), 100.0 * std::cos(v) * std::sin(h), 100.0 * std::sin(v), 0, 0};
}

// Every line held by every keyframe, turned a little more and moved at
// each.
bool Animate(CHALVDoc& doc) {
  // The key count is taken from the document here, so the lines must have been added before this
  // runs.
  const std::int32_t n = doc.GetEntityCount();
  for (int q = 0; q < kKeyframes; ++q) {
    Keyframe& k = doc.m_animationKeys.frames.emplace_back();
    // Ten keyframes at frames 0, 5, 10 and so on up to 45.
    k.frame = 5 * q;
    // The key storage has to exist before KeySlots is built over it and the loop below writes
    // through it.
    if (!k.AllocateKeys(n)) return false;
    const KeySlots slots(k);
    for (std::int32_t e = 0; e < n; ++e) {
      slots.Key(e) = e;
      TurnMatrix(0.3, 0.5, 1.0, 0.2 * q + 0.0001 * e, slots.Matrix(e));
      slots.Matrix(e)[3] = 2.0 * q;
      slots.Matrix(e)[7] = 0.5 * e;
    }
  }
  return true;
}

// The files and drawings, made once for the run.
struct Foreign3dFiles {
  Foreign3dFiles() {
    const benchdrawing::BenchFolder& folder = benchdrawing::BenchDrawings::Get().Folder();
    AddLines(lines, kLines);
    AddLines(fewLines, kFewLines);
    igs = folder.File("lines.igs");
    fewIgs = folder.File("few-lines.igs");
    // The two exported files are the input of the import benchmarks and of the tokenising floor.
    // From here on ok is only combined with &&, so one failure stays recorded to the end and also
    // stops the later steps from running.
    ok = CHVExport(&lines).ExportIgesFile(igs) == 1 && CHVExport(&fewLines).ExportIgesFile(fewIgs) == 1;

    // A sphere of quadrilaterals (the poles' are triangles with a repeated
    // corner), all of solid 1.
    PointWorkBuffer buffer;
    for (int ring = 0; ring < kRings; ++ring)
      for (int segment = 0; segment < kSegments; ++segment) {
        buffer.data()[0] = SpherePoint(ring, segment);
        buffer.data()[1] = SpherePoint(ring, segment + 1);
        buffer.data()[2] = SpherePoint(ring + 1, segment + 1);
        buffer.data()[3] = SpherePoint(ring + 1, segment);
        // The fifth point repeats the first and closes the outline; the coordinates floor
        // therefore formats only four points a plane.
        buffer.data()[4] = buffer.data()[0];
        // SetEntitySolid relies on AddEntity having just appended the plane, which makes it the
        // last index, GetEntityCount() - 1. The && keeps that order and leaves the solid number
        // unset when the add failed.
        ok = ok && solid.AddEntity(kEntPlane, buffer.data(), 5, std::string(), 0) == 1 &&
             solid.SetEntitySolid(solid.GetEntityCount() - 1, 1) == 1;
      }
    ok = ok && lines.GetEntityCount() == kLines && solid.GetEntityCount() == kRings * kSegments;
    AddLines(animated, kAnimatedLines);
    AddLines(fewAnimated, kFewAnimatedLines);
    // Animate sizes its keys by the entity count, so it follows both AddLines calls.
    ok = ok && Animate(animated) && Animate(fewAnimated);
  }

  CHALVDoc lines, fewLines, solid, animated, fewAnimated;
  std::string igs, fewIgs;
  bool ok = false;
};

// Everything is built at the first call, even when a filter selects a single benchmark. The
// benchmarks call this before their timing loop, so the building is not measured.
Foreign3dFiles& Files() {
  static Foreign3dFiles files;
  return files;
}

// A macro and not a function because its return must leave the calling benchmark. It needs a
// benchmark::State named state in scope and a caller that returns void.
#define REQUIRE_FILES(files)                                  \
  if (!(files).ok) {                                          \
    state.SkipWithError("the benchmark files were not made"); \
    return;                                                   \
  }

// Names passed here must differ from lines.igs and few-lines.igs, which lie in the same folder and
// are read by the import benchmarks.
std::string Out(const char* name) { return benchdrawing::BenchDrawings::Get().Folder().File(name); }

// Called after the loop, so it measures the file the last pass left. With the error_code overload
// a missing file does not throw; file_size then returns the largest uintmax_t, which shows up as
// an absurdly large counter.
void CountFile(benchmark::State& state, const std::string& path) {
  std::error_code ignored;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
}

// ---- IGES export -----------------------------------------------------------------

void BM_IgesExport(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  const std::string path = Out("export.igs");
  for (auto _ : state) {
    CHVExport exporter(&files.lines);
    if (exporter.ExportIgesFile(path) != 1) {
      state.SkipWithError("export failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  CountFile(state, path);
}
BENCHMARK(BM_IgesExport)->Unit(benchmark::kMillisecond);

// The floor: the file's numbers formatted into memory in its layout, by
// std::to_chars and without a check: for each line its two directory lines
// (the fields right-aligned in 8 columns) and its two parameter lines (the
// six coordinates "%.8f" less trailing zeros, the directory pointer and the
// sequence numbers).
char* Right(char* at, long long value, int width) {
  // 24 characters hold any long long with its sign. A value of 110 in width 8 becomes five blanks
  // and "110"; a value wider than its field is not cut but pushes the rest of the line to the
  // right. No terminator is written: the result is the position after the last digit.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  const int n = static_cast<int>(r.ptr - digits);
  for (int k = n; k < width; ++k) *at++ = ' ';
  for (int k = 0; k < n; ++k) *at++ = digits[k];
  return at;
}
char* Real(char* at, double value) {
  // Eight decimals always produce a point, so the stripping loop ends there at the latest, and it
  // keeps one digit after it: 2.50000000 becomes "2.5" and 3.00000000 becomes "3.0".
  char* end = std::to_chars(at, at + 64, value, std::chars_format::fixed, 8).ptr;
  while (end[-1] == '0' && end[-2] != '.') --end;
  return end;
}
char* EndLine(char* line, char* at, int columns, long long pointer, char letter, long long sequence) {
  while (at < line + columns) *at++ = ' ';
  if (pointer >= 0) at = Right(at, pointer, 8);
  *at++ = letter;
  at = Right(at, sequence, 7);
  *at++ = '\n';
  return at;
}

void BM_IgesNumbersFloor(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  std::string text;
  PointRecord p[2];
  for (auto _ : state) {
    // Four lines of 81 characters an entity, 129,600,000 bytes in all. The fill lies inside the
    // timed loop and is part of the floor.
    text.assign(static_cast<std::size_t>(kLines) * 4 * 81, ' ');
    char* at = text.data();
    for (std::int32_t i = 0; i < kLines; ++i) {
      const long long d = 2LL * i + 1, parameter = 2LL * i + 1;
      char* line = at;
      for (long long field : {110LL, parameter, 0LL, 1LL, 0LL, 0LL, 0LL, 0LL}) at = Right(at, field, 8);
      at = EndLine(line, at, 72, -1, 'D', d);
      line = at;
      for (long long field : {110LL, 0LL, 1LL, 2LL, 0LL}) at = Right(at, field, 8);
      at = EndLine(line, at, 72, -1, 'D', d + 1);
      files.lines.GetEntityPointRange(i, 0, 2, p);
      line = at;
      *at++ = '1', *at++ = '1', *at++ = '0', *at++ = ',';
      for (double v : {p[0].x, p[0].y, p[0].z}) at = Real(at, v), *at++ = ',';
      at = EndLine(line, at, 64, d, 'P', parameter);
      line = at;
      for (double v : {p[1].x, p[1].y, p[1].z}) at = Real(at, v), *at++ = ',';
      // The comma after the last coordinate becomes the semicolon that ends the record. This must
      // happen before EndLine, while at[-1] is still that comma.
      at[-1] = ';';
      at = EndLine(line, at, 64, d, 'P', parameter + 1);
    }
    text.resize(static_cast<std::size_t>(at - text.data()));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_IgesNumbersFloor)->Unit(benchmark::kMillisecond);

// ---- IGES import -----------------------------------------------------------------

void ImportInto(benchmark::State& state, const std::string& path, std::int32_t lines) {
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CHALVDoc>();
    state.ResumeTiming();
    CHVImport import(doc.get());
    const int imported = import.ImportIgesFile(path);
    state.PauseTiming();
    const bool whole = imported == 1 && doc->GetEntityCount() == lines;
    doc.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError("import failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * lines);
  CountFile(state, path);
}

void BM_IgesImport(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  ImportInto(state, files.igs, kLines);
}
BENCHMARK(BM_IgesImport)->Unit(benchmark::kMillisecond);

void BM_IgesImportTenth(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  ImportInto(state, files.fewIgs, kFewLines);
}
BENCHMARK(BM_IgesImportTenth)->Unit(benchmark::kMillisecond);

// The floor: the file read and its parameter section's 64 columns split at
// the delimiters, each number read by std::from_chars.
void BM_IgesTokenizeFloor(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  std::size_t numbers = 0;
  for (auto _ : state) {
    platform::FileBytes bytes;
    if (!bytes.Read(files.igs)) {
      state.SkipWithError("cannot read");
      return;
    }
    const std::string_view all = bytes.View();
    double sum = 0;
    // Reset each pass, so the counter reports the numbers of one file and not a sum over the
    // iterations.
    numbers = 0;
    // Needs at least 80 characters ahead, so a shorter tail is not looked at. A last line without
    // a newline runs to the end of the file.
    for (std::size_t at = 0; at + 80 <= all.size();) {
      const std::size_t end = all.find('\n', at);
      const std::string_view line = all.substr(at, (end == std::string_view::npos ? all.size() : end) - at);
      at = end == std::string_view::npos ? all.size() : end + 1;
      // The length is tested first so that index 72 exists; it also covers the 64 data columns
      // read below. Lines of the other sections are passed over.
      if (line.size() < 73 || line[72] != 'P') continue;
      const char* c = line.data();
      const char* stop = c + 64;
      while (c < stop) {
        const char* field = c;
        while (c < stop && *c != ',' && *c != ';') ++c;
        double v = 0;
        while (field < c && *field == ' ') ++field;
        if (field < c && std::from_chars(field, c, v).ec == std::errc()) {
          sum += v;
          ++numbers;
        }
        // A semicolon ends the record, so the rest of the columns is padding and is left unread.
        if (c < stop && *c == ';') break;
        ++c;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["numbers"] = static_cast<double>(numbers);
}
BENCHMARK(BM_IgesTokenizeFloor)->Unit(benchmark::kMillisecond);

// ---- The solid in VRML and RIB ---------------------------------------------------

enum class Scene { kVrml1, kVrml2, kRib };

void ExportSolid(benchmark::State& state, Scene scene) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  // Both VRML versions write to the same solid.wrl, each pass replacing the file before it.
  const std::string path = Out(scene == Scene::kRib ? "solid.rib" : "solid.wrl");
  for (auto _ : state) {
    CHVExport exporter(&files.solid);
    const int written = scene == Scene::kVrml1   ? exporter.ExportVrml1File(path)
                        : scene == Scene::kVrml2 ? exporter.ExportVrml2File(path)
                                                 : exporter.ExportRibFile(path);
    if (written != 1) {
      state.SkipWithError("export failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRings * kSegments);
  CountFile(state, path);
}

void BM_Vrml1SolidExport(benchmark::State& state) { ExportSolid(state, Scene::kVrml1); }
void BM_Vrml2SolidExport(benchmark::State& state) { ExportSolid(state, Scene::kVrml2); }
void BM_RibSolidExport(benchmark::State& state) { ExportSolid(state, Scene::kRib); }
BENCHMARK(BM_Vrml1SolidExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vrml2SolidExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RibSolidExport)->Unit(benchmark::kMillisecond);

// The floor: each plane's points read and their coordinates formatted
// ("%.5f", std::to_chars) into memory.
void BM_SolidCoordinatesFloor(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  std::string text;
  PointRecord p[5];
  const std::int32_t planes = files.solid.GetEntityCount();
  for (auto _ : state) {
    text.clear();
    for (std::int32_t e = 0; e < planes; ++e) {
      files.solid.GetEntityPointRange(e, 0, 5, p);
      // 100,000 planes of four corners with three coordinates make 1,200,000 numbers a pass.
      for (int k = 0; k < 4; ++k)
        for (double v : {p[k].x, p[k].y, p[k].z}) {
          char at[64];
          const auto r = std::to_chars(at, at + sizeof at, v, std::chars_format::fixed, 5);
          text.append(at, r.ptr);
          text += ' ';
        }
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * planes);
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SolidCoordinatesFloor)->Unit(benchmark::kMillisecond);

// ---- VRML 2.0 with the animation ------------------------------------------------------

void ExportAnimated(benchmark::State& state, CHALVDoc& doc, std::int32_t lines) {
  const std::string path = Out("animated.wrl");
  for (auto _ : state) {
    CHVExport exporter(&doc);
    if (exporter.ExportVrml2File(path) != 1) {
      state.SkipWithError("export failed");
      return;
    }
  }
  // Items are lines, not keys: each line also carries ten keyframe matrices, so the larger drawing
  // holds 100,000 of them and the smaller 10,000.
  state.SetItemsProcessed(state.iterations() * lines);
  CountFile(state, path);
}

void BM_Vrml2AnimatedExport(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  ExportAnimated(state, files.animated, kAnimatedLines);
}
void BM_Vrml2AnimatedExportTenth(benchmark::State& state) {
  Foreign3dFiles& files = Files();
  REQUIRE_FILES(files);
  ExportAnimated(state, files.fewAnimated, kFewAnimatedLines);
}
BENCHMARK(BM_Vrml2AnimatedExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vrml2AnimatedExportTenth)->Unit(benchmark::kMillisecond);

}  // namespace
