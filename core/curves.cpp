#include "core/curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory/memory.h"

namespace {

// ---- the angles of a sweep -------------------------------------------------

// The cosine and sine of each angle an ellipse sweep visits: from start in
// steps (added one at a time, as the angles always were) while short of the
// end and of the buffer, then the end itself. Kept for the last few sweeps
// asked for, since many curves share one (every circle of a drawing that
// starts at angle 0 and has the same step): the sine and cosine are most of
// an expansion's cost, and the values are the very ones computed anew.
struct AngleRun {
  struct CosSin {
    double cos, sin;
  };
  double start = 0.0, end = 0.0, step = 0.0;
  bool clockwise = false;
  bool filled = false;
  std::vector<CosSin> values;
};

constexpr std::size_t kAngleRunsKept = 64;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::size_t AngleRunSlot(double start, double end, double step, bool clockwise) {
  std::uint64_t bits[3];
  std::memcpy(&bits[0], &start, sizeof start);
  std::memcpy(&bits[1], &end, sizeof end);
  std::memcpy(&bits[2], &step, sizeof step);
  std::uint64_t h = clockwise ? 0x9E3779B97F4A7C15ull : 0;
  for (std::uint64_t b : bits) {
    h ^= b + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
  }
  return static_cast<std::size_t>(h ^ (h >> 29)) % kAngleRunsKept;
}

const AngleRun& AngleRunOf(double start, double end, double step, bool clockwise) {
  // One set a thread: the expanders run on whichever thread draws.
  thread_local std::array<AngleRun, kAngleRunsKept> runs;
  AngleRun& run = runs[AngleRunSlot(start, end, step, clockwise)];
  if (run.filled && run.clockwise == clockwise && SameBits(run.start, start) && SameBits(run.end, end) &&
      SameBits(run.step, step))
    return run;
  run.start = start;
  run.end = end;
  run.step = step;
  run.clockwise = clockwise;
  run.filled = true;
  run.values.clear();
  const auto visit = [&](double t) { run.values.push_back({std::cos(t), std::sin(t)}); };
  const std::size_t limit = kCurveBufferPoints - 1;  // keeps room for the end point
  double t = start;
  if (!clockwise) {
    for (; t < end && run.values.size() < limit; t += step) visit(t);
  } else {
    for (; t > end && run.values.size() < limit; t -= step) visit(t);
  }
  visit(end);
  return run;
}

// ---- small helpers -------------------------------------------------------

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void SetXYZ(PointRecord& p, double x, double y, double z) {
  p.x = x;
  p.y = y;
  p.z = z;
}

double DistanceXY(const PointRecord& a, const PointRecord& b) {
  double dx, dy, d;
  Delta2D(a.x, a.y, b.x, b.y, &dx, &dy, &d);
  return d;
}

double Distance3D(double x1, double y1, double z1, double x2, double y2, double z2) {
  double dx, dy, dz, d;
  Delta3D(x1, y1, z1, x2, y2, z2, &dx, &dy, &dz, &d);
  return d;
}

// Length of the control polygon of four points (0 when it is not a finite
// positive number, which the callers treat as degenerate).
double ControlPolygonLength(const PointRecord* p) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    double dx, dy, dz, d;
    PointDelta3D(p[i], p[i + 1], &dx, &dy, &dz, &d);
    sum += d;
  }
  return sum;
}

int BezierPointCount(int n) { return std::clamp(n, kBezierMinPoints, kBezierMaxPoints); }

// ---- ellipse generator ---------------------------------------------------

// Most angular steps one sweep may take: the buffer also needs the end
// point and room for one step more that rounding of the running angle can
// give.
constexpr int kMaxEllipseSteps = kCurveBufferPoints - 2;

// ---- spline work arrays ---------------------------------------------------

// The seven arrays of 5000 doubles the curve expander works in (the main
// frame's work blocks 5 to 11), locked for the lifetime of this object.
class SplineArrays {
 public:
  static constexpr int kBlockCount = kSplineWorkArrays;

