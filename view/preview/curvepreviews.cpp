// The Curve and Bezier Curve previews.

#include <array>
#include <cstddef>

#include "app/halvapp.h"
#include "core/curves.h"
#include "core/plane.h"
#include "platform/draw/dc.h"
#include "platform/memory/memory.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"
#include "view/draw/drawcontext.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

namespace {

constexpr int kCurvePreviewStepsPerSpan = 6;
// The length given to a span whose ends coincide (the single-precision 0.1
// the stored knots use).
constexpr double kZeroSpanLength = 0.10000000149011612;

// The main frame's seven spline arrays, locked for one preview.
class SplineArrays {
 public:
  explicit SplineArrays(const CurveWork& work) {
    for (std::size_t i = 0; i < locks_.size(); ++i) {
      handles_[i] = work.splineArrays[i];
      locks_[i] = static_cast<double*>(platform::MemLock(handles_[i]));
      ok_ = ok_ && locks_[i] != nullptr;
    }
  }
  ~SplineArrays() {
    for (std::size_t i = 0; i < locks_.size(); ++i)
      if (locks_[i]) platform::MemUnlock(handles_[i]);
  }
  SplineArrays(const SplineArrays&) = delete;
  SplineArrays& operator=(const SplineArrays&) = delete;

  bool ok() const { return ok_; }
  // The arrays in the order of the curve expander: y, x, z, their second
  // derivatives, the knot parameters.
  double* y() const { return locks_[0]; }
  double* x() const { return locks_[1]; }
  double* z() const { return locks_[2]; }
  double* y2() const { return locks_[3]; }
  double* x2() const { return locks_[4]; }
  double* z2() const { return locks_[5]; }
  double* t() const { return locks_[6]; }

 private:
  std::array<platform::MemHandle, kSplineWorkArrays> handles_{};
  std::array<double*, kSplineWorkArrays> locks_{};
  bool ok_ = true;
};

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

void DrawCurvePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  if (count < 3) {
    DrawPolyline(dc, view, points, count, 0);
    return;
  }
  count = std::min(count, kPreviewBufferPoints);
  const DrawContext context = ProgramDrawContext();
  int outCount = 0;
  {
    const SplineArrays arrays(context.curveWork);
    if (!arrays.ok()) return;
    // A closed curve runs smoothly through its start: two knots of each end
    // are repeated beyond the other (when the arrays have room for them).
    const bool closed = count >= 4 && SameXYZ(points[0], points[count - 1]) && count + 4 <= kSplineWorkDoubles;
    const int knots = closed ? count + 4 : count;
    const PointRecord lastKnot = points[count - 1];
    auto source = [&](int i) -> const PointRecord& {
      if (!closed) return points[i];
      if (i < 2) return points[count - 3 + i];
      if (i < count + 2) return points[i - 2];
      return points[i - count - 1];
    };
    for (int i = 0; i < knots; ++i) {
      const PointRecord p = source(i);
      arrays.x()[i] = p.x;
      arrays.y()[i] = p.y;
      arrays.z()[i] = p.z;
      if (i == 0) {
        arrays.t()[0] = 0.0;
        continue;
      }
      const PointRecord q = source(i - 1);
      double dx = 0.0, dy = 0.0, dz = 0.0, distance = 0.0;
      Delta3D(q.x, q.y, q.z, p.x, p.y, p.z, &dx, &dy, &dz, &distance);
      arrays.t()[i] = arrays.t()[i - 1] + (distance > 0.0 ? distance : kZeroSpanLength);
    }
    SolveSplineCoefficients(arrays.t(), arrays.y(), arrays.y2(), knots);
    SolveSplineCoefficients(arrays.t(), arrays.x(), arrays.x2(), knots);
    SolveSplineCoefficients(arrays.t(), arrays.z(), arrays.z2(), knots);

    const int firstSpan = closed ? 2 : 0;
    const int lastSpan = closed ? knots - 4 : knots - 2;
    const double* t = arrays.t();
    for (int span = firstSpan; span <= lastSpan; ++span) {
      for (int step = 0; step < kCurvePreviewStepsPerSpan; ++step) {
        const double u = SpanStepParameter(t[span], t[span + 1], step, kCurvePreviewStepsPerSpan);
        PointRecord& out = points[outCount];
        out.x = EvaluateSpline(u, t, arrays.x(), arrays.x2(), span);
        out.y = EvaluateSpline(u, t, arrays.y(), arrays.y2(), span);
        out.z = EvaluateSpline(u, t, arrays.z(), arrays.z2(), span);
        if (++outCount == kPreviewBufferPoints) {
          // A long curve is drawn in full buffers that share their ends.
          DrawPolyline(dc, view, points, outCount, 0);
          points[0] = points[kPreviewBufferPoints - 1];
          outCount = 1;
        }
      }
    }
    points[outCount++] = lastKnot;
    if (outCount == 1) {
      points[1] = points[0];
      outCount = 2;
    }
  }
  DrawPolyline(dc, view, points, outCount, 0);
}

void DrawBezierPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  if (count < 4 || !view) return;
  const CHALVApp* app = HalvApp();
  const std::int32_t handleColour = app ? app->m_crPointColor : 0x02000000;
  const DrawContext context = ProgramDrawContext();
  {
    // The handles of the last two knots: from the handle to its mirror
    // through the knot.
    platform::DCStateGuard pen(dc);
    pen.SelectPen(platform::DashedPen(static_cast<platform::ColorRef>(handleColour)));
    for (int knot = count / 2 - 2; knot <= count / 2 - 1; ++knot) {
      const PointRecord k = points[2 * knot];
      const PointRecord h = points[2 * knot + 1];
      PointRecord line[2] = {h, h};
      line[1].x = 2.0 * k.x - h.x;
      line[1].y = 2.0 * k.y - h.y;
      line[1].z = 2.0 * k.z - h.z;
      DrawPolyline(context, dc, view, line, 2, 0);
    }
  }
  DrawBezierCurveEntity(context, dc, view, points, count);
}
