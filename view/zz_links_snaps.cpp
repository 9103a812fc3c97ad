// The intersections the object snaps call: segments with segments, a
// segment with a circle or arc, and two circles (in one plane).

#include <algorithm>
#include <cmath>

#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick/intersect.h"

namespace {

// Computes crossings of segments, arcs and circles, in plan for a 2D drawing and otherwise in a
// common plane. The 3D paths rotate the input into that plane, solve there, check that the depths
// agree and rotate the result back; the 2D paths take z from the active view's snap depth. The
// line-arc and circle-circle solvers receive guess points through their result parameters and
// overwrite them with both crossings, the preferred one first. Their callers must therefore fill
// those parameters before the call.
constexpr double kDepthTolerance = 0.01;
constexpr double kRangeTolerance = 0.001;
constexpr double kTangency = 1e-10;
constexpr double kSmallest = 1e-8;
constexpr int kArcSteps = 18;

double Depth2D(const CHALVDoc& doc) {
  const CHALVView* view = doc.ActiveDrawingView();
  return view ? view->snapDepth2D : 0.0;
}

double Angle(double dx, double dy) { return VectorAngle(dx, dy, nullptr); }

// The count starts at 0, so a read that sets none looks like too few points to the callers.
int StoredPoints(const CHALVDoc& doc, std::int32_t entity, PointRecord* out, int most) {
  std::int32_t n = 0;
  doc.GetEntityPoints(entity, out, n, most);
  return n;
}

}  // namespace

int IntersectLineSegments(const CHALVDoc& doc, const PointRecord& a1, const PointRecord& a2, const PointRecord& b1,
                          const PointRecord& b2, PointRecord& out) {
  double x = 0.0, y = 0.0;
  if (doc.m_n2DDrawing) {
    if (IntersectLines2DPrecise(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, &x, &y, 0) < 0) return 0;
    out.x = x;
    out.y = y;
    out.z = Depth2D(doc);
    return 1;
  }
  // The fifth entry closes the ring of the four segment ends.
  PointRecord p[5] = {a1, a2, b1, b2, a1};
  PlaneRotation r;
  if (!PolygonPlaneRotation(p, 4, &r, 1)) return 0;
  RotatePointsToPlane(p, 4, r, 1, 0.0);
  // All four ends must share one depth within 0.01. Skew segments fail here, even if they seem to
  // cross when seen from above.
  for (int i = 1; i < 4; ++i)
    if (std::fabs(p[i].z - p[0].z) > kDepthTolerance) return 0;
  if (IntersectLines2DPrecise(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, &x, &y, 0) < 0)
    return 0;
  double z = p[0].z;
  RotateXYZFromPlane(&x, &y, &z, r);
  out.x = x;
  out.y = y;
  out.z = z;
  return 1;
}