  explicit SplineArrays(const CurveWork& work) {
    for (int i = 0; i < kBlockCount; ++i) {
      platform::MemHandle h = work.splineArrays[static_cast<std::size_t>(i)];
      if (platform::MemSize(h) < kSplineWorkDoubles * sizeof(double)) continue;
      arrays_[i] = static_cast<double*>(platform::MemLock(h));
      if (arrays_[i]) handles_[i] = h;
    }
  }
  ~SplineArrays() {
    for (platform::MemHandle h : handles_)
      if (h) platform::MemUnlock(h);
  }
  SplineArrays(const SplineArrays&) = delete;
  SplineArrays& operator=(const SplineArrays&) = delete;

  bool ok() const {
    return std::all_of(std::begin(arrays_), std::end(arrays_), [](const double* p) { return p != nullptr; });
  }
  // Block order: y, x, z values, their second derivatives, knot parameters.
  double* y() const { return arrays_[0]; }
  double* x() const { return arrays_[1]; }
  double* z() const { return arrays_[2]; }
  double* my() const { return arrays_[3]; }
  double* mx() const { return arrays_[4]; }
  double* mz() const { return arrays_[5]; }
  double* t() const { return arrays_[6]; }

 private:
  double* arrays_[kBlockCount] = {};
  platform::MemHandle handles_[kBlockCount] = {};
};

// Fills the work arrays for a fresh curve expansion and solves the spline.
// A closed curve is padded in the arrays (not in the buffer): two points
// before the closing point go in front and P1, P2 behind, so the spline
// passes smoothly through the closing point. False when a solve failed.
bool SetUpSpline(const PointRecord* buffer, int count, bool closed, const SplineArrays& a, int& knotCount) {
  knotCount = closed ? count + 4 : count;
  for (int j = 0; j < knotCount; ++j) {
    int src = j;
    if (closed) {
      if (j == 0)
        src = count - 3;
      else if (j == 1)
        src = count - 2;
      else if (j <= count + 1)
        src = j - 2;
      else
        src = j - count - 1;  // count + 2 -> P1, count + 3 -> P2
    }
    a.x()[j] = buffer[src].x;
    a.y()[j] = buffer[src].y;
    a.z()[j] = buffer[src].z;
  }
  a.t()[0] = 0.0;
  for (int j = 1; j < knotCount; ++j) {
    double d = Distance3D(a.x()[j - 1], a.y()[j - 1], a.z()[j - 1], a.x()[j], a.y()[j], a.z()[j]);
    a.t()[j] = a.t()[j - 1] + (d == 0.0 ? 0.1 : d);
  }
  return SolveSplineCoefficients(a.t(), a.x(), a.mx(), knotCount) &&
         SolveSplineCoefficients(a.t(), a.y(), a.my(), knotCount) &&
         SolveSplineCoefficients(a.t(), a.z(), a.mz(), knotCount);
}

}  // namespace

PointRecord PlanePointAcrossChord(const PointRecord& p0, const PointRecord& p1) {
  PointRecord p3 = p1;
  if (std::fabs(p1.x - p0.x) >= std::fabs(p1.y - p0.y))
    p3.y += 10.0;
  else
    p3.x += 10.0;
  p3.z = p1.z;
  return p3;
}

// ---- generators ------------------------------------------------------------

