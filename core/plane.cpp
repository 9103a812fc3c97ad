/*
 * Turns points between drawing space and a plane's own frame, and builds intersections, inside
 * tests, angles and areas on that. A normal found by ListNormal becomes a PlaneRotation, ToPlane
 * turns that normal onto +Z, the 2-D routines then work on x and y, and FromPlane undoes the turn.
 * The segment crossings, the area and the planarity routines rotate the caller's list in place, so
 * even a restored list can carry rounding errors. The inside test and the area close an open
 * outline by writing one record past its end.
 */
#include "core/plane.h"

#include <algorithm>
#include <cmath>

namespace {

// Point lists of this many records or more are never closed by
// PointInPolygon2D (the size of the usual work buffer).
constexpr int kPointBufferRecords = 5000;

// Normal orientation: up (+Z); horizontal normals toward -Y; normals along
// X toward -X.
void OrientNormal(double* nx, double* ny, double* nz, double t) {
  // Opposite normals of one plane come out the same, so the winding of the points does not matter:
  // (0, 0.6, -0.8) becomes (0, -0.6, 0.8), and (0, 1, 0) becomes (0, -1, 0). A component within t
  // of zero passes the choice on to the next axis.
  const bool flip = *nz < -t || (std::fabs(*nz) < t && *ny > t) ||
                    (std::fabs(*nz) < t && std::fabs(*ny) < t && *nx > 0.0);
  if (flip) {
    *nx = -*nx;
    *ny = -*ny;
    *nz = -*nz;
  }
}

bool DiffersXY(const PointRecord& a, const PointRecord& b) {
  return a.x != b.x || a.y != b.y;
}

bool DiffersXYZ(const PointRecord& a, const PointRecord& b) {
  return a.x != b.x || a.y != b.y || a.z != b.z;
}

// Index of the largest absolute component (ties to the lower index).
int DominantAxis(double x, double y, double z) {
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  int axis = 0;
  double best = ax;
  if (ay > best) {
    axis = 1;
    best = ay;
  }
  if (az > best) axis = 2;
  return axis;
}

// Turns by A about the y axis, then by B about the x axis, which brings the normal the rotation
// was made from to (0, 0, 1). The normal (0.6, 0, 0.8) gives cosA 0.8, sinA 0.6, cosB 1 and sinB
// 0, so x becomes 0.48 - 0.48 = 0 and z becomes 0.36 + 0.64 = 1. The inputs are passed by value,
// so the outputs may be the same variables.
void ToPlane(double x, double y, double z, const PlaneRotation& r, double* ox,
             double* oy, double* oz) {
  const double x1 = r.cosA * x - r.sinA * z;
  const double z1 = r.sinA * x + r.cosA * z;
  *ox = x1;
  *oy = r.cosB * y - r.sinB * z1;
  *oz = r.sinB * y + r.cosB * z1;
}

void FromPlane(double x, double y, double z, const PlaneRotation& r,
               double* ox, double* oy, double* oz) {
  const double z1 = r.cosB * z - r.sinB * y;
  *oy = r.sinB * z + r.cosB * y;
  *ox = r.sinA * z1 + r.cosA * x;
  *oz = r.cosA * z1 - r.sinA * x;
}

void RotateRecordToPlane(PointRecord* p, const PlaneRotation& r) {
  double x, y, z;
  ToPlane(p->x, p->y, p->z, r, &x, &y, &z);
  p->x = x;
  p->y = y;
  p->z = z;
}

void RotateRecordFromPlane(PointRecord* p, const PlaneRotation& r) {
  double x, y, z;
  FromPlane(p->x, p->y, p->z, r, &x, &y, &z);
  p->x = x;
  p->y = y;
  p->z = z;
}

// The third point of a two-point list, chosen so that the three points span
// a plane containing the segment.
PointRecord ThirdPointForSegment(const PointRecord& p0, const PointRecord& p1) {
  PointRecord q = p0;
  const double dx = std::fabs(p1.x - p0.x);
  const double dy = std::fabs(p1.y - p0.y);
  const double dz = std::fabs(p1.z - p0.z);
  if (dx > 0.001) {
    q.y = (dy <= 0.001) ? p0.y + 10.0 : p1.y;
  } else if (dz > 0.001) {
    if (dy <= 0.001)
      q.z = p1.z;
    else
      q.y = p1.y;
  } else {
    // The sign follows the direction of the segment, so that a segment along y at constant z gives
    // the normal +Z whichever way it runs, even without orientation.
    q.x = (p1.y >= p0.y) ? p0.x + 10.0 : p0.x - 10.0;
  }
  return q;
}

// The plane normal of a point list from three well-spread points. Returns
// the code of the last PlaneNormalFrom3Points call. The normal starts as
// (0, 0, 1) so that it is defined even when no call writes it.
int ListNormal(const PointRecord* points, int count, double* nx, double* ny,
               double* nz, int orient) {
  *nx = 0.0;
  *ny = 0.0;
  *nz = 1.0;
  if (count < 2) return 27;
  int n = count;
  // An open list is counted with its closing point, so three open points give n = 4. A smaller n
  // leaves at most two distinct points, and a third has to be made up.
  if (DiffersXYZ(points[count - 1], points[0])) ++n;
  if (n < 4) {
    const PointRecord q = ThirdPointForSegment(points[0], points[1]);
    return PlaneNormalFrom3Points(points[0], points[1], q, nx, ny, nz, orient);
  }
  // Position k (1 .. n - 1) is record k - 1.
  auto at = [points](int position) -> const PointRecord& {
    return points[position - 1];
  };
  const int half = n / 2;
  const int quarter = n / 4;
  const int s = half - quarter;
  double best = 2.0;
  int bi = 1, bj = 2, bm = 3;
  bool computed = false;
  int code = 27;
  // Looks for a corner i whose directions to two points, about a quarter and half of the way
  // round, are far from parallel. An open square has n = 5, half = 2 and s = 1, so the first trial
  // takes points 1, 2 and 3: the angle at point 1 is 45 degrees, and its cosine 0.707 is below
  // 0.99, which ends the trials. The modulus n - 1 wraps round without counting the closing point.
  for (int i = 1; i <= n - 3; ++i) {
    auto trial = [&](int j, int m) {
      const double c = std::fabs(CosAngleAtPoint(at(i), at(j), at(m)));
      if (c < best) {
        best = c;
        bi = i;
        bj = j;
        bm = m;
      }
      return best < 0.99;
    };
    bool done = false;
    for (int k = 1; k <= s && !done; ++k) {
      done = trial(((i + s - k) % (n - 1)) + 1, ((i + half - k) % (n - 1)) + 1);
    }
    for (int k = 0; k <= n - half - 3 && !done; ++k) {
      done = trial(((i + s + k) % (n - 1)) + 1, ((i + half + k) % (n - 1)) + 1);
    }
    // The limit is an angle of about 0.05 degrees. While the best corner is flatter than that, the
    // search moves on to the next i, and best carries over so that an earlier find is kept.
    if (best < 0.999999619) {
      code = PlaneNormalFrom3Points(at(bi), at(bj), at(bm), nx, ny, nz, orient);
      computed = true;
      if (code == 0) break;
    }
  }
  if (!computed) {
    code = PlaneNormalFrom3Points(at(bi), at(bj), at(bm), nx, ny, nz, orient);
  }
  return code;
}

// The crossing of start -> end with the plane of the polygon, computed in
// plane coordinates. The polygon is left flattened in plane coordinates.
// Returns false when the segment is parallel to the plane.
struct PlaneCrossing {
  double x, y, z;    // crossing in plane coordinates
  double startZ;     // rotated depth of the segment's start
  double endZ;       // rotated depth of the segment's end
};

bool CrossPlane(PointRecord* points, int count, const PlaneRotation& r,
                const PointRecord& start, const PointRecord& end,
                PlaneCrossing* c) {
  RotatePointsToPlane(points, count, r, -1, 0.0);
  double sx, sy, sz, ex, ey, ez;
  ToPlane(start.x, start.y, start.z, r, &sx, &sy, &sz);
  ToPlane(end.x, end.y, end.z, r, &ex, &ey, &ez);
  const double depth = points[0].z;
  c->startZ = sz;
  c->endZ = ez;
  if (std::fabs(ez - sz) < 1e-12) return false;
  // t is not limited to 0 .. 1: depths 1 and 5 against a plane at 0 give t = -0.25, a crossing
  // before the start. CrossingInsideCode rejects it by comparing the depths.
  const double t = (depth - sz) / (ez - sz);
  c->x = sx + (ex - sx) * t;
  c->y = sy + (ey - sy) * t;
  c->z = depth;
  return true;
}

// Inside-test code of a crossing (1, -1 or 0, with 1 refined to 2 or 3 at
// the segment's start or end).
int CrossingInsideCode(PointRecord* points, int count, const PlaneCrossing& c) {
  if ((c.z < c.startZ && c.z < c.endZ) || (c.z > c.startZ && c.z > c.endZ))
    return -1;
  int code = PointInPolygon2D(points, count, c.x, c.y);
  if (code == 1) {
    if (std::fabs(c.startZ - c.z) <= 5e-6)
      code = 2;
    else if (std::fabs(c.endZ - c.z) <= 5e-6)
      code = 3;
  }
  return code;
}

// Within [lo, hi] of the two values (bounds included).
bool Within(double v, double a, double b) {
  return v >= std::min(a, b) && v <= std::max(a, b);
}

}  // namespace

