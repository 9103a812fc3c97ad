#pragma once
// A coarse grid over one projection of where the points a pick examines
// land, so that a pick on a large drawing measures only the entities that
// can hold its answer instead of every entity.
//
// An entry is a pure function of the drawing's counted entities (their
// GeometryStamp) and of the projection, so entries are shared by every
// view that projects alike and kept for a few states at once. Entities
// appended since an entry was made are taken in when it is next asked for.
//
// Each entity's rectangle bounds the projections of every point the two
// phases of a pick look at (its stored defining points and the polyline
// they expand to); entities whose picked points depend on more than their
// points (texts and bitmaps measured by their drawn box, symbols, grid
// surfaces) are always candidates. In a parallel projection a circle's,
// arc's or ellipse's rectangle holds the corners of the box its expansion
// was kept with (document/curvecache.h), so it is not expanded again. A dimension's rectangle bounds its
// expanded geometry, which its text shapes too: whatever changes a
// dimension's text updates its extents, which moves the stamp.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/records.h"
#include "view/pick.h"

class CHALVDoc;
class CHALVView;

// How a pick finds the entities it measures; every way picks the same
// entity at the same point.
enum class PickWalk {
  kAuto,         // the pick index on large drawings, else every entity
  kIndexed,      // the pick index whatever the drawing's size
  kEveryEntity,  // every entity in turn
};

// PickEntity, the entities found as walk says.
int PickEntityBy(PickRequest request, PickWalk walk);

// Whether picks in the drawing's views measure distances in the view (the
// 2-D select mode, 2-D drawings), the picks the index serves.
bool PicksMeasureInView(const CHALVDoc& doc);
// Lays out a slice of the index of a large drawing for the view ahead of
// its next pick (the application does so while idle, so that the first
// pick after an edit finds it ready, and input is answered between the
// slices); true while more is left to lay out. A drawing gets its first
// index from its first pick, not ahead of it: one only looked at never
// holds the memory of one.
bool PreparePickIndex(CHALVView& view);

// The points of a stored entity that the nearest phase measures, expanded
// in place from its n stored points (the buffer has room for a work
// buffer's records); their count. Symbols, texts and bitmaps, and grid
// headers are measured otherwise.
int ExpandForPickMeasure(unsigned type, PointRecord* points, int n);
// The same for entity r of the drawing: a dimension is measured by its
// expanded geometry (lines, arc and text frame), which its stored text
// shapes; the buffer holds n stored points and has room for a work buffer.
int ExpandEntityForPickMeasure(const CHALVDoc& doc, const EntityRecord& r, PointRecord* points, int n);

class PickIndex {
 public:
  // Entities of a drawing below which a pick walks them all.
  static constexpr std::int32_t kIndexFrom = 4096;

  // The entry for the view's drawing as it is now, made or brought up to
  // date; null without a document or a work buffer.
  static std::shared_ptr<const PickIndex> For(CHALVView& view);
  // Brings the entry for the view's drawing up to date by at most `most`
  // entities; true when it is ready (or cannot be made).
  static bool Prepare(CHALVView& view, std::int32_t most);
  // Whether an entry for the view's drawing as it is now is kept.
  static bool IsReady(const CHALVView& view);
  // Whether an entry for the drawing is kept, up to date or not.
  static bool MadeFor(const CHALVDoc& doc);
  // Lets the drawing's entries go (its last view closes).
  static void Forget(const CHALVDoc& doc);

  // In ascending order, every entity whose stored points or their expansion
  // can project exactly onto (px, py) in view coordinates, and every entity
  // that is always a candidate.
  void VertexCandidates(double px, double py, std::vector<std::int32_t>& out) const;
  // In ascending order, a set of entities that holds every entity admitted
  // would measure at the smallest distance from (px, py) that any admitted
  // entity reaches, and every entity that is always a candidate. admitted
  // tells whether the nearest phase measures entity k.
  void NearestCandidates(double px, double py, const std::function<bool(std::int32_t)>& admitted,
                         std::vector<std::int32_t>& out) const;

  std::int32_t EntityCount() const { return static_cast<std::int32_t>(kinds_.size()); }

  // In single precision, rounded outwards from the exact bounds, so that
  // it still holds them: half the memory of a large drawing's index.
  struct Rect {
    float x0, y0, x1, y1;
  };
  // kRect: the rectangle holds every picked point and the nearest phase
  // measures at least one of them; kRectUnmeasured: it holds them, but the
  // nearest phase measures none (so the entity gives no bound).
  enum class Kind : std::uint8_t { kNothing, kRect, kRectUnmeasured, kAlways };
  struct Key {
    const CHALVDoc* doc = nullptr;
    std::uint64_t geometry = 0;
    double matrix[16]{};
    double offset[4]{};
    int parallel = 0;
    bool operator==(const Key&) const = default;
  };

 private:
  // The entry for the view's drawing, brought up to date by at most `most`
  // entities, its grid laid out once all are in.
  static std::shared_ptr<PickIndex> Bring(CHALVView& view, std::int32_t most);
  // Appends at most `most` of the entities [EntityCount(), doc's count)
  // with their rectangles; false without a work buffer.
  bool TakeIn(const CHALVDoc& doc, const CHALVView& view, std::int32_t most);
  // Lays out the grid over every rectangle taken in so far.
  void BuildGrid();
  void CellOf(double x, double y, int& cx, int& cy) const;
  // Distance bounds between the point and entity k's rectangle (with the
  // rounding allowance): nearest and farthest.
  double Nearest(std::int32_t k, double px, double py) const;
  double Farthest(std::int32_t k, double px, double py) const;
  double Allowance(double px, double py) const;
  // Calls fn(k) for every entity checked on every query: the wide ones and
  // those taken in after the grid.
  template <typename Fn>
  void ForEachLoose(Fn&& fn) const;

  Key key_;
  std::vector<Kind> kinds_;
  std::vector<Rect> rects_;
  std::vector<std::int32_t> always_;
  // Rectangles spanning many cells; the entities taken in after the grid
  // (from gridded_ on) are checked on every query as well, unlisted.
  std::vector<std::int32_t> loose_;
  std::int32_t lateRects_ = 0;  // entities with a rectangle taken in after the grid
  // The grid: origin, cell size, cells, and each cell's entities.
  double gx0_ = 0.0, gy0_ = 0.0, gx1_ = 0.0, gy1_ = 0.0, cw_ = 1.0, ch_ = 1.0;
  int nx_ = 0, ny_ = 0;
  std::int32_t gridded_ = 0;  // entities laid out in the grid
  double scale_ = 0.0;        // the largest coordinate, for the allowance
  std::vector<std::int32_t> cellStart_;
  std::vector<std::int32_t> cellItems_;
};
