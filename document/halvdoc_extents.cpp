// Extents of the whole drawing: from the stored extents points (the fast
// bounds) and from the expanded geometry projected into a view.

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

#include "core/box.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/extents.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace {

// Widens [min, max] to hold v (n coordinates); the first value sets both.
void Widen(const double* v, double* min, double* max, int n, bool& first) {
  for (int i = 0; i < n; ++i) {
    if (first || v[i] < min[i]) min[i] = v[i];
    if (first || v[i] > max[i]) max[i] = v[i];
  }
  first = false;
}

enum ProjectedResult : int { kProjectedNothing = 0, kProjectedDone = 1, kProjectedNoBuffer = -1 };

}  // namespace

bool CHALVDoc::CountsForExtents(const EntityRecord& r, int selectedOnly, int allLayers) const {
  return CountsForExtents(r, selectedOnly, allLayers, nullptr);
}

bool CHALVDoc::CountsForExtents(const EntityRecord& r, int selectedOnly, int allLayers,
                                const std::uint8_t* layerStatus) const {
  const bool selected = (r.mark & kMarkSelected) != 0;
  if (!((m_wRunningCommand != kCmdCopy && (allLayers || !selectedOnly)) || selected)) return false;
  if (r.entityType == kEntGridHeader) return false;
  if (allLayers) return true;
  const int status = layerStatus ? layerStatus[r.layer] : GetLayerStatus(r.layer);
  return (status & kLayerVisible) && !(r.entityType == kEntAttribute && !m_bShowAttribute);
}

void CHALVDoc::MoveBoxByAnimation(std::int32_t entity, PointRecord* corners) const {
  double m[16];
  if (!AnimatedMatrixOf(entity, m)) return;
  // The box of the moved corners holds the moved entity.
  Extents box;
  for (int c = 0; c < 8; ++c) {
    PointRecord p{(c & 1) ? corners[1].x : corners[0].x, (c & 2) ? corners[1].y : corners[0].y,
                  (c & 4) ? corners[1].z : corners[0].z, 0.0, 0};
    TransformPoints(m, &p, &p, 1);
    box.Add(p);
  }
  corners[0] = box.min;
  corners[1] = box.max;
}

namespace {

// From this many entities on the bounds are measured in parts on workers.
constexpr std::int32_t kSplitBoundsEntities = 50000;
constexpr unsigned kMostBoundsParts = 8;

// The bounds of the boxes met in entity order: the first box sets both
// corners (its w and flag too), a later one moves a coordinate only where it
// lies strictly beyond. The bounds of consecutive runs of entities, folded in
// order, are then those of the whole walk, unless a coordinate is not a
// number (which compares as neither below nor above: where it stands
// decides what it leaves out).
struct BoundsFold {
  PointRecord min{0.0, 0.0, 0.0, 0.0, 0};
  PointRecord max{0.01, 0.01, 0.01, 0.0, 0};
  bool first = true;
  bool unordered = false;

  void Add(const PointRecord& lo, const PointRecord& hi) {
    unordered = unordered || std::isnan(lo.x) || std::isnan(lo.y) || std::isnan(lo.z) || std::isnan(hi.x) ||
                std::isnan(hi.y) || std::isnan(hi.z);
    if (first) {
      min = lo;
      max = hi;
      first = false;
      return;
    }
    WidenBox(min, max, lo, hi);
  }
  void Add(const BoundsFold& later) {
    if (!later.first) Add(later.min, later.max);
    unordered = unordered || later.unordered;
  }
  void Finish(PointRecord* out, int noPadding) const {
    if (first) {
      // Nothing counted: the bounds of an empty drawing.
      out[0] = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
      out[1] = PointRecord{0.01, 0.01, 0.01, 0.0, 0};
      return;
    }
    out[0] = min;
    out[1] = max;
    if (!noPadding) {
      if (min.x == max.x) out[1].x += 0.01;
      if (min.y == max.y) out[1].y += 0.01;
      if (min.z == max.z) out[1].z += 0.01;
    }
  }
};

struct BoundsPart {
  BoundsFold counted;
  BoundsFold shown;
};

}  // namespace

