#include "view/pick/pickindex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "core/curves.h"
#include "core/entitytypes.h"
#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "dimtext/dimexpand.h"
#include "document/extents.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick/reach.h"

namespace {

constexpr int kArcSteps = 18;      // per half turn
constexpr int kBezierPoints = 36;  // per segment
constexpr int kCurveSteps = 200;   // for a whole curve

// Entities taken in at one idle moment: a few milliseconds of work, so that
// input is answered between the slices.
constexpr std::int32_t kPrepareSlice = 8192;
// About two entities a cell; a rectangle over more cells than this is
// checked on every query instead of being listed in each of them.
constexpr std::int32_t kEntitiesPerCell = 2;
constexpr int kMaxCellsAcross = 2048;
constexpr std::int64_t kMaxCellsPerEntity = 64;
// Entities taken in after the grid, past which the grid is laid out anew.
constexpr std::size_t kLooseBeforeRelayout = 1024;
// Relative allowance for the rounding of the projection, the distances and
// the cell arithmetic against the exact bounds they stand for.
constexpr double kRoundingMargin = 1e-9;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The few states kept at once, the most recent first.
constexpr std::size_t kKept = 2;
std::array<std::shared_ptr<PickIndex>, kKept>& Kept() {
  static std::array<std::shared_ptr<PickIndex>, kKept> kept;
  return kept;
}

PickIndex::Key KeyOf(const CHALVView& view, const CHALVDoc& doc) {
  PickIndex::Key key;
  key.doc = &doc;
  key.geometry = GeometryStamp(doc);
  std::copy(std::begin(view.worldToView), std::end(view.worldToView), key.matrix);
  key.offset[0] = view.printOffset[0];
  key.offset[1] = view.printOffset[1];
  key.offset[2] = view.currentView.panOffset[0];
  key.offset[3] = view.currentView.panOffset[1];
  key.parallel = view.currentView.viewProj;
  return key;
}

bool HasRect(PickIndex::Kind kind) {
  return kind == PickIndex::Kind::kRect || kind == PickIndex::Kind::kRectUnmeasured;
}

// The single-precision value next to the finite f, downwards or upwards
// (as std::nextafter, without its call or a branch on the sign: the index
// rounds four coordinates an entity, whose signs and rounding fall as they
// may).
float FloatStep(float f, bool up) {
  if (f == 0.0f) return up ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
  // Away from zero is one more in the magnitude's bits, towards it one less.
  const auto away = static_cast<std::uint32_t>((f > 0.0f) == up);
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(f) + away + away - 1u);
}

// A single-precision value at or below v (at or above it when `up`): one
// step outwards from the nearest, which holds v whichever way the nearest
// fell; false when that lies beyond single precision's range (or v is not
// a number).
bool FloatOutward(double v, bool up, float& out) {
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
  out = FloatStep(static_cast<float>(v), up);
  return std::isfinite(out);
}

// Entities measured by more than their stored points.
bool AlwaysCandidate(unsigned type) {
  return type == kEntGridHeader || type == kEntText2D || type == kEntBitmap || type == kEntSymbol;
}

}  // namespace

int ExpandForPickMeasure(unsigned type, PointRecord* points, int n) {
  switch (type) {
    case kEntCircleArc:
      ExpandArc(points, n, kArcSteps);
      return n;
    case kEntTextArc:
      n = std::min(n, 3);
      ExpandArc(points, n, kArcSteps);
      return n;
    case kEntHatch: return n - 1;
    case kEntArrow: return n - 2;
    case kEntBezierCurve:
      ExpandBezierChain(points, n, kBezierPoints);
      return n;
    case kEntBezier:
      ExpandBezierPoints(points, n, kBezierPoints);
      return n;
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      ExpandEllipse(static_cast<int>(type), points, n, kArcSteps);
      return n;
    case kEntCurve:
      ExpandSplineCurve(points, n, nullptr, kCurveSteps);
      return n;
    default: return n;
  }
}

