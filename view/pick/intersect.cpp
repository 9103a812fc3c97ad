#include "view/pick/intersect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/docaccess.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

// Depth within which points count as lying in one plane, and within which
// the segment's line must pass the curve's plane at a solution.
constexpr double kPlaneTolerance = 0.01;
// Distance of the line from the centre that counts as touching the circle.
constexpr double kTangentTolerance = 1e-10;
// Widening of the segment's box and the reach of the arc-end rescue.
constexpr double kEndTolerance = 0.001;
// Shortest radius and centre distance two circles may have.
constexpr double kMinRadius = 1e-8;
// How far off a circle the plane line may pass and still touch it (3-D).
constexpr double kTouchTolerance = 0.001;
// Distance below which the candidates of two circles are one point (3-D).
constexpr double kMatchTolerance = 0.01;
// Steps per half turn of the expansions that give a curve's plane.
constexpr int kPlaneSteps = 18;
// A line shorter than this in its plane has no direction.
constexpr double kShortestLine = 1e-10;
// Defining points read from a curve entity, and the room the ellipse
// arithmetic may write into (point 6).
constexpr int kCurvePointsRead = 7;
constexpr int kCurvePointRoom = 8;

struct Vec2 {
  double x;
  double y;
};

Vec2 XY(const PointRecord& p) { return {p.x, p.y}; }
double Distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}
double Angle(Vec2 from, Vec2 to) { return VectorAngle(to.x - from.x, to.y - from.y, nullptr); }

// The record with its coordinates replaced (w and flag kept).
PointRecord At(PointRecord base, double x, double y, double z) {
  base.x = x;
  base.y = y;
  base.z = z;
  return base;
}

bool IsEllipseType(unsigned type) { return type == kEntEllipse || type == kEntEllipseArc5 || type == kEntEllipseArc; }
bool IsArcLikeType(unsigned type) { return type == kEntCircleArc || IsEllipseType(type); }

// z of the points a 2-D drawing's intersections give: the active view's
// 2-D depth (0 without one).
double DrawingDepth2D(const CHALVDoc& doc) {
  const CHALVView* view = doc.ActiveDrawingView();
  return view ? view->snapDepth2D : 0.0;
}

bool ValidEntity(const CHALVDoc& doc, std::int32_t entity) { return entity >= 0 && entity < doc.GetEntityCount(); }

// The defining points of a curve entity; false for an index outside the
// table or fewer than two points.
bool ReadCurve(const CHALVDoc& doc, std::int32_t entity, std::array<PointRecord, kCurvePointRoom>& points,
               std::int32_t& count, unsigned& type) {
  if (!ValidEntity(doc, entity)) return false;
  type = doc.GetEntityType(entity);
  points.fill(PointRecord{});
  count = 0;
  doc.GetEntityPoints(entity, points.data(), count, kCurvePointsRead);
  return count >= 2;
}

// ---- segments -----------------------------------------------------------

// The crossing of the two lines; the code of IntersectLines2DPrecise goes
// to *kind whenever one was obtained.
int CrossSegments(const CHALVDoc& doc, const PointRecord& a1, const PointRecord& a2, const PointRecord& b1,
                  const PointRecord& b2, PointRecord& out, int* kind) {
  double x = 0.0, y = 0.0;
  if (DocumentIs2D(doc)) {
    const int code = IntersectLines2DPrecise(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, &x, &y, 0);
    if (kind) *kind = code;
    if (code < 0) return 0;
    out = At(a1, x, y, DrawingDepth2D(doc));
    return 1;
  }
  std::array<PointRecord, 4> q{a1, a2, b1, b2};
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(q.data(), 4, &rotation, 1)) return 0;
  RotatePointsToPlane(q.data(), 4, rotation, 1, 0.0);
  for (int i = 1; i < 4; ++i) {
    if (std::fabs(q[static_cast<std::size_t>(i)].z - q[0].z) > kPlaneTolerance) return 0;
  }
  const int code = IntersectLines2DPrecise(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y, &x, &y, 0);
  if (kind) *kind = code;
  if (code < 0) return 0;
  PointRecord result = At(a1, x, y, q[0].z);
  RotatePointFromPlane(&result, rotation);
  out = result;
  return 1;
}

