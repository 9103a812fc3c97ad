// Parallel and Parallel by Distance: the copy of a line, curve, circle,
// arc, ellipse or plane at a constant distance.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/offsetcurve.h"
#include "core/plane.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr double kPickAperture = 20.0;
constexpr std::int32_t kParallelPickFlags = kPickNoVertexPhase | kPickTypeLetters;
// Vectors, curves, Beziers, Bezier curves, circles and arcs, ellipses,
// elliptical arcs and planes.
constexpr char kParallelTypes[] = {static_cast<char>(kEntVector),     static_cast<char>(kEntCurve),
                                   static_cast<char>(kEntBezier),     static_cast<char>(kEntBezierCurve),
                                   static_cast<char>(kEntCircleArc),  static_cast<char>(kEntEllipse),
                                   static_cast<char>(kEntEllipseArc), static_cast<char>(kEntPlane),
                                   '\0'};
// Expansion of curved sources, as the store's extents use.
constexpr int kCurveBudget = 200;
constexpr int kBezierPoints = 36;
constexpr int kArcStepsPerPi = 48;
// Defining points of a 2-D drawing within this of each other in z lie flat.
constexpr double kFlatTolerance = 0.001;
// The offset segments are lengthened this far before they are intersected.
constexpr double kJoinReach = 1000.0;

// Offsetting is done in x and y only; depth is handed back at the end through At.
struct Vec2 {
  double x;
  double y;
};

// The offsets of the segments vertex -> next and next -> after at the
// distance the reference point gives.
struct OffsetJoint {
  Vec2 joint;        // where the two offset segments meet
  Vec2 firstStart;   // offset of the vertex along the first segment
  Vec2 secondEnd;    // offset of the point after along the second segment
};

// Signed distance of p from the line a -> b (positive on its left) and the
// line's unit left normal; 0 for a segment without length.
double SideOf(Vec2 a, Vec2 b, Vec2 p, Vec2& normal) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // Written as a negation so that a NaN length also ends here instead of reaching the division.
  if (!(length > 0.0)) {
    normal = {0.0, 0.0};
    return 0.0;
  }
  // For a = (0, 0) and b = (10, 0) the normal is (0, 1), and p = (4, 3) gives a side of 3.
  normal = {-dy / length, dx / length};
  return (p.x - a.x) * normal.x + (p.y - a.y) * normal.y;
}

// The segment a -> b moved along its line at both ends, 1000 in x (in y
// for a segment that runs along y).
void Lengthen(Vec2& a, Vec2& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // A factor on dx and dy, not a length. From (0, 0) to (10, 5) it is 100, which moves the ends to
  // (-1000, -500) and (1010, 505). A segment without length stays where it is.
  const double along = std::fabs(dx) > 0.0 ? kJoinReach / std::fabs(dx) : (std::fabs(dy) > 0.0 ? kJoinReach / std::fabs(dy) : 0.0);
  a = {a.x - dx * along, a.y - dy * along};
  b = {b.x + dx * along, b.y + dy * along};
}

// The first segment alone fixes the signed offset d, and the same d then serves the second, so the
// copy stays on one side around the corner. By distance, the reference only chooses the sign, and
// a reference exactly on the line takes the left side.
OffsetJoint JoinOffsets(Vec2 vertex, Vec2 next, Vec2 after, Vec2 reference, bool byDistance, double distance) {
  Vec2 normal{};
  const double side = SideOf(vertex, next, reference, normal);
  const double d = byDistance ? (side < 0.0 ? -distance : distance) : side;
  OffsetJoint out{};
  out.firstStart = {vertex.x + d * normal.x, vertex.y + d * normal.y};
  const Vec2 firstEnd{next.x + d * normal.x, next.y + d * normal.y};
  // These defaults stand when there is no second segment, and the joint also when the offset lines
  // yield no intersection, as for segments in one straight run.
  out.joint = firstEnd;
  out.secondEnd = firstEnd;
  if (next.x == after.x && next.y == after.y) return out;
  Vec2 normal2{};
  // Called only for the second segment's normal; its side value is ignored in favour of d.
  SideOf(next, after, reference, normal2);
  const Vec2 secondStart{next.x + d * normal2.x, next.y + d * normal2.y};
  out.secondEnd = {after.x + d * normal2.x, after.y + d * normal2.y};
  Vec2 a1 = out.firstStart, a2 = firstEnd, b1 = secondStart, b2 = out.secondEnd;
  // On the outer side of a corner the offset segments fall short of each other. For (0, 0), (10,
  // 0), (10, 10) and d = -2 they end at (10, -2) and start at (12, 0); lengthened, they meet at
  // (12, -2).
  Lengthen(a1, a2);
  Lengthen(b1, b2);
  double x = 0.0, y = 0.0;
  if (IntersectLines2D(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, &x, &y, 1) >= 0) out.joint = {x, y};
  return out;
}