int ExpandEntityForPickMeasure(const CHALVDoc& doc, const EntityRecord& r, PointRecord* points, int n) {
  if (r.entityType < kEntDimFirst || r.entityType > kEntDimLast) return ExpandForPickMeasure(r.entityType, points, n);
  std::string text;
  doc.GetStringCString(text, r.stringId);
  return ExpandDimensionEntity(&doc, r.entityType, text, points, n);
}

bool PicksMeasureInView(const CHALVDoc& doc) {
  const CHALVApp* app = HalvApp();
  return (app && app->m_n2DSelect) || doc.m_n2DDrawing;
}

bool PreparePickIndex(CHALVView& view) {
  const CHALVDoc* doc = view.GetDocument();
  if (!doc || doc->GetEntityCount() < PickIndex::kIndexFrom || !PicksMeasureInView(*doc)) return false;
  if (!PickIndex::MadeFor(*doc)) return false;
  return !PickIndex::Prepare(view, kPrepareSlice);
}

bool PickIndex::MadeFor(const CHALVDoc& doc) {
  return std::any_of(Kept().begin(), Kept().end(), [&](const auto& entry) { return entry && entry->key_.doc == &doc; });
}

void PickIndex::Forget(const CHALVDoc& doc) {
  for (auto& entry : Kept())
    if (entry && entry->key_.doc == &doc) entry.reset();
}

bool PickIndex::IsReady(const CHALVView& view) {
  const CHALVDoc* doc = view.GetDocument();
  if (!doc) return false;
  const Key key = KeyOf(view, *doc);
  for (const auto& entry : Kept())
    if (entry && entry->key_ == key && entry->EntityCount() == doc->GetEntityCount()) return true;
  return false;
}

std::shared_ptr<const PickIndex> PickIndex::For(CHALVView& view) {
  return Bring(view, std::numeric_limits<std::int32_t>::max());
}

bool PickIndex::Prepare(CHALVView& view, std::int32_t most) {
  const std::shared_ptr<PickIndex> entry = Bring(view, most);
  const CHALVDoc* doc = view.GetDocument();
  return !entry || !doc || entry->EntityCount() == doc->GetEntityCount();
}

std::shared_ptr<PickIndex> PickIndex::Bring(CHALVView& view, std::int32_t most) {
  const CHALVDoc* doc = view.GetDocument();
  if (!doc) return nullptr;
  const Key key = KeyOf(view, *doc);
  auto& kept = Kept();
  std::shared_ptr<PickIndex> entry;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i] && kept[i]->key_ == key && kept[i]->EntityCount() <= doc->GetEntityCount()) {
      entry = kept[i];
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
  if (!entry) {
    entry = std::make_shared<PickIndex>();
    entry->key_ = key;
    std::rotate(kept.rbegin(), kept.rbegin() + 1, kept.rend());
    kept[0] = entry;
  }
  if (entry->EntityCount() < doc->GetEntityCount()) {
    if (!entry->TakeIn(*doc, view, most)) {
      kept[0].reset();
      return nullptr;
    }
    // The grid once every entity is in.
    const std::size_t loose = entry->loose_.size() + static_cast<std::size_t>(entry->lateRects_);
    if (entry->EntityCount() == doc->GetEntityCount() &&
        (entry->gridded_ == 0 ||
         loose > std::max<std::size_t>(kLooseBeforeRelayout, static_cast<std::size_t>(entry->gridded_) / 8)))
      entry->BuildGrid();
  }
  return entry;
}

namespace {

// The point table read a run at a time: entities' points follow one
// another in entity order, so a walk over them reads each block once.
class PointRun {
 public:
  explicit PointRun(const CHALVDoc& doc) : doc_(doc), points_(kRun) {}
  // The count points from first, or null when they are not in the table.
  const PointRecord* At(std::int32_t first, std::int32_t count) {
    if (first < 0 || count <= 0 || count > kRun || first + count > doc_.Points().Capacity()) return nullptr;
    if (first < first_ || first + count > first_ + count_) {
      first_ = first;
      count_ = std::min(kRun, doc_.Points().Capacity() - first);
      doc_.Points().Read(first_, count_, points_.data());
    }
    return points_.data() + (first - first_);
  }