// ---- a line with a circle, arc or ellipse --------------------------------

// Both solutions of a line with an arc-like entity in the order the caller
// gets them, with whether each lies on the curve (and the segment).
struct LineArcSolutions {
  int met = 0;  // 1 when the line meets the circle (the pairs are written)
  Vec2 first{};
  Vec2 second{};
  bool firstValid = false;
  bool secondValid = false;
};

LineArcSolutions SolveLineWithArc(const CHALVDoc& doc, const PointRecord* line, std::int32_t arcEntity, Vec2 guess1,
                                  Vec2 guess2, bool wholeLine) {
  LineArcSolutions result;
  std::array<PointRecord, kCurvePointRoom> p{};
  std::int32_t n = 0;
  unsigned type = 0;
  if (!line || !ReadCurve(doc, arcEntity, p, n, type) || !IsArcLikeType(type)) return result;
  PlaneRotation rotation{};
  PolygonPlaneRotation(p.data(), n, &rotation, 1);
  RotatePointsToPlane(p.data(), n, rotation, 1, 0.0);
  double ratio = 1.0, sine = 0.0, cosine = 1.0;
  if (IsEllipseType(type)) {
    EllipseParameters(type, p.data(), n, ratio, sine, cosine);
    // A flat ellipse has no frame in which it is a circle.
    if (!(ratio > 0.0)) return result;
  }
  const bool mapped = ratio != 1.0;
  const PointRecord& centre = p[0];
  const Vec2 c = XY(centre);
  Vec2 s = XY(p[1]);
  Vec2 e = XY(p[2]);
  Vec2 a = XY(line[0]);
  Vec2 b = XY(line[1]);
  if (Distance(a, c) < Distance(b, c)) std::swap(a, b);  // a is the farther end
  auto toFrame = [&](Vec2& v) {
    double factor = 1.0;
    MapPointToEllipseFrame(centre, v.x, v.y, sine, cosine, ratio, factor);
  };
  auto fromFrame = [&](Vec2& v) { MapPointFromEllipseFrame(centre, v.x, v.y, sine, cosine, ratio); };
  if (mapped) {
    toFrame(a);
    toFrame(b);
    toFrame(s);
    toFrame(e);
  }

  const double r = Distance(c, s);
  Vec2 foot{};
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, c.x, c.y, &foot.x, &foot.y);
  const double d = Distance(c, foot);
  const double phi = Angle(c, foot);
  if (std::fabs(d - r) < kTangentTolerance) {
    Vec2 touch{c.x + r * std::cos(phi), c.y + r * std::sin(phi)};
    if (mapped) fromFrame(touch);
    result = {1, touch, touch, true, true};
    return result;
  }
  // A line without direction, or a circle without radius, is met only at
  // the touching point above.
  if (Distance(a, b) < kShortestLine || !(r > 0.0)) return result;
  double theta = Angle(a, b);
  if (phi > theta) theta += kFullTurn;
  const double k = d / r;
  if (std::fabs(k) > 1.0) return result;
  const double alpha = std::asin(k);
  const double beta = phi + kHalfTurn > theta ? alpha + kHalfTurn : alpha;
  const double lineAngle = Angle(a, b);
  Vec2 p1{c.x + r * std::cos(lineAngle + beta), c.y + r * std::sin(lineAngle + beta)};
  Vec2 p2{c.x + r * std::cos(lineAngle + kHalfTurn - beta), c.y + r * std::sin(lineAngle + kHalfTurn - beta)};

  bool valid1 = true;
  bool valid2 = false;
  if (!wholeLine) {
    auto withinSegment = [&](Vec2 v) {
      return v.x >= std::min(a.x, b.x) - kEndTolerance && v.x <= std::max(a.x, b.x) + kEndTolerance &&
             v.y >= std::min(a.y, b.y) - kEndTolerance && v.y <= std::max(a.y, b.y) + kEndTolerance;
    };
    valid1 = withinSegment(p1);
    valid2 = withinSegment(p2);
    const bool fullCurve = type == kEntEllipse || (type == kEntCircleArc && s.x == e.x && s.y == e.y);
    if ((valid1 || valid2) && fullCurve) {
      valid1 = valid2 = true;
    } else if (valid1 || valid2) {
      double startAngle = Angle(c, s);
      double endAngle = Angle(c, e);
      if (type == kEntEllipseArc5) std::swap(startAngle, endAngle);  // stored clockwise
      if (endAngle < startAngle) endAngle += kFullTurn;
      auto inSweep = [&](Vec2 v) {
        double angle = Angle(c, v);
        if (angle >= kFullTurn) angle -= kFullTurn;
        if (angle < startAngle) angle += kFullTurn;
        return angle <= endAngle;
      };
      auto atEnd = [&](Vec2 v) {
        return (std::fabs(v.x - s.x) <= kEndTolerance && std::fabs(v.y - s.y) <= kEndTolerance) ||
               (std::fabs(v.x - e.x) <= kEndTolerance && std::fabs(v.y - e.y) <= kEndTolerance);
      };
      valid1 = (valid1 && inSweep(p1)) || atEnd(p1);
      valid2 = (valid2 && inSweep(p2)) || atEnd(p2);
    }
  }
  if (mapped) {
    fromFrame(p1);
    fromFrame(p2);
    fromFrame(a);
    fromFrame(b);
  }
  if (wholeLine && Distance(p2, guess1) < Distance(p1, guess1)) std::swap(p1, p2);
  const double d1 = Distance(p1, guess1);
  const double d2 = Distance(p2, guess2);
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p1.x, p1.y, &p1.x, &p1.y);
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p2.x, p2.y, &p2.x, &p2.y);
  result.met = 1;
  if (valid2 && (d2 < d1 || !valid1)) {
    result.first = p2;
    result.second = p1;
    result.firstValid = valid2;
    result.secondValid = valid1;
  } else {
    result.first = p1;
    result.second = p2;
    result.firstValid = valid1;
    result.secondValid = valid2;
  }
  return result;
}

