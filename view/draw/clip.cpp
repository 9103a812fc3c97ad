// Clipping and projected polylines.

#include "view/draw/clip.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/homogeneous.h"
#include "core/plane.h"
#include "core/saturate.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/linestyle.h"
#include "view/draw/wideline.h"
#include "view/halvview.h"
#include "view/viewprojection.h"

namespace {

using platform::IntPoint;

// Perspective: a point nearer the eye than this fraction of the eye-target
// depth (or behind the eye) is cut off before the divide.
constexpr double kNearFraction = 1e-4;

// Lists up to this many points are worked in stack buffers (a glyph's
// contour drawn with fine curve steps has several hundred).
constexpr std::size_t kLocalPoints = 1024;

// A buffer of n elements: on the stack for short lists, else on the heap.
// Neither storage is filled: every element is written before it is read,
// and the buffers are made for every polyline drawn.
template <typename T, std::size_t N>
class ScratchBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  explicit ScratchBuffer(std::size_t n) {
    if (n > N) {
      heap_ = std::make_unique_for_overwrite<T[]>(n);
      data_ = heap_.get();
    } else {
      data_ = std::launder(reinterpret_cast<T*>(local_));
    }
  }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;
  T* data() { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }

 private:
  alignas(T) unsigned char local_[N * sizeof(T)];
  std::unique_ptr<T[]> heap_;
  T* data_ = nullptr;
};

using Projected = ProjectedPoint;

double TruncateView(double v) { return (v == v) ? std::trunc(v) : 0.0; }

// Adding 0.5 and truncating toward zero, saturated to the client range (as
// ClientTruncate does; inline, as every drawn point passes here).
std::int32_t RoundView(double v) { return SaturateToInt32(v + 0.5); }

constexpr int kMaxClipPasses = 16;

// Outcode bits of a point against the box.
enum : int { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };

int Outcode(const double* p, double minX, double minY, double maxX, double maxY) {
  int code = 0;
  if (p[0] < minX) code |= kLeft;
  if (p[0] > maxX) code |= kRight;
  if (p[1] > maxY) code |= kAbove;
  if (p[1] < minY) code |= kBelow;
  return code;
}

// The clipper; swapped reports whether the two points come back exchanged.
int ClipSegmentImpl(double* a, double* b, double minX, double minY, double maxX, double maxY, bool& swapped) {
  swapped = false;
  // Each pass moves the outside end onto one boundary; near a corner
  // rounding could otherwise bounce it between two boundaries for ever.
  for (int pass = 0; pass < kMaxClipPasses; ++pass) {
    int ca = Outcode(a, minX, minY, maxX, maxY);
    int cb = Outcode(b, minX, minY, maxX, maxY);
    if (ca == 0 && cb == 0) return 0;
    if (ca & cb) return -1;
    if (ca == 0) {
      for (int i = 0; i < 2; ++i) std::swap(a[i], b[i]);
      std::swap(ca, cb);
      swapped = !swapped;
    }
    const double dx = b[0] - a[0];
    const double m = dx != 0.0 ? (b[1] - a[1]) / dx : 0.0;
    if (dx == 0.0 || m > 1e20) {
      // Vertical: only y moves.
      if (a[1] < minY) {
        a[1] = minY;
      } else if (a[1] > maxY) {
        a[1] = maxY;
      } else {
        // Outside only in x: a vertical line there misses the box.
        return -1;
      }
      continue;
    }
    if (ca & kLeft) {
      a[1] += m * (minX - a[0]);
      a[0] = minX;
    } else if (ca & kRight) {
      a[1] += m * (maxX - a[0]);
      a[0] = maxX;
    } else if (m == 0.0) {
      return -1;  // level and wholly above or below
    } else if (ca & kAbove) {
      a[0] += (maxY - a[1]) / m;
      a[1] = maxY;
    } else {
      a[0] += (minY - a[1]) / m;
      a[1] = minY;
    }
  }
  return -1;
}

// The targets of one call and the origin of the mirrors.
struct Targets {
  platform::DeviceContext* target = nullptr;
  platform::DeviceContext* backBuffer = nullptr;
  platform::DeviceContext* second = nullptr;
  IntPoint origin{};
  platform::ColorRef color = 0;
  bool Mirroring() const { return backBuffer != nullptr || second != nullptr; }
};

Targets TargetsOf(platform::DeviceContext* dc, const EntityDrawState& state) {
  Targets t;
  t.target = dc;
  t.backBuffer = state.backBufferDC;
  t.second = state.secondTargetDC;
  t.origin = IntPoint{state.originX, state.originY};
  t.color = static_cast<platform::ColorRef>(state.color);
  return t;
}