 private:
  static constexpr std::int32_t kRun = 16384;
  const CHALVDoc& doc_;
  std::vector<PointRecord> points_;
  std::int32_t first_ = 0;
  std::int32_t count_ = 0;
};

// The eight corners of a box.
std::array<PointRecord, 8> BoxCorners(const Extents& box) {
  std::array<PointRecord, 8> corners{};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    corners[i].x = (i & 1) ? box.max.x : box.min.x;
    corners[i].y = (i & 2) ? box.max.y : box.min.y;
    corners[i].z = (i & 4) ? box.max.z : box.min.z;
  }
  return corners;
}

// Types whose measured points are their stored points or fewer of them.
bool MeasuredAsStored(unsigned type) {
  switch (type) {
    case kEntCircleArc:
    case kEntTextArc:
    case kEntBezierCurve:
    case kEntBezier:
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCurve: return false;
    default: return type < kEntDimFirst || type > kEntDimLast;
  }
}

}  // namespace

bool PickIndex::TakeIn(const CHALVDoc& doc, const CHALVView& view, std::int32_t most) {
  PointWorkBuffer work;
  if (!work.IsValid()) return false;
  PointRecord* points = work.data();
  RecordRun records(doc);
  PointRun run(doc);
  const std::int32_t count = doc.GetEntityCount();
  const std::int32_t end = count - EntityCount() > most ? EntityCount() + most : count;
  // The pick's arcs and ellipses expand at the extents' density, so a
  // curve's kept extents box holds its expansion.
  static_assert(kArcSteps == kExtentsStepsPerHalfTurn);
  const bool parallel = view.currentView.viewProj != 0;
  kinds_.reserve(static_cast<std::size_t>(count));
  rects_.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = EntityCount(); k < end; ++k) {
    const EntityRecord& r = records.At(k);
    Kind kind = Kind::kNothing;
    Rect narrowed{};
    struct {
      double x0, y0, x1, y1;
    } rect{kInfinity, kInfinity, -kInfinity, -kInfinity};
    const auto bound = [&](const PointRecord* from, int n) {
      for (int i = 0; i < n; ++i) {
        PointRecord v;
        view.WorldToView(from[i], v);
        rect.x0 = std::min(rect.x0, v.x);
        rect.y0 = std::min(rect.y0, v.y);
        rect.x1 = std::max(rect.x1, v.x);
        rect.y1 = std::max(rect.y1, v.y);
      }
    };
    if (AlwaysCandidate(r.entityType)) {
      kind = Kind::kAlways;
    } else if (r.firstPoint >= 0 && r.pointCount > 0) {
      int measured = 0;
      const std::int32_t n = std::min<std::int32_t>(r.pointCount, PointWorkBuffer::kCapacity);
      const PointRecord* stored = MeasuredAsStored(r.entityType) ? run.At(r.firstPoint, n) : nullptr;
      if (stored) {
        // As the pick reads them: measured in place, as many as it keeps.
        bound(stored, n);
        measured = ExpandForPickMeasure(r.entityType, nullptr, n);
      } else {
        bool withBox = false;
        const int read = ReadStoredPoints(doc, k, r, points, PointWorkBuffer::kCapacity, withBox);
        bound(points, read);
        Extents box;
        int expanded = 0;
        if (read > 0 && parallel && doc.CurveExtents().Find(k, r.entityType, points, read, box.min, box.max, expanded)) {
          // A curve whose box this drawing made from these very points at
          // the pick's density: in a parallel projection the box's corners
          // bound where every expanded point lands.
          bound(BoxCorners(box).data(), 8);
          measured = expanded;
        } else if (read > 0) {
          CurveExpansionNote note(doc.CurveExtents(), k, r.entityType, points, read);
          measured = ExpandEntityForPickMeasure(doc, r, points, read);
          bound(points, measured);
          note.KeepBoxOf(points, measured);
        }
      }
      // A rectangle past single precision's range is not kept: such an
      // entity is a candidate of every pick, as one not finite is.
      const bool kept = FloatOutward(rect.x0, false, narrowed.x0) && FloatOutward(rect.y0, false, narrowed.y0) &&
                        FloatOutward(rect.x1, true, narrowed.x1) && FloatOutward(rect.y1, true, narrowed.y1);
      kind = !kept ? Kind::kAlways : measured > 0 ? Kind::kRect : Kind::kRectUnmeasured;
    }
    kinds_.push_back(kind);
    rects_.push_back(narrowed);
    if (kind == Kind::kAlways) always_.push_back(k);
    if (HasRect(kind)) {
      ++lateRects_;
      scale_ = std::max({scale_, std::fabs(rect.x0), std::fabs(rect.y0), std::fabs(rect.x1), std::fabs(rect.y1)});
    }
  }
  return true;
}