// The arc is rotated into its plane here but the line is not, so in 3D the caller must pass the
// line and the guesses already rotated. The results may be overwritten even when 0 is returned.
int IntersectLineWithArc(const CHALVDoc& doc, const PointRecord* line, std::int32_t arcEntity, double& x1,
                         double& y1, double& x2, double& y2, int wholeLine) {
  if (doc.GetEntityType(arcEntity) != kEntCircleArc) return 0;
  PointRecord arc[5];
  const int n = StoredPoints(doc, arcEntity, arc, 4);
  if (n < 2) return 0;
  PlaneRotation r;
  PolygonPlaneRotation(arc, n, &r, 1);
  RotatePointsToPlane(arc, n, r, 1, 0.0);
  // The points are centre, start and end. With two stored points the end equals the start, which
  // marks a full circle.
  const PointRecord c = arc[0], s = arc[1], e = n >= 3 ? arc[2] : arc[1];
  PointRecord a = line[0], b = line[1];
  // From here on a is the end farther from the centre, and the angles follow the direction from a
  // to b.
  if (std::hypot(a.x - c.x, a.y - c.y) < std::hypot(b.x - c.x, b.y - c.y)) std::swap(a, b);

  const double radius = std::hypot(c.x - s.x, c.y - s.y);
  double fx = 0.0, fy = 0.0;
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, c.x, c.y, &fx, &fy);
  const double d = std::hypot(c.x - fx, c.y - fy);
  const double phi = Angle(fx - c.x, fy - c.y);
  // A line that touches the circle gives one point, reported twice.
  if (std::fabs(d - radius) < kTangency) {
    x1 = x2 = c.x + radius * std::cos(phi);
    y1 = y2 = c.y + radius * std::sin(phi);
    return 1;
  }
  double theta = Angle(b.x - a.x, b.y - a.y);
  if (phi > theta) theta += kFullTurn;
  const double k = radius > 0.0 ? d / radius : 0.0;
  if (std::fabs(k) > 1.0) return 0;
  // For radius 5 and a line along +x passing 3 above the centre, k is 0.6 and the two crossings
  // are (4, 3) and (-4, 3).
  const double alpha = std::asin(k);
  // Decides on which side of the line's direction the foot lies. For a line along +x with the foot
  // above, phi is 90 and theta becomes 360; 270 is not greater, so alpha stands. With the foot
  // below, phi is 270 and 450 exceeds 360, so half a turn is added.
  const double beta = phi + kHalfTurn > theta ? alpha + kHalfTurn : alpha;
  const double theta0 = Angle(b.x - a.x, b.y - a.y);
  double p1x = c.x + radius * std::cos(theta0 + beta), p1y = c.y + radius * std::sin(theta0 + beta);
  double p2x = c.x + radius * std::cos(theta0 + kHalfTurn - beta), p2y = c.y + radius * std::sin(theta0 + kHalfTurn - beta);

  // These values serve the whole-line case: its branch puts the crossing nearer the guess first,
  // and valid2 as false keeps the final swap from undoing that.
  bool valid1 = true, valid2 = false;
  if (!wholeLine) {
    // The crossings already lie on the line, so a box around the segment is enough. The margin
    // keeps a horizontal or vertical segment, whose box is flat, from failing through rounding.
    const auto inBox = [&](double x, double y) {
      return x >= std::min(a.x, b.x) - kRangeTolerance && x <= std::max(a.x, b.x) + kRangeTolerance &&
             y >= std::min(a.y, b.y) - kRangeTolerance && y <= std::max(a.y, b.y) + kRangeTolerance;
    };
    valid1 = inBox(p1x, p1y);
    valid2 = inBox(p2x, p2y);
    if (valid1 || valid2) {
      const bool fullCircle = s.x == e.x && s.y == e.y;
      if (fullCircle) {
        valid1 = valid2 = true;
      } else {
        const double as = Angle(s.x - c.x, s.y - c.y);
        double ae = Angle(e.x - c.x, e.y - c.y);
        // The arc runs from start to end with rising angle. A start of 300 and an end of 60 make
        // the end 420; a crossing at 30 is lifted to 390 and accepted.
        if (ae < as) ae += kFullTurn;
        const auto onArc = [&](double x, double y) {
          double t = Angle(x - c.x, y - c.y);
          if (t >= kFullTurn) t -= kFullTurn;
          if (t < as) t += kFullTurn;
          return t <= ae;
        };
        // A crossing at an arc end counts even if rounding puts its angle just outside the sweep.
        const auto atEnd = [&](double x, double y) {
          return (std::fabs(x - s.x) <= kRangeTolerance && std::fabs(y - s.y) <= kRangeTolerance) ||
                 (std::fabs(x - e.x) <= kRangeTolerance && std::fabs(y - e.y) <= kRangeTolerance);
        };
        valid1 = (valid1 && onArc(p1x, p1y)) || atEnd(p1x, p1y);
        valid2 = (valid2 && onArc(p2x, p2y)) || atEnd(p2x, p2y);
      }
    }
  } else if (std::hypot(p2x - x1, p2y - y1) < std::hypot(p1x - x1, p1y - y1)) {
    std::swap(p1x, p2x);
    std::swap(p1y, p2y);
  }
  const double d1 = std::hypot(p1x - x1, p1y - y1), d2 = std::hypot(p2x - x2, p2y - y2);
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p1x, p1y, &p1x, &p1y);
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p2x, p2y, &p2x, &p2y);
  // A valid crossing goes before an invalid one; if both are valid, the one nearer its guess goes
  // first.
  if (valid2 && (d2 < d1 || !valid1)) {
    std::swap(p1x, p2x);
    std::swap(p1y, p2y);
  }
  x1 = p1x;
  y1 = p1y;
  x2 = p2x;
  y2 = p2y;
  return valid1 || valid2 ? 1 : 0;
}

