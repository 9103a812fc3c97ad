// The keyframe animation of a drawing of 1,000 boxes, 500 of them moved by
// keyframes at frames 0 and 100, in a 1024 x 768 view: one played frame
// (the drawing brought to the frame and drawn into the playback's picture,
// unpaced; plainly, and in the hidden-line style) beside a plain redraw of
// the same drawing into an image of the same size; and the whole export of
// the 101 frames as an uncompressed film to a memory file system, with the
// render time per frame beside it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "core/vecmath.h"
#include "document/animkeys.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/animframe.h"
#include "view/halvview.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kBoxes = 1000;
constexpr int kMoving = 500;
constexpr std::int32_t kLastFrame = 100;

// The drawing, its view and its two keyframes, made once for the run.
struct AnimatedDrawing {
  AnimatedDrawing() {
    benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    unsigned seed = 4321;
    auto next = [&seed](int range) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    for (int i = 0; i < kBoxes; ++i) {
      const int x = next(kWidth - 60), y = next(kHeight - 60), side = 10 + next(40);
      const int xy[5][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
      PointRecord corners[5];
      for (int k = 0; k < 5; ++k) view.ClientToWorldOnPlane(platform::IntPoint{xy[k][0], xy[k][1]}, corners[k]);
      ok = ok && doc.AddEntity(kEntVector, corners, 5, std::string(), 0) == 1;
    }
    doc.ClearSelection(kMarkSelected);
    doc.m_bAnimationMode = true;
    PointRecord a{};
    PointRecord b{};
    view.ClientToWorldOnPlane(platform::IntPoint{0, 0}, a);
    view.ClientToWorldOnPlane(platform::IntPoint{200, 100}, b);
    Key(0, 0.0, 0.0);
    Key(kLastFrame, b.x - a.x, b.y - a.y);
    ok = ok && doc.m_animationKeys.frames.size() == 2;
    doc.m_bAnimationMode = false;
  }

  // A keyframe at the frame with the moving boxes' matrices moving them by
  // (dx, dy) from where they were drawn.
  void Key(std::int32_t frame, double dx, double dy) {
    double m[16];
    IdentityMatrix4(m);
    m[3] = dx;
    m[7] = dy;
    AnimationTransform t = ResetAnimationTransform();
    for (std::int32_t e = 0; e < kMoving; ++e) {
      const std::int32_t slot = doc.m_entityMatrices.Find(e);
      if (slot >= 0) {
        double before[16];
        doc.m_entityMatrices.MatrixAt(slot, before);
        t.translation.x = dx - before[3];
        t.translation.y = dy - before[7];
        doc.m_entityMatrices.SetAt(slot, m);
      } else if (doc.m_entityMatrices.AddSlot()) {
        doc.m_entityMatrices.SetLast(e, m);
      } else {
        ok = false;
      }
      doc.SetEntityFlags(e, kMarkSelected);
    }
    doc.SetAnimationTransform(t);
    doc.m_animation.frame = frame;
    doc.RecordKeyframe();
    doc.ClearSelection(kMarkSelected);
  }

  CHALVDoc doc;
  CHALVView view{&doc};
  bool ok = true;
};

AnimatedDrawing& Drawing() {
  static AnimatedDrawing drawing;
  return drawing;
}

// Animation mode and the active view for one benchmark.
class AnimationScope {
 public:
  explicit AnimationScope(AnimatedDrawing& d) : d_(d), frame_(*benchdrawing::RunApp().m_pMainWnd) {
    frame_.SetActiveChildView(&d.view);
    d.doc.m_bAnimationMode = true;
  }
  ~AnimationScope() {
    d_.doc.m_bAnimationMode = false;
    frame_.SetActiveChildView(nullptr);
  }
  AnimationScope(const AnimationScope&) = delete;
  AnimationScope& operator=(const AnimationScope&) = delete;

 private:
  AnimatedDrawing& d_;
  CMainFrame& frame_;
};

void BM_AnimationPlayedFrame(benchmark::State& state) {
  AnimatedDrawing& d = Drawing();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  const AnimationScope scope(d);
  platform::Bitmap picture(kWidth, kHeight);
  std::int32_t frame = 0;
  for (auto _ : state) {
    BringToFrame(d.doc, d.view, frame);
    if (!DrawAnimationFrameInto(d.doc, d.view, picture)) state.SkipWithError("the frame was not drawn");
    frame = frame == kLastFrame ? 0 : frame + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnimationPlayedFrame)->Unit(benchmark::kMillisecond);

// The same frame in the hidden-line style, the 500 moving boxes selected:
// each frame takes a new snapshot of the drawing and fills the view's
// depth buffers again (kept from frame to frame while their sizes stay).
void BM_AnimationPlayedFrameHiddenLine(benchmark::State& state) {
  AnimatedDrawing& d = Drawing();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  const AnimationScope scope(d);
  for (std::int32_t e = 0; e < kMoving; ++e) d.doc.OrEntityFlags(e, kMarkSelected);
  d.doc.RebuildSelectionList();
  d.doc.m_animationKeys.hiddenLineDisplay = true;
  platform::Bitmap picture(kWidth, kHeight);
  std::int32_t frame = 0;
  for (auto _ : state) {
    BringToFrame(d.doc, d.view, frame);
    if (!DrawAnimationFrameInto(d.doc, d.view, picture)) state.SkipWithError("the frame was not drawn");
    frame = frame == kLastFrame ? 0 : frame + 1;
  }
  d.doc.m_animationKeys.hiddenLineDisplay = false;
  d.doc.ClearSelection(kMarkSelected);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnimationPlayedFrameHiddenLine)->Unit(benchmark::kMillisecond);

// The baseline: the view's pass over the same drawing, out of animation
// mode, into an image of the view's size.
void BM_AnimationPlainRedraw(benchmark::State& state) {
  AnimatedDrawing& d = Drawing();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  platform::ImageDC dc(kWidth, kHeight);
  const platform::IntRect client = d.view.LogicalClientRect();
  dc.SetWindowOrg(client.left, client.top);
  for (auto _ : state) {
    d.view.FillBackground(&dc, client);
    d.doc.DrawAllEntities(&dc, &d.view, nullptr, 0, nullptr);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnimationPlainRedraw)->Unit(benchmark::kMillisecond);

// The whole export of frames 0 to 100; the counter is the time of one
// frame's rendering alone (RenderAnimationFrame) in the same run.
void BM_AnimationExportFilm(benchmark::State& state) {
  AnimatedDrawing& d = Drawing();
  if (!d.ok) {
    state.SkipWithError("the drawing could not be built");
    return;
  }
  const AnimationScope scope(d);
  std::error_code ignored;
  const std::filesystem::path folder =
      std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : std::filesystem::temp_directory_path();
  const std::string path = (folder / ("halv-animation-bench-" + std::to_string(getpid()) + ".avi")).string();
  CHVExport exporter(&d.doc);
  CHVExport::AviOptions options;
  options.displayMode = 0;
  for (auto _ : state)
    if (exporter.ExportAviFile(path, d.view, options) != 1) state.SkipWithError("the film was not written");
  std::filesystem::remove(path, ignored);
  std::vector<std::uint8_t> bits;
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t f = 0; f <= kLastFrame; ++f)
    RenderAnimationFrame(d.doc, d.view, f, FrameWidthOf(d.view), FrameHeightOf(d.view), FrameFilters{}, bits);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.counters["render_ms_per_frame"] = ms / (kLastFrame + 1);
  state.SetItemsProcessed(state.iterations() * (kLastFrame + 1));
}
BENCHMARK(BM_AnimationExportFilm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
