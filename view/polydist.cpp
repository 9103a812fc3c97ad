/*
 * Measures how near polylines come to a probe and picks the hatch, bitmap or symbol whose outline
 * surrounds a point. The two nearest-point routines share a running best across calls: negative
 * means nothing found yet, an accepted candidate lowers it, and 0 ends the search.
 * PickEntityInside filters the entities by type and flags, has RegionPolygons build their
 * outlines, drops those that do not contain the probe in the view, and measures the others. The
 * output points change only together with best, so they belong to the nearest outline so far.
 */
#include "view/polydist.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr double kEdgeBand = 0.05;  // view units: a probe this near an edge crossing is outside

// Whether the pick list refuses the candidate at position index (0 for the
// first point, i - 1 for segment i).
bool Refused(const PolylineOwner& owner, std::int32_t index) {
  if (!owner.pickList) return false;
  const CHALVDoc& doc = *owner.pickList;
  const unsigned type = doc.GetEntityType(owner.entity);
  // For these curves one entry in the pick list refuses the entity at every index. Other types are
  // refused only at the listed position, and a grid row must match in both column and segment.
  const bool wholeEntity = type == kEntEllipse || type == kEntEllipseArc || type == kEntCircleArc;
  CHALVDoc::PickListEntry e;
  for (std::int32_t n = 0; doc.GetPickListEntry(n, e); ++n) {
    if (e.entity != owner.entity) continue;
    if (wholeEntity) return true;
    if (type == kEntGridRow) {
      if (e.pointIndex == owner.subIndex && e.part == index) return true;
    } else if (e.pointIndex == index) {
      return true;
    }
  }
  return false;
}

// A negative best accepts any distance. The strict comparison keeps the earlier candidate on a
// tie.
bool Better(double d, double best) { return best < 0.0 || d < best; }

void WriteEnds(PointRecord* out, const PointRecord* points, int count, int segment, bool withEnds) {
  if (!withEnds) return;
  out[1] = points[segment];
  // The clamp serves a polyline of a single point, where both ends become that point.
  out[2] = points[std::min(segment + 1, count - 1)];
}

struct Candidate {
  double distance;
  PointRecord point;
};

// Takes the candidate when it is strictly nearer and not refused.
bool Offer(const Candidate& c, int index, const PolylineOwner& owner, PointRecord* out, double& best) {
  // The distance is compared first, so the pick list is walked only for candidates that would win.
  // A refused one leaves best and out as they were, and a farther candidate can still be taken.
  if (!Better(c.distance, best) || Refused(owner, index)) return false;
  best = c.distance;
  out[0] = c.point;
  return true;
}

// The nearer of a segment's two ends, at its distance.
Candidate NearerEnd(const PointRecord& a, double da, const PointRecord& b, double db) {
  return da < db ? Candidate{da, a} : Candidate{db, b};
}

double Distance3D(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

int NearestPointOnPolylineView(const CHALVView& view, PointRecord* points, int count, double px, double py,
                               PointRecord* out, double& best, bool withEnds, const PolylineOwner& owner) {
  if (!points || count <= 0 || !out) return -1;
  // Overwrites the caller's points with view coordinates; the ends written at the finish are
  // therefore view points too.
  view.WorldToViewArray(points, points, count, false);
  int found = -1;
  auto dist = [&](const PointRecord& p) { return std::hypot(p.x - px, p.y - py); };
  // Offering the first point by itself lets a list of one point be found, as the loop below needs
  // two.
  if (Offer({dist(points[0]), points[0]}, 0, owner, out, best)) found = 0;
  for (int i = 1; i < count && best != 0.0; ++i) {
    const PointRecord& a = points[i - 1];
    const PointRecord& b = points[i];
    // A segment seen end on has no length in the view, and the depth ratio below would divide by
    // zero.
    if (a.x == b.x && a.y == b.y) continue;
    double fx = 0.0, fy = 0.0;
    Candidate c{};
    if (ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, px, py, &fx, &fy) != 0) {
      // Depth along the segment: by x, or by y when it runs straight up.
      const double t = a.x != b.x ? (fx - a.x) / (b.x - a.x) : (fy - a.y) / (b.y - a.y);
      // Copying b first fills the fields other than x, y and z, which are then replaced by the
      // foot.
      c.point = b;
      c.point.x = fx;
      c.point.y = fy;
      c.point.z = a.z + t * (b.z - a.z);
      c.distance = std::hypot(fx - px, fy - py);
    } else {
      c = NearerEnd(a, dist(a), b, dist(b));
    }
    if (Offer(c, i - 1, owner, out, best)) found = i - 1;
  }
  if (found >= 0) WriteEnds(out, points, count, found, withEnds);
  return found;
}

