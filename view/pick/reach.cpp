#include "view/pick/reach.h"

#include <algorithm>
#include <cmath>

#include "core/entitytypes.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

// Relative allowance for the rounding of the projection and the distance
// measures against the exact arithmetic the bound stands for.
constexpr double kRoundingMargin = 1e-9;

double Gap(double value, double lo, double hi) { return std::max({lo - value, 0.0, value - hi}); }

}  // namespace

ReachBound::ReachBound(const CHALVView& view, const PointRecord& probe, bool viewMode)
    : viewMode_(viewMode), probe_(probe) {
  if (!viewMode_) return;
  std::copy(std::begin(view.worldToView), std::end(view.worldToView), matrix_);
  // A parallel view never divides; otherwise only a matrix whose w row is
  // (0, 0, 0, 1) keeps every point's w at 1.
  const double* m = matrix_;
  affine_ = view.currentView.viewProj != 0 || (m[12] == 0.0 && m[13] == 0.0 && m[14] == 0.0 && m[15] == 1.0);
  offset_[0] = view.printOffset[0] + view.currentView.panOffset[0];
  offset_[1] = view.printOffset[1] + view.currentView.panOffset[1];
  PointRecord v{};
  view.WorldToView(probe, v);
  probeView_[0] = v.x;
  probeView_[1] = v.y;
}

bool ReachBound::Load(const CHALVDoc& doc, const EntityRecord& record) {
  if (record.entityType == kEntGridHeader || record.firstPoint < 0) return false;
  PointRecord corners[2];
  doc.GetPoints(corners, 2, record.firstPoint + record.pointCount);
  lo_ = corners[0];
  hi_ = corners[1];
  return lo_.x <= hi_.x && lo_.y <= hi_.y && lo_.z <= hi_.z;
}

bool ReachBound::Holds(const PointRecord* points, int count) const {
  for (int i = 0; i < count; ++i) {
    const PointRecord& p = points[i];
    if (!(p.x >= lo_.x && p.x <= hi_.x && p.y >= lo_.y && p.y <= hi_.y && p.z >= lo_.z && p.z <= hi_.z))
      return false;
  }
  return true;
}

double ReachBound::Below() const {
  double gapX = 0.0, gapY = 0.0, gapZ = 0.0, scale = 0.0;
  if (viewMode_) {
    if (!affine_) return 0.0;
    // The box's centre and half sizes taken through the x and y rows of the
    // projection: the view rectangle every point of the box projects into.
    const double centre[3] = {(lo_.x + hi_.x) * 0.5, (lo_.y + hi_.y) * 0.5, (lo_.z + hi_.z) * 0.5};
    const double half[3] = {(hi_.x - lo_.x) * 0.5, (hi_.y - lo_.y) * 0.5, (hi_.z - lo_.z) * 0.5};
    double mid[2], reach[2];
    for (int row = 0; row < 2; ++row) {
      mid[row] = matrix_[4 * row + 3] - offset_[row];
      reach[row] = 0.0;
      for (int axis = 0; axis < 3; ++axis) {
        const double e = matrix_[4 * row + axis];
        mid[row] += e * centre[axis];
        reach[row] += std::fabs(e) * half[axis];
      }
      scale += std::fabs(mid[row]) + reach[row] + std::fabs(probeView_[row]) + std::fabs(matrix_[4 * row + 3]) +
               std::fabs(offset_[row]);
    }
    gapX = Gap(probeView_[0], mid[0] - reach[0], mid[0] + reach[0]);
    gapY = Gap(probeView_[1], mid[1] - reach[1], mid[1] + reach[1]);
  } else {
    gapX = Gap(probe_.x, lo_.x, hi_.x);
    gapY = Gap(probe_.y, lo_.y, hi_.y);
    gapZ = Gap(probe_.z, lo_.z, hi_.z);
    scale = std::fabs(probe_.x) + std::fabs(probe_.y) + std::fabs(probe_.z) + std::fabs(lo_.x) + std::fabs(lo_.y) +
            std::fabs(lo_.z) + std::fabs(hi_.x) + std::fabs(hi_.y) + std::fabs(hi_.z);
  }
  const double distance = std::sqrt(gapX * gapX + gapY * gapY + gapZ * gapZ);
  return std::max(distance - kRoundingMargin * (scale + 1.0), 0.0);
}