int IntersectSegmentWithArc(const CHALVDoc& doc, const PointRecord& s1, const PointRecord& s2,
                            std::int32_t arcEntity, const PointRecord& guess, PointRecord& out, int wholeLine) {
  PointRecord line[2] = {s1, s2};
  if (doc.m_n2DDrawing) {
    double x1 = guess.x, y1 = guess.y, x2 = guess.x, y2 = guess.y;
    if (!IntersectLineWithArc(doc, line, arcEntity, x1, y1, x2, y2, wholeLine)) return 0;
    out.x = x1;
    out.y = y1;
    out.z = Depth2D(doc);
    return 1;
  }
  PointWorkBuffer work;
  if (!work.IsValid()) return 0;
  int n = StoredPoints(doc, arcEntity, work.data(), 4);
  if (n < 2) return 0;
  // The plane is taken from the expanded outline, not from the few stored points.
  ExpandArc(work.data(), n, kArcSteps);
  PlaneRotation r;
  PolygonPlaneRotation(work.data(), n, &r, 1);
  PointRecord first = work[0];
  const double depth = RotatePointToPlane(&first, r)->z;
  PointRecord g = guess;
  RotatePointToPlane(&line[0], r);
  RotatePointToPlane(&line[1], r);
  RotatePointToPlane(&g, r);
  double x1 = g.x, y1 = g.y, x2 = g.x, y2 = g.y;
  if (!IntersectLineWithArc(doc, line, arcEntity, x1, y1, x2, y2, wholeLine)) return 0;
  const double dx = line[1].x - line[0].x, dy = line[1].y - line[0].y, dz = line[1].z - line[0].z;
  // Depth of the segment above a plan position: from (0, 0, 0) to (10, 0, 4), x 5 gives 2. It goes
  // by y if x does not change; a segment square to the plane has no slope to use and gets the
  // arc's depth.
  const auto lineDepth = [&](double x, double y) {
    if (dx != 0.0) return line[0].z + (x - line[0].x) / dx * dz;
    if (dy != 0.0) return line[0].z + (y - line[0].y) / dy * dz;
    return depth;
  };
  double x = x1, y = y1;
  // In plan the segment may cross the circle twice yet pass through the arc's plane at one of
  // those places, so the second crossing is tried before giving up.
  if (std::fabs(lineDepth(x1, y1) - depth) > kDepthTolerance) {
    if (std::fabs(lineDepth(x2, y2) - depth) > kDepthTolerance) return 0;
    x = x2;
    y = y2;
  }
  double z = depth;
  RotateXYZFromPlane(&x, &y, &z, r);
  out.x = x;
  out.y = y;
  out.z = z;
  return 1;
}