void GenerateEllipsePoints(double a, int direction, double ratio, double startAngle, double endAngle, double cx,
                           double cy, double depth, double cosR, double sinR, PlaneRotation rotation,
                           PointRecord* buffer, int& count, int stepsPerPi) {
  if (!buffer || !(a > 0.0)) return;
  const bool closed = startAngle == endAngle;
  const bool clockwise = direction != 0;
  double sweep;
  if (!clockwise) {
    if (endAngle <= startAngle) endAngle += kFullTurn;
    sweep = endAngle - startAngle;
  } else {
    if (startAngle <= endAngle) endAngle -= kFullTurn;
    sweep = startAngle - endAngle;
  }
  double step = kHalfTurn / std::max(stepsPerPi, 1);
  // Keep the whole sweep inside the buffer: widen the step when needed.
  if (sweep / step > kMaxEllipseSteps) step = sweep / kMaxEllipseSteps;

  // The cosines and sines of the sweep's angles, the same for every curve
  // of the same sweep (every circle that starts at angle 0).
  const AngleRun& run = AngleRunOf(startAngle, endAngle, step, clockwise);
  int n = 0;
  for (const AngleRun::CosSin& cs : run.values) {
    buffer[n].x = a * cs.cos;
    buffer[n].y = a * ratio * cs.sin;
    ++n;
  }

  if (n >= 2) {
    PointRecord& last = buffer[n - 1];
    PointRecord& before = buffer[n - 2];
    if (std::hypot(last.x - before.x, last.y - before.y) < 0.01) {
      before.x = last.x;
      before.y = last.y;
      --n;
    }
  }
  for (int i = 0; i < n; ++i) {
    PointRecord& p = buffer[i];
    const double x = p.x, y = p.y;
    SetXYZ(p, cosR * x - sinR * y + cx, sinR * x + cosR * y + cy, depth);
    RotatePointFromPlane(&p, rotation);
  }
  if (closed) buffer[n - 1] = buffer[0];
  count = n;
}

void GenerateArcPoints(PointRecord* buffer, int& count, PlaneRotation rotation, int stepsPerPi) {
  if (!buffer) return;
  RotatePointsToPlane(buffer, 4, rotation, 1, 0.0);
  const PointRecord& p0 = buffer[0];
  double radius = DistanceXY(p0, buffer[1]);
  if (!(radius > 0.0)) {
    buffer[1].x += 0.01;
    radius = DistanceXY(p0, buffer[1]);
  }
  const double start = VectorAngle(buffer[1].x - p0.x, buffer[1].y - p0.y, nullptr);
  const double end = VectorAngle(buffer[2].x - p0.x, buffer[2].y - p0.y, nullptr);
  GenerateEllipsePoints(radius, 0, 1.0, start, end, p0.x, p0.y, p0.z, 1.0, 0.0, rotation, buffer, count,
                        stepsPerPi);
}

// ---- circles, arcs and ellipses ---------------------------------------------

bool CompleteArcDefinition(PointRecord* buffer, int& count, PlaneRotation& rotation) {
  if (!buffer || count < 2) return false;
  if (SameXYZ(buffer[0], buffer[1])) return false;
  if (count == 2) {
    buffer[2] = buffer[1];  // a full circle
    count = 3;
  }
  if (count == 3) {
    const PointRecord& p0 = buffer[0];
    const PointRecord& p1 = buffer[1];
    const PointRecord& p2 = buffer[2];
    PointRecord p3 = p1;
    if (!SameXYZ(p2, p1)) {
      SetXYZ(p3, (p1.x + p2.x) / 2, (p1.y + p2.y) / 2, (p1.z + p2.z) / 2);
      // A centre on the chord's midpoint (a half circle) leaves the plane open.
      if (std::fabs(p0.x - p3.x) < 0.0001 && std::fabs(p0.y - p3.y) < 0.0001 && std::fabs(p0.z - p3.z) < 0.0001)
        p3 = PlanePointAcrossChord(p0, p1);
    } else {
      p3 = PlanePointAcrossChord(p0, p1);
    }
    buffer[3] = p3;
    count = 4;
  }
  const PointRecord trio[3] = {buffer[0], buffer[1], buffer[3]};
  rotation = PlaneRotation{};
  return PolygonPlaneRotation(trio, 3, &rotation, 1) || PolygonPlaneRotation(trio, 2, &rotation, 1);
}

void ExpandArc(PointRecord* buffer, int& count, int stepsPerPi) {
  if (!buffer || count < 2 || SameXYZ(buffer[0], buffer[1])) return;
  PlaneRotation rotation{};
  if (!CompleteArcDefinition(buffer, count, rotation)) {
    buffer[0] = buffer[2];  // no plane at all: the line P2, P1
    count = 2;
    return;
  }
  GenerateArcPoints(buffer, count, rotation, stepsPerPi);
}