void PickIndex::BuildGrid() {
  gridded_ = EntityCount();
  lateRects_ = 0;
  loose_.clear();
  bool any = false;
  for (std::int32_t k = 0; k < gridded_; ++k) {
    if (!HasRect(kinds_[static_cast<std::size_t>(k)])) continue;
    const Rect& r = rects_[static_cast<std::size_t>(k)];
    const double x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
    if (!any) gx0_ = x0, gy0_ = y0, gx1_ = x1, gy1_ = y1;
    gx0_ = std::min(gx0_, x0), gy0_ = std::min(gy0_, y0);
    gx1_ = std::max(gx1_, x1), gy1_ = std::max(gy1_, y1);
    any = true;
  }
  nx_ = ny_ = 0;
  cellStart_.clear();
  cellItems_.clear();
  if (!any) return;
  const double width = std::max(gx1_ - gx0_, 0.0), height = std::max(gy1_ - gy0_, 0.0);
  // Cells about as large as the rectangles are on average, and no more of
  // them than a couple of entities each: an entity then lies in a few cells.
  double meanWidth = 0.0, meanHeight = 0.0;
  std::int32_t rects = 0;
  for (std::int32_t k = 0; k < gridded_; ++k) {
    if (!HasRect(kinds_[static_cast<std::size_t>(k)])) continue;
    const Rect& r = rects_[static_cast<std::size_t>(k)];
    meanWidth += double{r.x1} - double{r.x0};
    meanHeight += double{r.y1} - double{r.y0};
    ++rects;
  }
  meanWidth /= rects;
  meanHeight /= rects;
  const double cells = std::max<double>(1.0, static_cast<double>(rects) / kEntitiesPerCell);
  const double aspect = width > 0.0 && height > 0.0 ? width / height : 1.0;
  const double across = std::max(1.0, std::round(std::sqrt(cells * aspect)));
  const double down = std::max(1.0, std::round(cells / across));
  cw_ = std::max(width / across, meanWidth);
  ch_ = std::max(height / down, meanHeight);
  nx_ = width > 0.0 && cw_ > 0.0 ? static_cast<int>(std::clamp(std::ceil(width / cw_), 1.0, double(kMaxCellsAcross))) : 1;
  ny_ = height > 0.0 && ch_ > 0.0 ? static_cast<int>(std::clamp(std::ceil(height / ch_), 1.0, double(kMaxCellsAcross))) : 1;
  cw_ = width > 0.0 ? width / nx_ : 1.0;
  ch_ = height > 0.0 ? height / ny_ : 1.0;

  // Two passes: count each cell's entities, then list them. The count
  // becomes each cell's end, and the second pass, walking the entities
  // backwards, fills each cell from its end down to its start: the cells
  // list their entities in ascending order with no second table of places.
  const auto span = [&](const Rect& r, int& ax, int& ay, int& bx, int& by) {
    CellOf(r.x0, r.y0, ax, ay);
    CellOf(r.x1, r.y1, bx, by);
  };
  const auto narrow = [&](std::int32_t k, int& ax, int& ay, int& bx, int& by) {
    if (!HasRect(kinds_[static_cast<std::size_t>(k)])) return false;
    span(rects_[static_cast<std::size_t>(k)], ax, ay, bx, by);
    return std::int64_t(bx - ax + 1) * std::int64_t(by - ay + 1) <= kMaxCellsPerEntity;
  };
  const auto cellAt = [&](int ix, int iy) {
    return static_cast<std::size_t>(iy) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(ix);
  };
  const std::size_t cellCount = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  cellStart_.assign(cellCount + 1, 0);
  for (std::int32_t k = 0; k < gridded_; ++k) {
    int ax, ay, bx, by;
    if (!narrow(k, ax, ay, bx, by)) {
      if (HasRect(kinds_[static_cast<std::size_t>(k)])) loose_.push_back(k);
      continue;
    }
    for (int iy = ay; iy <= by; ++iy)
      for (int ix = ax; ix <= bx; ++ix) ++cellStart_[cellAt(ix, iy)];
  }
  for (std::size_t c = 1; c < cellCount; ++c) cellStart_[c] += cellStart_[c - 1];
  cellStart_[cellCount] = cellCount > 0 ? cellStart_[cellCount - 1] : 0;
  cellItems_.resize(static_cast<std::size_t>(cellStart_[cellCount]));
  for (std::int32_t k = gridded_ - 1; k >= 0; --k) {
    int ax, ay, bx, by;
    if (!narrow(k, ax, ay, bx, by)) continue;
    for (int iy = ay; iy <= by; ++iy)
      for (int ix = ax; ix <= bx; ++ix) cellItems_[static_cast<std::size_t>(--cellStart_[cellAt(ix, iy)])] = k;
  }
}

