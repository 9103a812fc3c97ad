// A 2,000-plane solid (a faceted dome) redrawn in "ShadingMode" through the
// views' entity drawer, beside the whole-view Gouraud Shade of the same
// drawing (its snapshot, depth pass and rasterising): the redraw runs
// against the view's stored buffers and copies no whole client area per
// entity.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/shadingmode.h"
#include "render/host/viewrender.h"
#include "render/shade.h"
#include "view/halvview.h"

namespace {

// Both benchmarks draw at this size, so their times cover the same number of pixels.
constexpr int kViewWidth = 800, kViewHeight = 600;

// The order of the members matters: the application exists before the document and the view, the
// view is built on the document, and destruction runs the other way round.
struct Dome {
  benchdrawing::BenchApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// Builds the dome on the first call and returns the same one afterwards. Both benchmarks share it,
// so a setting changed in one has to be put back before the other runs.
Dome& TheDome() {
  static std::unique_ptr<Dome> d;
  if (d) return *d;
  d = std::make_unique<Dome>();
  std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
  constexpr int kRings = 25, kSectors = 80;  // 2,000 quads
  const double pi = 3.14159265358979;
  const auto at = [&](int ring, int sector) {
    // Latitude runs from 0 at ring 0 to a quarter turn at ring 25, where every sector meets at the
    // pole, so the top row of quads narrows to triangles. Sector 80 comes round to sector 0.
    const double lat = pi / 2 * ring / kRings, lon = 2 * pi * sector / kSectors;
    return PointRecord{100 * std::cos(lat) * std::cos(lon), 100 * std::cos(lat) * std::sin(lon), 100 * std::sin(lat),
                       0, 0};
  };
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSectors; ++s) {
      // The first corner is repeated, so four corners make a closed outline of 5 points.
      b[0] = at(r, s), b[1] = at(r, s + 1), b[2] = at(r + 1, s + 1), b[3] = at(r + 1, s), b[4] = b[0];
      d->doc.AddEntity(kEntPlane, b.data(), 5, std::string(), 0);
    }
  CHALVView& v = d->view;
  v.SetClientSize(kViewWidth, kViewHeight);
  v.InitialiseViewParameters();
  v.currentView.viewXAngle = 40.0 * pi / 180.0;
  v.currentView.viewYAngle = -30.0 * pi / 180.0;
  // Run after the angles are set, so that the view vectors and then the transform are worked out
  // from the new direction.
  v.ComputeViewVectors();
  v.BuildViewTransform();
  d->app.app.m_nShadeMethod = 1;
  return *d;
}

void BM_ShadingModeRedraw(benchmark::State& state) {
  Dome& d = TheDome();
  platform::Bitmap picture(kViewWidth, kViewHeight, 0xFFFFFF);
  platform::MemoryDC dc;
  dc.SelectBitmap(&picture);
  d.view.OnPrepareDC(&dc);
  double box[4];
  CHALVView::RectToViewRect(d.view.LogicalClientRect(), box);
  // Switched on for the loop only and back to 0 after it, because the application object is
  // shared.
  d.app.app.m_nShadingMode = 1;
  for (auto _ : state) {
    d.doc.DrawAllEntities(&dc, &d.view, box, 1, nullptr);
    benchmark::DoNotOptimize(picture.Image().Pixel(kViewWidth / 2, kViewHeight / 2));
  }
  d.app.app.m_nShadingMode = 0;
  dc.SelectBitmap(nullptr);
  // Drops what is kept for this view, so a later run does not start from this one's buffers.
  renderhost::ForgetViewShading(&d.view);
  state.counters["planes"] = d.doc.GetEntityCount();
}
BENCHMARK(BM_ShadingModeRedraw)->Unit(benchmark::kMillisecond);

void BM_WholeViewGouraudShade(benchmark::State& state) {
  Dome& d = TheDome();
  platform::Bitmap window(kViewWidth, kViewHeight, 0xFFFFFF), target(kViewWidth, kViewHeight, 0xFFFFFF);
  platform::MemoryDC windowDC, targetDC;
  windowDC.SelectBitmap(&window);
  targetDC.SelectBitmap(&target);
  d.view.OnPrepareDC(&windowDC);
  for (auto _ : state) {
    // Taken anew in every iteration, which keeps the cost of the snapshot in the time.
    render::RenderScene scene;
    renderhost::TakeSceneFromDrawing(d.doc, &d.view, scene);
    renderhost::ViewTransformMapping mapping(d.view);
    renderhost::ProgramRenderHost host(d.app.app, d.doc, &d.view);
    render::CHALVShade shade(scene, mapping, host, renderhost::SettingsFromApplication(d.app.app, d.doc),
                             render::kModeShade);
    render::RenderTargets targets;
    targets.dc = &windowDC;
    targets.target = &targetDC;
    targets.targetBitmap = &target;
    targets.client = d.view.LogicalClientRect();
    benchmark::DoNotOptimize(shade.Render(targets, nullptr, 1));
  }
  windowDC.SelectBitmap(nullptr);
  targetDC.SelectBitmap(nullptr);
}
BENCHMARK(BM_WholeViewGouraudShade)->Unit(benchmark::kMillisecond);

}  // namespace
