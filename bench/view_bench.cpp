// Opening a saved drawing of 10,000 to 400,000 entities and painting its
// first view (1024 x 768 through the back buffer), beside the open alone
// and a plain read of the file's bytes: opening and the first paint should
// cost a small multiple of reading the file, and the first paint should
// walk the drawing once. Then one zoom-in step on the painted 400,000-entity
// view, with its repaint.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "bench/firstrepetition.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

using benchdrawing::BenchDrawings;
using benchdrawing::SizedDrawing;

constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;

// An opened drawing and (when painted) its first view. The view goes
// before the document it is registered with.
struct OpenedDrawing {
  ~OpenedDrawing() {
    view.reset();
    doc.reset();
  }
  std::unique_ptr<CHALVDoc> doc;
  std::unique_ptr<CHALVView> view;
};

// Opens the file into a fresh document; false when the open failed or
// brought fewer entities than saved.
bool Open(const std::string& path, std::int32_t expected, OpenedDrawing& out) {
  out.doc = std::make_unique<CHALVDoc>();
  CompoundDocument container(*out.doc);
  return container.OpenDocument(path) && out.doc->GetEntityCount() == expected;
}

// Milliseconds spent in the phases of one open and first paint.
struct PhaseTimes {
  double open = 0.0;
  double setup = 0.0;  // OnInitialUpdate: view values, extents, scroll sizes
  double paint = 0.0;  // the first paint through the back buffer
};

class Stopwatch {
 public:
  // Milliseconds since the last call (or since made).
  double Lap() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The first showing of a view: its set-up, then the paint of the whole
// client area into the view's own image, through the back buffer.
void PaintFirstView(OpenedDrawing& drawing, PhaseTimes* times = nullptr) {
  Stopwatch watch;
  drawing.view = std::make_unique<CHALVView>(drawing.doc.get());
  CHALVView& view = *drawing.view;
  view.SetClientSize(kClientWidth, kClientHeight);
  view.OnInitialUpdate();
  const double setup = watch.Lap();
  view.Invalidate(true);
  view.UpdateWindowNow();
  const double paint = watch.Lap();
  if (times) times->setup += setup, times->paint += paint;
}

// Reads the file's bytes into `bytes`, which keeps its memory from one
// read to the next; false when it cannot be read whole.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bool read = false;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<std::size_t>(size));
      read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
  }
  std::fclose(file);
  return read;
}

SizedDrawing* DrawingOrSkip(benchmark::State& state) {
  SizedDrawing* drawing = BenchDrawings::Get().Drawing(static_cast<std::int32_t>(state.range(0)));
  if (!drawing) state.SkipWithError("the drawing could not be built or saved");
  return drawing;
}

void SetEntityCounters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["entities"] = static_cast<double>(state.range(0));
}

void BM_OpenAndFirstPaint(benchmark::State& state) {
  SizedDrawing* drawing = DrawingOrSkip(state);
  if (!drawing) return;
  const auto n = static_cast<std::int32_t>(state.range(0));
  std::int32_t walks = 0;
  std::int32_t paints = 0;
  PhaseTimes times;
  benchfirst::FirstRepetition first(__func__, state.range(0));
  for (auto _ : state) {
    auto opened = std::make_unique<OpenedDrawing>();
    first.Begin();
    Stopwatch watch;
    if (!Open(drawing->savedFile, n, *opened)) {
      state.SkipWithError("open failed or incomplete");
      return;
    }
    times.open += watch.Lap();
    PaintFirstView(*opened, &times);
    first.End();
    state.PauseTiming();
    walks = opened->view->paintCounters.entityWalks;
    paints = opened->view->paintCounters.paints;
    opened.reset();
    state.ResumeTiming();
  }
  first.Report(state);
  SetEntityCounters(state);
  // Entity walks and OnDraw calls of one open and first paint.
  state.counters["entity_walks"] = static_cast<double>(walks);
  state.counters["paints"] = static_cast<double>(paints);
  // Where the time goes, in milliseconds per iteration.
  const double iterations = static_cast<double>(state.iterations());
  state.counters["open_ms"] = times.open / iterations;
  state.counters["setup_ms"] = times.setup / iterations;
  state.counters["paint_ms"] = times.paint / iterations;
}
BENCHMARK(BM_OpenAndFirstPaint)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_OpenOnly(benchmark::State& state) {
  SizedDrawing* drawing = DrawingOrSkip(state);
  if (!drawing) return;
  const auto n = static_cast<std::int32_t>(state.range(0));
  benchfirst::FirstRepetition first(__func__, state.range(0));
  for (auto _ : state) {
    auto opened = std::make_unique<OpenedDrawing>();
    first.Begin();
    const bool whole = Open(drawing->savedFile, n, *opened);
    first.End();
    if (!whole) {
      state.SkipWithError("open failed or incomplete");
      return;
    }
    state.PauseTiming();
    opened.reset();
    state.ResumeTiming();
  }
  first.Report(state);
  SetEntityCounters(state);
}
BENCHMARK(BM_OpenOnly)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The floor of any open: the file's bytes read from the page cache into
// memory already touched (the first read, untimed, touches it).
void BM_ReadFileBytes(benchmark::State& state) {
  SizedDrawing* drawing = DrawingOrSkip(state);
  if (!drawing) return;
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(drawing->savedFile, bytes)) {
    state.SkipWithError("the file could not be read");
    return;
  }
  const std::size_t size = bytes.size();
  for (auto _ : state) {
    if (!ReadFileBytes(drawing->savedFile, bytes)) {
      state.SkipWithError("the file could not be read");
      return;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  SetEntityCounters(state);
  state.counters["file_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_ReadFileBytes)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

// One zoom-in step about the window's centre on the painted view, repaint
// included; the view is put back between steps so that every step zooms
// from the first view.
void BM_ZoomStep(benchmark::State& state) {
  SizedDrawing* drawing = DrawingOrSkip(state);
  if (!drawing) return;
  OpenedDrawing opened;
  if (!Open(drawing->savedFile, static_cast<std::int32_t>(state.range(0)), opened)) {
    state.SkipWithError("open failed or incomplete");
    return;
  }
  PaintFirstView(opened);
  CHALVView& view = *opened.view;
  const ViewParameters first = view.currentView;
  std::int32_t walks = 0;
  for (auto _ : state) {
    const std::int32_t before = view.paintCounters.entityWalks;
    {
      CHALVZoom zoom(opened.doc.get());
      zoom.Zoom(view, kCmdZoomIn, nullptr, 0);
    }
    state.PauseTiming();
    walks = view.paintCounters.entityWalks - before;
    view.currentView = first;
    view.BuildViewTransform();
    state.ResumeTiming();
  }
  SetEntityCounters(state);
  state.counters["entity_walks"] = static_cast<double>(walks);
}
BENCHMARK(BM_ZoomStep)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
