#include "document/measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/curvework.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / kHalfTurn;
constexpr int kCurveBudget = 200;
constexpr int kBezierSegmentPoints = 36;
constexpr int kEllipseStepsPerHalfTurn = 18;
constexpr double kNoSweep = 1e-7;

// Internal units per drawing unit; a unit that is not positive counts as 1
// so that no measure becomes infinite.
double DrawingUnit(const CHALVDoc& doc) {
  const double unit = doc.m_dDrawingUnit;
  return unit > 0.0 ? unit : 1.0;
}

double Degrees(double radians) { return radians * kDegreesPerRadian; }

double DistanceXY(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double Distance3D(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

double PolylineLength(const PointRecord* points, int count) {
  double sum = 0.0;
  for (int i = 1; i < count; ++i) sum += Distance3D(points[i - 1], points[i]);
  return sum;
}

double AngleOf(const PointRecord& from, const PointRecord& to) {
  return VectorAngle(to.x - from.x, to.y - from.y, nullptr);
}

// Copies the entity's first points (at most max) into out and returns how
// many it has there; 0 for an entity without points.
int FetchPoints(const CHALVDoc& doc, const EntityRecord& entity, PointRecord* out, int max) {
  if (entity.firstPoint < 0 || entity.entityType == kEntGridHeader) return 0;
  const int n = std::min<int>(entity.pointCount, max);
  if (n > 0) doc.GetPoints(out, n, entity.firstPoint);
  return n;
}

// Fetches exactly want points: the ones the entity lacks are copies of its
// first point, so that they add nothing to a distance from it.
int FetchDefinition(const CHALVDoc& doc, const EntityRecord& entity, PointRecord* out, int want) {
  const int n = FetchPoints(doc, entity, out, want);
  for (int i = std::max(n, 1); i < want; ++i) out[i] = out[0];
  return n;
}

// Sum of the lengths of the 36-point expansions of the chain's segments.
double BezierChainLength(PointRecord* buffer, int count) {
  PointWorkBuffer chain;
  if (!chain.IsValid()) return 0.0;
  std::memcpy(chain.data(), buffer, static_cast<std::size_t>(count) * sizeof(PointRecord));
  double sum = 0.0;
  int more = 0;
  do {
    std::memcpy(buffer, chain.data(), static_cast<std::size_t>(count) * sizeof(PointRecord));
    int produced = count;
    if (ExpandNextBezierSegment(buffer, produced, more, kBezierSegmentPoints)) sum += PolylineLength(buffer, produced);
  } while (more != 0);
  return sum;
}

// Rotates the first count points into the plane of the first planeCount
// ones, every depth set to the first point's. 1 when a plane was found.
int IntoPlane(PointRecord* points, int planeCount, int count) {
  PlaneRotation rotation{};
  const int found = PolygonPlaneRotation(points, planeCount, &rotation, 1);
  RotatePointsToPlane(points, count, rotation, -1, 0.0);
  return found;
}

}  // namespace

double GetEntityLength(const CHALVDoc& doc, EntityRecord entity) {
  PointWorkBuffer work;
  if (!work.IsValid()) return 0.0;
  PointRecord* points = work.data();
  int n = FetchPoints(doc, entity, points, work.capacity());
  if (n == 0) return 0.0;
  double length = 0.0;
  switch (entity.entityType) {
    case kEntCurve:
      ExpandSplineCurve(points, n, nullptr, kCurveBudget);
      length = PolylineLength(points, n);
      break;
    case kEntBezier:
      ExpandBezierPoints(points, n, kBezierSegmentPoints);
      length = PolylineLength(points, n);
      break;
    case kEntBezierCurve:
      length = BezierChainLength(points, n);
      break;
    case kEntArrow:  // its last two points are the head
      length = PolylineLength(points, n - 2);
      break;
    default:
      length = PolylineLength(points, n);
      break;
  }
  return length / DrawingUnit(doc);
}

void GetArcMeasures(const CHALVDoc& doc, EntityRecord entity, double& radius, double& start, double& sweep,
                    double& arcLength) {
  PointRecord p[4] = {};
  const int n = FetchPoints(doc, entity, p, 4);
  if (n < 2) return;
  if (n == 2) p[2] = p[1];  // a full circle
  // A definition of three points has no plane point: its end point serves.
  const PointRecord trio[3] = {p[0], p[1], n == 4 ? p[3] : p[2]};
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(trio, 3, &rotation, 1)) PolygonPlaneRotation(trio, 2, &rotation, 1);
  RotatePointsToPlane(p, 3, rotation, -1, 0.0);

  const double r = DistanceXY(p[0], p[1]) / DrawingUnit(doc);
  const double from = AngleOf(p[0], p[1]);
  const double to = AngleOf(p[0], p[2]);
  double turn = to - from;
  if (to < from) turn += kFullTurn;
  if (std::fabs(turn) < kNoSweep) turn = kFullTurn;
  radius = r;
  start = Degrees(from);
  sweep = Degrees(turn);
  arcLength = r * turn;
}