// ---- angles and distances -----------------------------------------------

double VectorAngle(double dx, double dy, double* out) {
  // A zero vector keeps the angle 0. Others are measured counter-clockwise from +X without
  // negative results: (0, -1) gives three quarters of a turn.
  double a = 0.0;
  if (dx != 0.0 || dy != 0.0) {
    a = std::atan2(dy, dx);
    if (a < 0.0) a += kFullTurn;
  }
  if (out) *out = a;
  return a;
}

// Measures counter-clockwise from a to b: 350 to 10 degrees gives 20. A single turn at most is
// added or taken off, so both angles should lie within one turn, as VectorAngle returns them. A
// difference of exactly one turn is kept, not reduced to 0.
double SweepAngle(double a, double b, double* out) {
  double d = b - a;
  if (d < 0.0)
    d += kFullTurn;
  else if (d > kFullTurn)
    d -= kFullTurn;
  if (out) *out = d;
  return d;
}

double* Delta2D(double x1, double y1, double x2, double y2, double* dx,
                double* dy, double* distance) {
  *dx = x2 - x1;
  *dy = y2 - y1;
  const double s = *dx * *dx + *dy * *dy;
  *distance = s > 0.0 ? std::sqrt(s) : 0.0;
  return distance;
}

double* Delta3D(double x1, double y1, double z1, double x2, double y2,
                double z2, double* dx, double* dy, double* dz,
                double* distance) {
  *dx = x2 - x1;
  *dy = y2 - y1;
  *dz = z2 - z1;
  const double s = *dx * *dx + *dy * *dy + *dz * *dz;
  *distance = s > 0.0 ? std::sqrt(s) : 0.0;
  return distance;
}

