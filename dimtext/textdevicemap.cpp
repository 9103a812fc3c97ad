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

// Both device axes are worked side by side: lane 0 x, lane 1 y.
using AxisPair = double __attribute__((vector_size(16)));
using WholePair = std::int32_t __attribute__((vector_size(8)));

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

inline bool PlaneDeviceMap::Composed(const platform::GlyphPoint& plane, std::int32_t* pixel) const {
  const AxisPair along{m_along[0], m_along[1]}, across{m_across[0], m_across[1]};
  const AxisPair offset{m_offset[0], m_offset[1]};
  const AxisPair v = along * plane.x + across * plane.y + offset;
  // Truncated toward zero, as client coordinates are; a value beyond the
  // 32-bit range, or not finite, comes back as the lowest value and fails
  // the test below.
  const WholePair whole = __builtin_convertvector(v, WholePair);
  const AxisPair apart = v - __builtin_convertvector(whole, AxisPair);
  // A world coordinate sums three plane terms, each at most the largest of
  // the point's coordinates and the depth.
  const double reach = std::max(std::fabs(plane.x), std::fabs(plane.y));
  const AxisPair margin = AxisPair{m_marginPerReach[0], m_marginPerReach[1]} * reach +
                          AxisPair{m_marginFixed[0], m_marginFixed[1]};
  // |apart| must lie in [margin, 1 - margin]: clear of both whole numbers.
  const AxisPair square = apart * apart;
  const auto clear = (square >= margin * margin) & (square <= (1.0 - margin) * (1.0 - margin));
  pixel[0] = whole[0];
  pixel[1] = whole[1];
  return clear[0] && clear[1];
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
    std::int32_t pixel[2] = {};
    if (Composed(plane[i], pixel)) {
      x = pixel[0];
      y = pixel[1];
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
    platform::IntPoint c{};
    std::int32_t pixel[2] = {};
    if (m_composed && Composed(plane[i], pixel)) {
      c = platform::IntPoint{pixel[0], pixel[1]};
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