// The depth at (x, y) of the line through start with delta (dx, dy, dz),
// measured along its longer plane component; a line across the plane has
// the plane's depth.
double LineDepthAt(const PointRecord& start, double dx, double dy, double dz, Vec2 at, double planeDepth) {
  if (std::fabs(dx) >= std::fabs(dy) && dx != 0.0) return start.z + (at.x - start.x) / dx * dz;
  if (dy != 0.0) return start.z + (at.y - start.y) / dy * dz;
  return planeDepth;
}

// ---- two circles ------------------------------------------------------------

// The rotation of a curve's plane from its stored points, oriented up.
PlaneRotation CurvePlane(const PointRecord* points, std::int32_t count) {
  PlaneRotation rotation{};
  PolygonPlaneRotation(points, count, &rotation, 1);
  return rotation;
}

// The points where the line a-b (lying in the circle's plane) meets the
// circle of the stored points: 0, 1 (touching) or 2, in world coordinates.
int CircleLineCandidates(const PointRecord* circle, std::int32_t count, const PointRecord& a, const PointRecord& b,
                         std::array<PointRecord, 2>& out) {
  const PlaneRotation rotation = CurvePlane(circle, count);
  std::array<PointRecord, 4> q{circle[0], circle[1], a, b};
  RotatePointsToPlane(q.data(), 4, rotation, 1, 0.0);
  const double lineAngle = Angle(XY(q[2]), XY(q[3]));
  RotatePoints2DAboutOrigin(q.data(), 4, -lineAngle);
  const PointRecord& centre = q[0];
  const PointRecord& onLine = q[2];
  const double r = Distance(XY(centre), XY(q[1]));
  const double s = std::fabs(centre.y - onLine.y);
  if (s - r > kTouchTolerance) return 0;
  int found = 0;
  if (std::fabs(s - r) >= kTouchTolerance) {
    const double half = std::sqrt(r * r - s * s);
    out[0] = At(centre, centre.x - half, onLine.y, onLine.z);
    out[1] = At(centre, centre.x + half, onLine.y, onLine.z);
    found = 2;
  } else {
    out[0] = At(centre, centre.x, onLine.y, onLine.z);
    found = 1;
  }
  RotatePoints2DAboutOrigin(out.data(), found, lineAngle);
  RotatePointsFromPlane(out.data(), found, rotation, 1, 0.0);
  return found;
}