double* PointDelta3D(const PointRecord& first, const PointRecord& second,
                     double* dx, double* dy, double* dz, double* distance) {
  return Delta3D(first.x, first.y, first.z, second.x, second.y, second.z, dx,
                 dy, dz, distance);
}

// ---- segments in the plane ----------------------------------------------

namespace {

// The line a*x + b*y = c through two points; a nearly vertical line becomes
// exactly x = x1, so that its far-off crossings stay exact.
void LineThrough(double x1, double y1, double x2, double y2, double& a,
                 double& b, double& c) {
  a = y2 - y1;
  b = x1 - x2;
  if (std::fabs(a) / 1e15 > std::fabs(b)) {
    a = 1.0;
    b = 0.0;
    c = x1;
  } else {
    c = x1 * y2 - x2 * y1;
  }
}

}  // namespace

// Returns -1 for no usable crossing, 0 for a crossing outside a segment, and 1 plus end bits for a
// hit: 2 and 4 for the ends of the first segment, 8 and 16 for those of the second. With overlap
// set, segments on one line give the negated code. x and y are written only once the lines are
// known to cross.
int IntersectLines2D(double x1, double y1, double x2, double y2, double x3,
                     double y3, double x4, double y4, double* x, double* y,
                     int overlap) {
  if (std::fabs(x1 - x2) + std::fabs(y1 - y2) < 1e-6 ||
      std::fabs(x3 - x4) + std::fabs(y3 - y4) < 1e-6)
    return -1;

  double a1, b1, c1;
  LineThrough(x1, y1, x2, y2, a1, b1, c1);

  if (overlap) {
    const double tol = 0.005;
    int compared = -1;  // 0: compare in x, 1: in y
    // Dividing by the larger coefficient avoids a zero divisor. The ends of the second segment are
    // checked across the line, and the overlap is then compared along the axis on which the line
    // runs longer.
    if (std::fabs(a1) <= std::fabs(b1) &&
        std::fabs((c1 - a1 * x3) / b1 - y3) < tol &&
        std::fabs((c1 - a1 * x4) / b1 - y4) < tol) {
      compared = 0;
    } else if (std::fabs(b1) <= std::fabs(a1) &&
               std::fabs((c1 - b1 * y3) / a1 - x3) < tol &&
               std::fabs((c1 - b1 * y4) / a1 - x4) < tol) {
      compared = 1;
    }
    if (compared >= 0) {
      const double p1 = compared == 0 ? x1 : y1;
      const double p2 = compared == 0 ? x2 : y2;
      const double p3 = compared == 0 ? x3 : y3;
      const double p4 = compared == 0 ? x4 : y4;
      const double lo1 = std::min(p1, p2) - 0.012, hi1 = std::max(p1, p2) + 0.012;
      const double lo2 = std::min(p3, p4) - 0.012, hi2 = std::max(p3, p4) + 0.012;
      // Segments from 0 to 10 and from 4 to 6 on one line give 1 + 8 + 16, returned as -25. If no
      // end lies within the other segment the result is -1, the same as for parallel lines.
      int code = 1;
      if (p1 > lo2 && p1 < hi2) code += 2;
      if (p2 > lo2 && p2 < hi2) code += 4;
      if (p3 > lo1 && p3 < hi1) code += 8;
      if (p4 > lo1 && p4 < hi1) code += 16;
      return -code;
    }
  }

  double a2, b2, c2;
  LineThrough(x3, y3, x4, y4, a2, b2, c2);

  const double det = a1 * b2 - a2 * b1;
  if (std::fabs(det) < 1e-10) return -1;
  const double ix = (c1 * b2 - c2 * b1) / det;
  const double iy = (a1 * c2 - a2 * c1) / det;
  *x = ix;
  *y = iy;

  auto onSegment = [ix, iy](double a, double b, double xa, double ya,
                            double xb, double yb) {
    // Tests the coordinate in which the segment is longer; across a level segment the y range is
    // almost empty and says nothing about the position.
    if (std::fabs(a) < std::fabs(b))
      return std::min(xa, xb) - 0.012 < ix && ix < std::max(xa, xb) + 0.012;
    return std::min(ya, yb) - 0.012 < iy && iy < std::max(ya, yb) + 0.012;
  };
  if (!onSegment(a1, b1, x1, y1, x2, y2) || !onSegment(a2, b2, x3, y3, x4, y4))
    return (std::fabs(x1 - ix) < 1e12 && std::fabs(y1 - iy) < 1e12) ? 0 : -1;

  auto near = [ix, iy](double px, double py) {
    return std::fabs(ix - px) < 0.012 && std::fabs(iy - py) < 0.012;
  };
  // Segments (0, 0) to (10, 0) and (10, 0) to (10, 5) meet at the second end of one and the first
  // end of the other: 1 + 4 + 8 = 13.
  int code = 1;
  if (near(x1, y1)) code += 2;
  if (near(x2, y2)) code += 4;
  if (near(x3, y3)) code += 8;
  if (near(x4, y4)) code += 16;
  return code;
}