template <typename Fn>
void PickIndex::ForEachLoose(Fn&& fn) const {
  for (const std::int32_t k : loose_) fn(k);
  for (std::int32_t k = gridded_; k < EntityCount(); ++k)
    if (HasRect(kinds_[static_cast<std::size_t>(k)])) fn(k);
}

void PickIndex::CellOf(double x, double y, int& cx, int& cy) const {
  const double fx = std::floor((x - gx0_) / cw_), fy = std::floor((y - gy0_) / ch_);
  cx = static_cast<int>(std::clamp(std::isfinite(fx) ? fx : 0.0, 0.0, double(nx_ - 1)));
  cy = static_cast<int>(std::clamp(std::isfinite(fy) ? fy : 0.0, 0.0, double(ny_ - 1)));
}

double PickIndex::Allowance(double px, double py) const {
  return kRoundingMargin * (scale_ + std::fabs(px) + std::fabs(py) + cw_ + ch_);
}

double PickIndex::Nearest(std::int32_t k, double px, double py) const {
  const Rect& r = rects_[static_cast<std::size_t>(k)];
  const double gx = std::max({r.x0 - px, 0.0, px - r.x1});
  const double gy = std::max({r.y0 - py, 0.0, py - r.y1});
  return std::max(std::hypot(gx, gy) - Allowance(px, py), 0.0);
}

double PickIndex::Farthest(std::int32_t k, double px, double py) const {
  const Rect& r = rects_[static_cast<std::size_t>(k)];
  const double gx = std::max(std::fabs(r.x0 - px), std::fabs(r.x1 - px));
  const double gy = std::max(std::fabs(r.y0 - py), std::fabs(r.y1 - py));
  return std::hypot(gx, gy) + Allowance(px, py);
}

