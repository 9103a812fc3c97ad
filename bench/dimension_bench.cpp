// Dimensions on the screen. A redraw of 10,000 linear dimensions against
// the redraw of the same drawing exploded into its plain pieces (goal: at
// most twice as long), and one mouse-move step of the linear preview (erase
// and draw again with the NOT-XOR pen) in a drawing of 100,000 entities
// (goal: well under one frame at 60 Hz, 16.7 ms).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "dimtext/dimexplode.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/preview/dimpreviews.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kDimensions = 10000;
constexpr int kPerRow = 100;
constexpr double kPitch = 12.0;
constexpr std::uint16_t kXAxis = 10495;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// A drawing of kDimensions X-axis dimensions in a grid across the view.
void AddDimensions(CHALVDoc& doc, CHALVView& view) {
  CHALVApp* app = HalvApp();
  app->m_dimStyle.m_dDimTextSize = 1.0;
  app->m_dimStyle.m_wDimLineType = kXAxis;
  doc.m_wRunningCommand = kCmdDimLinear;
  EntityRecord header{};
  header.color = 0x02000000;
  header.lineScale = 1.0f;
  header.entityType = 75;
  header.layer = 1;
  for (int i = 0; i < kDimensions; ++i) {
    const double x = -600.0 + (i % kPerRow) * kPitch;
    const double y = -400.0 + (i / kPerRow) * 8.0;
    std::vector<PointRecord> p = {P(x, y), P(x + 10.0, y), P(x + 5.0, y + 4.0)};
    p.resize(12);
    CHVDim dim(&doc, &view, std::string(), &header);
    int count = 3;
    dim.CreateLinear(nullptr, p.data(), count);
  }
  doc.m_wRunningCommand = 0;
}

struct Drawing {
  CHALVDoc doc;
  CHALVView view{&doc};
  Drawing() {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
    doc.m_bFillText = true;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
  }
};

void Redraw(benchmark::State& state, Drawing& d) {
  *GetEntityDrawState() = EntityDrawState{};
  platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
  for (auto _ : state) {
    d.doc.DrawAllEntities(&dc, &d.view, nullptr, 0, nullptr);
    benchmark::ClobberMemory();
  }
  state.counters["entities"] = static_cast<double>(d.doc.GetEntityCount());
}

void BM_RedrawLinearDimensions(benchmark::State& state) {
  benchdrawing::RunApp();
  Drawing d;
  AddDimensions(d.doc, d.view);
  Redraw(state, d);
}
BENCHMARK(BM_RedrawLinearDimensions)->Unit(benchmark::kMillisecond);

void BM_RedrawLinearDimensionsExploded(benchmark::State& state) {
  benchdrawing::RunApp();
  Drawing source;
  AddDimensions(source.doc, source.view);
  // Each dimension's pieces, as explode adds them, in a drawing of their own.
  Drawing d;
  std::vector<PointRecord> points(64);
  for (std::int32_t e = 0; e < source.doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    source.doc.GetEntity(e, r, points.data(), nullptr, nullptr);
    std::string settings;
    source.doc.GetEntityTextCString(e, settings);
    RenderDimensionForExplode(d.doc, d.view, r, points.data(), r.pointCount, settings);
  }
  Redraw(state, d);
}
BENCHMARK(BM_RedrawLinearDimensionsExploded)->Unit(benchmark::kMillisecond);

void BM_LinearPreviewStep(benchmark::State& state) {
  benchdrawing::RunApp();
  Drawing d;
  // 100,000 entities behind the preview: the step draws the preview only.
  std::vector<PointRecord> line = {P(-500, -300), P(500, 300)};
  for (int i = 0; i < 100000; ++i) d.doc.AddEntity(kEntVector, line.data(), 2, std::string(), 0);
  HalvApp()->m_dimStyle.m_dDimTextSize = 8.0;
  HalvApp()->m_dimStyle.m_wDimLineType = kXAxis;
  d.doc.m_wRunningCommand = kCmdDimLinear;
  platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
  d.view.OnPrepareDC(&dc);
  dc.SetROP2(platform::kR2NotXorPen);
  std::vector<PointRecord> buffer(12);
  double cursor = 0.0;
  for (auto _ : state) {
    // Erase the last frame, draw the next one a little further on.
    for (int pass = 0; pass < 2; ++pass) {
      buffer[0] = P(-300, 0);
      buffer[1] = P(200, 40);
      buffer[2] = P(-50, 120 + cursor + pass);
      DrawDimensionPreview(&dc, &d.view, kCmdDimLinear, buffer.data(), 3);
    }
    cursor += 1.0;
    benchmark::ClobberMemory();
  }
  state.counters["entities"] = static_cast<double>(d.doc.GetEntityCount());
}
BENCHMARK(BM_LinearPreviewStep)->Unit(benchmark::kMicrosecond);

}  // namespace