namespace {

// Coordinates of p along and across the first axis, by the axis's
// direction: the rotated frame for a slanted axis, the plain differences
// (swapped for a near-vertical axis) otherwise.
void AxisCoordinates(const PointRecord& p0, const PointRecord& p, double axisDx, double axisDy, double u, double v,
                     double& along, double& across) {
  if (std::fabs(axisDx) >= 0.0001 && std::fabs(axisDy) >= 0.0001) {
    along = u;
    across = v;
  } else if (std::fabs(axisDy) >= 0.0001) {
    along = p.y - p0.y;
    across = p.x - p0.x;
  } else {
    along = p.x - p0.x;
    across = p.y - p0.y;
  }
}

}  // namespace

int FindEllipseAxisFrame(PointRecord* p, int n, EllipseAxisFrame& f) {
  // The first (major) semi-axis.
  PointRecord& axisEnd = n >= 6 ? p[5] : p[1];
  double a = DistanceXY(p[0], axisEnd);
  if (n < 6 && !(a > 0.0)) {
    p[1].x += 0.01;
    a = DistanceXY(p[0], axisEnd);
  }
  if (!(a > 0.0)) a = 1.0e-10;
  const double axisDx = axisEnd.x - p[0].x;
  const double axisDy = axisEnd.y - p[0].y;
  const double cosR = axisDx / a;
  const double sinR = axisDy / a;

  auto toAxisFrame = [&](const PointRecord& q, double& u, double& v) {
    const double dx = q.x - p[0].x, dy = q.y - p[0].y;
    u = dx * cosR + dy * sinR;
    v = dy * cosR - dx * sinR;
  };
  double u1, v1, u2, v2;
  toAxisFrame(p[1], u1, v1);
  toAxisFrame(p[2], u2, v2);
  // The axis is known from here on, also when no ratio follows.
  f.a = a;
  f.cosR = cosR;
  f.sinR = sinR;
  f.ratio = 1.0;
  f.u1 = u1;
  f.v1 = v1;
  f.u2 = u2;
  f.v2 = v2;

  double k = 1.0;
  if (n >= 7) {
    k = DistanceXY(p[0], p[6]) / a;
  } else {
    if (n < 6) p[5] = p[1];
    double x, y;
    AxisCoordinates(p[0], p[2], axisDx, axisDy, u2, v2, x, y);
    if (std::fabs(y) < 0.00001) {
      if (n < 4) return 0;
      AxisCoordinates(p[0], p[1], axisDx, axisDy, u1, v1, x, y);
    }
    if (std::fabs(v2) < 0.005 && std::fabs(std::fabs(x) / a - 1.0) < 0.005) x = a;
    const double a2 = a * a;
    const double q = a2 > 0.0 ? x * x / a2 : 1.0;
    if (q > 1.00001) return 0;
    if (x * x < a2) k = std::fabs(y) / std::sqrt(a2 - x * x);
    p[6].x = p[0].x - a * k * sinR;
    p[6].y = p[0].y + a * k * cosR;
  }
  f.ratio = k;
  return 1;
}

int ExpandEllipse(int type, PointRecord* buffer, int& count, int stepsPerPi) {
  if (!buffer || count < 3) return 0;
  int n = std::min(count, kCurveBufferPoints);
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(buffer, n, &rotation, 1)) return 0;
  RotatePointsToPlane(buffer, n, rotation, 1, 0.0);

  const bool isArc = type == kEntEllipseArc5 || type == kEntEllipseArc;
  PointRecord* p = buffer;
  if (isArc && n < 7 && p[2].x == p[1].x && p[2].y == p[1].y) return 0;
  if (n == 4) {
    p[5] = p[3];
    n = 6;
  }

  EllipseAxisFrame f;
  if (!FindEllipseAxisFrame(p, n, f)) return 0;
  const double k = f.ratio;
  if (!(k > 0.0)) return 0;

  const int direction = type == kEntEllipseArc5 ? 1 : 0;
  const double start = n < 6 ? 0.0 : VectorAngle(f.u1, f.v1 / k, nullptr);
  const double end = type == kEntEllipse ? start : VectorAngle(f.u2, f.v2 / k, nullptr);
  for (int i = 1; i < n; ++i) p[i].z = p[0].z;
  const double cx = p[0].x, cy = p[0].y, depth = p[0].z;
  GenerateEllipsePoints(f.a, direction, k, start, end, cx, cy, depth, f.cosR, f.sinR, rotation, buffer, count,
                        stepsPerPi);
  return 1;
}

