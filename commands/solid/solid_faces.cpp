// The faces of one solid kept for the ray test, and the two face tests it
// shares with the working polygon's routines.

#include "commands/solid/solid_faces.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "document/halvdoc.h"

namespace {

constexpr double kLocateTolerance = 0.0025;
constexpr double kFlatSegment = 0.0001;   // a segment this flat in the face's frame misses it
constexpr double kOnFace = 0.001;         // an end this near the face lies on it
constexpr std::int32_t kLongestClosedOutline = 5000;
constexpr std::int32_t kLeafFaces = 4;
// The columns of the grid for rays along z: about this many faces each,
// and no more entries than this many per face (else no grid).
constexpr double kFacesPerColumn = 1.0;
constexpr std::size_t kColumnEntriesPerFace = 16;
// Widening of a face's box: the outline test's tolerance and room for the
// rounding of the turns into the frame and back.
constexpr double kBoxMargin = kLocateTolerance + 1e-6;
constexpr double kBoxMarginRelative = 1e-12;

void Widen(double* box, double x, double y, double z) {
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::min(box[2], z);
  box[3] = std::max(box[3], x);
  box[4] = std::max(box[4], y);
  box[5] = std::max(box[5], z);
}

void EmptyBox(double* box) {
  box[0] = box[1] = box[2] = INFINITY;
  box[3] = box[4] = box[5] = -INFINITY;
}

// Whether the segment start + t (end - start), t in [0, 1], meets a box:
// its reciprocal steps are taken once for the many boxes one search tests.
struct BoxProbe {
  double start[3];
  double inverse[3];
  bool still[3];
  BoxProbe(const double* from, const double* to) {
    for (int a = 0; a < 3; ++a) {
      start[a] = from[a];
      const double d = to[a] - from[a];
      still[a] = d == 0.0;
      inverse[a] = still[a] ? 0.0 : 1.0 / d;
    }
  }
  bool Meets(const double* box) const {
    double t0 = 0.0, t1 = 1.0;
    for (int a = 0; a < 3; ++a) {
      if (still[a]) {
        if (start[a] < box[a] || start[a] > box[a + 3]) return false;
        continue;
      }
      double ta = (box[a] - start[a]) * inverse[a];
      double tb = (box[a + 3] - start[a]) * inverse[a];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    return true;
  }
};

}  // namespace

int LocatePointInOutline(const double* xs, const double* ys, std::int32_t n, double x, double y) {
  constexpr double e = kLocateTolerance;
  if (n < 1) return -1;
  // An open outline is closed by its first point (only below 5000 points).
  const bool closeIt = n < kLongestClosedOutline && (xs[n] != xs[1] || ys[n] != ys[1]);
  const std::int32_t m = closeIt ? n + 1 : n;
  const auto X = [&](std::int32_t i) { return i > n ? xs[1] : xs[i]; };
  const auto Y = [&](std::int32_t i) { return i > n ? ys[1] : ys[i]; };
  for (std::int32_t i = 1; i < m; ++i) {
    if (std::fabs(x - X(i)) < e && std::fabs(y - Y(i)) < e) return 0;
  }
  int crossings = 0;
  for (std::int32_t j = 2; j <= m; ++j) {
    const double x0 = X(j - 1), y0 = Y(j - 1), x1 = X(j), y1 = Y(j);
    const double d1 = x0 - x, d2 = x1 - x;
    if (std::fabs(d1) < e && std::fabs(d2) < e) {
      const bool bothBelow = y0 < y - e && y1 < y - e;
      const bool bothAbove = y0 > y + e && y1 > y + e;
      if (!bothBelow && !bothAbove) return 0;
      // Passing over an edge that straddles the point's x would leave its
      // neighbours' crossings uneven: above the point it counts as one.
      const bool straddles = (d1 > 0.0 && d2 <= 0.0) || (d2 > 0.0 && d1 <= 0.0);
      if (straddles && bothAbove) ++crossings;
      continue;
    }
    if (!((d1 > 0.0 && d2 <= 0.0) || (d2 > 0.0 && d1 <= 0.0))) continue;
    const double yc = y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    if (std::fabs(yc - y) < e) return 0;
    if (y < yc) ++crossings;
  }
  return (crossings % 2) == 1 ? 1 : -1;
}

int CrossFaceInFrame(const PlaneRotation& frame, const double* xs, const double* ys, std::int32_t n, double z0,
                     const double* start, const double* end, double* crossing) {
  double s[3] = {start[0], start[1], start[2]};
  double e[3] = {end[0], end[1], end[2]};
  RotateXYZToPlane(&s[0], &s[1], &s[2], frame);
  RotateXYZToPlane(&e[0], &e[1], &e[2], frame);
  crossing[0] = s[0];
  crossing[1] = s[1];
  crossing[2] = s[2];
  const double dz = e[2] - s[2];
  if (std::fabs(dz) < kFlatSegment) return -1;
  const double t = (z0 - s[2]) / dz;
  crossing[0] = s[0] + t * (e[0] - s[0]);
  crossing[1] = s[1] + t * (e[1] - s[1]);
  crossing[2] = z0;
  if ((z0 < s[2] && z0 < e[2]) || (z0 > s[2] && z0 > e[2])) return -1;
  int r = LocatePointInOutline(xs, ys, n, crossing[0], crossing[1]);
  if (r == 1) {
    if (std::fabs(s[2] - z0) <= kOnFace)
      r = 2;
    else if (std::fabs(e[2] - z0) <= kOnFace)
      r = 3;
  }
  return r;
}

void SolidFaceSet::Build(const CHALVDoc& doc, const Key& key) {
  key_ = key;
  faces_.clear();
  xs_.clear();
  ys_.clear();
  order_.clear();
  noPlane_.clear();
  nodes_.clear();
  // Entry 0 stays unused, so that a face's outline is 1-based in place.
  xs_.push_back(0.0);
  ys_.push_back(0.0);
  const std::int32_t limit = std::min(key.limit, doc.GetEntityCount());
  std::vector<PointRecord> points;
  const auto addFace = [&](std::int32_t entity, bool isPlane, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
      points[static_cast<std::size_t>(i)].x *= key.scale;
      points[static_cast<std::size_t>(i)].y *= key.scale;
      points[static_cast<std::size_t>(i)].z *= key.scale;
    }
    SolidFace f;
    f.entity = entity;
    f.isPlane = isPlane;
    // The plane is fitted to the points a face's plane fit sees.
    f.hasPlane = n >= 2 && PolygonPlaneRotation(points.data(), std::min(n, kLongestClosedOutline), &f.frame, 1) == 1;
    f.first = static_cast<std::int32_t>(xs_.size());
    f.count = n;
    EmptyBox(f.box);
    double largest = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
      double x = points[static_cast<std::size_t>(i)].x, y = points[static_cast<std::size_t>(i)].y,
             z = points[static_cast<std::size_t>(i)].z;
      RotateXYZToPlane(&x, &y, &z, f.frame);
      if (i == 0) f.z0 = z;
      xs_.push_back(x);
      ys_.push_back(y);
      // The flattened point back in the world bounds what the test sees.
      double wx = x, wy = y, wz = f.z0;
      RotateXYZFromPlane(&wx, &wy, &wz, f.frame);
      Widen(f.box, wx, wy, wz);
      largest = std::max({largest, std::fabs(wx), std::fabs(wy), std::fabs(wz)});
    }
    const double margin = kBoxMargin + largest * kBoxMarginRelative;
    for (int a = 0; a < 3; ++a) {
      f.box[a] -= margin;
      f.box[a + 3] += margin;
    }
    faces_.push_back(f);
  };
  for (std::int32_t i = 0; i < limit; ++i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    if (r.solid != key.solid) continue;
    if (r.entityType == kEntPlane) {
      points.resize(std::max<std::size_t>(r.pointCount + 1u, 6u));
      std::int32_t n = 0;
      doc.GetEntityPoints(i, points.data(), n, r.pointCount);
      addFace(i, true, n);
    } else if (r.entityType == kEntGridHeader) {
      const std::int32_t last = std::min<std::int32_t>(i + r.pointCount, doc.GetEntityCount() - 1);
      if (last <= i + 1) continue;
      const int perRow = doc.GetEntityPointCount(i + 1);
      points.resize(8);
      for (std::int32_t row = i + 1; row < last; ++row) {
        for (int c = 0; c + 1 < perRow; ++c) {
          std::int32_t n = 0;
          doc.GetGridCellPolygon(points.data(), n, row, c);
          if (n >= 4) addFace(i, false, n);
        }
      }
    }
  }
  boxes_.resize(faces_.size());
  for (std::size_t k = 0; k < faces_.size(); ++k) std::copy(faces_[k].box, faces_[k].box + 6, boxes_[k].begin());
  for (std::int32_t k = 0; k < static_cast<std::int32_t>(faces_.size()); ++k) {
    if (faces_[static_cast<std::size_t>(k)].hasPlane)
      order_.push_back(k);
    else
      noPlane_.push_back(k);
  }
  // The tree is built when a ray not along z first asks for it.
  treeBuilt_ = false;
  EmptyBox(reach_);
  for (const std::int32_t k : order_) {
    const double* b = boxes_[static_cast<std::size_t>(k)].data();
    Widen(reach_, b[0], b[1], b[2]);
    Widen(reach_, b[3], b[4], b[5]);
  }
  BuildColumns();
}

