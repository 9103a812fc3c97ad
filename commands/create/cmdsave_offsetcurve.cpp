// The offset curve worker: the offset copy of a picked entity at a
// distance, as a circle, arc or ellipse definition or as a wide outline.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/coresettings.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "commands/edit/cmdexec.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/offsetcurve.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

// Works out the offset copy of one picked entity, on the side and at the distance given by a
// reference point or the set distance. OffsetCurvePoints turns the pick into an OffsetSource and
// hands it to OffsetEntityPoints. There, circles, arcs and ellipses that lie flat come back
// through points, count and type as a new definition of their kind. The rest is expanded to a
// polyline and given to BuildWidePolyline, which leaves points and count untouched. In a 3-D
// drawing the work is done in the entity's own plane and turned back at the end.
constexpr int kCurvePointTotal = 200;
constexpr int kBezierPoints = 36;
constexpr int kArcStepsPerPi = 18;
constexpr double kFlatTolerance = 0.001;
// A segment line passing P1 this close ends the search for the nearest.
constexpr double kOnLineTolerance = 0.000001;
// A 2-D drawing passes this on unchanged as the turn; only the 3-D branches overwrite it.
constexpr PlaneRotation kNoTurn{1.0, 0.0, 1.0, 0.0};

bool ZWithin(const PointRecord* p, int n, double tolerance) {
  // Each z is compared with the first point's only, so two later points may differ by up to twice
  // the tolerance. Fewer than two points count as level.
  for (int i = 1; i < n; ++i)
    if (std::fabs(p[i].z - p[0].z) > tolerance) return false;
  return true;
}

double DistanceToLine(const PointRecord& a, const PointRecord& b, const PointRecord& p) {
  double fx = 0.0, fy = 0.0;
  // The return value is ignored on purpose of the measure: the foot counts even beyond a or b.
  // With a (0,0), b (10,0) and p (15,3) the distance is 3.
  ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p.x, p.y, &fx, &fy);
  return std::hypot(p.x - fx, p.y - fy);
}

double DistanceToSegment(const PointRecord& a, const PointRecord& b, const PointRecord& p) {
  double fx = 0.0, fy = 0.0;
  // A positive result means the foot lies between a and b. Otherwise the nearer end decides: for a
  // (0,0), b (10,0) and p (15,3) that is b, at about 5.83.
  if (ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p.x, p.y, &fx, &fy) > 0) return std::hypot(p.x - fx, p.y - fy);
  return std::min(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y));
}

