// Picks among 10,000 stored linear dimensions, measured by their expanded
// geometry, beside the same pick among the plain pieces they explode into
// (meant to cost at most three times as much); and one mouse-move step of
// dragging a dimension's text point on a 100,000-entity drawing (meant to
// cost less than a 60 Hz frame, 16.7 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "dimtext/dimexplode.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/pickindex.h"
#include "view/preview/resizepreview.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDimensions = 10000;
constexpr int kColumns = 100;
constexpr std::int32_t kDragDrawing = 100000;
constexpr int kLinearPoints = 12;
constexpr int kTextBase = 10;
constexpr unsigned kLinearDimension = 75;
const std::string kLinear = std::string("+,((((((((((,000050\x05" "C\x07" "100") + "\x14" "400000000034Arial";

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// A small linear dimension at (ox, oy): measured points 10 apart, line 6
// above, text 1 high in its gap.
std::vector<PointRecord> LinearAt(double ox, double oy) {
  std::vector<PointRecord> p = {P(0, 0),   P(10, 0),  P(0, 0.5), P(0, 6.5), P(10, 0.5), P(10, 6.5),
                                P(2.5, 6), P(0, 6),   P(7.5, 6), P(10, 6),  P(5, 5.5), P(5, 6.5)};
  for (PointRecord& q : p) {
    q.x += ox;
    q.y += oy;
  }
  return p;
}

struct DimDrawing {
  // count dimensions in rows across the view; exploded: their pieces
  // instead; fill: plain lines to bring the drawing to that many entities.
  DimDrawing(int count, bool exploded, std::int32_t fill = 0) {
    benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
    for (int i = 0; i < count; ++i) {
      const auto pts = LinearAt((i % kColumns) * 18.0 - kWidth / 2.0, (i / kColumns) * 10.0 - kHeight / 2.0);
      std::copy(pts.begin(), pts.end(), buffer.begin());
      if (exploded) {
        EntityRecord r{};
        r.entityType = static_cast<std::uint8_t>(kLinearDimension);
        r.pointCount = kLinearPoints;
        r.lineScale = 1.0F;
        RenderDimensionForExplode(doc, view, r, buffer.data(), kLinearPoints, kLinear);
      } else {
        doc.AddEntity(kLinearDimension, buffer.data(), kLinearPoints, kLinear, 0);
      }
    }
    unsigned seed = 777;
    auto next = [&seed](double range) {
      seed = seed * 1103515245u + 12345u;
      return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
    };
    while (doc.GetEntityCount() < fill) {
      const double x = next(kWidth), y = next(kHeight);
      buffer[0] = P(x, y);
      buffer[1] = P(x + next(30), y + next(30));
      doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
    }
  }

  // Between dimensions, off every vertex: both phases of the pick run.
  static PointRecord Probe() { return PointRecord{13.37, 2.91, 0.0, 1.0, 0}; }

  CHALVDoc doc;
  CHALVView view{&doc};
};

void Pick(benchmark::State& state, bool exploded, PickWalk walk) {
  DimDrawing d(kDimensions, exploded);
  for (auto _ : state) {
    PointRecord probe[3] = {DimDrawing::Probe(), DimDrawing::Probe(), DimDrawing::Probe()};
    std::int32_t entity = -1, index = 0, part = 0;
    benchmark::DoNotOptimize(PickEntityBy({d.view, probe, &entity, &index, &part, 0, 20.0, nullptr, -1}, walk));
    d.doc.ClearPickList();
  }
  state.counters["entities"] = d.doc.GetEntityCount();
}

void BM_DimPickAmongDimensions(benchmark::State& state) { Pick(state, false, PickWalk::kEveryEntity); }
void BM_DimPickAmongExplodedPieces(benchmark::State& state) { Pick(state, true, PickWalk::kEveryEntity); }
void BM_DimPickAmongDimensionsIndexed(benchmark::State& state) { Pick(state, false, PickWalk::kIndexed); }
void BM_DimPickAmongExplodedPiecesIndexed(benchmark::State& state) { Pick(state, true, PickWalk::kIndexed); }
BENCHMARK(BM_DimPickAmongDimensions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DimPickAmongExplodedPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DimPickAmongDimensionsIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DimPickAmongExplodedPiecesIndexed)->Unit(benchmark::kMicrosecond);

// One rubber-band step of Move Points on a dimension's text point: erase
// the last frame, draw the new one (two drawings with the inverting pen).
void BM_DimPointDragStep(benchmark::State& state) {
  DimDrawing d(kDimensions, false, kDragDrawing);
  platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
  d.view.OnPrepareDC(&image);
  image.SetROP2(platform::kR2NotXorPen);
  d.doc.m_dragPick.edit.entity = kDimensions / 2;
  d.doc.m_dragPick.edit.index = kTextBase;
  PointWorkBuffer work;
  double step = 0.0;
  for (auto _ : state) {
    DrawMovePointsPreview(&image, &d.view, work.data(), P(100.0 + step, 50.0));
    step += 1.0;
    DrawMovePointsPreview(&image, &d.view, work.data(), P(100.0 + step, 50.0));
  }
  state.counters["entities"] = d.doc.GetEntityCount();
}
BENCHMARK(BM_DimPointDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