void SolidFaceSet::BuildTree() const {
  treeBuilt_ = true;
  nodes_.clear();
  if (order_.empty()) return;
  nodes_.reserve(order_.size() / 2 + 1);
  BuildNode(0, static_cast<std::int32_t>(order_.size()));
}

void SolidFaceSet::BuildColumns() {
  columns_.clear();
  columnStart_.clear();
  columnsX_ = columnsY_ = 0;
  if (order_.empty()) return;
  const double* all = reach_;
  const double width = all[3] - all[0], depth = all[4] - all[1];
  if (!(width > 0.0) || !(depth > 0.0) || !std::isfinite(width) || !std::isfinite(depth)) return;
  // Square columns, about kFacesPerColumn faces to each.
  const double cells = std::max(1.0, static_cast<double>(order_.size()) / kFacesPerColumn);
  const double side = std::sqrt(width * depth / cells);
  columnsX_ = static_cast<std::int32_t>(std::clamp(std::ceil(width / side), 1.0, 1024.0));
  columnsY_ = static_cast<std::int32_t>(std::clamp(std::ceil(depth / side), 1.0, 1024.0));
  columnOrigin_[0] = all[0];
  columnOrigin_[1] = all[1];
  columnStep_[0] = width / columnsX_;
  columnStep_[1] = depth / columnsY_;
  // The faces by rising index into every column their box reaches.
  std::vector<std::int32_t> byIndex(order_);
  std::sort(byIndex.begin(), byIndex.end());
  std::vector<std::int32_t> counts(static_cast<std::size_t>(columnsX_) * static_cast<std::size_t>(columnsY_) + 1, 0);
  std::size_t entries = 0;
  const auto span = [&](std::int32_t k, std::int32_t& x0, std::int32_t& x1, std::int32_t& y0, std::int32_t& y1) {
    const double* b = boxes_[static_cast<std::size_t>(k)].data();
    x0 = ColumnOf(b[0], 0), x1 = ColumnOf(b[3], 0), y0 = ColumnOf(b[1], 1), y1 = ColumnOf(b[4], 1);
  };
  for (const std::int32_t k : byIndex) {
    std::int32_t x0, x1, y0, y1;
    span(k, x0, x1, y0, y1);
    entries += static_cast<std::size_t>(x1 - x0 + 1) * static_cast<std::size_t>(y1 - y0 + 1);
    if (entries > kColumnEntriesPerFace * order_.size()) {
      columnsX_ = columnsY_ = 0;
      return;
    }
    for (std::int32_t y = y0; y <= y1; ++y)
      for (std::int32_t x = x0; x <= x1; ++x) ++counts[static_cast<std::size_t>(y * columnsX_ + x) + 1];
  }
  std::partial_sum(counts.begin(), counts.end(), counts.begin());
  columnStart_ = counts;
  columns_.resize(entries);
  for (const std::int32_t k : byIndex) {
    std::int32_t x0, x1, y0, y1;
    span(k, x0, x1, y0, y1);
    // Rounded outwards: the entry's reach holds the face's box.
    const double* b = boxes_[static_cast<std::size_t>(k)].data();
    const ColumnEntry entry{k, std::nextafter(static_cast<float>(b[0]), -INFINITY),
                            std::nextafter(static_cast<float>(b[1]), -INFINITY),
                            std::nextafter(static_cast<float>(b[3]), INFINITY),
                            std::nextafter(static_cast<float>(b[4]), INFINITY)};
    for (std::int32_t y = y0; y <= y1; ++y)
      for (std::int32_t x = x0; x <= x1; ++x) {
        columns_[static_cast<std::size_t>(counts[static_cast<std::size_t>(y * columnsX_ + x)]++)] = entry;
      }
  }
}

