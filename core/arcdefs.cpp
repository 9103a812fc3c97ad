#include "core/arcdefs.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/curves.h"
#include "core/plane.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267949;
// Ends closer than this (radians) seen from the centre make a full circle:
// the rotations into the plane and back leave rounding of about 1e-15.
constexpr double kFullCircleGap = 1e-9;
// Steps per half turn of the expansion that places an elliptical arc's
// start and end exactly on the ellipse.
constexpr int kEllipseEndSteps = 18;

int ReadableCount(int count) { return std::clamp(count, 0, kCurveBufferPoints); }

double DistanceXY(const PointRecord& a, const PointRecord& b) {
  double dx, dy, d;
  Delta2D(a.x, a.y, b.x, b.y, &dx, &dy, &d);
  return d;
}

double Distance3D(const PointRecord& a, const PointRecord& b) {
  double dx, dy, dz, d;
  PointDelta3D(a, b, &dx, &dy, &dz, &d);
  return d;
}

double AngleFrom(const PointRecord& centre, const PointRecord& p) {
  return VectorAngle(p.x - centre.x, p.y - centre.y, nullptr);
}

void SetPolar(PointRecord& out, const PointRecord& centre, double radius, double angle, double depth) {
  out.x = centre.x + radius * std::cos(angle);
  out.y = centre.y + radius * std::sin(angle);
  out.z = depth;
}

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

// Plane of the first count points (at least two are read).
bool FindPlane(const PointRecord* points, int count, PlaneRotation& rotation) {
  return PolygonPlaneRotation(points, std::clamp(count, 2, kCurveBufferPoints), &rotation, 1) != 0;
}

// The plane of the points; failing that with P3 := P1 raised by 10 in y
// and, when both are asked for, with P3 := P1 raised by 10 in x.
bool FindPlaneWithFallbacks(PointRecord* p, int count, PlaneRotation& rotation, bool bothFallbacks) {
  if (FindPlane(p, count, rotation)) return true;
  p[3] = p[1];
  p[3].y += 10.0;
  if (FindPlane(p, 4, rotation)) return true;
  if (!bothFallbacks) return false;
  p[3] = p[1];
  p[3].x += 10.0;
  return FindPlane(p, 4, rotation);
}

// In the plane's frame: P3 must leave the line P0-P1, or the expander finds
// no plane (or a wrong one) from P0, P1 and P3. A point on or next to that
// line is moved a quarter turn from the start, at twice the radius.
void KeepPlanePointOffRadius(PointRecord* p) {
  const double ux = p[1].x - p[0].x, uy = p[1].y - p[0].y;
  const double vx = p[3].x - p[0].x, vy = p[3].y - p[0].y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  if (lv > 0.0 && std::fabs(ux * vy - uy * vx) >= 0.01 * lu * lv) return;
  SetPolar(p[3], p[0], 2.0 * lu, AngleFrom(p[0], p[1]) + kQuarterTurn, p[0].z);
}

// Difference of two directions, through the full turn where shorter.
double AngleGap(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, kFullTurn - d);
}

// A point 10 units beside P1, to the left of P0->P1, at P0's depth (plane
// frame): the side point of the two-point circle and arc commands.
void PlaceSidePoint(PointRecord* p) {
  const double cx = p[0].x, cy = p[0].y;
  const double a = AngleFrom(p[0], p[1]);
  PointRecord q = p[1];
  RotatePoints2D(&q, 1, -a, cx, cy);
  const double u = q.x - cx;
  q.x = cx + u;
  q.y = cy + (u > 0.0 ? 10.0 : -10.0);
  RotatePoints2D(&q, 1, a, cx, cy);
  q.z = p[0].z;
  p[2] = q;
}