void PickIndex::VertexCandidates(double px, double py, std::vector<std::int32_t>& out) const {
  out = always_;
  const double allowance = Allowance(px, py);
  const auto holds = [&](std::int32_t k) { return Nearest(k, px, py) <= allowance; };
  ForEachLoose([&](std::int32_t k) {
    if (holds(k)) out.push_back(k);
  });
  if (nx_ > 0 && px >= gx0_ - allowance && px <= gx1_ + allowance && py >= gy0_ - allowance && py <= gy1_ + allowance) {
    // A point on a cell's edge may have been counted in the cell beside it.
    int ax, ay, bx, by;
    CellOf(px - allowance - kRoundingMargin * cw_, py - allowance - kRoundingMargin * ch_, ax, ay);
    CellOf(px + allowance + kRoundingMargin * cw_, py + allowance + kRoundingMargin * ch_, bx, by);
    for (int iy = ay; iy <= by; ++iy) {
      for (int ix = ax; ix <= bx; ++ix) {
        const std::size_t c = static_cast<std::size_t>(iy) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(ix);
        for (std::int32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i)
          if (holds(cellItems_[static_cast<std::size_t>(i)])) out.push_back(cellItems_[static_cast<std::size_t>(i)]);
      }
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void PickIndex::NearestCandidates(double px, double py, const std::function<bool(std::int32_t)>& admitted,
                                  std::vector<std::int32_t>& out) const {
  out = always_;
  // A bound on the smallest distance: the farthest corner of any admitted
  // entity's rectangle, found ring by ring outwards from the probe's cell
  // until no unseen rectangle can come nearer than the bound.
  double bound = kInfinity;
  const auto offer = [&](std::int32_t k) {
    if (kinds_[static_cast<std::size_t>(k)] != Kind::kRect) return;
    const double far = Farthest(k, px, py);
    if (far < bound && admitted(k)) bound = far;
  };
  ForEachLoose(offer);
  const auto cell = [&](int ix, int iy, auto&& each) {
    const std::size_t c = static_cast<std::size_t>(iy) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(ix);
    for (std::int32_t i = cellStart_[c]; i < cellStart_[c + 1]; ++i) each(cellItems_[static_cast<std::size_t>(i)]);
  };
  if (nx_ > 0) {
    int cx, cy;
    CellOf(px, py, cx, cy);
    const int rings = std::max({cx, nx_ - 1 - cx, cy, ny_ - 1 - cy});
    const double slack = Allowance(px, py) + kRoundingMargin * (cw_ + ch_);
    for (int ring = 0; ring <= rings; ++ring) {
      const int ax = cx - ring, bx = cx + ring, ay = cy - ring, by = cy + ring;
      for (int ix = std::max(ax, 0); ix <= std::min(bx, nx_ - 1); ++ix) {
        if (ay >= 0) cell(ix, ay, offer);
        if (by < ny_ && by != ay) cell(ix, by, offer);
      }
      for (int iy = std::max(ay + 1, 0); iy <= std::min(by - 1, ny_ - 1); ++iy) {
        if (ax >= 0) cell(ax, iy, offer);
        if (bx < nx_ && bx != ax) cell(bx, iy, offer);
      }
      // An unseen rectangle lies past one of the searched square's inner
      // sides (nothing lies past the grid's own edges).
      double unseen = kInfinity;
      if (ax > 0) unseen = std::min(unseen, px - (gx0_ + ax * cw_));
      if (bx < nx_ - 1) unseen = std::min(unseen, gx0_ + (bx + 1) * cw_ - px);
      if (ay > 0) unseen = std::min(unseen, py - (gy0_ + ay * ch_));
      if (by < ny_ - 1) unseen = std::min(unseen, gy0_ + (by + 1) * ch_ - py);
      if (unseen - slack > bound) break;
    }
  }
  if (bound == kInfinity) return;  // no admitted entity has a rectangle

  const double reach = bound + Allowance(px, py);
  const auto within = [&](std::int32_t k) {
    if (Nearest(k, px, py) <= reach) out.push_back(k);
  };
  ForEachLoose(within);
  if (nx_ > 0) {
    int ax, ay, bx, by;
    const double mx = reach + kRoundingMargin * cw_, my = reach + kRoundingMargin * ch_;
    CellOf(px - mx, py - my, ax, ay);
    CellOf(px + mx, py + my, bx, by);
    for (int iy = ay; iy <= by; ++iy)
      for (int ix = ax; ix <= bx; ++ix) cell(ix, iy, within);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}