int IntersectLines2DPrecise(double x1, double y1, double x2, double y2,
                            double x3, double y3, double x4, double y4,
                            double* x, double* y, int overlap) {
  const double d1x = x2 - x1, d1y = y2 - y1;
  const double d2x = x4 - x3, d2y = y4 - y3;
  if ((d1x == 0.0 && d1y == 0.0) || (d2x == 0.0 && d2y == 0.0)) return -1;

  // Two upright segments are settled here, so afterwards at least one has a nonzero dx and can
  // serve as the reference. An overlap leaves x and y unwritten.
  if (d1x == 0.0 && d2x == 0.0) {
    if (!overlap || std::fabs(x3 - x1) >= 1e-15) return -1;
    int code = 1;
    if (Within(y1, y3, y4)) code += 2;
    if (Within(y2, y3, y4)) code += 4;
    if (Within(y3, y1, y2)) code += 8;
    if (Within(y4, y1, y2)) code += 16;
    return -code;
  }

  // Turn all four points so that the reference segment runs along +X.
  const bool refIsFirst = d1x != 0.0;
  const double theta =
      refIsFirst ? VectorAngle(d1x, d1y, nullptr) : VectorAngle(d2x, d2y, nullptr);
  PointRecord p[4] = {};
  p[0].x = x1, p[0].y = y1;
  p[1].x = x2, p[1].y = y2;
  p[2].x = x3, p[2].y = y3;
  p[3].x = x4, p[3].y = y4;
  RotatePoints2DAboutOrigin(p, 4, -theta);
  const PointRecord& rs = refIsFirst ? p[0] : p[2];
  const PointRecord& re = refIsFirst ? p[1] : p[3];
  const PointRecord& os = refIsFirst ? p[2] : p[0];
  const PointRecord& oe = refIsFirst ? p[3] : p[1];

  const double drx = rs.x - re.x, dry = rs.y - re.y;
  const double dox = os.x - oe.x, doy = os.y - oe.y;
  const bool parallel = (drx != 0.0 && dox != 0.0)
                            ? std::fabs(doy / dox - dry / drx) < 1e-15
                            : (drx == 0.0 && dox == 0.0);
  if (parallel) {
    if (!overlap || std::fabs(os.y - rs.y) >= 1e-13) return -1;
    int code = 1;
    if (Within(p[0].x, p[2].x, p[3].x)) code += 2;
    if (Within(p[1].x, p[2].x, p[3].x)) code += 4;
    if (Within(p[2].x, p[0].x, p[1].x)) code += 8;
    if (Within(p[3].x, p[0].x, p[1].x)) code += 16;
    return -code;
  }

  const double iy = rs.y;
  const double ix = (oe.y == os.y)
                        ? os.x
                        : os.x + (rs.y - os.y) * (oe.x - os.x) / (oe.y - os.y);

  // Extent test and end bits of one segment. The reference segment is
  // measured along X. The other one is measured along its longer rotated
  // extent: along X alone a segment across the reference direction would
  // always seem hit, wherever its ends lie.
  auto segmentCode = [ix, iy](const PointRecord& a, const PointRecord& b,
                              bool alongX, int lowBit, int highBit) {
    const double v = alongX ? ix : iy;
    const double va = alongX ? a.x : a.y;
    const double vb = alongX ? b.x : b.y;
    // The end tolerance also widens the extent: turning the frame leaves
    // rounding of some 1e-15, which must not move a crossing at a shared
    // end point outside its segment.
    if (v < std::min(va, vb) - 1e-12 || v > std::max(va, vb) + 1e-12)
      return -1;
    // The bits name the ends by their order along the reference direction
    // (rotated x; ends level in x are ordered by y).
    const bool aIsLow = a.x < b.x || (a.x == b.x && a.y <= b.y);
    int bits = 0;
    if (std::fabs(v - va) < 1e-12) bits += aIsLow ? lowBit : highBit;
    if (std::fabs(v - vb) < 1e-12) bits += aIsLow ? highBit : lowBit;
    return bits;
  };
  const bool otherAlongX = std::fabs(dox) >= std::fabs(doy);
  // The segment (5, 5) to (5, 0) meets (0, 0) to (10, 0) with code 1 + 8 = 9: the touching end is
  // the fourth point, yet it gets bit 8 because it is the lower one. IntersectLines2D returns 17
  // for the same points.
  const int bits1 = segmentCode(p[0], p[1], refIsFirst || otherAlongX, 2, 4);
  const int bits2 = segmentCode(p[2], p[3], !refIsFirst || otherAlongX, 8, 16);
  const int code = (bits1 < 0 || bits2 < 0) ? 0 : 1 + bits1 + bits2;

  PointRecord q = {};
  q.x = ix;
  q.y = iy;
  RotatePoints2DAboutOrigin(&q, 1, theta);
  double rx = q.x, ry = q.y;
  // Turning back leaves rounding errors, so a coordinate that an upright or level segment fixes
  // exactly is restored from it. x and y are written for code 0 too, when the crossing lies
  // outside a segment.
  if (d1x == 0.0) rx = x1;
  if (d1y == 0.0) ry = y1;
  if (d2x == 0.0) rx = x3;
  if (d2y == 0.0) ry = y3;
  *x = rx;
  *y = ry;
  return code;
}