// The third point of a two-point ellipse, made in view space: P1 moved
// across the projected chord by the chord's larger extent, at P1's depth.
// The view used is the plan view (view x and y are world x and y), in which
// the magnification of a short chord changes nothing.
PointRecord EllipseViewPoint(const PointRecord& p0, const PointRecord& p1) {
  const double dx = std::fabs(p1.x - p0.x), dy = std::fabs(p1.y - p0.y);
  const double larger = std::max(dx, dy);
  PointRecord q = p1;
  if (dx >= dy)
    q.y += larger;
  else
    q.x += larger;
  q.z = p1.z;
  return q;
}

template <typename T>
void FitArcEndArrays(T* x, T* y, T* z, int count) {
  if (!x || !y || !z) return;
  const int n = std::clamp(count, 0, 6);
  PointRecord p[6] = {};
  for (int i = 0; i < n; ++i) p[i] = PointRecord{x[i], y[i], z[i], 0.0, 0};
  FitArcEndToRadius(p, n);
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<T>(p[i].x);
    y[i] = static_cast<T>(p[i].y);
    z[i] = static_cast<T>(p[i].z);
  }
}

}  // namespace

// ---- shared ----------------------------------------------------------------

bool SamePointXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool PointsFinite(const PointRecord* points, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z)) return false;
  return true;
}

// ---- arc end onto the circle -------------------------------------------------

void FitArcEndToRadius(PointRecord* p, int count) {
  if (!p || count <= 2 || SamePointXYZ(p[0], p[1])) return;
  if (SamePointXYZ(p[2], p[1])) return;  // a full circle: already there, kept exact
  const double toEnd = Distance3D(p[0], p[2]);
  if (!(toEnd > 0.0)) return;
  const double f = Distance3D(p[0], p[1]) / toEnd;
  p[2].x = p[0].x + (p[2].x - p[0].x) * f;
  p[2].y = p[0].y + (p[2].y - p[0].y) * f;
  p[2].z = p[0].z + (p[2].z - p[0].z) * f;
}

void FitArcEndToRadiusF(float* x, float* y, float* z, int count) { FitArcEndArrays(x, y, z, count); }
void FitArcEndToRadiusD(double* x, double* y, double* z, int count) { FitArcEndArrays(x, y, z, count); }

// ---- arcs ------------------------------------------------------------------

int DefineArcByAngle(PointRecord* p, int& count, double sweep) {
  if (!p || count < 2 || SamePointXYZ(p[0], p[1]) || !std::isfinite(sweep)) return 0;
  const int n = ReadableCount(count);
  if (!PointsFinite(p, n)) return 0;
  PlaneRotation rotation{};
  if (!FindPlane(p, n, rotation)) return 0;
  RotatePointsToPlane(p, 2, rotation, 1, 0.0);
  const double radius = DistanceXY(p[0], p[1]);
  if (!(radius > 0.0)) return 0;
  const double s = AngleFrom(p[0], p[1]);
  p[2] = p[1];
  SetPolar(p[2], p[0], radius, s + sweep, p[0].z);
  p[3] = p[1];
  SetPolar(p[3], p[0], 2.0 * radius, s / 4.0 + sweep, p[0].z);
  KeepPlanePointOffRadius(p);
  if (sweep < 0.0) std::swap(p[1], p[2]);
  RotatePointsFromPlane(p, 4, rotation, 1, 0.0);
  count = 4;
  return 1;
}

namespace {

// Checks the centre-first three-point input (at least three finite points,
// the first two apart), finds their plane and turns the three points into
// it. False when the input gives no definition.
bool EnterPlaneOfThreePoints(PointRecord* p, int count, PlaneRotation& rotation) {
  if (!p || count < 3 || SamePointXYZ(p[0], p[1])) return false;
  const int n = ReadableCount(count);
  if (!PointsFinite(p, n) || !FindPlaneWithFallbacks(p, n, rotation, true)) return false;
  RotatePointsToPlane(p, 3, rotation, 1, 0.0);
  return true;
}

}  // namespace

