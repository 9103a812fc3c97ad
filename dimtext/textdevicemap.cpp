#include "dimtext/textdevicemap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/saturate.h"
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
    m_rowMagnitude[axis] = std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]);
    m_constantMagnitude[axis] = std::fabs(row[3]) + std::fabs(view->printOffset[axis]) +
                                std::fabs(view->currentView.panOffset[axis]);
  }
  m_composed = true;
}

PointRecord PlaneDeviceMap::ToWorld(const PointRecord& plane) const {
  PointRecord world = plane;
  RotatePointFromPlane(&world, m_rotation);
  return world;
}

double PlaneDeviceMap::Reach(const PointRecord* plane, int count) const {
  double reach = std::fabs(m_depth);
  for (int i = 0; i < count; ++i) reach = std::max({reach, std::fabs(plane[i].x), std::fabs(plane[i].y)});
  return reach;
}

double PlaneDeviceMap::Margin(int axis, double reach) const {
  // A world coordinate sums three plane terms, each at most reach.
  return kRelativeMargin * (m_rowMagnitude[axis] * 3.0 * reach + m_constantMagnitude[axis] + 1.0);
}

bool PlaneDeviceMap::Composed(int axis, const PointRecord& plane, double margin, double* out) const {
  const double v = m_along[axis] * plane.x + m_across[axis] * plane.y + m_offset[axis];
  const double fraction = v - std::floor(v);
  // Also false for values that are not finite.
  if (!(std::fabs(v) < kComposedLimit && fraction >= margin && fraction <= 1.0 - margin)) return false;
  *out = v;
  return true;
}

void PlaneDeviceMap::Project(const PointRecord* plane, int count, ProjectedPoint* out) const {
  if (count <= 0) return;
  if (!m_composed) {
    thread_local std::vector<PointRecord> world;
    world.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) world[static_cast<std::size_t>(i)] = ToWorld(plane[i]);
    if (m_view) ProjectForDrawing(*m_view, world.data(), count, out);
    return;
  }
  const double reach = Reach(plane, count);
  const double marginX = Margin(0, reach), marginY = Margin(1, reach);
  for (int i = 0; i < count; ++i) {
    double x = 0.0, y = 0.0;
    if (Composed(0, plane[i], marginX, &x) && Composed(1, plane[i], marginY, &y)) {
      // A parallel view has no near cut, which alone reads h.
      out[i] = ProjectedPoint{std::trunc(x), std::trunc(y), {0.0, 0.0, 0.0, 1.0}, true, plane[i].flag};
    } else {
      PointRecord world = ToWorld(plane[i]);
      ProjectForDrawing(*m_view, &world, 1, &out[i]);
    }
  }
}

void PlaneDeviceMap::ToClient(const PointRecord* plane, int count, platform::IntPoint* out) const {
  if (count <= 0 || !m_view) return;
  if (!m_composed) {
    for (int i = 0; i < count; ++i) {
      PointRecord world = ToWorld(plane[i]);
      m_view->WorldToClientArray(&world, &out[i], 1);
    }
    return;
  }
  const double reach = Reach(plane, count);
  const double marginX = Margin(0, reach), marginY = Margin(1, reach);
  for (int i = 0; i < count; ++i) {
    double x = 0.0, y = 0.0;
    if (Composed(0, plane[i], marginX, &x) && Composed(1, plane[i], marginY, &y)) {
      out[i] = platform::IntPoint{SaturateToInt32(x), SaturateToInt32(y)};
    } else {
      PointRecord world = ToWorld(plane[i]);
      m_view->WorldToClientArray(&world, &out[i], 1);
    }
  }
}