// Draws a collected run; a dash that is one pixel sets that pixel.
void FlushRun(const Targets& t, IntPoint* run, int n, bool singlePixel) {
  if (n <= 0) return;
  const bool pixel = singlePixel && n == 2 && run[0] == run[1];
  auto draw = [&](platform::DeviceContext* dc) {
    if (!dc) return;
    if (pixel) {
      dc->SetPixelV(run[0].x, run[0].y, t.color);
    } else {
      dc->Polyline(run, n);
    }
  };
  draw(t.target);
  if (!t.Mirroring()) return;
  for (int i = 0; i < n; ++i) {
    run[i].x -= t.origin.x;
    run[i].y -= t.origin.y;
  }
  draw(t.backBuffer);
  draw(t.second);
}

// Cuts the segment's behind-the-eye end back to the near limit. False when
// nothing of the segment lies in front.
bool CutAtNearLimit(const CHALVView& view, const Projected& a, const Projected& b, double nearW, double* pa,
                    double* pb) {
  if (a.front && b.front) return true;
  if (!a.front && !b.front) return false;
  const Projected& in = a.front ? a : b;
  const Projected& out = a.front ? b : a;
  const double t = (nearW - in.h[3]) / (out.h[3] - in.h[3]);
  double h[4];
  for (int i = 0; i < 4; ++i) h[i] = in.h[i] + (out.h[i] - in.h[i]) * t;
  double xy[2];
  view.HomogeneousToView(h, xy);
  double* moved = a.front ? pb : pa;
  moved[0] = TruncateView(xy[0]);
  moved[1] = TruncateView(xy[1]);
  return true;
}

// Shortens the rounded segment r1-r2 by the stretches that retrace an earlier
// segment of the projected list.
void TrimOverlap(const Projected* proj, int i, double* r1, double* r2) {
  for (int k = 0; k < i; ++k) {
    const double s[2] = {proj[k].x, proj[k].y};
    const double e[2] = {proj[k + 1].x, proj[k + 1].y};
    double x = 0.0, y = 0.0;
    const int result = IntersectLines2DPrecise(r1[0], r1[1], r2[0], r2[1], proj[k].x, proj[k].y, proj[k + 1].x,
                                               proj[k + 1].y, &x, &y, 1);
    if (result >= -1) continue;
    const int bits = -result;
    const bool startOn = bits & 2, endOn = bits & 4, kStartOn = bits & 8, kEndOn = bits & 16;
    if (startOn && endOn) {
      r2[0] = r1[0], r2[1] = r1[1];
      return;
    }
    if (startOn && kStartOn) {
      r1[0] = s[0], r1[1] = s[1];
    } else if (startOn && kEndOn) {
      r1[0] = e[0], r1[1] = e[1];
    } else if (endOn && kStartOn) {
      r2[0] = s[0], r2[1] = s[1];
    } else if (endOn && kEndOn) {
      r2[0] = e[0], r2[1] = e[1];
    }
  }
}

const EntityDrawState& StateOrDefault(const DrawContext& context) {
  if (context.state) return *context.state;
  static const EntityDrawState kDefault{};
  return kDefault;
}

// The eye's near limit of the view: in perspective, the depth of each point
// is taken as a fraction of the target's.
struct NearLimit {
  bool perspective = false;
  double nearW = 0.0;
  double targetW = 0.0;
};

NearLimit NearLimitOf(const CHALVView& view) {
  NearLimit limit;
  limit.perspective = view.currentView.viewProj == 0;
  if (limit.perspective) {
    PointRecord target{view.currentView.viewVRP[0], view.currentView.viewVRP[1], view.currentView.viewVRP[2], 1.0,
                       0};
    double h[4];
    view.ProjectHomogeneous(target, h);
    limit.targetW = h[3];
    limit.nearW = kNearFraction * limit.targetW;
  }
  return limit;
}

void Project(const CHALVView& view, const NearLimit& limit, PointRecord* points, std::size_t n, Projected* out) {
  for (std::size_t i = 0; i < n; ++i) {
    Projected& p = out[i];
    PointRecord& world = points[i];
    world.w = 1.0;
    double xy[2];
    if (limit.perspective) {
      // CHALVView::ProjectHomogeneous, inline.
      Vector4 h;
      homogeneous::Transform(view.worldToView, world.x, world.y, world.z, world.w, &h);
      p.h[0] = h.x, p.h[1] = h.y, p.h[2] = h.z, p.h[3] = h.w;
      viewprojection::HomogeneousToView(view, p.h, xy);
    } else {
      // No near cut: the depth and w rows are not needed.
      viewprojection::WorldToViewXY(view, world.x, world.y, world.z, xy);
      p.h[0] = p.h[1] = p.h[2] = 0.0;
      p.h[3] = 1.0;
    }
    p.x = TruncateView(xy[0]);
    p.y = TruncateView(xy[1]);
    p.front = !limit.perspective || limit.targetW == 0.0 || p.h[3] / limit.targetW >= kNearFraction;
    p.flag = points[i].flag;
  }
}