int DefineArcCenterBeginEnd(PointRecord* p, int& count) {
  PlaneRotation rotation{};
  if (!EnterPlaneOfThreePoints(p, count, rotation)) return 0;
  const double radius = DistanceXY(p[0], p[1]);
  if (!(radius > 0.0)) return 0;
  const double e = AngleFrom(p[0], p[2]);
  const double s = AngleFrom(p[0], p[1]);
  if (AngleGap(e, s) < kFullCircleGap)
    p[2] = p[1];  // the end on the start's ray: a full circle, kept exact
  else
    SetPolar(p[2], p[0], radius, e, p[0].z);
  p[3] = p[1];
  SetPolar(p[3], p[0], 2.0 * radius, e + (e - s) / 4.0, p[0].z);
  KeepPlanePointOffRadius(p);
  RotatePointsFromPlane(p, 4, rotation, 1, 0.0);
  count = 4;
  FitArcEndToRadius(p, count);
  return 1;
}

int DefineArcEndsAndRadius(PointRecord* p, int& count) {
  PlaneRotation rotation{};
  if (!EnterPlaneOfThreePoints(p, count, rotation)) return 0;
  const double a = AngleFrom(p[0], p[1]);
  RotatePoints2DAboutOrigin(p, 3, -a);
  PointRecord centre = p[0];
  centre.x = (p[0].x + p[1].x) / 2.0;
  centre.y = p[2].y;
  p[2] = p[1];
  p[1] = p[0];
  p[0] = centre;
  RotatePoints2DAboutOrigin(p, 3, a);
  RotatePointsFromPlane(p, 3, rotation, 1, 0.0);
  count = 3;
  return DefineArcCenterBeginEnd(p, count);
}

int DefineTangentArc(PointRecord* p, int& count, double radius, double length) {
  if (!p || count < 3) return 0;
  if (std::fabs(p[1].x - p[0].x) < 0.00001 && std::fabs(p[1].y - p[0].y) < 0.00001 &&
      std::fabs(p[1].z - p[0].z) < 0.00001)
    return 0;
  if (!(radius > 0.0) || !(length > 0.0) || !std::isfinite(radius) || !std::isfinite(length)) return 0;
  const int n = ReadableCount(count);
  if (!PointsFinite(p, n)) return 0;
  // An arc length of a full turn or more closes the circle: the end falls
  // exactly on the start.
  const bool fullCircle = length / radius >= kFullTurn - kFullCircleGap;
  const double theta = fullCircle ? kFullTurn : length / radius;

  PlaneRotation rotation{};
  if (!FindPlaneWithFallbacks(p, n, rotation, false)) return 0;
  RotatePointsToPlane(p, 3, rotation, 1, 0.0);
  const double a = AngleFrom(p[0], p[1]);
  RotatePoints2DAboutOrigin(p, 3, -a);

  const bool centreBelow = p[2].y <= p[1].y;
  PointRecord centre = p[1];
  centre.y = centreBelow ? p[1].y - radius : p[1].y + radius;
  const double s = AngleFrom(centre, p[1]);
  const bool forward = centreBelow ? p[2].x <= p[1].x : p[1].x <= p[2].x;
  if (forward) {
    p[2] = p[1];
    if (!fullCircle) SetPolar(p[2], centre, radius, s + theta, p[1].z);
  } else {
    p[2] = p[1];  // the tangent point becomes the end
    if (!fullCircle) SetPolar(p[1], centre, radius, s - theta, p[2].z);
  }
  p[0].x = centre.x;
  p[0].y = centre.y;
  // A plane point for the full circle, whose start and end coincide and so
  // leave the plane to the centre alone.
  p[3] = p[1];
  SetPolar(p[3], centre, radius, s + kQuarterTurn, p[1].z);

  RotatePoints2DAboutOrigin(p, 4, a);
  if (SameXY(p[0], p[1]) || SameXY(p[0], p[2])) return 0;
  RotatePointsFromPlane(p, 4, rotation, 1, 0.0);
  count = fullCircle ? 4 : 3;
  return DefineArcCenterBeginEnd(p, count);
}