std::int32_t SolidFaceSet::ColumnOf(double v, int axis) const {
  const double at = std::floor((v - columnOrigin_[axis]) / columnStep_[axis]);
  const std::int32_t last = (axis == 0 ? columnsX_ : columnsY_) - 1;
  if (!(at > 0.0)) return 0;
  return at >= last ? last : static_cast<std::int32_t>(at);
}

std::int32_t SolidFaceSet::BuildNode(std::int32_t first, std::int32_t count) const {
  const auto at = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back(Node{});
  Node node;
  EmptyBox(node.box);
  for (std::int32_t i = first; i < first + count; ++i) {
    const double* b = boxes_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])].data();
    Widen(node.box, b[0], b[1], b[2]);
    Widen(node.box, b[3], b[4], b[5]);
  }
  if (count <= kLeafFaces) {
    node.first = first;
    node.count = count;
    nodes_[static_cast<std::size_t>(at)] = node;
    return at;
  }
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (node.box[a + 3] - node.box[a] > node.box[axis + 3] - node.box[axis]) axis = a;
  const auto centre = [&](std::int32_t k) {
    const double* b = boxes_[static_cast<std::size_t>(k)].data();
    return b[axis] + b[axis + 3];
  };
  const std::int32_t half = count / 2;
  std::nth_element(order_.begin() + first, order_.begin() + first + half, order_.begin() + first + count,
                   [&](std::int32_t a, std::int32_t b) { return centre(a) < centre(b); });
  node.left = BuildNode(first, half);
  node.right = BuildNode(first + half, count - half);
  nodes_[static_cast<std::size_t>(at)] = node;
  return at;
}