// The unit normal and offset of a circle's plane from its expansion; false
// when it has none.
bool CirclePlane(const PointRecord* circle, std::int32_t count, IntersectPlane& plane) {
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return false;
  std::copy(circle, circle + count, buffer.data());
  int n = count;
  ExpandArc(buffer.data(), n, kPlaneSteps);
  if (!PolygonNormal(buffer.data(), n, &plane.nx, &plane.ny, &plane.nz, 1)) return false;
  plane.d = -(plane.nx * circle[0].x + plane.ny * circle[0].y + plane.nz * circle[0].z);
  return true;
}

// Two circles in planes that cross: the point of their planes' line that
// lies on both.
int IntersectCrossingCircles(const PointRecord* circle1, std::int32_t count1, const PointRecord* circle2,
                             std::int32_t count2, const PointRecord& guess1, PointRecord& out) {
  IntersectPlane plane1{}, plane2{};
  if (!CirclePlane(circle1, count1, plane1) || !CirclePlane(circle2, count2, plane2)) return 0;
  PointRecord direction{}, onLine{};
  if (!IntersectPlanes(plane1, plane2, direction, onLine)) return 0;
  auto along = [&](double t) {
    return At(onLine, onLine.x + t * direction.x, onLine.y + t * direction.y, onLine.z + t * direction.z);
  };
  constexpr double kFirstReach = 1000.0;
  constexpr double kSecondReach = 100.0;
  std::array<PointRecord, 2> on1{}, on2{};
  const int n1 = CircleLineCandidates(circle1, count1, along(-kFirstReach), along(kFirstReach), on1);
  const int n2 = CircleLineCandidates(circle2, count2, onLine, along(kSecondReach), on2);
  if (n1 == 0 || n2 == 0) return 0;
  auto same = [](const PointRecord& p, const PointRecord& q) { return Distance3(p, q) < kMatchTolerance; };
  auto onFirst = [&](const PointRecord& p) { return same(p, on1[0]) || (n1 == 2 && same(p, on1[1])); };
  const PointRecord* found = nullptr;
  if (n1 == 1) {
    if (onFirst(on2[0]) || (n2 == 2 && onFirst(on2[1]))) found = &on1[0];
  } else if (n2 == 1) {
    if (onFirst(on2[0])) found = &on2[0];
  } else {
    const bool firstMatches = onFirst(on2[0]);
    const bool secondMatches = onFirst(on2[1]);
    if (firstMatches && secondMatches) {
      found = Distance3(on2[1], guess1) < Distance3(on2[0], guess1) ? &on2[1] : &on2[0];
    } else if (firstMatches) {
      found = &on2[0];
    } else if (secondMatches) {
      found = &on2[1];
    }
  }
  if (!found) return 0;
  out = At(guess1, found->x, found->y, found->z);
  return 1;
}

}  // namespace

int IntersectLineSegments(const CHALVDoc& doc, const PointRecord& a1, const PointRecord& a2, const PointRecord& b1,
                          const PointRecord& b2, PointRecord& out) {
  return CrossSegments(doc, a1, a2, b1, b2, out, nullptr);
}

int ClassifySegmentIntersection(const CHALVDoc& doc, PointRecord& a1, PointRecord& a2, PointRecord& b1,
                                PointRecord& b2, PointRecord& out, int& kind) {
  return CrossSegments(doc, a1, a2, b1, b2, out, &kind);
}