// Treats both entities as full circles: the ends of an arc are not tested.
int IntersectCircles(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2, double& x1, double& y1,
                     double& x2, double& y2) {
  if (doc.GetEntityType(circle1) != kEntCircleArc || doc.GetEntityType(circle2) != kEntCircleArc) return 0;
  const double g1x = x1, g1y = y1, g2x = x2, g2y = y2;
  PointRecord p1[5], p2[5];
  const int n1 = StoredPoints(doc, circle1, p1, 4), n2 = StoredPoints(doc, circle2, p2, 4);
  if (n1 < 2 || n2 < 2) return 0;
  PlaneRotation r;
  PolygonPlaneRotation(p1, n1, &r, 1);
  RotatePointsToPlane(p1, n1, r, 1, 0.0);
  RotatePointsToPlane(p2, n2, r, 1, 0.0);
  const PointRecord &c1 = p1[0], &c2 = p2[0];
  const double distance = std::hypot(c1.x - c2.x, c1.y - c2.y);
  const double r1 = std::hypot(c1.x - p1[1].x, c1.y - p1[1].y), r2 = std::hypot(c2.x - p2[1].x, c2.y - p2[1].y);
  if (r1 + r2 < distance || distance < kSmallest || r1 < kSmallest || r2 < kSmallest) return 0;
  // The cosine rule for the angle at the first centre. Two radii of 5 with centres 8 apart give
  // 0.8, so the crossings lie 4 along the centre line and 3 to either side.
  const double k = (r1 * r1 + distance * distance - r2 * r2) / (2.0 * r1 * distance);
  // One circle lies inside the other: radii 5 and 1 at distance 2 give 1.4.
  if (std::fabs(k) > 1.0) return 0;
  const double alpha = std::acos(k);
  const double ddx = c2.x - c1.x, ddy = c2.y - c1.y;
  double ux = 1.0, uy = 0.0;
  // Centre lines along an axis get exact unit values instead of rounded sines and cosines.
  if (ddx != 0.0 && ddy != 0.0) {
    const double t = Angle(ddx, ddy);
    ux = std::cos(t);
    uy = std::sin(t);
  } else if (ddx == 0.0) {
    ux = 0.0;
    uy = 1.0;
  }
  // The axis cases point the unit vector to the plus side, so the sign turns it towards the second
  // centre when that lies on the minus side.
  const double along = r1 * ((ddx * ux + ddy * uy) > 0.0 ? 1.0 : -1.0);
  const double lx = along * std::cos(alpha), ly = r1 * std::sin(alpha);
  double ax = c1.x + lx * ux - ly * uy, ay = c1.y + lx * uy + ly * ux;
  double bx = c1.x + lx * ux + ly * uy, by = c1.y + lx * uy - ly * ux;
  const double s1 = std::hypot(g1x - ax, g1y - ay) + std::hypot(g2x - ax, g2y - ay);
  const double s2 = std::hypot(g1x - bx, g1y - by) + std::hypot(g2x - bx, g2y - by);
  // The crossing with the smaller summed distance to both guesses comes first; callers with a
  // single guess pass it twice.
  if (s1 > s2) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  x1 = ax;
  y1 = ay;
  x2 = bx;
  y2 = by;
  return 1;
}

// The rotation must be the one built from circle1's stored points, because IntersectCircles builds
// that same one for itself.
int IntersectCirclesInPlane(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2,
                            const PointRecord& guess, PointRecord& out, const PlaneRotation& rotation) {
  PointRecord g = guess;
  RotatePointToPlane(&g, rotation);
  double x1 = g.x, y1 = g.y, x2 = g.x, y2 = g.y;
  if (!IntersectCircles(doc, circle1, circle2, x1, y1, x2, y2)) return 0;
  double z = g.z;
  RotateXYZFromPlane(&x1, &y1, &z, rotation);
  out.x = x1;
  out.y = y1;
  out.z = z;
  return 1;
}

int IntersectCurves(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2, const PointRecord& guess1,
                    const PointRecord&, PointRecord& out) {
  if (doc.m_n2DDrawing) {
    double x1 = guess1.x, y1 = guess1.y, x2 = guess1.x, y2 = guess1.y;
    if (!IntersectCircles(doc, circle1, circle2, x1, y1, x2, y2)) return 0;
    out.x = x1;
    out.y = y1;
    out.z = Depth2D(doc);
    return 1;
  }
  PointRecord p1[5], p2[5];
  const int n1 = StoredPoints(doc, circle1, p1, 4), n2 = StoredPoints(doc, circle2, p2, 4);
  if (n1 < 2 || n2 < 1) return 0;
  PlaneRotation r;
  // circle1 defines the plane, and its centre gives the depth that each stored point of circle2
  // has to match.
  PolygonPlaneRotation(p1, n1, &r, 1);
  PointRecord first = p1[0];
  const double depth = RotatePointToPlane(&first, r)->z;
  RotatePointsToPlane(p2, n2, r, 1, 0.0);
  for (int i = 0; i < n2; ++i)
    if (std::fabs(p2[i].z - depth) > kDepthTolerance) return 0;  // circles in two planes: not here
  return IntersectCirclesInPlane(doc, circle1, circle2, guess1, out, r);
}