void SolidFaceSet::FacesNear(const double* start, const double* end, std::vector<std::int32_t>& out) const {
  out.assign(noPlane_.begin(), noPlane_.end());
  const BoxProbe probe(start, end);
  if (columnsX_ > 0 && start[0] == end[0] && start[1] == end[1]) {
    // A ray along z meets only the faces of its column (each box reaching
    // the point lies in it); the same box test picks them.
    const double* all = reach_;
    if (start[0] >= all[0] && start[0] <= all[3] && start[1] >= all[1] && start[1] <= all[4]) {
      const std::size_t c = static_cast<std::size_t>(ColumnOf(start[1], 1) * columnsX_ + ColumnOf(start[0], 0));
      // The entries rise by face, as the faces without a plane do.
      const auto middle = static_cast<std::ptrdiff_t>(out.size());
      for (std::int32_t i = columnStart_[c]; i < columnStart_[c + 1]; ++i) {
        const ColumnEntry& entry = columns_[static_cast<std::size_t>(i)];
        if (start[0] < entry.x0 || start[0] > entry.x1 || start[1] < entry.y0 || start[1] > entry.y1) continue;
        if (probe.Meets(boxes_[static_cast<std::size_t>(entry.face)].data())) out.push_back(entry.face);
      }
      if (middle > 0) std::inplace_merge(out.begin(), out.begin() + middle, out.end());
    }
    return;
  }
  if (!treeBuilt_) BuildTree();
  if (!nodes_.empty()) {
    std::int32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
      const Node& node = nodes_[static_cast<std::size_t>(stack[--depth])];
      if (!probe.Meets(node.box)) continue;
      if (node.left < 0) {
        for (std::int32_t i = node.first; i < node.first + node.count; ++i) {
          const std::int32_t k = order_[static_cast<std::size_t>(i)];
          if (probe.Meets(boxes_[static_cast<std::size_t>(k)].data())) out.push_back(k);
        }
        continue;
      }
      stack[depth++] = node.left;
      stack[depth++] = node.right;
    }
  }
  std::sort(out.begin(), out.end());
}