void CHALVDoc::GetDrawingBounds(PointRecord* out, int selectedOnly, int noPadding, int allLayers,
                                PointRecord* shown) const {
  // The layers' states read once: the walk's parts take no lock.
  std::array<std::uint8_t, kLayerCount> layers{};
  for (int layer = 0; layer < kLayerCount; ++layer)
    layers[static_cast<std::size_t>(layer)] = static_cast<std::uint8_t>(GetLayerStatus(layer));
  const auto walk = [&](std::int32_t begin, std::int32_t end, BoundsPart& part) {
    for (std::int32_t i = begin; i < end; ++i) {
      EntityRecord r;
      GetEntityRecord(i, r);
      const bool counted = CountsForExtents(r, selectedOnly, allLayers, layers.data());
      const bool visible = shown && (allLayers ? CountsForExtents(r, selectedOnly, 0, layers.data()) : counted);
      if (!counted && !visible) continue;
      PointRecord corners[2];
      if (!GetEntityExtents(r, corners[0], corners[1])) continue;
      MoveBoxByAnimation(i, corners);
      if (counted) part.counted.Add(corners[0], corners[1]);
      if (visible) part.shown.Add(corners[0], corners[1]);
    }
  };
  const std::int32_t count = m_nEntityCount;
  const unsigned cores = std::thread::hardware_concurrency();
  // The animation mode's matrices are looked up through an index made at
  // the first look-up: that walk stays on this thread.
  const bool split = count >= kSplitBoundsEntities && !AnimatesEntities();
  const unsigned parts = split ? std::clamp(cores, 1u, kMostBoundsParts) : 1u;
  std::array<BoundsPart, kMostBoundsParts> results{};
  if (parts > 1) {
    // The workers read through the pins, touching no lock count.
    const RecordPassScope pins(*this);
    std::vector<std::thread> workers;
    const auto range = [&](unsigned k) {
      return static_cast<std::int32_t>(static_cast<std::int64_t>(count) * k / parts);
    };
    unsigned started = 1;
    for (; started < parts; ++started) {
      try {
        workers.emplace_back([&walk, &results, &range, started] {
          walk(range(started), range(started + 1), results[started]);
        });
      } catch (const std::exception&) {
        break;  // no thread (or no room for one) to be had: the rest is walked here
      }
    }
    // What no worker took is walked here, after the first part.
    walk(range(0), range(1), results[0]);
    for (std::thread& worker : workers) worker.join();
    if (started < parts) walk(range(started), count, results[started]);
  } else {
    walk(0, count, results[0]);
  }
  BoundsPart whole;
  for (const BoundsPart& part : results) {
    whole.counted.Add(part.counted);
    whole.shown.Add(part.shown);
  }
  if (parts > 1 && (whole.counted.unordered || whole.shown.unordered)) {
    // A coordinate that is not a number: the walk in one piece decides.
    whole = BoundsPart{};
    walk(0, count, whole);
  }
  whole.counted.Finish(out, noPadding);
  if (shown) whole.shown.Finish(shown, noPadding);
}

int CHALVDoc::WalkProjectedGeometry(bool boxForAttributes, int selectedOnly, int allLayers,
                                     const std::function<void(const PointRecord&)>& visit) const {
  if (m_nEntityCount == 0) return kProjectedNothing;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return kProjectedNoBuffer;
  ++m_kept.walks;
  bool any = false;
  const bool animated = AnimatesEntities();
  for (std::int32_t i = 0; i < m_nEntityCount; ++i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    if (!CountsForExtents(r, selectedOnly, allLayers) || r.firstPoint < 0) continue;
    // Texts, bitmaps (and attributes, in the 3-D query) are measured by their
    // box; until the box points exist their defining points stand in.
    const bool boxed = r.entityType == kEntText2D || r.entityType == kEntBitmap ||
                       (boxForAttributes && r.entityType == kEntAttribute);
    // In the animation mode an entity counts where its matrix shows it.
    double matrix[16];
    const bool moved = animated && AnimatedMatrixOf(i, r.entityType, matrix);
    if (boxed || !ExpandsForExtents(r.entityType)) {
      // Points taken as they are come straight from the table, every one of
      // them, as their stored extents do.
      const std::int32_t n = boxed ? r.pointCount : GeometryPointCount(r.entityType, r.pointCount);
      const std::int32_t to = std::min(r.firstPoint + n, m_points.Capacity());
      if (r.firstPoint < to) {
        m_points.ForEach(r.firstPoint, to - r.firstPoint, [&](PointRecord& p, std::int32_t) {
          if (moved) {
            PointRecord at = p;
            TransformPoints(matrix, &at, &at, 1);
            visit(at);
          } else {
            visit(p);
          }
          return true;
        });
        any = true;
      }
      continue;
    }
    std::int32_t count = std::min<std::int32_t>(r.pointCount, buffer.capacity());
    GetPoints(buffer.data(), count, r.firstPoint);
    if (moved) TransformPoints(matrix, buffer.data(), buffer.data(), count);
    std::string text;
    if (r.entityType >= kEntDimFirst && r.entityType <= kEntDimLast) GetStringCString(text, r.stringId);
    ExpandForExtents(r.entityType, buffer.data(), count, text);
    for (std::int32_t k = 0; k < count; ++k) visit(buffer[k]);
    any = any || count > 0;
  }
  return any ? kProjectedDone : kProjectedNothing;
}

