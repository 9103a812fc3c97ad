/*
 * Answers for a pick whether an entity's extents box lies too far from the probe for its points to
 * matter. The constructor fixes what depends only on the view and the probe; after that each
 * entity goes through Load, then CannotBeat or CannotMeet, both of which rest on Measure. Load
 * must have returned true before the other calls, because they all read the box it stored. The two
 * readers and the layer cache serve the walk over the entities and keep state between calls, so
 * one instance belongs to one walk.
 */
#include "view/pick/reach.h"

#include <algorithm>
#include <cmath>

#include "core/entitytypes.h"
#include "document/blocktable.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

// Relative allowance for the rounding of the projection and the distance
// measures against the exact arithmetic the bound stands for.
constexpr double kRoundingMargin = 1e-9;

// Zero inside the interval, else the distance to its nearer end: 7 against 2 to 5 gives max(-5, 0,
// 2) = 2.
double Gap(double value, double lo, double hi) { return std::max({lo - value, 0.0, value - hi}); }

}  // namespace

ReachBound::ReachBound(const CHALVView& view, const PointRecord& probe, bool viewMode)
    : viewMode_(viewMode), probe_(probe) {
  if (!viewMode_) {
    // World distances need no matrix, so only the probe's own size enters the allowance and the
    // view members stay zero.
    fixedScale_ = std::fabs(probe.x) + std::fabs(probe.y) + std::fabs(probe.z);
    return;
  }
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
  for (int i = 0; i < 16; ++i) absMatrix_[i] = std::fabs(matrix_[i]);
  for (int row = 0; row < 2; ++row) {
    // Taking the offsets off here puts the box's projected centre in the same coordinates as
    // probeView_, which Measure compares it with.
    base_[row] = matrix_[4 * row + 3] - offset_[row];
    // Sizes are added as absolute values, term by term, because a large translation and offset
    // that cancel still leave their rounding behind.
    fixedScale_ += std::fabs(matrix_[4 * row + 3]) + std::fabs(offset_[row]) + std::fabs(probeView_[row]);
  }
}

void LayerStatusSnapshot::Read(std::uint8_t layer) const {
  // The caches are mutable so that the const index operator can fill them. A status_ entry holds
  // no value until known_ is set for its layer.
  status_[layer] = doc_.GetLayerStatus(layer);
  known_[layer] = true;
}

const EntityRecord& RecordRun::At(std::int32_t k) {
  // count_ starts at 0, so the first call always loads a run. The returned reference points into
  // records_ and is overwritten by the next call that leaves the run.
  if (k < first_ || k >= first_ + count_) {
    constexpr std::int32_t kRun = EntityTable::kPerBlock;
    // Runs start at a multiple of the block size: with blocks of 64, entity 130 loads from 128.
    first_ = k - k % kRun;
    // The last run stops at the entity count; the floor of 1 keeps one element to return.
    count_ = std::max(std::min(kRun, doc_.GetEntityCount() - first_), 1);
    records_.resize(static_cast<std::size_t>(count_));
    // The block read is used only when the whole run lies within the table's capacity; otherwise
    // the records come one by one.
    if (first_ + count_ <= doc_.Entities().Capacity()) {
      doc_.Entities().Read(first_, count_, records_.data());
    } else {
      for (std::int32_t i = 0; i < count_; ++i) doc_.GetEntityRecord(first_ + i, records_[static_cast<std::size_t>(i)]);
    }
  }
  return records_[static_cast<std::size_t>(k - first_)];
}

std::int32_t ReadStoredPoints(const CHALVDoc& doc, std::int32_t entity, const EntityRecord& r, PointRecord* out,
                              std::int32_t max, bool& withBox) {
  withBox = false;
  if (r.firstPoint < 0) return 0;  // a grid header owns no points
  const std::int32_t count = std::clamp<std::int32_t>(r.pointCount, 0, std::max(max, 0));
  // The box follows the last point, so it can be read along only if no point was cut off and two
  // slots remain: 4 points with max 6 bring it, with max 5 they do not.
  withBox = count == r.pointCount && count + 2 <= max && r.entityType != kEntGridHeader;
  doc.GetPoints(out, withBox ? count + 2 : count, r.firstPoint);
  if (doc.ApplyAnimatedMatrix(entity, r.entityType, out, count)) withBox = false;
  return count;
}