// The segment whose unbounded line passes nearest to p.
int NearestSegmentLine(const PointRecord* s, int n, const PointRecord& p) {
  int best = 0;
  // A line at this distance or farther is not taken, which leaves segment 0 as the answer.
  double nearest = 10000000000.0;
  for (int i = 0; i + 1 < n; ++i) {
    const double d = DistanceToLine(s[i], s[i + 1], p);
    if (d < kOnLineTolerance) return i;
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return best;
}

// The segment of an expanded polyline nearest to p.
int NearestSegment(const PointRecord* s, int n, const PointRecord& p) {
  int best = 0;
  double nearest = std::numeric_limits<double>::infinity();
  for (int i = 0; i + 1 < n; ++i) {
    const double d = DistanceToSegment(s[i], s[i + 1], p);
    // The strict comparison keeps the earlier segment when two are equally near, as at a shared
    // vertex.
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

int CHALVCmdSave::OffsetCurvePoints(WidePolylineCanvas* canvas, CHALVView* view, EntityRecord& record,
                                    std::uint16_t& type, PointRecord* points, std::int32_t& count, int useDistance,
                                    int outlineOption) {
  if (!m_pDocument || count < 2) return 0;
  CHALVDoc& doc = *m_pDocument;
  if (!view) view = ActiveViewOf(doc);
  if (!view) return 0;
  const CHALVApp* app = HalvApp();
  const double distance = app ? app->m_cmdOptions.offsetDistance : CommandOptionValues{}.offsetDistance;

  // 1. The entity picked.
  CHALVCmdExec::ParallelSource picked;
  // points[0] is where the entity is picked; points[1] is read later as the reference that chooses
  // the side.
  if (!CHALVCmdExec::PickParallelSource(doc, *view, points[0], picked)) return 0;
  OffsetSource source;
  source.entity = picked.entity;
  source.segment = picked.segment;
  source.pick = picked.point;
  source.color = app ? app->m_crCurrentColor : doc.GetEntityColor(picked.entity);
  source.layer = doc.m_nLayer;
  source.depth2D = source.depth2D;
  source.distance = distance;
  return OffsetEntityPoints(canvas, source, record, type, points, count, useDistance, outlineOption);
}

int CHALVCmdSave::OffsetEntityPoints(WidePolylineCanvas* canvas, const OffsetSource& source, EntityRecord& record,
                                     std::uint16_t& type, PointRecord* points, std::int32_t& count, int useDistance,
                                     int outlineOption) {
  if (!m_pDocument || count < 2) return 0;
  CHALVDoc& doc = *m_pDocument;
  if (source.entity < 0 || source.entity >= doc.GetEntityCount()) return 0;
  const double distance = source.distance;

  // 2. The entity's record, ready for the outline builder.
  doc.GetEntityRecord(source.entity, record);
  // The copy takes the current colour and layer from source and drops the original's group, mark
  // and string.
  record.color = source.color;
  record.group = 0;
  record.mark = 0;
  record.layer = static_cast<std::uint8_t>(source.layer);
  record.stringId = 0;
  record.firstPoint = -1;
  record.lineType = static_cast<std::int8_t>(record.lineType - 1);
  const unsigned sourceType = doc.GetEntityType(source.entity);
  type = static_cast<std::uint16_t>(sourceType);

  const std::int32_t stored = doc.GetEntityPointCount(source.entity);
  // The expansions below write into the same array, so it holds at least a full work buffer even
  // when the entity stores few points.
  std::vector<PointRecord> work(static_cast<std::size_t>(std::max(stored + 1, PointWorkBuffer::kCapacity)));
  std::int32_t n = 0;
  doc.GetEntityPoints(source.entity, work.data(), n, static_cast<std::int32_t>(work.size()));
  PointRecord* s = work.data();
  if (n < 2) return 0;

  const bool flatDrawing = DocumentIs2D(doc);
  PointRecord pick = source.pick;
  PointRecord reference = points[1];
  if (flatDrawing) {
    // In a 2-D drawing both points are put at the drawing depth, so stray z values cannot enter
    // the result.
    pick.z = source.depth2D;
    reference.z = source.depth2D;
  }

  // 3. By type: the definitions that stay of their kind.
  bool polyline = true;
  switch (sourceType) {
    case kEntCurve: ExpandSplineCurve(s, n, nullptr, kCurvePointTotal); break;
    case kEntBezier: ExpandBezierPoints(s, n, kBezierPoints); break;
    case kEntBezierCurve: ExpandBezierChain(s, n, kBezierPoints); break;
    case kEntEllipse:
    // With fewer points than a definition needs, the entity is treated as a polyline already and
    // skips the definition branch.
    case kEntEllipseArc: polyline = n < kEllipseDefinitionPoints; break;
    case kEntCircleArc: polyline = n < 3; break;
    default: break;
  }

  if (!polyline && (sourceType == kEntEllipse || sourceType == kEntEllipseArc)) {
    PlaneRotation turn = kNoTurn;
    // An ellipse keeps its kind only when its definition lies in one plane. Otherwise it is
    // expanded below and offset as a polyline.
    bool asEllipse = flatDrawing ? ZWithin(s, n, kFlatTolerance)
                                 : PolygonPlaneRotation(s, kEllipseDefinitionPoints, &turn, 1) != 0;
    if (asEllipse) {
      double depth = flatDrawing ? source.depth2D : 0.0;
      if (!flatDrawing) {
        RotatePointsToPlane(s, kEllipseDefinitionPoints, turn, 1, 0.0);
        RotatePointToPlane(&pick, turn);
        RotatePointToPlane(&reference, turn);
        // The pick is in the ellipse's plane frame by now, so its z is the depth at which the
        // result is turned back.
        depth = pick.z;
      }
      const OffsetRequest request{reference.x, reference.y, useDistance != 0, distance};
      if (!OffsetEllipseDefinition(s, sourceType == kEntEllipseArc, pick.x, pick.y, request)) return 0;
      for (int i = 0; i < kEllipseDefinitionPoints; ++i) {
        points[i] = s[i];
        points[i].z = depth;
      }
      if (!flatDrawing) RotatePointsFromPlane(points, kEllipseDefinitionPoints, turn, 1, 0.0);
      count = kEllipseDefinitionPoints;
      return 1;
    }
    if (!ExpandEllipse(static_cast<int>(sourceType), s, n, kArcStepsPerPi)) return 0;
  }

  if (!polyline && sourceType == kEntCircleArc) {
    PlaneRotation turn = kNoTurn;
    // An arc with uneven z in a 2-D drawing has no single depth, so it goes on as a polyline.
    if (flatDrawing && !ZWithin(s, n, kFlatTolerance)) {
      ExpandArc(s, n, kArcStepsPerPi);
    } else {
      double depth = flatDrawing ? source.depth2D : 0.0;
      if (!flatDrawing) {
        PolygonPlaneRotation(s, n, &turn, 1);
        RotatePointsToPlane(s, n, turn, 1, 0.0);
        RotatePointToPlane(&pick, turn);
        RotatePointToPlane(&reference, turn);
        depth = pick.z;
      }
      // s[0] is the centre and s[1] a point on the curve, so their distance in the plane is the
      // radius.
      const double radius = std::hypot(s[1].x - s[0].x, s[1].y - s[0].y);
      const OffsetRequest request{reference.x, reference.y, useDistance != 0, distance};
      const double offsetRadius = ConcentricRadius(s[0].x, s[0].y, radius, request);
      // A negative offset radius is the refusal. The negated test also turns away a radius that is
      // not a number.
      if (offsetRadius < 0.0 || !(radius > 0.0)) return 0;
      // A begin point equal to the end point marks a full circle, which is then defined by centre
      // and one outside point.
      const bool fullCircle = SamePointXYZ(s[1], s[2]);
      ConcentricDefinition(s, fullCircle, offsetRadius, depth, points);
      if (!flatDrawing) RotatePointsFromPlane(points, 3, turn, 1, 0.0);
      int defined = 3;
      const int ok = fullCircle ? DefineCircleCenterOutside(points, defined) : DefineArcCenterBeginEnd(points, defined);
      if (!ok) return 0;
      count = defined;
      return 1;
    }
  }

  // 6. Everything else: the polyline to the outline builder.
  type = sourceType == kEntPlane ? kEntPlane : kEntVector;
  PlaneRotation turn = kNoTurn;
  if (!flatDrawing) {
    PolygonPlaneRotation(s, n, &turn, 1);
    RotatePointsToPlane(s, n, turn, 1, 0.0);
    RotatePointToPlane(&reference, turn);
    RotatePointToPlane(&pick, turn);
  } else {
    for (int i = 0; i < n; ++i) s[i].z = source.depth2D;
  }
  // Only x and y are compared, and exactly. The result holds for either direction, so the reversal
  // below does not disturb it.
  const bool closed = s[0].x == s[n - 1].x && s[0].y == s[n - 1].y;
  int k = 0;
  // The outline of an expanded kind is a polyline: its points are no
  // Bezier's control points nor an arc's definition.
  if (sourceType != kEntPlane) record.entityType = kEntVector;
  if (sourceType == kEntPlane) {
    // A plane's outline is stored as a curve.
    record.entityType = kEntCurve;
    // For a plane the reference point picks the side to offset from, measured to the unbounded
    // lines, not the pick.
    k = NearestSegmentLine(s, n, reference);
  } else if (sourceType == kEntVector) {
    // The picked segment index still fits because a vector was not expanded; the clamp keeps k + 1
    // inside the array.
    k = std::clamp(source.segment, 0, n - 2);
  } else {
    // Expansion has made new segments, so the picked index no longer applies and the segment is
    // searched again from the pick.
    k = NearestSegment(s, n, pick);
  }
  const PointRecord a = s[k];
  const PointRecord b = s[k + 1];
  // Without a set distance, the width is the reference point's distance from the segment's
  // unbounded line.
  const double width = useDistance ? distance : DistanceToLine(a, b, reference);
  // Twice the signed area of a, b and the reference: negative when the reference is left of a to
  // b. With a (0,0), b (10,0), a reference at (5,3) gives -30 and one at (5,-3) gives 30, which
  // reverses the points.
  const double side = (b.x * a.y - b.y * a.x) + (reference.x * b.y - reference.y * b.x) +
                      (a.x * reference.y - a.y * reference.x);
  // The outline builder offsets to the left of the direction of travel.
  if (side > 0.0) std::reverse(s, s + n);
  DocumentPieces pieces(doc);
  BuildWidePolyline(canvas, &pieces, record, s, n, outlineOption, closed ? 1 : 0, width, turn);
  return 1;
}