int CHALVDoc::CollectProjectedExtents(const ViewProjection& project, bool boxForAttributes, double* min,
                                       double* max, int selectedOnly, int allLayers) const {
  if (m_nEntityCount == 0 || !project) return kProjectedNothing;
  bool first = true;
  const int result = WalkProjectedGeometry(boxForAttributes, selectedOnly, allLayers, [&](const PointRecord& p) {
    double v[3] = {0.0, 0.0, 0.0};
    project(p, v);
    Widen(v, min, max, 3, first);
  });
  if (result == kProjectedNoBuffer) return result;
  return first ? kProjectedNothing : kProjectedDone;
}

namespace {

// The widening of the drawing-extents query: an axis without extent grows
// by 1, x and y by 2 on either side. No entities: (0, 0, 0)-(0.01, 0.01, 0.01).
void FinishDrawingExtents(int result, const double* lo, const double* hi, double* min, double* max) {
  if (result == kProjectedNoBuffer) return;  // min and max stay as they were
  if (result == kProjectedNothing) {
    const double empty[2][3] = {{0.0, 0.0, 0.0}, {0.01, 0.01, 0.01}};
    std::copy(empty[0], empty[0] + 3, min);
    std::copy(empty[1], empty[1] + 3, max);
    return;
  }
  double l[3] = {lo[0], lo[1], lo[2]};
  double h[3] = {hi[0], hi[1], hi[2]};
  for (int i = 0; i < 3; ++i) {
    if (l[i] == h[i]) h[i] += 1.0;
  }
  l[0] -= kExtentsWidening;
  l[1] -= kExtentsWidening;
  h[0] += kExtentsWidening;
  h[1] += kExtentsWidening;
  std::copy(l, l + 3, min);
  std::copy(h, h + 3, max);
}

// The same in x and y; no entities: (0, 0, 0.01, 0.01).
void FinishViewExtents(int result, const double* lo, const double* hi, double* rectangle) {
  if (result == kProjectedNoBuffer) return;
  if (result == kProjectedNothing) {
    rectangle[0] = rectangle[1] = 0.0;
    rectangle[2] = rectangle[3] = 0.01;
    return;
  }
  double l[2] = {lo[0], lo[1]};
  double h[2] = {hi[0], hi[1]};
  for (int i = 0; i < 2; ++i) {
    if (l[i] == h[i]) h[i] += 1.0;
  }
  rectangle[0] = l[0] - kExtentsWidening;
  rectangle[1] = l[1] - kExtentsWidening;
  rectangle[2] = h[0] + kExtentsWidening;
  rectangle[3] = h[1] + kExtentsWidening;
}

}  // namespace

void CHALVDoc::ComputeDrawingExtents(const ViewProjection& project, double* min, double* max, int selectedOnly,
                                     int allLayers) const {
  double lo[3] = {min[0], min[1], min[2]};
  double hi[3] = {max[0], max[1], max[2]};
  FinishDrawingExtents(CollectProjectedExtents(project, true, lo, hi, selectedOnly, allLayers), lo, hi, min, max);
}

void CHALVDoc::ComputeViewExtents(const ViewProjection& project, double* rectangle, int selectedOnly,
                                  int allLayers) const {
  double lo[3] = {rectangle[0], rectangle[1], 0.0};
  double hi[3] = {rectangle[2], rectangle[3], 0.0};
  FinishViewExtents(CollectProjectedExtents(project, false, lo, hi, selectedOnly, allLayers), lo, hi, rectangle);
}

void CHALVDoc::ComputeDrawingExtents(const CHALVView& view, double* min, double* max, int selectedOnly,
                                     int allLayers) const {
  double lo[3] = {min[0], min[1], min[2]};
  double hi[3] = {max[0], max[1], max[2]};
  FinishDrawingExtents(ProjectedFromView(view, true, lo, hi, selectedOnly, allLayers), lo, hi, min, max);
}