int IntersectLineWithArc(const CHALVDoc& doc, const PointRecord* line, std::int32_t arcEntity, double& x1,
                         double& y1, double& x2, double& y2, int wholeLine) {
  const LineArcSolutions s = SolveLineWithArc(doc, line, arcEntity, {x1, y1}, {x2, y2}, wholeLine != 0);
  if (!s.met) return 0;
  x1 = s.first.x;
  y1 = s.first.y;
  x2 = s.second.x;
  y2 = s.second.y;
  return s.firstValid || s.secondValid ? 1 : 0;
}

int IntersectSegmentWithArc(const CHALVDoc& doc, const PointRecord& s1, const PointRecord& s2,
                            std::int32_t arcEntity, const PointRecord& guess, PointRecord& out, int wholeLine) {
  if (DocumentIs2D(doc)) {
    const PointRecord line[2] = {s1, s2};
    const LineArcSolutions s = SolveLineWithArc(doc, line, arcEntity, XY(guess), XY(guess), wholeLine != 0);
    if (!s.met || !(s.firstValid || s.secondValid)) return 0;
    out = At(guess, s.first.x, s.first.y, DrawingDepth2D(doc));
    return 1;
  }
  if (!ValidEntity(doc, arcEntity)) return 0;
  const unsigned type = doc.GetEntityType(arcEntity);
  if (!IsArcLikeType(type)) return 0;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  std::int32_t n = 0;
  doc.GetEntityPoints(arcEntity, buffer.data(), n, kCurvePointsRead);
  if (n < 2) return 0;
  if (type == kEntCircleArc) {
    ExpandArc(buffer.data(), n, kPlaneSteps);
  } else if (!ExpandEllipse(static_cast<int>(type), buffer.data(), n, kPlaneSteps)) {
    return 0;
  }
  PlaneRotation rotation{};
  PolygonPlaneRotation(buffer.data(), n, &rotation, 1);
  PointRecord first = buffer[0];
  RotatePointToPlane(&first, rotation);
  const double planeDepth = first.z;

  PointRecord line[2] = {s1, s2};
  RotatePointsToPlane(line, 2, rotation, 1, 0.0);
  PointRecord g = guess;
  RotatePointToPlane(&g, rotation);
  const LineArcSolutions s = SolveLineWithArc(doc, line, arcEntity, XY(g), XY(g), wholeLine != 0);
  if (!s.met || !(s.firstValid || s.secondValid)) return 0;
  const double dx = line[1].x - line[0].x;
  const double dy = line[1].y - line[0].y;
  const double dz = line[1].z - line[0].z;
  auto meetsPlane = [&](Vec2 at) {
    return std::fabs(LineDepthAt(line[0], dx, dy, dz, at, planeDepth) - planeDepth) <= kPlaneTolerance;
  };
  // The second solution stands in only where it is itself on the curve.
  Vec2 hit{};
  if (meetsPlane(s.first)) {
    hit = s.first;
  } else if ((wholeLine || s.secondValid) && meetsPlane(s.second)) {
    hit = s.second;
  } else {
    return 0;
  }
  PointRecord result = At(guess, hit.x, hit.y, planeDepth);
  RotatePointFromPlane(&result, rotation);
  out = result;
  return 1;
}