int ProjectPointOnSegment2D(double x1, double y1, double x2, double y2,
                            double px, double py, double* fx, double* fy) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (dx == 0.0 && dy == 0.0) {
    *fx = x1;
    *fy = y1;
    return 1;
  }
  double c, s;
  if (dx == 0.0) {
    c = 0.0;
    s = dy > 0.0 ? 1.0 : -1.0;
  } else if (dy == 0.0) {
    c = dx > 0.0 ? 1.0 : -1.0;
    s = 0.0;
  } else {
    const double phi = VectorAngle(dx, dy, nullptr);
    c = std::cos(phi);
    s = std::sin(phi);
  }
  // e is the position of P along the unit direction (c, s), t the line's offset along its left
  // normal, and the foot combines the two. For (0, 0) to (10, 0) and P = (4, 3), e = 4 and t = 0
  // give the foot (4, 0) and code 1; P = (12, 3) gives (12, 0) and code 0.
  const double e = px * c + py * s;
  const double t = -x1 * s + y1 * c;
  const double footX = c * e - s * t;
  const double footY = s * e + c * t;
  *fx = footX;
  *fy = footY;
  const double tol = 1e-9;
  if (std::fabs(footX - x1) < tol && std::fabs(footY - y1) < tol) return 2;
  if (std::fabs(footX - x2) < tol && std::fabs(footY - y2) < tol) return 3;
  auto outside = [tol](double v, double a, double b) {
    if (std::fabs(v - a) <= tol || std::fabs(v - b) <= tol) return false;
    return (v < a && v < b) || (v > a && v > b);
  };
  if (outside(footX, x1, x2) || outside(footY, y1, y2)) return 0;
  return 1;
}

void OffsetPointFromLine(double x1, double y1, double x2, double y2,
                         double px, double py, double rx, double ry,
                         double distance, double* x, double* y) {
  // A nearly level line moves P straight up or down, which also keeps the division for m away from
  // zero. Here the side is judged by R against the line's first point, in the sloped case below by
  // R against P.
  if (std::fabs(y1 - y2) <= 0.0005) {
    *x = px;
    *y = (ry <= y1) ? py - distance : py + distance;
    return;
  }
  const double m = (x2 - x1) / (y1 - y2);
  if (std::fabs(m) < 0.0005) {
    *x = (rx <= x1) ? px - distance : px + distance;
    *y = py;
    return;
  }
  // Two candidates on the perpendicular through P, each distance away.
  const double len = std::sqrt(100.0 + 100.0 * m * m);
  // m is the slope of the perpendicular, and (10, 10 * m) / len its unit vector. For the line (0,
  // 0) to (10, 10), m is -1; P = (0, 0) with distance 1.414 gives the candidates (-1, 1) and (1,
  // -1), and R = (0, 5) picks the first.
  const double ax = px - 10.0 * distance / len;
  const double ay = py - 10.0 * m * distance / len;
  const double bx = px + 10.0 * distance / len;
  const double by = py + 10.0 * m * distance / len;
  const double da = (ax - rx) * (ax - rx) + (ay - ry) * (ay - ry);
  const double db = (bx - rx) * (bx - rx) + (by - ry) * (by - ry);
  if (da < db) {
    *x = ax;
    *y = ay;
  } else {
    *x = bx;
    *y = by;
  }
}

int RotatePoints2D(PointRecord* points, int count, double angle, double cx,
                   double cy) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (int i = 0; i < count; ++i) {
    const double x = points[i].x - cx;
    const double y = points[i].y - cy;
    points[i].x = x * c - y * s + cx;
    points[i].y = x * s + y * c + cy;
  }
  return count;
}

int RotatePoints2DAboutOrigin(PointRecord* points, int count, double angle) {
  return RotatePoints2D(points, count, angle, 0.0, 0.0);
}

double TriangleArea2D(double x1, double y1, double x2, double y2, double x3,
                      double y3) {
  return std::fabs(x1 * y2 + x2 * y3 + x3 * y1 - x3 * y2 - x1 * y3 - x2 * y1) /
         2.0;
}