bool ReachBound::Load(const CHALVDoc& doc, const EntityRecord& record) {
  if (record.entityType == kEntGridHeader || record.firstPoint < 0) return false;
  PointRecord corners[2];
  // The two corners are stored directly behind the entity's own points.
  doc.GetPoints(corners, 2, record.firstPoint + record.pointCount);
  return Load(corners[0], corners[1]);
}

bool ReachBound::Load(const PointRecord& lo, const PointRecord& hi) {
  lo_ = lo;
  hi_ = hi;
  // An inverted box is refused, and so is one with a NaN corner, since every comparison with NaN
  // is false.
  return lo_.x <= hi_.x && lo_.y <= hi_.y && lo_.z <= hi_.z;
}

bool ReachBound::Holds(const PointRecord* points, int count) const {
  for (int i = 0; i < count; ++i) {
    const PointRecord& p = points[i];
    // Written as a negated conjunction so that a NaN coordinate counts as outside. With a count of
    // 0 the answer is true.
    if (!(p.x >= lo_.x && p.x <= hi_.x && p.y >= lo_.y && p.y <= hi_.y && p.z >= lo_.z && p.z <= hi_.z))
      return false;
  }
  return true;
}

bool ReachBound::CannotBeat(double best) const {
  Gaps g;
  if (best < 0.0 || !Measure(g)) return false;
  // The margin is taken off before comparing, so doubt keeps the entity. Gaps of 3 and 4 give 5,
  // which cannot beat 4.9 but may still tie with 5. In view mode z stays 0 and drops out.
  return std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z) - g.margin > best;
}

bool ReachBound::CannotMeet() const {
  Gaps g;
  // One axis with a clear gap is enough to rule out a meeting, so no root is needed.
  return Measure(g) && std::max({g.x, g.y, g.z}) > g.margin;
}

bool ReachBound::Measure(Gaps& g) const {
  double scale = 0.0;
  if (viewMode_) {
    if (!affine_) return false;
    // The box's centre and half sizes taken through the x and y rows of the
    // projection: the view rectangle every point of the box projects into.
    // The rounding of a projected point grows with the sizes of the terms
    // it sums, whatever they cancel to, so the allowance does too.
    const double cx = (lo_.x + hi_.x) * 0.5, cy = (lo_.y + hi_.y) * 0.5, cz = (lo_.z + hi_.z) * 0.5;
    const double hx = (hi_.x - lo_.x) * 0.5, hy = (hi_.y - lo_.y) * 0.5, hz = (hi_.z - lo_.z) * 0.5;
    const double ax = std::fabs(cx) + hx, ay = std::fabs(cy) + hy, az = std::fabs(cz) + hz;
    double gaps[2];
    for (int row = 0; row < 2; ++row) {
      const double* e = matrix_ + 4 * row;
      const double* a = absMatrix_ + 4 * row;
      const double mid = e[0] * cx + e[1] * cy + e[2] * cz + base_[row];
      // Absolute coefficients give the farthest any corner moves from the centre: a row of 1, -1,
      // 0 with half sizes 2, 1, 0 reaches 3 to either side.
      const double reach = a[0] * hx + a[1] * hy + a[2] * hz;
      gaps[row] = Gap(probeView_[row], mid - reach, mid + reach);
      scale += a[0] * ax + a[1] * ay + a[2] * az;
    }
    scale += fixedScale_;
    g.x = gaps[0];
    g.y = gaps[1];
  } else {
    g.x = Gap(probe_.x, lo_.x, hi_.x);
    g.y = Gap(probe_.y, lo_.y, hi_.y);
    g.z = Gap(probe_.z, lo_.z, hi_.z);
    scale = fixedScale_ + std::fabs(lo_.x) + std::fabs(lo_.y) + std::fabs(lo_.z) + std::fabs(hi_.x) +
            std::fabs(hi_.y) + std::fabs(hi_.z);
  }
  // The added 1 keeps the margin above zero for a box and probe at the origin.
  g.margin = kRoundingMargin * (scale + 1.0);
  return true;
}
