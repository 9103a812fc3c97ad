#include "dimtext/textdevicemap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "view/halvview.h"

namespace {

// The composed and the general sums of a coordinate each stray from the
// exact value by a few units in the last place of the largest term summed;
// this margin, relative to those terms, lies far beyond that.
constexpr double kRelativeMargin = 1e-9;
// Beyond this the truncation to a client coordinate saturates: left to the
// general path.
constexpr double kComposedLimit = 1073741824.0;

}  // namespace

PlaneDeviceMap::PlaneDeviceMap(const CHALVView* view, const PlaneRotation& rotation, double depth)
    : m_view(view), m_rotation(rotation), m_depth(depth) {
  if (!view || view->currentView.viewProj == 0) return;
  // The world point of plane (x, y) is x * along + y * across + base.
  double along[3] = {1.0, 0.0, 0.0}, across[3] = {0.0, 1.0, 0.0}, base[3] = {0.0, 0.0, depth};
  RotateXYZFromPlane(&along[0], &along[1], &along[2], rotation);
  RotateXYZFromPlane(&across[0], &across[1], &across[2], rotation);
  RotateXYZFromPlane(&base[0], &base[1], &base[2], rotation);
  const double* m = view->worldToView;
  for (int axis = 0; axis < 2; ++axis) {
    const double* row = m + 4 * axis;
    const double shift = view->printOffset[axis] + view->currentView.panOffset[axis];
    m_along[axis] = row[0] * along[0] + row[1] * along[1] + row[2] * along[2];
    m_across[axis] = row[0] * across[0] + row[1] * across[1] + row[2] * across[2];
    m_offset[axis] = row[0] * base[0] + row[1] * base[1] + row[2] * base[2] + row[3] - shift;
    const double rowMagnitude = std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]);
    const double constantMagnitude = std::fabs(row[3]) + std::fabs(view->printOffset[axis]) +
                                     std::fabs(view->currentView.panOffset[axis]);
    m_marginPerReach[axis] = kRelativeMargin * rowMagnitude * 3.0;
    m_marginFixed[axis] = kRelativeMargin * (rowMagnitude * 3.0 * std::fabs(depth) + constantMagnitude + 1.0);
  }
  m_composed = true;
}

PointRecord PlaneDeviceMap::ToWorld(const platform::GlyphPoint& plane) const {
  PointRecord world{plane.x, plane.y, m_depth, 0.0, 0};
  RotatePointFromPlane(&world, m_rotation);
  return world;
}

namespace {

// v truncated toward zero, as client coordinates are, into whole; false when
// v lies within margin of either whole number around it (or is not finite).
inline bool TruncatedClear(double v, double margin, double& whole) {
  if (!(std::fabs(v) < kComposedLimit)) return false;
  whole = static_cast<double>(static_cast<std::int64_t>(v));
  // |v - whole| lies in [0, 1): clear of both ends by margin.
  return std::fabs(std::fabs(v - whole) - 0.5) <= 0.5 - margin;
}

// Project's dropping of repeated points on points already projected: only
// points in front of the near cut, and followed by one, go, as the cut
// reads the homogeneous values of its ends.
int DropRepeatedPoints(ProjectedPoint* points, int count) {
  if (count < 2) return count;
  int kept = 1;
  // Written every time and kept by the count (no branch on the data).
  for (int i = 1; i + 1 < count; ++i) {
    const ProjectedPoint last = points[kept - 1];
    const ProjectedPoint p = points[i];
    const bool repeats = p.x == last.x && p.y == last.y && last.front && p.front && points[i + 1].front;
    points[kept] = p;
    kept += repeats ? 0 : 1;
  }
  points[kept++] = points[count - 1];
  return kept;
}

}  // namespace

inline bool PlaneDeviceMap::Composed(const platform::GlyphPoint& plane, double& x, double& y) const {
  // A world coordinate sums three plane terms, each at most the largest of
  // the point's coordinates and the depth.
  const double reach = std::max(std::fabs(plane.x), std::fabs(plane.y));
  const double vx = m_along[0] * plane.x + m_across[0] * plane.y + m_offset[0];
  const double vy = m_along[1] * plane.x + m_across[1] * plane.y + m_offset[1];
  return TruncatedClear(vx, m_marginPerReach[0] * reach + m_marginFixed[0], x) &&
         TruncatedClear(vy, m_marginPerReach[1] * reach + m_marginFixed[1], y);
}

int PlaneDeviceMap::Project(const platform::GlyphPoint* plane, int count, ProjectedPoint* out,
                            bool dropRepeats) const {
  if (count <= 0) return 0;
  if (!m_composed) {
    thread_local std::vector<PointRecord> world;
    world.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) world[static_cast<std::size_t>(i)] = ToWorld(plane[i]);
    if (m_view) ProjectForDrawing(*m_view, world.data(), count, out);
    return dropRepeats ? DropRepeatedPoints(out, count) : count;
  }
  // Every point is written and kept by the count (no branch on the data); a
  // parallel view puts every point in front.
  int kept = 0;
  double lastX = 0.0, lastY = 0.0;
  for (int i = 0; i < count; ++i) {
    double x = 0.0, y = 0.0;
    if (Composed(plane[i], x, y)) {
      // A parallel view has no near cut, which alone reads h.
      out[kept] = ProjectedPoint{x, y, {0.0, 0.0, 0.0, 1.0}, true, 0};
    } else {
      PointRecord world = ToWorld(plane[i]);
      ProjectForDrawing(*m_view, &world, 1, &out[kept]);
      x = out[kept].x;
      y = out[kept].y;
    }
    const bool repeats = dropRepeats && kept > 0 && i + 1 < count && x == lastX && y == lastY;
    kept += repeats ? 0 : 1;
    lastX = x;
    lastY = y;
  }
  return kept;
}

int PlaneDeviceMap::ToClient(const platform::GlyphPoint* plane, int count, platform::IntPoint* out,
                             bool dropRepeats) const {
  if (count <= 0 || !m_view) return 0;
  int kept = 0;
  platform::IntPoint last{};
  for (int i = 0; i < count; ++i) {
    double x = 0.0, y = 0.0;
    platform::IntPoint c{};
    if (m_composed && Composed(plane[i], x, y)) {
      c = platform::IntPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    } else {
      PointRecord world = ToWorld(plane[i]);
      m_view->WorldToClientArray(&world, &c, 1);
    }
    out[kept] = c;
    const bool repeats = dropRepeats && kept > 0 && i + 1 < count && c == last;
    kept += repeats ? 0 : 1;
    last = c;
  }
  return kept;
}