Vec2 XY(const PointRecord& p) { return {p.x, p.y}; }

// Takes the record by value and replaces only the coordinates, so its other fields carry over to
// the copy.
PointRecord At(PointRecord p, Vec2 xy, double z) {
  p.x = xy.x;
  p.y = xy.y;
  p.z = z;
  return p;
}

double ParallelDistance() {
  const CHALVApp* app = HalvApp();
  return app ? app->m_cmdOptions.offsetDistance : CommandOptionValues{}.offsetDistance;
}

// Compares with the first point only, so two later points may differ by up to twice the tolerance.
// Fewer than two points count as flat.
bool ZWithin(const PointRecord* p, int n, double tolerance) {
  for (int i = 1; i < n; ++i)
    if (std::fabs(p[i].z - p[0].z) > tolerance) return false;
  return true;
}

}  // namespace

// Expects the vertex, the next point, the one after and the reference point, in that order. Only x
// and y of out are written; its z remains the caller's.
int CHALVCmdExec::OffsetVertex(const PointRecord* four, PointRecord& out, int byDistance) {
  const OffsetJoint j =
      JoinOffsets(XY(four[0]), XY(four[1]), XY(four[2]), XY(four[3]), byDistance != 0, ParallelDistance());
  out.x = j.joint.x;
  out.y = j.joint.y;
  return 1;
}

int CHALVCmdExec::PickParallelSource(CHALVDoc& doc, CHALVView& view, const PointRecord& pick, ParallelSource& out) {
  CHALVDoc::CommandItem items[CHALVDoc::kCommandMaxItems]{};
  // An entity already kept as the command's first item is used again without a new pick, so moving
  // the position point cannot switch the source. The index is checked against the current entity
  // count first.
  if (doc.GetCommandItems(items, CHALVDoc::kCommandMaxItems) > 0 && items[0].entity >= 0 &&
      items[0].entity < doc.GetEntityCount()) {
    out.entity = items[0].entity;
    out.point = items[0].point;
    // The segment number travels in the item's extra bytes; this copy must mirror the one that
    // stores it below.
    std::memcpy(&out.segment, items[0].extra, sizeof out.segment);
    return 1;
  }
  const CHALVApp* app = HalvApp();
  std::int32_t flags = kParallelPickFlags;
  if (doc.HasSelection() && app && app->m_inputSettings.applyToSelection) flags |= kPickSelectedOnly;
  PointRecord probe[3] = {pick, pick, pick};
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  if (!PickEntity({view, probe, &entity, &segment, nullptr, flags, kPickAperture, kParallelTypes, -1}) || entity < 0)
    return 0;
  CHALVDoc::CommandItem item{};
  item.entity = entity;
  item.point = probe[0];
  std::memcpy(item.extra, &segment, sizeof segment);
  doc.SetCommandItem(item, 0);
  out.entity = entity;
  out.point = probe[0];
  out.segment = segment;
  return 1;
}