void GetEllipseMeasures(const CHALVDoc& doc, EntityRecord entity, double& firstSemiAxis, double& secondSemiAxis,
                        double& start, double& sweep, double& perimeter) {
  PointRecord p[7] = {};
  const int n = FetchDefinition(doc, entity, p, 7);
  if (n == 0) return;
  PointWorkBuffer work;
  if (!work.IsValid()) return;
  std::memcpy(work.data(), p, static_cast<std::size_t>(n) * sizeof(PointRecord));

  const bool planar = IntoPlane(p, 7, 7) != 0;
  const double unit = DrawingUnit(doc);
  const double a = DistanceXY(p[0], p[5]) / unit;
  const double b = DistanceXY(p[0], p[6]) / unit;
  const double from = AngleOf(p[0], p[1]);
  const double to = AngleOf(p[0], p[2]);
  double turn = kFullTurn;
  int expandAs = kEntEllipse;
  if (entity.entityType == kEntEllipseArc5) {
    // Type 5 runs clockwise from its start to its end.
    turn = SweepAngle(to, from, nullptr);
    expandAs = kEntEllipseArc5;
  } else if (entity.entityType != kEntEllipse) {
    turn = SweepAngle(from, to, nullptr);
    expandAs = kEntEllipseArc;
  }

  double around = 0.0;
  if (planar && a > 0.0 && b > 0.0) {
    int count = n;
    ExpandEllipse(expandAs, work.data(), count, kEllipseStepsPerHalfTurn);
    around = PolylineLength(work.data(), count) / unit;
  }
  firstSemiAxis = a;
  secondSemiAxis = b;
  start = Degrees(from);
  sweep = Degrees(turn);
  perimeter = around;
}

void GetEntitySizeParams(const CHALVDoc& doc, EntityRecord entity, double& a, double& b, double& c) {
  PointWorkBuffer work;
  if (!work.IsValid()) return;
  PointRecord* p = work.data();
  FetchDefinition(doc, entity, p, 8);
  const double unit = DrawingUnit(doc);
  switch (entity.entityType) {
    case kEntBitmap:
      a = Distance3D(p[0], p[1]) / unit;
      b = Distance3D(p[0], p[3]) / unit;
      c = 0.0;
      break;
    case kEntText3D:
      IntoPlane(p, 3, 4);
      a = DistanceXY(p[0], p[1]) / unit;
      b = Distance3D(p[0], p[2]) / unit;
      c = Degrees(AngleOf(p[0], p[1]));
      break;
    case kEntTextArc: {
      IntoPlane(p, 3, 3);
      const double from = AngleOf(p[0], p[1]);
      a = DistanceXY(p[0], p[1]) / unit;
      b = Degrees(from);
      c = Degrees(SweepAngle(from, AngleOf(p[0], p[2]), nullptr));
      break;
    }
    case kEntAttribute:
      a = 0.0;
      b = entity.lineScale / unit;
      c = 0.0;
      break;
    default:
      a = Distance3D(p[0], p[1]) / unit;
      b = Distance3D(p[0], p[2]) / unit;
      c = entity.lineScale;
      break;
  }
}

int GetSelectionSmoothState(const CHALVDoc& doc) {
  // The marks decide (a grid's rows count), as the summary keeps them.
  const SelectionSummary& summary = doc.GetSelectionSummary();
  if (summary.Smooth() == 0) return 0;
  return summary.Smooth() == summary.Marked() ? 1 : 2;
}