int DefineQuarterCircle(PointRecord* p, int& count) {
  if (!p || count < 2 || SamePointXYZ(p[0], p[1])) return 0;
  const int n = ReadableCount(count);
  if (!PointsFinite(p, n)) return 0;
  PlaneRotation rotation{};
  if (!FindPlane(p, n, rotation)) return 0;
  RotatePointsToPlane(p, 2, rotation, 1, 0.0);
  PointRecord centre = p[1];
  RotatePoints2D(&centre, 1, kQuarterTurn, (p[0].x + p[1].x) / 2.0, (p[0].y + p[1].y) / 2.0);
  p[2] = p[1];
  p[1] = p[0];
  p[0] = centre;
  count = 3;
  RotatePointsFromPlane(p, 3, rotation, 1, 0.0);
  return 1;
}

int DefineSemiCircle(PointRecord* p, int& count) {
  if (!p || count < 2 || SamePointXYZ(p[0], p[1])) return 0;
  if (!PointsFinite(p, std::min(count, 3))) return 0;
  // The third point fixes the plane; without one it is made across the
  // chord, as for any half circle whose plane its points leave open.
  p[3] = count >= 3 ? p[2] : PlanePointAcrossChord(p[0], p[1]);
  p[2] = p[1];
  p[1] = p[0];
  p[0].x = (p[1].x + p[2].x) / 2.0;
  p[0].y = (p[1].y + p[2].y) / 2.0;
  p[0].z = (p[1].z + p[2].z) / 2.0;
  count = 4;
  return DefineArcCenterBeginEnd(p, count);
}

int DefineArcRadiusBeginEnd(PointRecord* p, int& count, double radius) {
  if (!p || count < 2 || SamePointXYZ(p[1], p[0]) || !std::isfinite(radius)) return 0;
  if (count > 2 && SamePointXYZ(p[2], p[1])) count = 2;
  const int n = ReadableCount(count);
  if (!PointsFinite(p, n)) return 0;
  PlaneRotation rotation{};
  if (n == 2) {
    if (!FindPlane(p, 2, rotation)) return 0;
    RotatePointsToPlane(p, 2, rotation, 1, 0.0);
    PlaceSidePoint(p);
  } else {
    if (!FindPlane(p, n, rotation)) return 0;
    RotatePointsToPlane(p, 3, rotation, 1, 0.0);
  }
  p[3] = p[2];
  p[2] = p[1];
  p[1] = p[0];
  const PointRecord& start = p[1];
  const PointRecord& end = p[2];
  const PointRecord& side = p[3];
  const double d = DistanceXY(start, end);
  if (!(radius >= d / 2.0) || radius == 0.0) return 0;
  const double h = radius * std::cos(std::asin(std::min(d / (2.0 * radius), 1.0)));
  double cx, cy;
  OffsetPointFromLine(start.x, start.y, end.x, end.y, (start.x + end.x) / 2.0, (start.y + end.y) / 2.0, side.x,
                      side.y, h, &cx, &cy);
  p[0].x = cx;
  p[0].y = cy;
  p[0].z = start.z;
  KeepPlanePointOffRadius(p);
  RotatePointsFromPlane(p, 4, rotation, 1, 0.0);
  count = 4;
  FitArcEndToRadius(p, count);
  return 1;
}

// ---- circles -----------------------------------------------------------------

int DefineCircleCenterOutside(PointRecord* p, int& count) {
  if (!p || count < 2 || SamePointXYZ(p[0], p[1])) return 0;
  if (count > 2 && SamePointXYZ(p[2], p[1])) count = 2;
  if (!PointsFinite(p, std::min(count, 3))) return 0;
  p[3] = count == 2 ? PlanePointAcrossChord(p[0], p[1]) : p[2];
  p[2] = p[1];
  count = 4;
  return 1;
}