// The runs of device points the thin-line routines draw for points already
// projected with the view's near limit: emit(run, n) gets each run in turn
// (its points may be changed). Returns the number of runs.
template <typename Emit>
int WalkProjectedList(const CHALVView& view, const NearLimit& limit, const DrawClipBox& box, bool clipping,
                      const Projected* proj, int count, int skipHidden, int trimOverlap, Emit&& emit) {
  const bool perspective = limit.perspective;
  const double nearW = limit.nearW;

  const std::size_t n = static_cast<std::size_t>(count);
  ScratchBuffer<IntPoint, 2 * kLocalPoints> run(2 * n);
  int runLength = 0;
  int flushed = 0;
  auto flush = [&]() {
    if (runLength == 0) return;
    emit(run.data(), runLength);
    ++flushed;
    runLength = 0;
  };

  // In a parallel view a segment starts where the one before it ended: when
  // that one lay inside unclipped, its end's outcode (0) and rounding serve
  // again for this start.
  const bool carry = !perspective && !trimOverlap;
  bool endInside = false;
  bool endRounded = false;
  IntPoint end{};
  for (int i = 0; i + 1 < count; ++i) {
    const Projected& a = proj[static_cast<std::size_t>(i)];
    const Projected& b = proj[static_cast<std::size_t>(i) + 1];
    double p1[2] = {a.x, a.y};
    double p2[2] = {b.x, b.y};
    const bool startInside = endInside;
    const bool startRounded = endRounded;
    endInside = endRounded = false;
    if (perspective && !CutAtNearLimit(view, a, b, nearW, p1, p2)) continue;
    // Most segments lie wholly inside: they skip the clipper's passes.
    const bool inside = (startInside || Outcode(p1, box.minX, box.minY, box.maxX, box.maxY) == 0) &&
                        Outcode(p2, box.minX, box.minY, box.maxX, box.maxY) == 0;
    if (clipping && !inside) {
      bool swapped = false;
      if (ClipSegmentImpl(p1, p2, box.minX, box.minY, box.maxX, box.maxY, swapped) == -1) continue;
      // Keep the segment's direction so that a polyline stays one run.
      if (swapped) std::swap(p1, p2);
    }
    endInside = carry && inside;
    if (skipHidden && a.flag == 1) continue;
    IntPoint q1 = startRounded && inside ? end : IntPoint{RoundView(p1[0]), RoundView(p1[1])};
    IntPoint q2{RoundView(p2[0]), RoundView(p2[1])};
    if (endInside) {
      endRounded = true;
      end = q2;
    }
    if (trimOverlap) {
      double r1[2] = {static_cast<double>(q1.x), static_cast<double>(q1.y)};
      double r2[2] = {static_cast<double>(q2.x), static_cast<double>(q2.y)};
      TrimOverlap(proj, i, r1, r2);
      q1 = IntPoint{SaturateToInt32(r1[0]), SaturateToInt32(r1[1])};
      q2 = IntPoint{SaturateToInt32(r2[0]), SaturateToInt32(r2[1])};
    }
    if (runLength > 0 && !(run[static_cast<std::size_t>(runLength) - 1] == q1)) flush();
    run[static_cast<std::size_t>(runLength++)] = q1;
    run[static_cast<std::size_t>(runLength++)] = q2;
  }
  flush();
  return flushed;
}

// Whether the drawer clips to the state's box: a preview picture of the
// whole drawing is rendered without clipping.
bool ClipsInView(const CHALVView& view) {
  const CHALVDoc* doc = view.GetDocument();
  return !(doc && doc->m_nPreviewRendering == 1);
}

// Shared body of the thin-line routines, on points already projected with
// the view's near limit.
int DrawProjectedList(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, const NearLimit& limit,
                      const Projected* proj, int count, int skipHidden, int trimOverlap, bool singlePixel) {
  if (!view || !proj || count < 2) return 0;
  const EntityDrawState& state = StateOrDefault(context);
  const Targets targets = TargetsOf(dc, state);
  return WalkProjectedList(*view, limit, state.clipBox, ClipsInView(*view), proj, count, skipHidden, trimOverlap,
                           [&](IntPoint* run, int n) { FlushRun(targets, run, n, singlePixel); });
}

int DrawProjected(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                  int count, int skipHidden, int trimOverlap, bool singlePixel) {
  if (!view || !points || count < 2) return 0;
  const std::size_t n = static_cast<std::size_t>(count);
  ScratchBuffer<Projected, kLocalPoints> proj(n);
  const NearLimit limit = NearLimitOf(*view);
  Project(*view, limit, points, n, proj.data());
  return DrawProjectedList(context, dc, view, limit, proj.data(), count, skipHidden, trimOverlap, singlePixel);
}

}  // namespace

