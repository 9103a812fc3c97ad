/*
 * Builds and maps frames of up to three points, for moving, scaling and turning shapes from source
 * points to target points. Short point lists are first merged where points coincide and then
 * completed to three, after which a placement can be derived from the two triples.
 * BuildHandleTransform runs that whole path for the drag box, working on the handles stored in the
 * document. The plane helpers turn points into a plane, do their work in x and y and turn back, so
 * each rotation must be undone with the same plane.
 */
#include "view/pointframes.h"

#include <algorithm>
#include <cmath>

#include "core/plane.h"
#include "document/halvdoc.h"
#include "view/draw/symbol.h"

namespace {

// Fields other than x, y and z come from the base point.
PointRecord Offset(const PointRecord& base, double dx, double dy, double dz) {
  PointRecord p = base;
  p.x += dx;
  p.y += dy;
  p.z += dz;
  return p;
}

// base + (to - from)
PointRecord MovedBy(const PointRecord& base, const PointRecord& from, const PointRecord& to) {
  return Offset(base, to.x - from.x, to.y - from.y, to.z - from.z);
}

// Only x and y count, so the points should already lie in a plane of constant z.
double AngleOf(const PointRecord& from, const PointRecord& to) {
  return VectorAngle(to.x - from.x, to.y - from.y, nullptr);
}

bool DepthsAgree(const PointRecord* p) {
  const double t = kFramePointTolerance;
  // All three pairs are tested, because two depths can each be within the tolerance of the first
  // and yet lie further than that from each other.
  return std::fabs(p[0].z - p[1].z) < t && std::fabs(p[0].z - p[2].z) < t && std::fabs(p[1].z - p[2].z) < t;
}

// Turns the three points, rotated into a plane, so that the first side runs
// along +x, and tests the third against that line.
int CollinearInPlane(PointRecord* p) {
  RotatePoints2D(p, 3, -AngleOf(p[0], p[1]), p[0].x, p[0].y);
  // After the turn the first side has constant y, so the third point is on the line when its y
  // agrees: (0, 0), (3, 3), (5, 5) turned by -45 degrees all have y 0.
  return std::fabs(p[1].y - p[2].y) < kFramePointTolerance ? 1 : 0;
}

double ScaleBetween(const PointRecord* source, const PointRecord* target) {
  const double s = FrameDistance(source[0], source[1]);
  // A source side without length gives no ratio, so the scale stays 1.
  return s > 0.0 ? FrameDistance(target[0], target[1]) / s : 1.0;
}

// The two-point destination completed by the source triangle, scaled and
// turned onto the destination's first side.
void CompleteTwoPointDestination(const PointRecord* source, PointRecord* d) {
  const double scale = ScaleBetween(source, d);
  PointRecord a[3] = {source[0], source[1], source[2]};
  PlaneRotation plane{};
  // Three points on a line fix no plane, so the first two choose one. The plane call is skipped
  // when the collinear test has already succeeded.
  if (FrameIsCollinear(a[0], a[1], a[2]) || !PolygonPlaneRotation(a, 3, &plane, 1))
    PolygonPlaneRotation(a, 2, &plane, 1);
  RotatePointsToPlane(a, 3, plane, 1, 0.0);
  // The destination is turned by the source's plane, so that both sets are compared in the same
  // coordinates.
  RotatePointsToPlane(d, 2, plane, 1, 0.0);
  const double turnA = AngleOf(a[0], a[1]);
  const double turnD = AngleOf(d[0], d[1]);
  RotatePoints2DAboutOrigin(a, 3, -turnA);
  RotatePoints2DAboutOrigin(d, 2, -turnD);
  d[2] = d[0];
  // With source (0, 0), (10, 0), (0, 5) and destination (0, 0), (0, 20) the scale is 2 and the
  // destination was turned by -90 degrees. The third point becomes (0, 10) here and (-10, 0) after
  // turning back.
  d[2].x = d[0].x + (a[2].x - a[0].x) * scale;
  d[2].y = d[0].y + (a[2].y - a[0].y) * scale;
  // The turn is about the origin in both directions, so the first two points return to their
  // places and only the third is new.
  RotatePoints2DAboutOrigin(d, 3, turnD);
  RotatePointsFromPlane(d, 3, plane, 1, 0.0);
}

}  // namespace