// ---- planes --------------------------------------------------------------

int PlaneNormalFrom3Points(const PointRecord& p1, const PointRecord& p2,
                           const PointRecord& p3, double* nx, double* ny,
                           double* nz, int orient) {
  // The normal is the cross product (p1 - p2) x (p3 - p2). Points that turn left seen from above
  // therefore give a downward normal unless orient is 1: (0, 0), (1, 0), (1, 1) gives (0, 0, -1).
  const double ax = p1.x - p2.x, ay = p1.y - p2.y, az = p1.z - p2.z;
  const double bx = p3.x - p2.x, by = p3.y - p2.y, bz = p3.z - p2.z;
  auto tiny = [](double x, double y, double z) {
    return std::fabs(x) < 1e-48 && std::fabs(y) < 1e-48 && std::fabs(z) < 1e-48;
  };
  int code = 0;
  if (tiny(ax, ay, az)) {
    code = 12;
  } else if (tiny(bx, by, bz)) {
    code = 23;
  }
  if (code == 0) {
    const double x = ay * bz - by * az;
    const double y = az * bx - bz * ax;
    const double z = ax * by - bx * ay;
    *nx = x;
    *ny = y;
    *nz = z;
    // Collinear points return here with the tiny unscaled product still in the outputs;
    // PolygonPlaneRotation recognises it by its length.
    if (tiny(x, y, z)) return 27;
    const double len = std::sqrt(x * x + y * y + z * z);
    *nx = x / len;
    *ny = y / len;
    *nz = z / len;
  } else {
    // With two coinciding points the normal is chosen among the axes. The zero difference counts
    // as axis 0, so a remaining difference along y gives Z, while one along x names the same axis
    // twice and returns 27 with the outputs unwritten.
    const int axisA = DominantAxis(ax, ay, az);
    const int axisB = DominantAxis(bx, by, bz);
    if (axisA == axisB) return 27;
    // The axis missing from the pair {axisA, axisB} is the normal.
    const int normalAxis = 3 - axisA - axisB;
    *nx = normalAxis == 0 ? 1.0 : 0.0;
    *ny = normalAxis == 1 ? 1.0 : 0.0;
    *nz = normalAxis == 2 ? 1.0 : 0.0;
  }
  if (orient == 1) OrientNormal(nx, ny, nz, 1e-9);
  return code;
}

PointRecord* RotatePointToPlane(PointRecord* point, const PlaneRotation& r) {
  RotateRecordToPlane(point, r);
  return point;
}

void RotateXYZToPlane(double* x, double* y, double* z, const PlaneRotation& r) {
  ToPlane(*x, *y, *z, r, x, y, z);
}

int RotatePointsToPlane(PointRecord* points, int count, const PlaneRotation& r,
                        int mode, double depth) {
  if (count <= 0) return count;
  // Mode -1 gives the whole list the first point's plane depth, mode 1 keeps each point's own, and
  // other modes set the depth argument. The first depth is computed before the loop overwrites
  // that point.
  if (mode == -1) {
    double x, y, z;
    ToPlane(points[0].x, points[0].y, points[0].z, r, &x, &y, &z);
    depth = z;
  }
  for (int i = 0; i < count; ++i) {
    RotateRecordToPlane(&points[i], r);
    if (mode != 1) points[i].z = depth;
  }
  return count;
}

PointRecord* RotatePointFromPlane(PointRecord* point, const PlaneRotation& r) {
  RotateRecordFromPlane(point, r);
  return point;
}

void RotateXYZFromPlane(double* x, double* y, double* z,
                        const PlaneRotation& r) {
  FromPlane(*x, *y, *z, r, x, y, z);
}

int RotatePointsFromPlane(PointRecord* points, int count,
                          const PlaneRotation& r, int mode, double depth) {
  if (count <= 0) return count;
  if (mode == -1) depth = points[0].z;
  for (int i = 0; i < count; ++i) {
    if (mode != 1) points[i].z = depth;
    RotateRecordFromPlane(&points[i], r);
  }
  return count;
}

void PlaneRotationFromNormal(double nx, double ny, double nz,
                             PlaneRotation* out, int orient) {
  if (orient == 1) OrientNormal(&nx, &ny, &nz, 1e-8);
  // A normal along y has no x and z parts, so r would be 0 and the divisions undefined. A is then
  // no turn, and B a quarter turn.
  if (nx == 0.0 && nz == 0.0) {
    *out = PlaneRotation{1.0, 0.0, 0.0, ny};
    return;
  }
  // The normal must have unit length, because r and ny serve directly as the cosine and sine of B.
  const double r = std::sqrt(nz * nz + nx * nx);
  *out = PlaneRotation{nz / r, nx / r, r, ny};
}