int IntersectCircles(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2, double& x1, double& y1,
                     double& x2, double& y2) {
  std::array<PointRecord, kCurvePointRoom> p1{}, p2{};
  std::int32_t n1 = 0, n2 = 0;
  unsigned type1 = 0, type2 = 0;
  if (!ReadCurve(doc, circle1, p1, n1, type1) || !ReadCurve(doc, circle2, p2, n2, type2)) return 0;
  if (type1 != kEntCircleArc || type2 != kEntCircleArc) return 0;
  const Vec2 guess1{x1, y1}, guess2{x2, y2};
  constexpr int kCirclePoints = 4;
  n1 = std::min(n1, kCirclePoints);
  n2 = std::min(n2, kCirclePoints);
  const PlaneRotation rotation = CurvePlane(p1.data(), n1);
  RotatePointsToPlane(p1.data(), n1, rotation, 1, 0.0);
  RotatePointsToPlane(p2.data(), n2, rotation, 1, 0.0);
  const Vec2 c1 = XY(p1[0]), c2 = XY(p2[0]);
  const double between = Distance(c1, c2);
  const double r1 = Distance(c1, XY(p1[1]));
  const double r2 = Distance(c2, XY(p2[1]));
  if (r1 + r2 < between || between < kMinRadius || r1 < kMinRadius || r2 < kMinRadius) return 0;
  const double k = (r1 * r1 + between * between - r2 * r2) / (2.0 * r1 * between);
  if (std::fabs(k) > 1.0) return 0;  // one circle inside the other
  const double alpha = std::acos(k);

  const double dx = c2.x - c1.x, dy = c2.y - c1.y;
  double axisCos = 0.0, axisSin = 1.0;
  if (dx != 0.0 && dy != 0.0) {
    const double angle = Angle(c1, c2);
    axisCos = std::cos(angle);
    axisSin = std::sin(angle);
  } else if (dy == 0.0) {
    axisCos = 1.0;
    axisSin = 0.0;
  }
  const double along = (dx * axisCos + dy * axisSin) >= 0.0 ? r1 : -r1;
  const double u = along * std::cos(alpha);
  const double v = r1 * std::sin(alpha);
  Vec2 q1{c1.x + u * axisCos - v * axisSin, c1.y + u * axisSin + v * axisCos};
  Vec2 q2{c1.x + u * axisCos + v * axisSin, c1.y + u * axisSin - v * axisCos};
  const double s1 = Distance(guess1, q1) + Distance(guess2, q1);
  const double s2 = Distance(guess1, q2) + Distance(guess2, q2);
  if (s1 > s2) std::swap(q1, q2);
  x1 = q1.x;
  y1 = q1.y;
  x2 = q2.x;
  y2 = q2.y;
  return 1;
}

int IntersectCirclesInPlane(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2,
                            const PointRecord& guess, PointRecord& out, const PlaneRotation& rotation) {
  PointRecord g = guess;
  RotatePointToPlane(&g, rotation);
  double x1 = g.x, y1 = g.y, x2 = g.x, y2 = g.y;
  if (!IntersectCircles(doc, circle1, circle2, x1, y1, x2, y2)) return 0;
  // The crossing lies in the circles' plane, wherever the guess was taken.
  PointRecord centre{};
  doc.GetEntityPoint(circle1, 0, centre);
  RotatePointToPlane(&centre, rotation);
  PointRecord result = At(guess, x1, y1, centre.z);
  RotatePointFromPlane(&result, rotation);
  out = result;
  return 1;
}

int IntersectCurves(const CHALVDoc& doc, std::int32_t circle1, std::int32_t circle2, const PointRecord& guess1,
                    const PointRecord& guess2, PointRecord& out) {
  (void)guess2;  // the coplanar and the crossing cases choose by the first guess
  if (DocumentIs2D(doc)) {
    double x1 = guess1.x, y1 = guess1.y, x2 = guess1.x, y2 = guess1.y;
    if (!IntersectCircles(doc, circle1, circle2, x1, y1, x2, y2)) return 0;
    out = At(guess1, x1, y1, DrawingDepth2D(doc));
    return 1;
  }
  std::array<PointRecord, kCurvePointRoom> p1{}, p2{};
  std::int32_t n1 = 0, n2 = 0;
  unsigned type1 = 0, type2 = 0;
  if (!ReadCurve(doc, circle1, p1, n1, type1) || !ReadCurve(doc, circle2, p2, n2, type2)) return 0;
  if (type1 != kEntCircleArc || type2 != kEntCircleArc) return 0;
  const PlaneRotation rotation = CurvePlane(p1.data(), n1);
  PointRecord first = p1[0];
  RotatePointToPlane(&first, rotation);
  bool coplanar = true;
  for (int i = 0; i < n2; ++i) {
    PointRecord q = p2[static_cast<std::size_t>(i)];
    RotatePointToPlane(&q, rotation);
    if (std::fabs(q.z - first.z) > kPlaneTolerance) coplanar = false;
  }
  if (coplanar) return IntersectCirclesInPlane(doc, circle1, circle2, guess1, out, rotation);
  return IntersectCrossingCircles(p1.data(), n1, p2.data(), n2, guess1, out);
}

