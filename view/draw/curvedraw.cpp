#include "view/draw/curvedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

// A zero chord counts as this parameter step (the single-precision 0.1 the
// stored curves were drawn with).
constexpr double kZeroChordStep = static_cast<double>(0.1f);
// How far (view units) the plane point of an open circle definition lies
// from its start.
constexpr double kPlanePointOffset = 10.0;
// The centre counts as the chord's midpoint within this much per coordinate.
constexpr double kMidpointTolerance = 0.0001;

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool IsPrinting(const platform::DeviceContext* dc) { return dc && dc->IsPrinting(); }

// The point that fixes the plane of a circle whose definition leaves it
// open: the start's view position moved 10 pixels across the centre-start
// direction, taken back onto the work plane of the drawing's active view.
PointRecord PlanePointInView(CHALVView* view, const PointRecord& centre, const PointRecord& start) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  CHALVView* active = doc ? doc->ActiveDrawingView() : nullptr;
  if (!active) active = view;
  if (!active) return PlanePointAcrossChord(centre, start);
  PointRecord c{}, s{};
  active->WorldToView(centre, c);
  active->WorldToView(start, s);
  if (std::fabs(s.x - c.x) >= std::fabs(s.y - c.y))
    s.y += kPlanePointOffset;
  else
    s.x += kPlanePointOffset;
  PointRecord world = start;
  active->ViewToWorldOnPlane(s, world);
  PointRecord out = start;
  out.x = world.x;
  out.y = world.y;
  out.z = world.z;
  return out;
}

// Completes a 2- or 3-point arc definition to its 4 points (centre, start,
// end, plane point) but for the plane point of a definition that leaves the
// plane open (a full circle, or the centre on the chord's midpoint): true
// when that is still to be found.
bool CompleteArcDefinitionOrOpen(PointRecord* p, int& count) {
  if (count == 2) {
    p[2] = p[1];  // a full circle
    count = 3;
  }
  if (count != 3) return false;
  bool open = SameXYZ(p[1], p[2]);
  if (!open) {
    PointRecord mid = p[1];
    mid.x = (p[1].x + p[2].x) / 2;
    mid.y = (p[1].y + p[2].y) / 2;
    mid.z = (p[1].z + p[2].z) / 2;
    const bool centreOnChord = std::fabs(p[0].x - mid.x) < kMidpointTolerance &&
                               std::fabs(p[0].y - mid.y) < kMidpointTolerance &&
                               std::fabs(p[0].z - mid.z) < kMidpointTolerance;
    if (centreOnChord)
      open = true;
    else
      p[3] = mid;
  }
  count = 4;
  return open;
}

// Completes a 2- or 3-point arc definition to its 4 points.
void CompleteArcDefinition(CHALVView* view, PointRecord* p, int& count) {
  if (CompleteArcDefinitionOrOpen(p, count)) p[3] = PlanePointInView(view, p[0], p[1]);
}

// The main frame's seven spline arrays (work blocks 5 to 11), locked for the
// lifetime of this object.
class SplineWorkArrays {
 public:
  static constexpr int kFirstBlock = 4;
  static constexpr int kCount = 7;

  explicit SplineWorkArrays(const DrawContext& context) {
    for (int i = 0; i < kCount; ++i) {
      platform::MemHandle h = context.workBlocks[static_cast<std::size_t>(kFirstBlock + i)];
      if (platform::MemSize(h) < kDrawWorkBlockDoubles * sizeof(double)) continue;
      arrays_[i] = static_cast<double*>(platform::MemLock(h));
      if (arrays_[i]) handles_[i] = h;
    }
  }
  ~SplineWorkArrays() {
    for (platform::MemHandle h : handles_)
      if (h) platform::MemUnlock(h);
  }
  SplineWorkArrays(const SplineWorkArrays&) = delete;
  SplineWorkArrays& operator=(const SplineWorkArrays&) = delete;

  bool ok() const {
    return std::all_of(std::begin(arrays_), std::end(arrays_), [](const double* a) { return a != nullptr; });
  }
  double* t() const { return arrays_[0]; }
  double* value(int axis) const { return arrays_[1 + axis]; }
  double* second(int axis) const { return arrays_[4 + axis]; }

 private:
  double* arrays_[kCount] = {};
  platform::MemHandle handles_[kCount] = {};
};

// Copies the knots into the arrays (a closed curve padded with the two
// points before its closing point in front and its second and third points
// behind), parameterises them by chord length and solves the spline. The
// number of knots, or 0 when a solve failed.
int PrepareSpline(const PointRecord* p, int count, bool closed, const SplineWorkArrays& a) {
  const int knots = closed ? count + 4 : count;
  for (int j = 0; j < knots; ++j) {
    int src = j;
    if (closed) {
      if (j < 2)
        src = count - 3 + j;
      else if (j < count + 2)
        src = j - 2;
      else
        src = j - count - 1;
    }
    a.value(0)[j] = p[src].x;
    a.value(1)[j] = p[src].y;
    a.value(2)[j] = p[src].z;
  }
  double* t = a.t();
  t[0] = 0.0;
  for (int j = 1; j < knots; ++j) {
    const double dx = a.value(0)[j] - a.value(0)[j - 1];
    const double dy = a.value(1)[j] - a.value(1)[j - 1];
    const double dz = a.value(2)[j] - a.value(2)[j - 1];
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    t[j] = t[j - 1] + (d > 0.0 ? d : kZeroChordStep);
  }
  for (int axis = 0; axis < 3; ++axis)
    if (!SolveSplineCoefficients(t, a.value(axis), a.second(axis), knots)) return 0;
  return knots;
}