int DefineCircleCenterRadius(PointRecord* p, int& count, double radius) {
  if (!p || count < 1 || !std::isfinite(radius)) return 0;
  if (count > 1 && SamePointXYZ(p[1], p[0])) count = 1;
  if (count > 2 && SamePointXYZ(p[2], p[1])) count = 2;
  const int n = ReadableCount(count);
  if (!PointsFinite(p, n)) return 0;
  if (n == 1) {
    p[1] = p[0];
    p[1].x += 10.0;
    p[2] = p[0];
    p[2].y += 10.0;
    count = 3;
  }
  PlaneRotation rotation{};
  if (count == 2) {
    if (!FindPlane(p, 2, rotation)) return 0;
    RotatePointsToPlane(p, 2, rotation, 1, 0.0);
    PlaceSidePoint(p);
    count = 3;
  } else {
    if (!FindPlane(p, ReadableCount(count), rotation)) return 0;
    RotatePointsToPlane(p, 3, rotation, 1, 0.0);
  }
  const double d = DistanceXY(p[0], p[1]);
  if (!(d > 0.0)) return 0;
  p[1].x = p[0].x + radius * (p[1].x - p[0].x) / d;
  p[1].y = p[0].y + radius * (p[1].y - p[0].y) / d;
  RotatePointsFromPlane(p, 3, rotation, 1, 0.0);
  count = 3;
  return DefineCircleCenterOutside(p, count);
}

int DefineCircle3Point(std::uint16_t commandId, PointRecord* p, int& count) {
  if (!p || count < 3) return 0;
  if (commandId != kCmdCircle3Point && commandId != kCmdArc3Point) return 0;
  const int n = ReadableCount(count);
  if (!PointsFinite(p, n)) return 0;
  PlaneRotation rotation{};
  if (!FindPlane(p, n, rotation)) return 0;
  RotatePointsToPlane(p, 3, rotation, 1, 0.0);

  const PointRecord first = p[0], second = p[1], third = p[2];
  // The centre: where the perpendicular bisectors of the two chords meet.
  const double m1x = (first.x + second.x) / 2.0, m1y = (first.y + second.y) / 2.0;
  const double m2x = (second.x + third.x) / 2.0, m2y = (second.y + third.y) / 2.0;
  const double h1x = (second.x - first.x) / 2.0, h1y = (second.y - first.y) / 2.0;
  const double h2x = (third.x - second.x) / 2.0, h2y = (third.y - second.y) / 2.0;
  double cx = 0.0, cy = 0.0;
  if (IntersectLines2D(m1x, m1y, m1x - h1y, m1y + h1x, m2x, m2y, m2x - h2y, m2y + h2x, &cx, &cy, 0) == -1)
    return 0;  // no usable crossing: no circle through the points
  p[1] = first;
  p[2] = third;
  p[3] = second;
  p[0] = first;
  p[0].x = cx;
  p[0].y = cy;

  if (commandId == kCmdArc3Point) {
    double s = AngleFrom(p[0], p[1]);
    double e = AngleFrom(p[0], p[2]);
    const double m = AngleFrom(p[0], p[3]);
    if (SweepAngle(s, e, nullptr) - SweepAngle(s, m, nullptr) < 0.0) {
      std::swap(p[1], p[2]);
      std::swap(s, e);
    }
    if (SameXY(p[0], p[1])) return 0;
    KeepPlanePointOffRadius(p);
    RotatePointsFromPlane(p, 4, rotation, 1, 0.0);
    // The expander finds its plane from the stored points; when its frame
    // is mirrored against this one, start and end change places so that
    // the arc still passes through the middle point.
    PlaneRotation again{};
    if (!FindPlane(p, n, again)) FindPlane(p, 4, again);
    PointRecord c[3] = {p[0], p[1], p[2]};
    RotatePointsToPlane(c, 3, again, 1, 0.0);
    if (AngleGap(AngleFrom(c[0], c[1]), s) > 0.01 || AngleGap(AngleFrom(c[0], c[2]), e) > 0.01)
      std::swap(p[1], p[2]);
  } else {
    if (SameXY(p[0], p[1])) return 0;
    KeepPlanePointOffRadius(p);
    RotatePointsFromPlane(p, 4, rotation, 1, 0.0);
    p[2] = p[1];
  }
  count = 4;
  FitArcEndToRadius(p, count);
  return 1;
}

