// Whether a point lies inside a solid: rays from the point are counted
// against the solid's faces, a ray that grazes an edge or a face is given
// up for the next direction, and a doubtful ray is checked against the
// opposite one.

#include <cmath>
#include <vector>

#include "commands/solid/solid.h"
#include "commands/solid/solid_faces.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"

namespace {

// Decides by parity: a ray that starts inside a solid crosses its faces an odd number of times.
// PointInSolid fetches the cached faces from FacesOf, shoots rays in one direction after another,
// and has CountRayCrossings meet each ray with the faces; the answer is left in m_status. The
// opposite ray reuses the main axis of the first, so that their crossing records can be compared.
// SegmentCrossesFace makes the same kind of test for the single polygon in m_work.
constexpr double kHalfTurnLiteral = 3.1415926535898;
constexpr double kFullTurnLiteral = 6.2831853071796;
constexpr double kRayLength = 1e8;
// The directions are tried on a grid of 0.5 radians first and then on finer ones, each 0.1 less.
constexpr double kFirstStep = 0.5;
constexpr double kStepDecrease = 0.1;
constexpr double kLastStep = 0.2;
constexpr double kCloseCrossing = 0.5;
constexpr int kCrossingsOnly = 3;   // crossing mode: count interior crossings, never stop
constexpr int kContainment = -1;    // crossing mode: count planes whose outline holds the start

// The crossings of one ray nearest and farthest along its main axis.
struct CrossingRecord {
  // Each start value lies at the opposite extreme, so that the first crossing noted replaces both.
  double lowest[3] = {1e8, 1e8, 1e8};
  double highest[3] = {-1e8, -1e8, -1e8};
};

// touch says that a face answered with a code of 2 or more. The walk ends there, so count may fall
// short of the full number.
struct RayCount {
  int count = 0;
  int touch = 0;
  CrossingRecord record;
};

}  // namespace

// One set is kept and rebuilt in place when a part of the key differs, so a reference from an
// earlier call shows the new faces afterwards. Changed solid ids are announced through
// m_solidEpoch, as SectionCut does around its parking.
SolidFaceSet& CHALVSolid::FacesOf(std::int16_t solid, std::int32_t limit) {
  SolidFaceSet::Key key;
  key.solid = solid;
  key.limit = limit;
  key.scale = m_rayScale;
  key.geometry = GeometryStamp(*m_pDocument);
  key.epoch = m_solidEpoch;
  key.doc = m_pDocument;
  if (!m_faces) m_faces = std::make_unique<SolidFaceSet>();
  if (!(m_faces->KeyOf() == key)) m_faces->Build(*m_pDocument, key);
  return *m_faces;
}

// Returns the code of CrossFaceInFrame for the polygon in m_work, or 0 when it has no plane. The
// polygon is turned in place: with restore set, it and the crossing go back to world coordinates,
// otherwise they stay in the frame of m_planeRotation.
int CHALVSolid::SegmentCrossesFace(const double* start, const double* end, double* crossing, int restore,
                                   int orient) {
  crossing[0] = start[0];
  crossing[1] = start[1];
  crossing[2] = start[2];
  if (!ComputeFacePlane(m_planeRotation, orient)) return 0;
  double z0 = 0.0;
  for (std::int32_t i = 1; i <= m_workCount; ++i) {
    RotateXYZToPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], m_planeRotation);
    if (i == 1) z0 = m_work.z[1];
    // Each point takes the height of the first, so a slightly bent outline becomes flat and
    // remains so after turning back.
    m_work.z[i] = z0;
  }
  const int r = CrossFaceInFrame(m_planeRotation, m_work.x, m_work.y, m_workCount, z0, start, end, crossing);
  if (restore) {
    for (std::int32_t i = 1; i <= m_workCount; ++i)
      RotateXYZFromPlane(&m_work.x[i], &m_work.y[i], &m_work.z[i], m_planeRotation);
    RotateXYZFromPlane(&crossing[0], &crossing[1], &crossing[2], m_planeRotation);
  }
  return r;
}