// ---- cubic splines ---------------------------------------------------------

bool SolveSplineCoefficients(const double* t, const double* values, double* secondDerivatives, int n) {
  constexpr int kMaxKnots = kSplineWorkDoubles;
  if (!secondDerivatives || n <= 0) return false;
  std::fill(secondDerivatives, secondDerivatives + std::min(n, kMaxKnots), 0.0);
  if (!t || !values || n > kMaxKnots) return false;
  if (n < 3) return true;  // no inner knot: a straight spline

  // Not zero-filled: c[1] and r[1] are set first and each later entry is
  // written by the forward sweep before anything reads it.
  const platform::MemBlockOwner block(
      platform::MemAllocWithRetry(platform::kMemMoveable, 2 * kMaxKnots * sizeof(double)));
  if (!block) return false;
  bool solved = false;
  {
    platform::MemLockGuard<double> lock(block.get());
    if (lock) {
      double* c = lock.get();
      double* r = c + kMaxKnots;
      double* m = secondDerivatives;
      c[1] = r[1] = 0.0;
      double hPrev = t[1] - t[0];
      for (int i = 1; i <= n - 2; ++i) {
        double h = t[i + 1] - t[i];
        if (std::fabs(h) < 1e-6) h = 1e-6;
        double p = (c[i] + 2.0) * (hPrev / h) + 2.0;
        if (std::fabs(p) < 1e-6) p = 1e-6;
        c[i + 1] = -1.0 / p;
        r[i + 1] =
            (6.0 * ((values[i + 1] - values[i]) / h - (values[i] - values[i - 1]) / hPrev) / h - hPrev * r[i] / h) /
            p;
        hPrev = h;
      }
      for (int i = n - 2; i >= 1; --i) m[i] = c[i + 1] * m[i + 1] + r[i + 1];
      solved = true;
    }
  }
  return solved;
}

double EvaluateSpline(double t, const double* knots, const double* values, const double* secondDerivatives,
                      int span) {
  const double* m = secondDerivatives;
  const double a = knots[span + 1] - t;
  const double b = t - knots[span];
  double h = knots[span + 1] - knots[span];
  if (std::fabs(h) < 1e-6) h = 1e-6;
  return (b * values[span + 1] + a * values[span]) / h + (b * b / h - h) * b * m[span + 1] / 6.0 +
         (a * a / h - h) * a * m[span] / 6.0;
}