void SetSplinePoint(PointRecord& out, const SplineWorkArrays& a, double u, int span) {
  out.x = EvaluateSpline(u, a.t(), a.value(0), a.second(0), span);
  out.y = EvaluateSpline(u, a.t(), a.value(1), a.second(1), span);
  out.z = EvaluateSpline(u, a.t(), a.value(2), a.second(2), span);
}

}  // namespace

int CurveStepsPerSpan(int count, bool printing) {
  if (count <= 0) return 1;
  int steps = kCurveBufferPoints / count;
  if (!printing) steps = std::min(steps, kCurveStepsScreenMax);
  return std::max(steps, 1);
}

int DrawArcDefinition(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                      int count, int stepsPerPi) {
  if (!points || count < 2) return 0;
  if (SameXYZ(points[0], points[1])) return 0;
  CompleteArcDefinition(view, points, count);
  ExpandArc(points, count, stepsPerPi);
  return DrawPolyline(context, dc, view, points, count, 0);
}

int DrawCircleEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count, int stepsPerPi) {
  return DrawArcDefinition(context, dc, view, points, count, stepsPerPi);
}

int ArcPolylineWithoutViews(PointRecord* points, int count, int stepsPerPi) {
  if (!points || count < 2 || SameXYZ(points[0], points[1])) return 0;
  // The plane point of an open definition comes from the active view.
  if (CompleteArcDefinitionOrOpen(points, count)) return -1;
  ExpandArc(points, count, stepsPerPi);
  return count;
}

int DrawEllipseEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int type,
                      PointRecord* points, int count, int stepsPerPi) {
  if (!points) return 0;
  if (count == 2) return DrawCircleEntity(context, dc, view, points, count, stepsPerPi);
  if (count < 3) return 0;
  if (!ExpandEllipse(type, points, count, stepsPerPi)) return 0;
  return DrawPolyline(context, dc, view, points, count, 0);
}

int DrawCurveEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                    int count) {
  if (!points || count <= 0) return 0;
  if (count <= 2) return DrawPolyline(context, dc, view, points, count, 0);
  count = std::min(count, kCurveBufferPoints);
  const int steps = CurveStepsPerSpan(count, IsPrinting(dc));
  // The padding of a closed curve must fit the work arrays; a longer one is
  // drawn as an open curve through its closing point.
  const bool closed = count >= 4 && count + 4 <= kDrawWorkBlockDoubles && SameXYZ(points[0], points[count - 1]);
  SplineWorkArrays arrays(context);
  if (!arrays.ok()) return 0;
  const int knots = PrepareSpline(points, count, closed, arrays);
  if (knots == 0) return 0;

  // Spans of the padding in front of a closed curve are not drawn.
  const int firstSpan = closed ? 2 : 0;
  const int lastSpan = closed ? knots - 4 : knots - 2;
  const double* t = arrays.t();
  const PointRecord templ = points[0];
  int n = 0;
  for (int span = firstSpan; span <= lastSpan; ++span) {
    for (int step = 0; step < steps; ++step) {
      points[n] = templ;
      SetSplinePoint(points[n], arrays, SpanStepParameter(t[span], t[span + 1], step, steps), span);
      if (++n == kCurveBatchPoints) {
        // The batch's last point starts the next one; it is kept before
        // drawing because a wide line works in the points it is given.
        const PointRecord carry = points[n - 1];
        DrawPolyline(context, dc, view, points, n, 0);
        points[0] = carry;
        n = 1;
      }
    }
  }
  // The final point is the knot that ends the last span.
  const int end = lastSpan + 1;
  PointRecord last = templ;
  last.x = arrays.value(0)[end];
  last.y = arrays.value(1)[end];
  last.z = arrays.value(2)[end];
  points[n++] = last;
  if (n == 1) points[n++] = last;
  return DrawPolyline(context, dc, view, points, n, 0);
}

int DrawBezierEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count) {
  if (!points) return 0;
  const int steps = IsPrinting(dc) ? kBezierStepsPrinter : kBezierStepsScreen;
  if (!ExpandBezierPoints(points, count, steps)) return 0;
  return DrawPolyline(context, dc, view, points, count, 0);
}

int DrawBezierCurveEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                          int count) {
  if (!points || count < 4) return 0;
  count = std::min(count, kCurveBufferPoints);
  EntityDrawState* state = context.state;
  PointWorkBuffer copy;
  if (!copy.IsValid()) return 0;
  std::memcpy(copy.data(), points, sizeof(PointRecord) * static_cast<std::size_t>(count));
  const bool closed = SameXYZ(points[0], points[count - 2]) && SameXYZ(points[1], points[count - 1]);
  const int steps = IsPrinting(dc) ? kBezierStepsPrinter : kBezierStepsScreen;

  if (state) state->endCaps = 0;
  int more = 0;
  int result = 0;
  bool firstSegment = true;
  do {
    int n = count;
    if (!firstSegment) std::memcpy(points, copy.data(), sizeof(PointRecord) * static_cast<std::size_t>(count));
    const int expanded = ExpandNextBezierSegment(context.curveWork, points, n, more, steps);
    if (state && !closed) {
      if (firstSegment)
        state->endCaps = more ? kCapStart : kCapBoth;
      else
        state->endCaps = more ? 0 : kCapEnd;
    }
    if (expanded) result = DrawPolyline(context, dc, view, points, n, 0);
    firstSegment = false;
  } while (more);
  if (state) state->endCaps = kCapBoth;
  return result;
}

int DrawCircleEntity(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int stepsPerPi) {
  return DrawCircleEntity(ProgramDrawContext(), dc, view, points, count, stepsPerPi);
}