// ---- ellipses ------------------------------------------------------------------

int DefineEllipse(std::uint16_t commandId, PointRecord* p, int& count) {
  if (!p || count < 2) return 0;
  if (commandId != kCmdEllipse && commandId != kCmdEllipticalArc) return 0;
  const int entered = ReadableCount(count);
  if (!PointsFinite(p, entered)) return 0;
  int n = entered;
  if (n == 2) {
    p[2] = EllipseViewPoint(p[0], p[1]);
    n = 3;
  }
  PlaneRotation rotation{};
  if (!FindPlane(p, n, rotation) && !FindPlane(p, 2, rotation)) return 0;
  RotatePointsToPlane(p, n, rotation, 1, 0.0);

  const double cx = p[0].x, cy = p[0].y;
  if (entered == 5) {
    // The second axis point moves onto the perpendicular through the centre.
    const double a = AngleFrom(p[0], p[3]);
    RotatePoints2D(p, 5, -a, cx, cy);
    p[4].x = cx;
    RotatePoints2D(p, 5, a, cx, cy);
  }
  if (entered == 2) {
    // A circle-shaped ellipse: P2 a quarter turn from P1 at the same distance.
    const double a = AngleFrom(p[0], p[1]);
    RotatePoints2D(p, 2, -a, cx, cy);
    const double d = p[1].x - cx;
    if (d == 0.0) return 0;
    p[2] = p[0];
    p[2].y = cy + d;
    RotatePoints2D(p, 3, a, cx, cy);
    p[1].z = p[0].z;
    p[2].z = p[0].z;
  }
  if (commandId == kCmdEllipticalArc && n < 7 && SameXY(p[2], p[1])) return 0;
  if (n == 4) {
    p[5] = p[3];
    n = 6;
  } else if (n == 5) {
    p[5] = p[3];
    p[6] = p[4];
    n = 7;
  }
  if (n < 7) p[6] = p[0];  // its x and y follow from the axis and the ratio
  EllipseAxisFrame frame;
  if (!FindEllipseAxisFrame(p, n, frame) || !(frame.ratio > 0.0)) return 0;
  // Axis points the user did not enter are the semi-axis ends.
  if (entered <= 3) p[3] = p[5];
  if (entered <= 4) p[4] = p[6];

  for (int i = 1; i < 7; ++i) p[i].z = p[0].z;
  RotatePointsFromPlane(p, 7, rotation, 1, 0.0);
  count = 7;
  if (commandId != kCmdEllipticalArc) return 1;

  // The stored start and end are the arc's own ends on the ellipse. The
  // arc is expanded into a buffer of its own: the caller's holds the seven
  // definition points only.
  std::vector<PointRecord> curve(p, p + 7);
  curve.resize(kCurveBufferPoints);
  int expanded = 7;
  const int done = ExpandEllipse(kEntEllipseArc, curve.data(), expanded, kEllipseEndSteps);
  if (done && expanded > 0) {
    p[1].x = curve[0].x;
    p[1].y = curve[0].y;
    p[1].z = curve[0].z;
    p[2].x = curve[static_cast<std::size_t>(expanded - 1)].x;
    p[2].y = curve[static_cast<std::size_t>(expanded - 1)].y;
    p[2].z = curve[static_cast<std::size_t>(expanded - 1)].z;
  }
  return done;
}