int IntersectPlanes(const IntersectPlane& plane1, const IntersectPlane& plane2, PointRecord& direction,
                    PointRecord& point) {
  double dx = plane1.ny * plane2.nz - plane1.nz * plane2.ny;
  double dy = plane1.nz * plane2.nx - plane1.nx * plane2.nz;
  double dz = plane1.nx * plane2.ny - plane1.ny * plane2.nx;
  if (dz < 0.0) {
    dx = -dx;
    dy = -dy;
    dz = -dz;
  }
  constexpr double kLeast = 1e-8;
  const double xx = dx * dx, yy = dy * dy, zz = dz * dz;
  // Two equations a u + b v = -d1 and c u + e v = -d2 in the two
  // coordinates other than the dominant one, which is 0 on the point.
  auto solve = [](double a, double b, double d1, double c, double e, double d2, double& u, double& v) {
    const double det = a * e - b * c;
    u = (-d1 * e + b * d2) / det;
    v = (-a * d2 + c * d1) / det;
  };
  double x = 0.0, y = 0.0, z = 0.0;
  if (zz > xx && zz > yy && zz > kLeast) {
    solve(plane1.nx, plane1.ny, plane1.d, plane2.nx, plane2.ny, plane2.d, x, y);
  } else if (yy > xx && yy > kLeast) {
    solve(plane1.nx, plane1.nz, plane1.d, plane2.nx, plane2.nz, plane2.d, x, z);
  } else if (xx > kLeast) {
    solve(plane1.ny, plane1.nz, plane1.d, plane2.ny, plane2.nz, plane2.d, y, z);
  } else {
    return 0;  // parallel planes
  }
  const double length = std::sqrt(xx + yy + zz);
  direction = PointRecord{dx / length, dy / length, dz / length, 0.0, 0};
  point = PointRecord{x, y, z, 0.0, 0};
  return 1;
}

int EllipseParameters(unsigned type, PointRecord* points, std::int32_t count, double& ratio, double& sine,
                      double& cosine) {
  if (!points || count <= 2) return 0;
  const bool openArc = type != kEntEllipse && count <= 6 && points[2].x == points[1].x && points[2].y == points[1].y;
  if (openArc) return 0;
  int n = count;
  if (n == 4) {
    points[5] = points[3];
    n = 6;
  }
  EllipseAxisFrame frame;
  FindEllipseAxisFrame(points, n, frame);
  ratio = frame.ratio;
  sine = frame.sinR;
  cosine = frame.cosR;
  return 1;
}

void MapPointToEllipseFrame(const PointRecord& centre, double& x, double& y, double sine, double cosine,
                            double ratio, double& radiusFactor) {
  const double dx = x - centre.x;
  const double dy = y - centre.y;
  x = centre.x + dx * cosine + dy * sine;
  y = centre.y + (dy * cosine - dx * sine) / ratio;
  const double before = std::hypot(dx, dy);
  radiusFactor = before > 0.0 ? std::hypot(x - centre.x, y - centre.y) / before : 1.0;
}

void MapPointFromEllipseFrame(const PointRecord& centre, double& x, double& y, double sine, double cosine,
                              double ratio) {
  const double dx = x - centre.x;
  const double e = (y - centre.y) * ratio;
  x = centre.x + dx * cosine - e * sine;
  y = centre.y + dx * sine + e * cosine;
}