double FrameDistance(const PointRecord& p, const PointRecord& q) {
  const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool FramePointsCoincide(const PointRecord& p, const PointRecord& q, double tolerance) {
  // The test is per axis and strict: points may differ by almost the tolerance in x, y and z at
  // once and still coincide.
  return std::fabs(p.x - q.x) < tolerance && std::fabs(p.y - q.y) < tolerance && std::fabs(p.z - q.z) < tolerance;
}

void MergeCoincidentFramePoints(const PointRecord* points, int& count, double tolerance) {
  // Only the count is lowered; the points stay as they are. When the second point merges into the
  // first, the third is dropped with it, and the next test no longer applies.
  if (count > 1 && FramePointsCoincide(points[1], points[0], tolerance)) count = 1;
  if (count > 2 && FramePointsCoincide(points[2], points[1], tolerance)) count = 2;
}

PointRecord AuxiliaryFramePoint(const PointRecord& a, const PointRecord& b, double tolerance) {
  const bool dx = std::fabs(b.x - a.x) > tolerance;
  const bool dy = std::fabs(b.y - a.y) > tolerance;
  const bool dz = std::fabs(b.z - a.z) > tolerance;
  PointRecord c = a;
  // The third corner takes b's y where y differs: a (0, 0, 0) and b (4, 3, 0) give (0, 3, 0). For
  // b (4, 0, 0) that would be a itself, so it moves 10 along y instead.
  if (dx) {
    if (dy)
      c.y = b.y;
    else
      c.y = a.y + kFrameAuxiliaryDistance;
  } else if (dz) {
    // b straight above or below a: (a.x, a.y, b.z) would be b itself, so a
    // point 10 units along x spans the plane instead.
    if (dy)
      c.y = b.y;
    else
      c.x = a.x + kFrameAuxiliaryDistance;
  } else {
    // The side is chosen so that a, b and the new point keep the same turning sense whether b lies
    // above or below a in y. Coincident points also end here and get a point along +x.
    c.x = a.y <= b.y ? a.x + kFrameAuxiliaryDistance : a.x - kFrameAuxiliaryDistance;
  }
  return c;
}

int FrameIsCollinear(const PointRecord& a, const PointRecord& b, const PointRecord& c) {
  // The plane is taken from a and b alone, with a helper point, so that it exists even when c lies
  // on their line.
  const PointRecord helper[3] = {a, b, AuxiliaryFramePoint(a, b, kFramePointTolerance)};
  PlaneRotation plane{};
  PolygonPlaneRotation(helper, 3, &plane, 0);
  PointRecord p[3] = {a, b, c};
  RotatePointsToPlane(p, 3, plane, 1, 0.0);
  if (DepthsAgree(p)) return CollinearInPlane(p);
  // c leaves that plane: measure in the plane of the three points.
  const PointRecord own[3] = {a, b, c};
  PolygonPlaneRotation(own, 3, &plane, 0);
  PointRecord q[3] = {a, b, c};
  RotatePointsToPlane(q, 3, plane, 1, 0.0);
  // If the depths still differ in the points' own plane, the answer is not collinear.
  return DepthsAgree(q) ? CollinearInPlane(q) : 0;
}

// Both arrays need room for three points whatever the counts say, since the missing ones are
// written in place.
void CompletePointFrames(PointRecord* s, int& ns, PointRecord* d, int& nd) {
  MergeCoincidentFramePoints(d, nd, kFrameCompleteTolerance);
  // A single source point gets sides along +x and +y.
  if (ns < 2) {
    s[1] = Offset(s[0], kFrameAuxiliaryDistance, 0.0, 0.0);
    s[2] = Offset(s[0], 0.0, kFrameAuxiliaryDistance, 0.0);
  } else if (ns == 2) {
    s[2] = AuxiliaryFramePoint(s[0], s[1], kFrameCompleteTolerance);
  }
  if (nd < 2) {
    // A single destination point copies the source's sides, which makes the mapping a pure shift.
    // The source must therefore be complete before this step.
    d[1] = MovedBy(d[0], s[0], s[1]);
    d[2] = MovedBy(d[0], s[0], s[2]);
  } else if (nd == 2) {
    CompleteTwoPointDestination(s, d);
  }
  ns = 3;
  nd = 3;
}

int PolylineNormal(CHALVDoc& doc, const PointRecord* points, int count, double* normal, int twoD) {
  const CHALVDoc::SelectionHandles& handles = doc.Handles();
  if (twoD) {
    auto segmentNormal = [normal](const PointRecord& p, const PointRecord& q) {
      // The normal is the segment's direction turned left by a quarter: from (0, 0) to (4, 0) it
      // is (0, 1).
      const double c = p.y - q.y, b = q.x - p.x;
      const double length2 = c * c + b * b;
      if (!(length2 > 0.0)) return false;
      const double length = std::sqrt(length2);
      normal[0] = c / length;
      normal[1] = b / length;
      normal[2] = 0.0;
      return true;
    };
    // Two handles decide alone; if they coincide the result is 0, without a fallback to the
    // points.
    if (handles.count >= 2) return segmentNormal(handles.points[0], handles.points[1]) ? 1 : 0;
    // Segments without length are passed over until one gives a direction.
    for (int i = 0; i + 1 < count; ++i)
      if (segmentNormal(points[i], points[i + 1])) return 1;
    return 0;
  }
  const bool useHandles = handles.count >= 3;
  const PointRecord* p = useHandles ? handles.points : points;
  const int n = useHandles ? 3 : count;
  if (n < 3) return 0;
  double nx = 0.0, ny = 0.0, nz = 0.0;
  // Sums over the closed outline, the last point joining the first, so concave and slightly uneven
  // outlines work too. A unit square run counterclockwise gives nz = 2, twice its area.
  for (int i = 0; i < n; ++i) {
    const PointRecord& a = p[i];
    const PointRecord& b = p[(i + 1) % n];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
  }
  // A normal from the points is turned towards +z whatever their order, while one from handles
  // keeps the direction in which they were set.
  if (!useHandles && nz < 0.0) {
    nx = -nx;
    ny = -ny;
    nz = -nz;
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Points on one line enclose no area, so there is no normal and the output is not written.
  if (!(length > 0.0)) return 0;
  normal[0] = nx / length;
  normal[1] = ny / length;
  normal[2] = nz / length;
  return 1;
}

// Both vectors must have length 1, because a and b enter the matrix without being normalised.
void RotationBetweenVectors(const double* a, const double* b, double (&out)[3][3]) {
  auto cross = [](const double* u, const double* v, double* w) {
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
  };
  auto length = [](const double* u) { return std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]); };
  double n[3], u[3];
  cross(a, b, n);
  cross(n, a, u);
  const double ln = length(n), lu = length(u);
  // Parallel vectors have no cross product to serve as an axis, so the division is left to the
  // case where both lengths are above zero.
  if (ln > 0.0 && lu > 0.0) {
    for (int i = 0; i < 3; ++i) {
      n[i] /= ln;
      u[i] /= lu;
    }
    double v[3];
    cross(n, b, v);
    // R = [b v n] [a u n]^T: a goes to b, u to v, n stays.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i][j] = b[i] * a[j] + v[i] * u[j] + n[i] * n[j];
    return;
  }
  const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = i == j ? (d >= 0.0 ? 1.0 : -1.0) : 0.0;
}

