// Exact hidden-line removal of 1,000 planes (a terrain of quads seen from
// above and aslant) into a native 2-D projection save, against the limit
// without an index: a plain all-pairs box test of the same segments (the
// planes' edges in the view) against the same faces' boxes, which decides
// nothing and clips nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "files/nativewrite.h"
#include "files/tagstream.h"
#include "render/host/hidepass.h"
#include "view/halvview.h"

namespace {

constexpr int kSide = 32;  // 32 x 32 quads, 1,024 planes
constexpr int kViewWidth = 1024, kViewHeight = 768;

// The view is built from the document's address, so doc must stay declared before view; members
// are destroyed in reverse order, so the view goes first.
struct HiddenDrawing {
  benchdrawing::BenchApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// Builds the terrain on the first call and hands the same object to both benchmarks, so they
// measure the same planes in the same view. Neither may change it, as nothing rebuilds it.
HiddenDrawing& Terrain() {
  static std::unique_ptr<HiddenDrawing> d;
  if (d) return *d;
  d = std::make_unique<HiddenDrawing>();
  std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
  // Height depends only on the grid indices, so neighbouring quads get equal heights at shared
  // corners and the surface has no gaps: the right edge of quad (0, 0) and the left edge of quad
  // (1, 0) both use height(1, 0) and height(1, 1).
  const auto height = [](int i, int j) { return 20.0 * std::sin(i * 0.4) * std::cos(j * 0.3); };
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const double x = i * 10.0, y = j * 10.0;
      b[0] = PointRecord{x, y, height(i, j), 0, 0};
      b[1] = PointRecord{x + 10, y, height(i + 1, j), 0, 0};
      b[2] = PointRecord{x + 10, y + 10, height(i + 1, j + 1), 0, 0};
      b[3] = PointRecord{x, y + 10, height(i, j + 1), 0, 0};
      // The first corner is repeated to close the outline, which is why each plane has five
      // points.
      b[4] = b[0];
      d->doc.AddEntity(kEntPlane, b.data(), 5, std::string(), 0);
    }
  CHALVView& v = d->view;
  v.SetClientSize(kViewWidth, kViewHeight);
  v.InitialiseViewParameters();
  // Angles are in radians, converted here from 50 and -30 degrees. They are set before the vectors
  // and the transform are computed.
  v.currentView.viewXAngle = 50.0 * 3.14159265 / 180.0;
  v.currentView.viewYAngle = -30.0 * 3.14159265 / 180.0;
  v.ComputeViewVectors();
  v.BuildViewTransform();
  return *d;
}

void BM_HiddenLineNativeSave(benchmark::State& state) {
  HiddenDrawing& d = Terrain();
  NativeSaveSwitches switches;
  switches.projection2D = true;
  switches.hiddenLineRemoval = true;
  // Made once outside the timed loop, so every save reuses this pass and its construction is not
  // measured.
  renderhost::NativeHidePass pass(d.doc, d.view);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new sink for each save keeps stream_bytes the size of one save, not a running total.
    MemoryTagSink sink;
    if (!WriteNativeDrawing(sink, d.doc, &d.view, switches, nullptr, &pass)) {
      state.SkipWithError("the save failed");
      return;
    }
    bytes = sink.bytes().size();
    benchmark::DoNotOptimize(sink.bytes().data());
  }
  state.counters["planes"] = d.doc.GetEntityCount();
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HiddenLineNativeSave)->Unit(benchmark::kMillisecond);

// The limit without an index: every edge's box against every face's box.
void BM_HiddenLineAllPairsBoxTest(benchmark::State& state) {
  HiddenDrawing& d = Terrain();
  struct Box {
    double x0, x1, y0, y1;
  };
  std::vector<Box> faces, segments;
  for (std::int32_t i = 0; i < d.doc.GetEntityCount(); ++i) {
    EntityRecord r{};
    d.doc.GetEntityRecord(i, r);
    PointRecord p[5];
    d.doc.GetPoints(p, 5, r.firstPoint);
    d.view.WorldToViewArray(p, p, 5, false);
    // Starts inside out, so the first corner replaces all four limits.
    Box f{1e300, -1e300, 1e300, -1e300};
    // Four corners give four edges; at k = 3 the edge runs to p[4], the closing point. An edge
    // shared by two quads is stored twice, once for each.
    for (int k = 0; k < 4; ++k) {
      f.x0 = std::min(f.x0, p[k].x), f.x1 = std::max(f.x1, p[k].x);
      f.y0 = std::min(f.y0, p[k].y), f.y1 = std::max(f.y1, p[k].y);
      segments.push_back({std::min(p[k].x, p[k + 1].x), std::max(p[k].x, p[k + 1].x), std::min(p[k].y, p[k + 1].y),
                          std::max(p[k].y, p[k + 1].y)});
    }
    faces.push_back(f);
  }
  for (auto _ : state) {
    std::size_t meeting = 0;
    // The comparisons are strict, so boxes that merely touch do not count.
    for (const Box& s : segments)
      for (const Box& f : faces) meeting += s.x1 > f.x0 && s.x0 < f.x1 && s.y1 > f.y0 && s.y0 < f.y1;
    benchmark::DoNotOptimize(meeting);
  }
  // 1,024 planes give 4,096 segments, so 4,194,304 pairs are tested in each iteration.
  state.counters["pairs"] = static_cast<double>(segments.size() * faces.size());
}
BENCHMARK(BM_HiddenLineAllPairsBoxTest)->Unit(benchmark::kMillisecond);

}  // namespace