ThinLineRunMaker::ThinLineRunMaker(const CHALVView& view, const DrawClipBox& box)
    : view_(view), box_(box), clipping_(ClipsInView(view)) {
  const NearLimit limit = NearLimitOf(view);
  perspective_ = limit.perspective;
  nearW_ = limit.nearW;
  targetW_ = limit.targetW;
}

int ThinLineRunMaker::Make(PointRecord* points, int count, std::vector<platform::IntPoint>& runPoints,
                           std::vector<std::int32_t>& runLengths) const {
  if (!points || count < 2) return 0;
  const NearLimit limit{perspective_, nearW_, targetW_};
  const std::size_t n = static_cast<std::size_t>(count);
  ScratchBuffer<Projected, kLocalPoints> proj(n);
  Project(view_, limit, points, n, proj.data());
  return WalkProjectedList(view_, limit, box_, clipping_, proj.data(), count, 0, 0, [&](IntPoint* run, int length) {
    runPoints.insert(runPoints.end(), run, run + length);
    runLengths.push_back(length);
  });
}

int DrawThinLineRuns(const DrawContext& context, platform::DeviceContext* dc, const platform::IntPoint* runPoints,
                     const std::int32_t* runLengths, int runs) {
  const Targets targets = TargetsOf(dc, StateOrDefault(context));
  // The mirrors shift a run in place: then each is drawn from a copy.
  std::vector<IntPoint> copy;
  for (int r = 0; r < runs; ++r) {
    const int length = runLengths[r];
    if (targets.Mirroring()) {
      copy.assign(runPoints, runPoints + length);
      FlushRun(targets, copy.data(), length, false);
    } else if (targets.target) {
      targets.target->Polyline(runPoints, length);
    }
    runPoints += length;
  }
  return runs;
}

void ProjectForDrawing(const CHALVView& view, PointRecord* points, int count, ProjectedPoint* out) {
  if (!points || !out || count <= 0) return;
  Project(view, NearLimitOf(view), points, static_cast<std::size_t>(count), out);
}

int DrawProjectedPoints(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
                        const ProjectedPoint* points, int count, int skipHidden) {
  if (!view) return 0;
  return DrawProjectedList(context, dc, view, NearLimitOf(*view), points, count, skipHidden, 0, false);
}

int ClipSegment(double* first, double* second, double minX, double minY, double maxX, double maxY) {
  bool swapped = false;
  return ClipSegmentImpl(first, second, minX, minY, maxX, maxY, swapped);
}

int DrawProjectedPolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                          int count, int skipHidden, int trimOverlap) {
  return DrawProjected(context, dc, view, points, count, skipHidden, trimOverlap, false);
}

int DrawPatternDash(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                    int count) {
  return DrawProjected(context, dc, view, points, count, 0, 0, true);
}

int DrawPolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                 int count, int trimOverlap) {
  if (!view) return 0;
  const EntityDrawState& state = StateOrDefault(context);
  if (state.lineStyle != 0) {
    DrawPatternedPolyline(context, dc, view, points, count);
    return 1;
  }
  if (2.0 / view->GetScale() >= state.lineWidth) {
    return DrawProjectedPolyline(context, dc, view, points, count, 0, trimOverlap);
  }
  return DrawWidePolyline(context, dc, view, points, count);
}

int DrawPolyline(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int trimOverlap) {
  return DrawPolyline(ProgramDrawContext(), dc, view, points, count, trimOverlap);
}

int DrawSegmentList(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                    int count) {
  if (!view || !points || count < 2) return count / 2;
  PointRecord* projected = points + count;
  view->WorldToViewArray(points, projected, count, false);
  for (int i = 0; i < count; ++i) projected[i].w = 0.0;
  const int pairs = count / 2;
  auto near = [](const PointRecord& a, const PointRecord& b) {
    return std::fabs(a.x - b.x) <= 0.1 && std::fabs(a.y - b.y) <= 0.1;
  };
  for (int i = 0; i < pairs; ++i) {
    const PointRecord& a = projected[2 * i];
    const PointRecord& b = projected[2 * i + 1];
    bool repeat = false;
    for (int j = 0; j < i && !repeat; ++j) {
      if (projected[2 * j].w != 1.0) continue;
      const PointRecord& c = projected[2 * j];
      const PointRecord& d = projected[2 * j + 1];
      repeat = (near(a, c) && near(b, d)) || (near(a, d) && near(b, c));
    }
    if (repeat) continue;
    DrawPolyline(context, dc, view, points + 2 * i, 2, 0);
    projected[2 * i].w = 1.0;
  }
  return pairs;
}