void ExpandSplineCurve(const CurveWork& work, PointRecord* buffer, int& count, int* continuation, int pointBudget) {
  const bool resume = continuation && *continuation == 1;
  auto finish = [&] {
    if (continuation) *continuation = 0;
  };
  if (!buffer || !work.state) return finish();
  CurveExpansionState& st = *work.state;
  SplineArrays arrays(work);
  if (!arrays.ok()) {
    st.pending = false;
    return finish();
  }

  int out = 0;
  if (resume) {
    if (!st.pending) return finish();  // nothing left to go on with
    buffer[0] = st.lastPoint;
    out = 1;
  } else {
    st.pending = false;
    if (continuation && count < 3) return finish();
    if (count < 1) return finish();
    const int n = std::min(count, kCurveBufferPoints);
    int steps = std::min(std::max(pointBudget, 0) / n, 12);
    steps = std::max(steps, continuation ? 6 : 1);
    // The padding of a closed curve must fit the work arrays; a longer one is
    // expanded as an open curve ending at its closing point.
    const bool closed = n > 3 && n + 4 <= kSplineWorkDoubles && SameXYZ(buffer[0], buffer[n - 1]);
    int knots = 0;
    if (!SetUpSpline(buffer, n, closed, arrays, knots)) return finish();
    st.stepsPerSpan = steps;
    st.closed = closed;
    st.knotCount = knots;
    st.lastSpan = closed ? knots - 3 : knots - 1;
    st.currentSpan = 0;
    st.currentStep = 0;
  }

  const double* t = arrays.t();
  // The two padding spans of a closed curve are not part of the output.
  const int firstOutputSpan = st.closed ? 2 : 0;
  if (st.currentSpan < firstOutputSpan) {
    st.currentSpan = firstOutputSpan;
    st.currentStep = 0;
  }
  for (; st.currentSpan < st.lastSpan; ++st.currentSpan, st.currentStep = 0) {
    const int span = st.currentSpan;
    if (st.currentStep == 0) {
      st.spanEnd = t[span + 1];
      st.parameterStep = (t[span + 1] - t[span]) / st.stepsPerSpan;
      st.parameter = t[span];
    }
    // Each span gives stepsPerSpan points; its end knot starts the next one.
    while (st.currentStep < st.stepsPerSpan && st.parameter < st.spanEnd - st.parameterStep / 4) {
      const double u = st.parameter;
      st.parameter += st.parameterStep;
      ++st.currentStep;
      SetXYZ(buffer[out], EvaluateSpline(u, t, arrays.x(), arrays.mx(), span),
             EvaluateSpline(u, t, arrays.y(), arrays.my(), span), EvaluateSpline(u, t, arrays.z(), arrays.mz(), span));
      ++out;
      if (out == kCurveBufferPoints) {
        count = out;
        if (!continuation) return;  // the rest is dropped
        st.lastPoint = buffer[out - 1];
        st.pending = true;
        *continuation = 1;
        return;
      }
    }
  }
  const int last = st.lastSpan;
  SetXYZ(buffer[out], arrays.x()[last], arrays.y()[last], arrays.z()[last]);
  ++out;
  if (out == 1) {
    SetXYZ(buffer[1], buffer[0].x, buffer[0].y, buffer[0].z);
    out = 2;
  }
  st.pending = false;
  count = out;
  finish();
}

// ---- Bezier curves ---------------------------------------------------------

void EvaluateBezier4(PointRecord* output, const PointRecord* control, int n) {
  if (!output || !control || n <= 0) return;
  n = std::min(n, kCurveBufferPoints);
  PointRecord c[4];
  std::memcpy(c, control, sizeof c);
  const double dt = n > 1 ? 1.0 / (n - 1) : 0.0;
  double t = 0.0;
  for (int i = 0; i < n; ++i, t += dt) {
    const double u = i == n - 1 ? 1.0 : t;
    const double s = 1.0 - u;
    const double w0 = s * s * s, w1 = 3.0 * u * s * s, w2 = 3.0 * u * u * s, w3 = u * u * u;
    SetXYZ(output[i], w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x,
           w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y,
           w0 * c[0].z + w1 * c[1].z + w2 * c[2].z + w3 * c[3].z);
  }
}

int ExpandBezierPoints(PointRecord* buffer, int& count, int n) {
  if (!buffer || count < 4) return 0;
  if (!(ControlPolygonLength(buffer) > 0.0)) return 0;
  PointRecord control[4];
  std::memcpy(control, buffer, sizeof control);
  count = BezierPointCount(n);
  EvaluateBezier4(buffer, control, count);
  return 1;
}

int ExpandNextBezierSegment(const CurveWork& work, PointRecord* buffer, int& count, int& more, int n) {
  if (!buffer || count < 4) return 0;
  if (!work.state) {
    more = 0;
    return 0;
  }
  const int points = std::min(count, kCurveBufferPoints);
  int& segment = work.state->bezierSegment;
  if (more == 0) segment = 0;
  const int k = segment++;
  const long long need = 2LL * k + 4;
  more = need < points ? 1 : 0;
  if (need > points) return 0;

  const PointRecord& anchor = buffer[2 * k];
  const PointRecord& handle = buffer[2 * k + 1];
  const PointRecord& nextAnchor = buffer[2 * k + 2];
  const PointRecord& nextHandle = buffer[2 * k + 3];
  PointRecord control[4] = {anchor, handle, nextHandle, nextAnchor};
  SetXYZ(control[2], 2 * nextAnchor.x - nextHandle.x, 2 * nextAnchor.y - nextHandle.y,
         2 * nextAnchor.z - nextHandle.z);
  std::memcpy(buffer, control, sizeof control);
  if (!(ControlPolygonLength(control) > 0.0)) return 0;
  count = BezierPointCount(n);
  EvaluateBezier4(buffer, control, count);
  return 1;
}