void CHALVDoc::ComputeViewExtents(const CHALVView& view, double* rectangle, int selectedOnly, int allLayers) const {
  double lo[3] = {rectangle[0], rectangle[1], 0.0};
  double hi[3] = {rectangle[2], rectangle[3], 0.0};
  FinishViewExtents(ProjectedFromView(view, false, lo, hi, selectedOnly, allLayers), lo, hi, rectangle);
}

// ---- Kept extents ---------------------------------------------------------------------

namespace {

// Canonical rows of a projection: its output axes up to a positive scale
// and a shift each. With r3 the divisor row, axis i is r_i less its part
// along r3, made unit; r3 itself is made unit (parallel views: (0,0,0,1)).
// The last entries say whether the view divides and the sign of its depth
// scale. False when a row is degenerate.
bool CanonicalDirection(const CHALVView& view, std::array<double, 16>& out) {
  const double* m = view.worldToView;
  const double n3 = std::sqrt(m[12] * m[12] + m[13] * m[13] + m[14] * m[14] + m[15] * m[15]);
  if (!(n3 > 0.0) || !std::isfinite(n3)) return false;
  double r3[4];
  for (int c = 0; c < 4; ++c) r3[c] = m[12 + c] / n3;
  for (int i = 0; i < 3; ++i) {
    double r[4];
    double along = 0.0;
    for (int c = 0; c < 4; ++c) along += m[4 * i + c] * r3[c];
    for (int c = 0; c < 4; ++c) r[c] = m[4 * i + c] - along * r3[c];
    const double n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    if (!(n > 0.0) || !std::isfinite(n)) return false;
    for (int c = 0; c < 4; ++c) out[static_cast<std::size_t>(4 * i + c)] = r[c] / n;
  }
  out[12] = r3[0];
  out[13] = r3[1];
  out[14] = r3[2];
  // r3's w part carries no direction of its own for the comparison; the
  // two flags take its place next to it.
  out[15] = (view.currentView.viewProj == 0 ? 2.0 : 0.0) + (view.depthScale > 0.0 ? 1.0 : 0.0) + 4.0 * r3[3];
  return true;
}

// Equal up to rounding: rows rebuilt for another zoom differ in the last
// bits only.
bool SameDirection(const std::array<double, 16>& a, const std::array<double, 16>& b) {
  constexpr double kTolerance = 1e-12;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i] - b[i]) > kTolerance) return false;
  }
  return true;
}

// Each view axis follows at most one world axis (plan and elevation views
// of a parallel projection): then the two corners of a world box project
// onto exactly the extremes of every point inside it, whatever the rounding.
bool AxisAligned(const CHALVView& view) {
  if (view.currentView.viewProj == 0) return false;
  const double* m = view.worldToView;
  if (m[12] != 0.0 || m[13] != 0.0 || m[14] != 0.0) return false;
  for (int i = 0; i < 3; ++i) {
    int nonZero = 0;
    for (int c = 0; c < 3; ++c) nonZero += m[4 * i + c] != 0.0 ? 1 : 0;
    if (nonZero > 1) return false;
  }
  return true;
}

PointRecord ProjectPoint(const CHALVView& view, const PointRecord& world) {
  PointRecord v{};
  view.WorldToView(world, v);
  return v;
}

// Keeps, per view axis, the world point of the smallest and the largest
// projected value: slots 2a (minimum) and 2a + 1 (maximum).
struct ExtremeCollector {
  const CHALVView& view;
  std::array<PointRecord, 6>& points;
  double lo[3] = {0.0, 0.0, 0.0};
  double hi[3] = {0.0, 0.0, 0.0};
  bool first = true;
  void Add(const PointRecord& world) {
    const PointRecord v = ProjectPoint(view, world);
    const double c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) {
      if (first || c[a] < lo[a]) lo[a] = c[a], points[static_cast<std::size_t>(2 * a)] = world;
      if (first || c[a] > hi[a]) hi[a] = c[a], points[static_cast<std::size_t>(2 * a + 1)] = world;
    }
    first = false;
  }
};

}  // namespace