void PlaneRotationFromPoints(const PointRecord& first,
                             const PointRecord& second, PlaneRotation* out,
                             int orient) {
  double dx, dy, dz, len;
  PointDelta3D(first, second, &dx, &dy, &dz, &len);
  if (orient == 1 && len > 1e-8) {
    PlaneRotationFromNormal(dx / len, dy / len, dz / len, out, 1);
    return;
  }
  const double s = dx * dx + dz * dz;
  const double r = s > 0.0 ? std::sqrt(s) : 0.0;
  if (r > 0.0) {
    out->cosA = dz / r;
    out->sinA = dx / r;
  } else {
    out->cosA = 1.0;
    out->sinA = 0.0;
  }
  if (len > 0.0) {
    out->cosB = r / len;
    out->sinB = dy / len;
  } else {
    out->cosB = 1.0;
    out->sinB = 0.0;
  }
}

int PolygonPlaneRotation(const PointRecord* points, int count,
                         PlaneRotation* out, int orient) {
  double nx, ny, nz;
  const int code = ListNormal(points, count, &nx, &ny, &nz, orient);
  // A collinear list leaves a zero or tiny unnormalised normal, whose
  // rotation would collapse the points; give the identity instead so that a
  // rotation there and back keeps the caller's points.
  const double len2 = nx * nx + ny * ny + nz * nz;
  if (code != 0 && std::fabs(len2 - 1.0) > 1e-9) {
    nx = 0.0;
    ny = 0.0;
    nz = 1.0;
  }
  PlaneRotationFromNormal(nx, ny, nz, out, 0);
  // Even a result of 0 leaves a usable rotation in out, which IntersectSegmentPolygon relies on
  // when it restores the points.
  return code == 0 ? 1 : 0;
}

int PolygonNormal(const PointRecord* points, int count, double* nx,
                  double* ny, double* nz, int orient) {
  return ListNormal(points, count, nx, ny, nz, orient) == 0 ? 1 : 0;
}

// ---- tests and measures --------------------------------------------------

int PointWithinBox(double x1, double y1, double z1, double x2, double y2,
                   double z2, double px, double py, double pz) {
  return (Within(px, x1, x2) && Within(py, y1, y2) && Within(pz, z1, z2)) ? 1
                                                                          : 0;
}

double CosAngleAtPoint(const PointRecord& p0, const PointRecord& p1,
                       const PointRecord& p2) {
  const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
  const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
  const double la = ax * ax + ay * ay + az * az;
  const double lb = bx * bx + by * by + bz * bz;
  // A point within 1e-8 of p0 gives no direction. The answer 1, as for parallel directions, makes
  // such a corner the last choice in ListNormal.
  if (la <= 1e-16 || lb <= 1e-16) return 1.0;
  return (ax * bx + ay * by + az * bz) / std::sqrt(la * lb);
}

int PointInPolygon2D(PointRecord* points, int count, double px, double py) {
  if (count <= 0) return -1;
  const double t = 2.5e-9;
  int n = count;
  // The closing corner goes into points[count], so the buffer needs room for one record beyond the
  // list, and the x and y stored there are overwritten.
  if (count < kPointBufferRecords && DiffersXY(points[count - 1], points[0])) {
    points[count].x = points[0].x;
    points[count].y = points[0].y;
    n = count + 1;
  }
  for (int i = 0; i < n; ++i) {
    if (std::fabs(points[i].x - px) < t && std::fabs(points[i].y - py) < t)
      return 0;
  }
  // Counts the edges above the point. In the square (0, 0), (4, 0), (4, 4), (0, 4) the point (1,
  // 1) has the top edge above it and the bottom edge below, so there is one crossing, and an odd
  // number means inside.
  int crossings = 0;
  for (int i = 1; i < n; ++i) {
    const PointRecord& p = points[i - 1];
    const PointRecord& q = points[i];
    const double a = p.x - px;
    const double b = q.x - px;
    if (std::fabs(a) < t && std::fabs(b) < t) {
      // Vertical edge through the test point's x.
      const bool aboveBoth = py - p.y > t && py - q.y > t;
      const bool belowBoth = p.y - py > t && q.y - py > t;
      if (!aboveBoth && !belowBoth) return 0;
      continue;
    }
    // A corner exactly at px counts as lying to the left, so an outline passing through it is
    // counted once, and one merely touching it twice or not at all. Edges that pass this test have
    // different x values at their ends, which keeps the divisor below from being zero.
    if ((a > 0.0) == (b > 0.0)) continue;
    const double yc = (px - p.x) * (q.y - p.y) / (q.x - p.x) + p.y;
    if (std::fabs(yc - py) < t) return 0;
    if (yc > py) ++crossings;
  }
  return (crossings % 2 == 1) ? 1 : -1;
}

int IntersectSegmentPolygon(PointRecord* points, int count,
                            const PointRecord& start, const PointRecord& end,
                            double* out, int restore, int orient,
                            int insideTest) {
  PlaneRotation r;
  const int found = PolygonPlaneRotation(points, count, &r, orient);
  out[0] = start.x;
  out[1] = start.y;
  out[2] = start.z;
  if (!restore && !found) return 0;
  if (count <= 0) return -1;

  PlaneCrossing c;
  int code = -1;
  if (CrossPlane(points, count, r, start, end, &c))
    code = insideTest ? CrossingInsideCode(points, count, c) : 100;

  // The flattened points are turned back, so a list that was not quite flat returns pressed onto
  // the plane through its first point. Without restore both the list and the crossing stay in
  // plane coordinates.
  if (restore) {
    RotatePointsFromPlane(points, count, r, 1, 0.0);
    if (code != -1) RotateXYZFromPlane(&c.x, &c.y, &c.z, r);
  }
  if (code != -1) {
    out[0] = c.x;
    out[1] = c.y;
    out[2] = c.z;
  }
  return code;
}