namespace {

// Thins an expanded chain of total points to about 200: the first point,
// then the averages of groups of consecutive points, the last average
// replaced by the true last point. Returns the number written to out.
int ThinChain(const PointRecord* chain, int total, PointRecord* out) {
  const int group = (total + 200) / 200;
  out[0] = chain[0];
  int m = 1;
  for (int start = 0; start <= total - 2; start += group, ++m) {
    const int end = std::min(start + group, total - 1);
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int i = start; i < end; ++i) {
      sx += chain[i].x;
      sy += chain[i].y;
      sz += chain[i].z;
    }
    const double cnt = end - start;
    SetXYZ(out[m], sx / cnt, sy / cnt, sz / cnt);
  }
  const PointRecord& last = chain[total - 1];
  SetXYZ(out[m - 1], last.x, last.y, last.z);
  return m;
}

}  // namespace

int ExpandBezierChain(const CurveWork& work, PointRecord* buffer, int& count, int n) {
  if (!buffer || count < 4) return 0;
  const int chainCount = std::min(count, kCurveBufferPoints);
  // Not zero-filled: only the first `out` points, all written, are read.
  constexpr unsigned kFlags = platform::kMemMoveable;
  std::size_t capacity = static_cast<std::size_t>(chainCount) + kCurveBufferPoints;
  const platform::MemBlockOwner block(platform::MemAlloc(kFlags, capacity * sizeof(PointRecord)));
  if (!block) return 0;

  std::size_t out = 0;
  int more = 0;
  bool ok = true;
  do {
    {
      platform::MemLockGuard<PointRecord> lock(block.get());
      if (!lock) {
        ok = false;
        break;
      }
      PointRecord* at = lock.get() + out;
      std::memcpy(at, buffer, static_cast<std::size_t>(chainCount) * sizeof(PointRecord));
      int produced = chainCount;
      if (ExpandNextBezierSegment(work, at, produced, more, n)) out += static_cast<std::size_t>(produced);
    }
    // Keep room for the next segment: a copy of the chain or 4999 points.
    while (ok && out + kCurveBufferPoints >= capacity) {
      capacity += kCurveBufferPoints;
      ok = platform::MemReAlloc(block.get(), capacity * sizeof(PointRecord), kFlags) != nullptr;
    }
  } while (more != 0 && ok);

  int result = 0;
  if (ok && out > 0) {
    platform::MemLockGuard<PointRecord> lock(block.get());
    if (lock) {
      const PointRecord* chain = lock.get();
      if (out <= 200) {
        // Coordinates only: the other fields of points past the chain's copy
        // were never written in the block.
        for (std::size_t i = 0; i < out; ++i) SetXYZ(buffer[i], chain[i].x, chain[i].y, chain[i].z);
        count = static_cast<int>(out);
      } else {
        count = ThinChain(chain, static_cast<int>(out), buffer);
      }
      result = 1;
    }
  }
  return result;
}

// ---- symbol frame ----------------------------------------------------------

void ExpandSymbolFrame(PointRecord* buffer, int& count) {
  if (!buffer || count < 4) return;
  PlaneRotation rotation{};
  PolygonPlaneRotation(buffer, 3, &rotation, 1);
  RotatePointsToPlane(buffer, 4, rotation, 1, 0.0);
  PointRecord* p = buffer;
  const double cx = p[0].x, cy = p[0].y;
  const double angle = VectorAngle(p[1].x - cx, p[1].y - cy, nullptr);
  RotatePoints2D(buffer, 4, -angle, cx, cy);
  p[4] = p[1];
  SetXYZ(p[4], p[1].x, p[2].y, p[3].z);
  p[5] = p[4];
  p[5].z = p[1].z;
  p[6] = p[2];
  p[6].z = p[3].z;
  p[7] = p[1];
  p[7].z = p[3].z;
  RotatePoints2D(buffer, 8, angle, cx, cy);
  RotatePointsFromPlane(buffer, 8, rotation, 1, 0.0);
  count = 8;
}