namespace {

// The faces of the solid the segment crosses, walked in index order over
// the faces the segment can reach. Status 28 when a face needs another ray.
int CountRayCrossings(const SolidFaceSet& faces, const double* start, const double* end, int mode, int& axis,
                      RayCount& out, std::vector<std::int32_t>& near) {
  out = RayCount{};
  // An axis outside 1 to 3 asks for the choice to be made here, and the caller gets it back for
  // use with the opposite ray.
  if (axis < 1 || axis > 3) {
    const double dx = std::fabs(end[0] - start[0]), dy = std::fabs(end[1] - start[1]),
                 dz = std::fabs(end[2] - start[2]);
    if (dx > dy && dx > dz)
      axis = 1;
    else if (dy > dx && dy > dz)
      axis = 2;
    else
      axis = 3;
  }
  const int a = axis - 1;
  int status = 0;
  const auto note = [&](const double* p) {
    if (p[a] < out.record.lowest[a]) std::copy(p, p + 3, out.record.lowest);
    if (p[a] > out.record.highest[a]) std::copy(p, p + 3, out.record.highest);
  };
  const std::vector<SolidFace>& all = faces.Faces();
  const auto crossOne = [&](const SolidFace& f, bool& stop) {
    double c[3];
    // The code sorts the result: 0 asks for another ray, a negative one is a miss, 1 is a plain
    // crossing, and 2 or more is a touch. A face without a plane counts as 0.
    const int r = f.hasPlane ? CrossFaceInFrame(f.frame, faces.OutlineX(f), faces.OutlineY(f), f.count, f.z0,
                                                start, end, c)
                             : 0;
    if (r > 0) {
      // Close crossings are compared in world coordinates.
      RotateXYZFromPlane(&c[0], &c[1], &c[2], f.frame);
      note(c);
    }
    // Grazes and touches do not stop the walk in this mode, so the status stays 0.
    if (mode == kCrossingsOnly) {
      if (r == 1) ++out.count;
      return;
    }
    if (r == 0) {
      status = kSolidRayGrazed;
      stop = true;
    } else if (r > 0) {
      ++out.count;
      if (r >= 2) {
        out.touch = 1;
        stop = true;
      }
    }
  };
  if (mode == kContainment) {
    // Planes count when their outline holds the start; grids cells are
    // crossed as by any ray.
    bool stop = false;
    for (std::size_t k = 0; k < all.size() && !stop; ++k) {
      const SolidFace& f = all[k];
      if (!f.isPlane) {
        crossOne(f, stop);
        continue;
      }
      // The start is turned into the plane's frame and its height is ignored, so a point far above
      // the outline still counts as held.
      double s[3] = {start[0], start[1], start[2]};
      RotateXYZToPlane(&s[0], &s[1], &s[2], f.frame);
      if (LocatePointInOutline(faces.OutlineX(f), faces.OutlineY(f), f.count, s[0], s[1]) >= 0) ++out.count;
    }
  } else {
    faces.FacesNear(start, end, near);
    bool stop = false;
    for (std::size_t k = 0; k < near.size() && !stop; ++k) crossOne(all[static_cast<std::size_t>(near[k])], stop);
  }
  if (out.count == 0) {
    const bool startLower = start[a] <= end[a];
    std::copy(startLower ? start : end, (startLower ? start : end) + 3, out.record.lowest);
    std::copy(startLower ? end : start, (startLower ? end : start) + 3, out.record.highest);
  }
  return status;
}

}  // namespace

// m_status becomes 1 for inside and 0 for outside. A point on the surface also sets m_onSurface
// and gives 1 when onSurfaceAnswer is 0, otherwise 0.
void CHALVSolid::PointInSolid(double x, double y, double z, std::int16_t solid, int onSurfaceAnswer,
                              std::int32_t limit, int crossingMode) {
  const SolidFaceSet& faces = FacesOf(solid, limit);
  m_onSurface = false;
  const double p[3] = {x, y, z};
  double theta = 0.0, phi = 0.0, step = kFirstStep;
  bool decided = false;
  int lastCount = 0;
  std::vector<std::int32_t> near;
  for (;;) {
    // theta runs from pole to pole, then phi moves on, and past a full turn the grid gets finer.
    // When the steps are used up, the parity of the last counted ray has to do, or kSolidNoAnswer
    // if every ray grazed.
    if (theta > kHalfTurnLiteral) {
      phi += step;
      theta = 0.0;
      if (phi > kFullTurnLiteral) {
        step -= kStepDecrease;
        phi = step;
        if (step <= kLastStep) {
          m_status = decided ? lastCount % 2 : kSolidNoAnswer;
          return;
        }
      }
    }
    const double f[3] = {x + kRayLength * std::sin(theta) * std::cos(phi),
                         y + kRayLength * std::sin(theta) * std::sin(phi), z + kRayLength * std::cos(theta)};
    // Advanced before the count, so that each continue below moves on to a new direction. The very
    // first ray, with theta 0, points straight along z.
    theta += step;
    int axis = 0;
    RayCount first;
    if (CountRayCrossings(faces, p, f, crossingMode, axis, first, near) == kSolidRayGrazed) continue;
    if (first.count == 0) {
      m_status = 0;
      return;
    }
    decided = true;
    lastCount = first.count;
    const int a = axis - 1;
    const double c = p[a];
    const double lo1 = first.record.lowest[a], hi1 = first.record.highest[a];
    // A crossing within 0.5 of the point on the main axis may be the very surface it lies on. With
    // none that close and no touch, parity settles it: 3 crossings give 1, and 2 give 0.
    if (std::fabs(c - lo1) > kCloseCrossing && std::fabs(c - hi1) > kCloseCrossing && !first.touch) {
      m_status = first.count % 2;
      return;
    }
    // The far end is mirrored through the point: x = 3 and f[0] = 10 give g[0] = -4.
    const double g[3] = {2.0 * x - f[0], 2.0 * y - f[1], 2.0 * z - f[2]};
    RayCount second;
    if (CountRayCrossings(faces, p, g, crossingMode, axis, second, near) == kSolidRayGrazed) continue;
    const double lo2 = second.record.lowest[a], hi2 = second.record.highest[a];
    if (first.touch && second.touch) {
      m_onSurface = true;
      m_status = onSurfaceAnswer == 0 ? 1 : 0;
      return;
    }
    if (second.count == 0) {
      m_status = 0;
      return;
    }
    if (std::fabs(c - lo2) > kCloseCrossing && std::fabs(c - hi2) > kCloseCrossing && !second.touch) {
      m_status = second.count % 2;
      return;
    }
    // The two rays run opposite ways, so crossings that lie on just one side of the point rule out
    // an interior position.
    if ((hi1 < c && hi2 < c) || (lo1 > c && lo2 > c)) {
      m_status = 0;
      return;
    }
    if (second.touch) {
      m_status = first.count % 2;
      return;
    }
    // Equal parities are accepted. If they differ, as with counts of 1 and 2, the next direction
    // is tried.
    if (first.touch || first.count % 2 == second.count % 2) {
      m_status = second.count % 2;
      return;
    }
  }
}