int NearestPointOnPolyline3D(const PointRecord* points, int count, const PointRecord& probe, PointRecord* out,
                             double& best, bool withEnds, const PolylineOwner& owner) {
  if (!points || count <= 0 || !out) return -1;
  int found = -1;
  if (Offer({Distance3D(points[0], probe), points[0]}, 0, owner, out, best)) found = 0;
  for (int i = 1; i < count && best != 0.0; ++i) {
    const PointRecord& a = points[i - 1];
    const PointRecord& b = points[i];
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double length2 = dx * dx + dy * dy + dz * dz;
    if (length2 == 0.0) continue;
    Candidate c{};
    double nx = 0.0, ny = 0.0, nz = 0.0;
    if (PlaneNormalFrom3Points(a, b, probe, &nx, &ny, &nz, 1) != 0) {
      // The probe lies on the segment's line (or on an end).
      if (PointWithinBox(a.x, a.y, a.z, b.x, b.y, b.z, probe.x, probe.y, probe.z)) {
        c = {0.0, probe};
      } else {
        c = NearerEnd(a, Distance3D(a, probe), b, Distance3D(b, probe));
      }
    } else {
      // Foot of the perpendicular in the plane of a, b and the probe.
      const double t = ((probe.x - a.x) * dx + (probe.y - a.y) * dy + (probe.z - a.z) * dz) / length2;
      if (t >= 0.0 && t <= 1.0) {
        c.point = b;
        c.point.x = a.x + t * dx;
        c.point.y = a.y + t * dy;
        c.point.z = a.z + t * dz;
        c.distance = Distance3D(c.point, probe);
      } else {
        c = NearerEnd(a, Distance3D(a, probe), b, Distance3D(b, probe));
      }
    }
    if (Offer(c, i - 1, owner, out, best)) found = i - 1;
  }
  if (found >= 0) WriteEnds(out, points, count, found, withEnds);
  return found;
}

int PointInViewPolygon(const CHALVView& view, const PointRecord* points, int count, double x, double y) {
  if (!points || count < 3) return 0;
  // Works on a copy, because PickEntityInside goes on to measure the same polygon and needs it in
  // world coordinates.
  std::vector<PointRecord> v(points, points + count);
  view.WorldToViewArray(v.data(), v.data(), count, false);
  if (v.front().x != v.back().x || v.front().y != v.back().y) v.push_back(v.front());
  int crossings = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const PointRecord& a = v[i - 1];
    const PointRecord& b = v[i];
    // An end exactly at x counts as not beyond it, so a corner shared by two edges is not counted
    // twice when the outline passes through x there. Edges with equal x at both ends are skipped
    // as well, which keeps the division below from dividing by zero.
    if ((a.x > x) == (b.x > x)) continue;
    const double edgeY = a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
    if (std::fabs(edgeY - y) <= kEdgeBand) return 0;
    // Counts the edges crossed by a ray towards +y; an odd number means inside. In a square from 0
    // to 10 the probe (5, 5) has crossings at y 0 and 10, and only the second lies above it.
    if (edgeY > y) ++crossings;
  }
  return crossings % 2;
}

void SymbolBoxFaces(const PointRecord* corners, PointRecord (*faces)[kSymbolFacePoints]) {
  // Corner order of ExpandSymbolFrame: 0 origin, 1 +x, 2 +y, 3 +z, 4 +x+y+z,
  // 5 +x+y, 6 +y+z, 7 +x+z.
  static constexpr int kFaces[kSymbolBoxFaces][4] = {{0, 1, 5, 2}, {6, 3, 7, 4}, {2, 5, 4, 6},
                                                     {0, 1, 7, 3}, {0, 2, 6, 3}, {1, 5, 4, 7}};
  for (int f = 0; f < kSymbolBoxFaces; ++f) {
    for (int i = 0; i < 4; ++i) faces[f][i] = corners[kFaces[f][i]];
    // The first corner is repeated because the nearest-point routines do not close an outline
    // themselves.
    faces[f][4] = faces[f][0];
  }
}