CHALVDoc::ExtentsCountKey CHALVDoc::CurrentCountKey(int selectedOnly, int allLayers) const {
  ExtentsCountKey key;
  key.stamp = m_extentsStamp;
  key.entityCount = m_nEntityCount;
  key.pointCount = m_nPointCount;
  key.selectedOnly = selectedOnly != 0;
  key.allLayers = allLayers != 0;
  key.showAttribute = m_bShowAttribute;
  key.copyRunning = m_wRunningCommand == kCmdCopy;
  if (!allLayers) {
    // Which layers are visible, folded into one word (FNV-1a).
    std::uint64_t h = 1469598103934665603ull;
    for (int layer = 0; layer < 256; ++layer) {
      h ^= static_cast<std::uint64_t>(GetLayerStatus(layer) & kLayerVisible);
      h *= 1099511628211ull;
    }
    key.layerHash = h;
  }
  return key;
}

// The counted set depends on the selection marks when only selected
// entities count; the marks change without the stamp, so such queries are
// never kept.
static bool DependsOnSelection(const CHALVDoc::ExtentsCountKey& key) {
  return key.copyRunning || (key.selectedOnly && !key.allLayers);
}

bool CHALVDoc::CountedWorldBox(const ExtentsCountKey& key, PointRecord& min, PointRecord& max) const {
  if (!m_kept.worldBoxValid || !(m_kept.worldBoxKey == key)) {
    ++m_kept.walks;
    Extents box;
    bool found = false;
    m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t) {
      if (r.firstPoint < 0 || !CountsForExtents(r, key.selectedOnly, key.allLayers)) return true;
      PointRecord corners[2];
      GetPoints(corners, 2, r.firstPoint + r.pointCount);
      // An entity without geometry keeps the empty box: nothing to add.
      if (corners[0].x > corners[1].x || corners[0].y > corners[1].y || corners[0].z > corners[1].z) return true;
      box.Add(corners[0]);
      box.Add(corners[1]);
      found = true;
      return true;
    });
    m_kept.worldBoxValid = true;
    m_kept.worldBoxKey = key;
    m_kept.worldBoxFound = found;
    m_kept.worldBox[0] = box.min;
    m_kept.worldBox[1] = box.max;
  }
  min = m_kept.worldBox[0];
  max = m_kept.worldBox[1];
  return m_kept.worldBoxFound;
}

int CHALVDoc::ProjectedFromView(const CHALVView& view, bool boxForAttributes, double* min, double* max,
                                int selectedOnly, int allLayers) const {
  const auto project = [&view](const PointRecord& world, double* out) {
    const PointRecord v = ProjectPoint(view, world);
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
  };
  if (m_nEntityCount == 0) return kProjectedNothing;
  const ExtentsCountKey key = CurrentCountKey(selectedOnly, allLayers);
  std::array<double, 16> direction{};
  // Moved entities are not kept: their matrices change without the stamp.
  if (AnimatesEntities() || DependsOnSelection(key) || !CanonicalDirection(view, direction)) {
    return CollectProjectedExtents(project, boxForAttributes, min, max, selectedOnly, allLayers);
  }
  const ProjectedExtremes* kept = nullptr;
  for (int i = 0; i < KeptExtents::kProjections && !kept; ++i) {
    const ProjectedExtremes& e = m_kept.projected[static_cast<std::size_t>(i)];
    if (m_kept.projectedValid[static_cast<std::size_t>(i)] && e.count == key && e.boxForAttributes == boxForAttributes &&
        SameDirection(e.direction, direction))
      kept = &e;
  }
  if (!kept) {
    ProjectedExtremes entry;
    entry.count = key;
    entry.boxForAttributes = boxForAttributes;
    entry.direction = direction;
    if (AxisAligned(view)) {
      PointRecord lo{}, hi{};
      entry.found = CountedWorldBox(key, lo, hi);
      entry.points = {lo, hi, lo, hi, lo, hi};
    } else {
      ExtremeCollector collect{view, entry.points};
      const int result = WalkProjectedGeometry(boxForAttributes, selectedOnly, allLayers,
                                               [&collect](const PointRecord& p) { collect.Add(p); });
      if (result == kProjectedNoBuffer) return kProjectedNoBuffer;
      entry.found = !collect.first;
    }
    const auto slot = static_cast<std::size_t>(m_kept.projectedNext);
    m_kept.projected[slot] = entry;
    m_kept.projectedValid[slot] = true;
    m_kept.projectedNext = (m_kept.projectedNext + 1) % KeptExtents::kProjections;
    kept = &m_kept.projected[slot];
  }
  if (!kept->found) return kProjectedNothing;
  bool first = true;
  for (const PointRecord& p : kept->points) {
    double v[3];
    project(p, v);
    Widen(v, min, max, 3, first);
  }
  return kProjectedDone;
}