// On entry points[0] is the place of the pick and points[1] the position the copy passes through,
// or whose side it takes. On success the same array holds the result, so it needs room for more
// than the two points passed in. Circles, arcs and ellipses keep their kind when they can be
// treated as flat; other sources become a polyline.
int CHALVCmdExec::ComputeParallel(std::uint16_t& type, PointRecord* points, std::int32_t& count, int byDistance) {
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = ActiveViewOf(doc);
  if (!view || count < 2) return 0;
  // The expansions below work in place and can add many points, hence the full command size
  // instead of the source's own count.
  std::vector<PointRecord> source(CHALVDoc::kCommandMaxPoints);

  // The source: picked once, then kept as the command's item.
  ParallelSource picked{};
  if (!PickParallelSource(doc, *view, points[0], picked)) return 0;
  const std::int32_t entity = picked.entity;
  const std::int32_t segment = picked.segment;
  const unsigned sourceType = doc.GetEntityType(entity);
  type = static_cast<std::uint16_t>(sourceType);
  std::int32_t n = 0;
  doc.GetEntityPoints(entity, source.data(), n, CHALVDoc::kCommandMaxPoints);
  PointRecord* s = source.data();

  const bool flatDrawing = DocumentIs2D(doc);
  // Copied because points is overwritten with the result.
  PointRecord position = points[1];
  if (flatDrawing) position.z = view->snapDepth2D;

  // After an expansion, n counts the points of the polyline, and the picked segment is used as an
  // index into those points.
  if (sourceType == kEntCurve) ExpandSplineCurve(s, n, nullptr, kCurveBudget);
  if (sourceType == kEntBezier) ExpandBezierPoints(s, n, kBezierPoints);
  if (sourceType == kEntBezierCurve) ExpandBezierChain(s, n, kBezierPoints);

  if (sourceType == kEntCircleArc && n >= 2) {
    PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
    // Only a 2-D drawing can leave this false, since a 3-D source is turned into its own plane
    // first. An arc that is not flat is expanded below and offset as a polyline.
    bool flat = ZWithin(s, n, kFlatTolerance);
    if (!flatDrawing) {
      PolygonPlaneRotation(s, n, &rotation, 1);
      RotatePointsToPlane(s, n, rotation, 1, 0.0);
      RotatePointToPlane(&position, rotation);
      flat = true;
    }
    if (flat) {
      const double r = std::hypot(s[1].x - s[0].x, s[1].y - s[0].y);
      const OffsetRequest request{position.x, position.y, byDistance != 0, ParallelDistance()};
      const double radius = ConcentricRadius(s[0].x, s[0].y, r, request);
      // Refuses a negative result radius, and a source whose own radius is zero.
      if (radius < 0.0 || !(r > 0.0)) return 0;
      // A missing third point, or one equal to the second, marks a full circle.
      const bool fullCircle = n < 3 || SamePointXYZ(s[1], s[2]);
      PointRecord ends[3] = {s[0], s[1], n < 3 ? s[1] : s[2]};
      ConcentricDefinition(ends, fullCircle, radius, position.z, points);
      RotatePointsFromPlane(points, 3, rotation, 1, 0.0);
      int defined = 3;
      const int ok = fullCircle ? DefineCircleCenterOutside(points, defined) : DefineArcCenterBeginEnd(points, defined);
      if (!ok) return 0;
      count = defined;
      return 1;
    }
    ExpandArc(s, n, kArcStepsPerPi);
  }
  if ((sourceType == kEntEllipse || sourceType == kEntEllipseArc) && n >= kEllipseDefinitionPoints) {
    PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
    bool flat = ZWithin(s, kEllipseDefinitionPoints, kFlatTolerance);
    if (!flatDrawing) {
      PolygonPlaneRotation(s, kEllipseDefinitionPoints, &rotation, 1);
      RotatePointsToPlane(s, kEllipseDefinitionPoints, rotation, 1, 0.0);
      RotatePointToPlane(&position, rotation);
      // The picked point goes into the offset together with the definition and the position, so
      // all of them have to be in the same plane coordinates.
      RotatePointToPlane(&picked.point, rotation);
      for (int i = 0; i < kEllipseDefinitionPoints; ++i) s[i].z = position.z;
      flat = true;
    }
    if (flat) {
      const OffsetRequest request{position.x, position.y, byDistance != 0, ParallelDistance()};
      if (!OffsetEllipseDefinition(s, sourceType == kEntEllipseArc, picked.point.x, picked.point.y, request)) return 0;
      for (int i = 0; i < kEllipseDefinitionPoints; ++i) points[i] = s[i];
      if (!flatDrawing) RotatePointsFromPlane(points, kEllipseDefinitionPoints, rotation, 1, 0.0);
      count = kEllipseDefinitionPoints;
      return 1;
    }
  }
  // Reached by an ellipse that is not flat in a 2-D drawing, or by one with too few definition
  // points.
  if (sourceType == kEntEllipse || sourceType == kEntEllipseArc) {
    if (!ExpandEllipse(static_cast<int>(sourceType), s, n, kArcStepsPerPi)) return 0;
  }

  // Everything else is offset as a polyline.
  type = sourceType == kEntPlane ? kEntPlane : kEntVector;
  if (n < 2) return 0;
  int k = std::clamp(segment, 0, n - 2);
  if (flatDrawing) {
    int kept = 0;
    for (int i = 0; i < n; ++i) {
      // Points that differ only in z coincide once flattened, and a segment without length has no
      // normal to offset along. Each point dropped at or before the picked segment lowers k: with
      // segment 3 and point 2 repeating point 1, k becomes 2.
      if (kept > 0 && s[i].x == s[kept - 1].x && s[i].y == s[kept - 1].y) {
        if (i <= segment) --k;
        continue;
      }
      s[kept] = s[i];
      s[kept].z = view->snapDepth2D;
      ++kept;
    }
    n = kept;
    if (n < 2) {
      count = 0;
      return 0;
    }
    k = std::clamp(k, 0, n - 2);
  }
  const bool closed = n >= 3 && SamePointXYZ(s[0], s[n - 1]);
  // The repeated last point is dropped so that n counts distinct corners; it is added again after
  // the offset.
  if (closed) {
    --n;
    k = std::clamp(k, 0, std::max(0, n - 2));
  }
  if (n < 2) return 0;

  // Work in the source's plane (the identity when it spans none), the copy
  // at the position point's depth there.
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};
  if (!flatDrawing) {
    PolygonPlaneRotation(s, n, &rotation, 1);
    RotatePointsToPlane(s, n, rotation, 1, 0.0);
    RotatePointToPlane(&position, rotation);
  }
  const double depth = position.z;
  const bool useDistance = byDistance != 0;
  const double distance = ParallelDistance();
  // One slot more than the corners, for the repeated first point of a closed outline.
  std::vector<Vec2> o(static_cast<std::size_t>(n) + 1);
  auto S = [&](int i) { return XY(s[i]); };

  // Walks from the picked segment to the end. Only the first step uses the position point; later
  // ones use the joint just found, which already lies on the offset of the segment at hand and so
  // passes on side and distance. The loop runs at least once, so a two-point line is handled too.
  for (int i = k; i <= std::max(k, n - 3); ++i) {
    const Vec2 reference = i == k ? XY(position) : o[static_cast<std::size_t>(i)];
    const Vec2 after = i + 2 >= n ? S(i + 1) : S(i + 2);
    const OffsetJoint j = JoinOffsets(S(i), S(i + 1), after, reference, useDistance, distance);
    o[static_cast<std::size_t>(i) + 1] = j.joint;
    if (i == k) o[static_cast<std::size_t>(k)] = j.firstStart;
    if (i == n - 3) o[static_cast<std::size_t>(n) - 1] = j.secondEnd;
  }
  // Walks back from the picked segment to the start with the segments reversed. The normal and the
  // sign of the side flip together, so the copy stays on the same side. The first step replaces
  // the plain end left in o[k] with a proper joint.
  for (int i = k; i >= 1; --i) {
    const Vec2 reference = i == k ? XY(position) : o[static_cast<std::size_t>(i) + 1];
    const OffsetJoint j = JoinOffsets(S(i + 1), S(i), S(i - 1), reference, useDistance, distance);
    o[static_cast<std::size_t>(i)] = j.joint;
    if (i == n - 2) o[static_cast<std::size_t>(n) - 1] = j.firstStart;
    if (i == 1) o[0] = j.secondEnd;
  }
  int outCount = n;
  if (closed) {
    // The walks leave the first and last corners as plain segment ends, so the closing segment is
    // joined here. The first corner must come before the last, which uses the new o[0] as its
    // reference.
    o[static_cast<std::size_t>(n)] = JoinOffsets(S(1), S(0), S(n - 1), o[1], useDistance, distance).joint;
    o[0] = o[static_cast<std::size_t>(n)];
    o[static_cast<std::size_t>(n) - 1] =
        JoinOffsets(S(0), S(n - 1), S(n - 2), o[0], useDistance, distance).joint;
    outCount = n + 1;
  }
  // The closing point, at index n, takes its record from the first source point.
  for (int i = 0; i < outCount; ++i) points[i] = At(s[i < n ? i : 0], o[static_cast<std::size_t>(i)], depth);
  if (!flatDrawing) RotatePointsFromPlane(points, outCount, rotation, 1, 0.0);
  count = outCount;
  return 1;
}

// The caller's points are overwritten with the parallel's. The command id only fills type until
// ComputeParallel replaces it with the entity type to add.
int CHALVCmdExec::ParallelLine(std::uint16_t commandId, PointRecord* points, std::int32_t count, int byDistance) {
  std::uint16_t type = commandId;
  std::int32_t n = count;
  if (!ComputeParallel(type, points, n, byDistance)) return 0;
  return m_pDocument->AddEntity(type, points, n, std::string(), 1) == 1 ? 1 : 0;
}