namespace {

// The closed polygons that make up the region of a hatch, bitmap or symbol.
std::vector<std::vector<PointRecord>> RegionPolygons(const CHALVView& view, const CHALVDoc& doc, std::int32_t entity,
                                                     unsigned type) {
  std::vector<std::vector<PointRecord>> polygons;
  if (type == kEntBitmap) {
    PointRecord box[8];
    doc.GetTextBoxPoints(const_cast<CHALVView*>(&view), entity, box);
    polygons.push_back({box[0], box[1], box[2], box[3], box[0]});
    return polygons;
  }
  std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  // The limit leaves eight records of the buffer free, since ExpandSymbolFrame below works in
  // place.
  doc.GetEntityPoints(entity, p.data(), n, PointWorkBuffer::kCapacity - 8);
  if (type == kEntHatch) {
    // The hatch's last point is not taken into the outline, so a hatch needs at least two points
    // to give a polygon.
    if (n > 1) polygons.emplace_back(p.begin(), p.begin() + (n - 1));
    return polygons;
  }
  int count = n;
  ExpandSymbolFrame(p.data(), count);
  // A frame that does not expand to eight corners has no faces and cannot be picked.
  if (count < 8) return polygons;
  PointRecord faces[kSymbolBoxFaces][kSymbolFacePoints];
  SymbolBoxFaces(p.data(), faces);
  for (const auto& face : faces) polygons.emplace_back(std::begin(face), std::end(face));
  return polygons;
}

bool InTypeList(const char* codes, unsigned type) {
  for (const char* c = codes; c && *c; ++c)
    if (static_cast<unsigned char>(*c) == type) return true;
  return false;
}

}  // namespace

std::int32_t PickEntityInside(const CHALVView& view, PointRecord* point, std::int32_t* pointIndex, std::int32_t flags,
                              const char* typeCodes, const CHALVDoc* pickList, bool viewMode) {
  const CHALVDoc* doc = view.GetDocument();
  if (!doc || !point) return -1;
  if (pointIndex) *pointIndex = 0;
  const bool withEnds = (flags & kPickWithEnds) != 0;
  PointRecord probeView{};
  view.WorldToView(*point, probeView);
  const PointRecord probe = *point;
  double best = -1.0;
  PointRecord out[3]{};
  std::int32_t found = -1;
  std::int32_t segment = 0;
  for (std::int32_t k = 0; k < doc->GetEntityCount() && best != 0.0; ++k) {
    EntityRecord r;
    doc->GetEntityRecord(k, r);
    if (!InTypeList(typeCodes, r.entityType) || !PassesPickFilter(*doc, r, flags & ~kPickGridCells)) continue;
    const PolylineOwner owner{pickList, k, 0};
    for (auto& polygon : RegionPolygons(view, *doc, k, r.entityType)) {
      const int count = static_cast<int>(polygon.size());
      // Containment is decided in the view projection in both modes. It must come before the
      // measuring, which in view mode overwrites the polygon with view coordinates. Each face of a
      // symbol is tested by itself.
      if (!PointInViewPolygon(view, polygon.data(), count, probeView.x, probeView.y)) continue;
      const int s = viewMode ? NearestPointOnPolylineView(view, polygon.data(), count, probeView.x, probeView.y, out,
                                                         best, withEnds, owner)
                             : NearestPointOnPolyline3D(polygon.data(), count, probe, out, best, withEnds, owner);
      // A result of 0 or more means that this polygon improved on best, so entity, segment and out
      // stay in step.
      if (s >= 0) {
        found = k;
        segment = s;
      }
    }
  }
  // On a miss the caller's point is unchanged, and pointIndex, if given, is 0.
  if (found < 0) return -1;
  // With the ends requested, point must have room for three records.
  const int written = withEnds ? 3 : 1;
  for (int i = 0; i < written; ++i) {
    if (viewMode) {
      const double v[3] = {out[i].x, out[i].y, out[i].z};
      double w[3];
      view.ViewToWorld(v, w);
      out[i].x = w[0];
      out[i].y = w[1];
      out[i].z = w[2];
    }
    point[i] = out[i];
  }
  if (pointIndex) *pointIndex = segment;
  return found;
}
