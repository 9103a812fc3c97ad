// The Curve preview through 5000 entered points into a 1920 x 1080 view,
// drawn with the rubber band's NOT-XOR pen: once per mouse move it is drawn
// twice (erased and drawn again), so one draw must stay well below half a
// frame at 60 Hz.

#include <benchmark/benchmark.h>

#include <cmath>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kRubberColour = 0x0200C800;

void BM_CurvePreview(benchmark::State& state) {
  benchdrawing::RunApp();  // the run's one application object
  const int points = static_cast<int>(state.range(0));
  CHALVDoc doc;
  doc.ResetDocument();
  doc.m_n2DDrawing = 1;
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  *GetEntityDrawState() = EntityDrawState{};
  platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
  dc.SelectPen(platform::SolidPen(static_cast<platform::ColorRef>(kRubberColour)));
  dc.SetROP2(platform::kR2NotXorPen);
  // A wave across the view, the last point where the cursor is.
  std::vector<PointRecord> entered(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i)
    entered[static_cast<std::size_t>(i)] =
        PointRecord{-900.0 + 1800.0 * i / points, 400.0 * std::sin(i * 0.013), 0.0, 0.0, 0};
  PointWorkBuffer buffer;
  for (auto _ : state) {
    // The preview rewrites its buffer: each draw starts from the points.
    std::copy(entered.begin(), entered.end(), buffer.data());
    DrawCurvePreview(&dc, &view, buffer.data(), points);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_CurvePreview)->Arg(100)->Arg(kPreviewBufferPoints)->Unit(benchmark::kMillisecond);

}  // namespace