int IntersectSegmentPolygonXYZ(PointRecord* points, int count,
                               const PointRecord& start,
                               const PointRecord& end, double* x, double* y,
                               double* z, int restore, int orient) {
  PlaneRotation r;
  const int found = PolygonPlaneRotation(points, count, &r, orient);
  *x = start.x;
  *y = start.y;
  *z = start.z;
  if (!restore && !found) return 0;
  if (count <= 0) return -1;

  PlaneCrossing c;
  const bool crossed = CrossPlane(points, count, r, start, end, &c);
  int code = -1;
  // Unlike IntersectSegmentPolygon, this hands out the crossing even when the code is -1 because
  // it lies outside the outline or the segment.
  if (crossed) {
    *x = c.x;
    *y = c.y;
    *z = c.z;
    code = CrossingInsideCode(points, count, c);
  }
  if (restore) {
    RotatePointsFromPlane(points, count, r, 1, 0.0);
    if (crossed) RotateXYZFromPlane(x, y, z, r);
  }
  return code;
}

double FirstSegmentAngleInPlane(const PointRecord* points, int count,
                                PlaneRotation* rotation, double* angle,
                                int orient) {
  const int o = orient ? 1 : 0;
  // A list on one straight line spans no plane. The first two points are then tried alone, for
  // which ListNormal makes up a third.
  if (!PolygonPlaneRotation(points, count, rotation, o))
    PolygonPlaneRotation(points, std::min(count, 2), rotation, o);
  double a = 0.0;
  if (count >= 2) {
    PointRecord p0 = points[0];
    PointRecord p1 = points[1];
    RotatePointToPlane(&p0, *rotation);
    RotatePointToPlane(&p1, *rotation);
    VectorAngle(p1.x - p0.x, p1.y - p0.y, &a);
  }
  if (angle) *angle = a;
  return a;
}

int IsPolygonPlanar(PointRecord* points, int count, int rotate) {
  if (count <= 0) return 1;
  PlaneRotation r;
  if (rotate) {
    PolygonPlaneRotation(points, count, &r, 1);
    // Mode 1 keeps each point's own depth for the comparison below; mode -1 would flatten the list
    // and make it look planar.
    RotatePointsToPlane(points, count, r, 1, 0.0);
  }
  int planar = 1;
  for (int i = 1; i < count && planar; ++i) {
    if (std::fabs(points[i].z - points[0].z) > 0.05) planar = 0;
  }
  if (rotate) RotatePointsFromPlane(points, count, r, 1, 0.0);
  return planar;
}

int FlattenPolygonToPlane(PointRecord* points, int count) {
  if (count < 2) return 0;
  PlaneRotation r;
  // The first three points decide the plane when they span one; the whole list is used otherwise,
  // for example when those three are in line.
  if (!PolygonPlaneRotation(points, std::min(count, 3), &r, 1) &&
      !PolygonPlaneRotation(points, count, &r, 1))
    return 0;
  RotatePointsToPlane(points, count, r, 1, 0.0);
  for (int i = 1; i < count; ++i) points[i].z = points[0].z;
  RotatePointsFromPlane(points, count, r, 1, 0.0);
  return 1;
}

double PolygonArea(PointRecord* points, int count) {
  if (count < 3) return 0.0;
  PlaneRotation r;
  if (!PolygonPlaneRotation(points, count, &r, 1)) return 0.0;
  RotatePointsToPlane(points, count, r, 1, 0.0);
  // The closing point needs room for one more record after the list. It is counted in, so it is
  // turned back with the rest.
  if (DiffersXYZ(points[count - 1], points[0])) {
    points[count] = points[0];
    ++count;
  }
  const PointRecord& p0 = points[0];
  double sum = 0.0;
  // Sums triangles fanned out from p0. In a square of side 4, taken counter-clockwise from (0, 0),
  // the first triangle sees p0 at 180 and then 225 degrees, a sweep of 45, so its area 8 is added;
  // the second adds another 8, which makes 16. A triangle that turns the other way, as at a
  // concave corner, is subtracted. A clockwise outline gives a negative sum, hence the absolute
  // value at the end.
  for (int i = 1; i <= count - 3; ++i) {
    const PointRecord& a = points[i];
    const PointRecord& b = points[i + 1];
    const double area = TriangleArea2D(p0.x, p0.y, a.x, a.y, b.x, b.y);
    const double a1 = VectorAngle(p0.x - a.x, p0.y - a.y, nullptr);
    const double a2 = VectorAngle(p0.x - b.x, p0.y - b.y, nullptr);
    if (SweepAngle(a1, a2, nullptr) >= kHalfTurn)
      sum -= area;
    else
      sum += area;
  }
  RotatePointsFromPlane(points, count, r, 1, 0.0);
  return std::fabs(sum);
}