void ReduceAgainstHandleFrame(const PointRecord* handles, int handleCount, PointRecord* p, int& n) {
  MergeCoincidentFramePoints(p, n, kFramePointTolerance);
  // Two distinct points already say how to turn, so they are left alone. Otherwise the handles'
  // sides are carried over to the single point, and n grows to the handle count.
  if (n > 1) return;
  const int hc = std::clamp(handleCount, 0, 3);
  if (hc > 1) {
    p[1] = MovedBy(p[0], handles[0], handles[1]);
    n = 2;
  }
  if (hc > 2) {
    p[2] = MovedBy(p[0], handles[0], handles[2]);
    n = 3;
  }
}

void BuildHandleTransform(CHALVDoc& doc, PointRecord* p, int& n, int handles, bool keepOriginalScale) {
  DragBoxBlock& box = doc.m_dragPick.box;
  const int hc = std::clamp(box.handleCount, 0, 3);
  MergeCoincidentFramePoints(p, n, kFramePointTolerance);
  // A single target point in handle mode is only a shift, so the moved handles are the answer and
  // no placement is needed.
  if (n <= 1 && handles) {
    ReduceAgainstHandleFrame(box.handles, hc, p, n);
    return;
  }
  // Targets are copied because p is overwritten with the result below; absent ones repeat the
  // first until they are completed.
  PointRecord t[3] = {p[0], n > 1 ? p[1] : p[0], n > 2 ? p[2] : p[0]};
  int sourceCount = hc;
  int targetCount = n;
  // Completes the handles inside the document's drag box, but sourceCount is a local, so the box's
  // own handle count and hc keep their values.
  CompletePointFrames(box.handles, sourceCount, t, targetCount);

  SymbolPlacement mapping{};
  mapping.scale = keepOriginalScale ? 1.0 : ScaleBetween(box.handles, t);
  mapping.sourceOrigin = box.handles[0];
  mapping.targetOrigin = t[0];
  SetPlacementFrames(mapping, box.handles, 3, t, 3, n < 3 ? 1 : 0);

  if (handles) {
    for (int i = 0; i < 3; ++i) p[i] = box.handles[i];
    // All three handles are mapped, yet only as many as were set are reported.
    n = hc;
  } else {
    const PointRecord& lo = box.minimum;
    const PointRecord& hi = box.maximum;
    // Corners run round the lower face from the minimum, then round the upper face in the same
    // order. p needs room for eight points in this case.
    const double xs[8] = {lo.x, hi.x, hi.x, lo.x, lo.x, hi.x, hi.x, lo.x};
    const double ys[8] = {lo.y, lo.y, hi.y, hi.y, lo.y, lo.y, hi.y, hi.y};
    for (int i = 0; i < 8; ++i) {
      p[i] = lo;
      p[i].x = xs[i];
      p[i].y = ys[i];
      p[i].z = i < 4 ? lo.z : hi.z;
    }
    n = 8;
  }
  const int mapped = handles ? 3 : 8;
  for (int i = 0; i < mapped; ++i) PlaceSymbolPoint(mapping, p[i]);
}
