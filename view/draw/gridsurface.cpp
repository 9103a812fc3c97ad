// Grid surfaces as meshes: each row as few polylines as its hidden edges
// allow, then the rungs between consecutive rows, a column at a time where
// the pens draw the same pixels that way, else one by one.

#include "view/draw/gridsurface.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

// One row's points: in the caller's work buffer when it fits, else on the
// heap.
class RowPoints {
 public:
  explicit RowPoints(PointRecord* work) : work_(work) {}

  static bool IsRow(const CHALVDoc& doc, int entity) {
    return entity >= 0 && entity < doc.GetEntityCount() && doc.GetEntityType(entity) == kEntGridRow;
  }

  // Fetches the row; false when the entity is no grid row.
  bool Load(const CHALVDoc& doc, int entity) {
    if (!IsRow(doc, entity)) return false;
    const int declared = std::max(doc.GetEntityPointCount(entity), 0);
    PointRecord* target = work_;
    if (!work_ || declared > PointWorkBuffer::kCapacity) {
      heap_.resize(static_cast<std::size_t>(declared));
      target = heap_.data();
    }
    std::int32_t count = 0;
    if (declared > 0) doc.GetEntityPoints(entity, target, count, declared);
    points_ = target;
    count_ = count;
    return true;
  }

  const PointRecord* data() const { return points_; }
  int size() const { return count_; }

 private:
  PointRecord* work_;
  std::vector<PointRecord> heap_;
  PointRecord* points_ = nullptr;
  int count_ = 0;
};

// The row's own segments; a point's along bit hides the segment leaving it.
int DrawAlongRow(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, ProjectedPoint* row,
                 const PointRecord* points, int count) {
  if (count < 2) return 0;
  for (int i = 0; i < count; ++i) row[i].flag = (points[i].flag & kGridHideAlong) ? 1 : 0;
  return DrawProjectedPoints(context, dc, view, row, count, 1);
}

// The rungs from the previous row to this one, each drawn alone; a point's
// across bit hides the rung reaching it.
int DrawAcross(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
               const ProjectedPoint* previous, int previousCount, const ProjectedPoint* row, const PointRecord* points,
               int rowCount) {
  int drawn = 0;
  const int n = std::min(previousCount, rowCount);
  for (int k = 0; k < n; ++k) {
    if (points[k].flag & kGridHideAcross) continue;
    ProjectedPoint rung[2] = {previous[k], row[k]};
    drawn += DrawProjectedPoints(context, dc, view, rung, 2, 0);
  }
  return drawn;
}

// Whether a rung drawn as a segment of a longer polyline paints the pixels it
// paints alone: so with a solid one-pixel pen (each segment is its own line,
// its end left out) and with no pen; a dashed pen would carry its pattern on
// and a wide one would paint the joints once.
bool SegmentsDrawAlike(const platform::DeviceContext* dc) {
  if (!dc) return true;
  const platform::Pen& pen = dc->GetPen();
  return pen.style == platform::kPenNull || (pen.style == platform::kPenSolid && pen.width <= 1);
}

// The rungs of column k, for every run of consecutive rows that reach it, as
// one polyline down the rows; a point's across bit hides the rung reaching it.
int DrawColumn(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
               const std::vector<PointRecord>& points, const ProjectedPoint* projected,
               const std::vector<int>& rowStart, int k, std::vector<ProjectedPoint>& scratch) {
  const int rows = static_cast<int>(rowStart.size()) - 1;
  auto reaches = [&](int r) { return rowStart[static_cast<std::size_t>(r) + 1] - rowStart[static_cast<std::size_t>(r)] > k; };
  auto index = [&](int r) { return static_cast<std::size_t>(rowStart[static_cast<std::size_t>(r)] + k); };
  int drawn = 0;
  int r = 0;
  while (r < rows) {
    if (!reaches(r)) {
      ++r;
      continue;
    }
    scratch.clear();
    for (; r < rows && reaches(r); ++r) {
      // The flag of a point hides the segment leaving it: the rung to the
      // next row is hidden by that row's across bit. (Set on the stored copy:
      // a copy of a copy whose flag byte was just written waits for that
      // write.)
      ProjectedPoint& p = scratch.emplace_back(projected[index(r)]);
      p.flag = (r + 1 < rows && reaches(r + 1) && (points[index(r + 1)].flag & kGridHideAcross)) ? 1 : 0;
    }
    if (scratch.size() >= 2)
      drawn += DrawProjectedPoints(context, dc, view, scratch.data(), static_cast<int>(scratch.size()), 1);
  }
  return drawn;
}

}  // namespace

int DrawGridSurface(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int firstRow,
                    int rowCount, PointRecord* work) {
  const CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !dc || rowCount <= 0) return 0;

  // Every row's points, one row after another.
  RowPoints row(work);
  std::vector<PointRecord> points;
  // The list is made once, as long as the rows that follow are.
  std::size_t total = 0;
  for (int i = 0; i < rowCount && RowPoints::IsRow(*doc, firstRow + i); ++i)
    total += static_cast<std::size_t>(std::max(doc->GetEntityPointCount(firstRow + i), 0));
  points.reserve(total);
  std::vector<int> rowStart{0};
  int longest = 0;
  for (int i = 0; i < rowCount; ++i) {
    // A header claiming more rows than follow it ends at the last row.
    if (!row.Load(*doc, firstRow + i)) break;
    points.insert(points.end(), row.data(), row.data() + row.size());
    rowStart.push_back(static_cast<int>(points.size()));
    longest = std::max(longest, row.size());
  }
  const int rows = static_cast<int>(rowStart.size()) - 1;
  // In the animation mode the surface moves by its header's matrix.
  doc->ApplyAnimatedMatrix(firstRow - 1, points.data(), static_cast<std::int32_t>(points.size()));
  auto rowSize = [&](int r) { return rowStart[static_cast<std::size_t>(r) + 1] - rowStart[static_cast<std::size_t>(r)]; };

  // Each point is projected once for its row and its column.
  // (Every element is written by the projection.)
  const auto projected = std::make_unique_for_overwrite<ProjectedPoint[]>(points.size());
  ProjectForDrawing(*view, points.data(), static_cast<int>(points.size()), projected.get());
  auto at = [&](int r) { return static_cast<std::size_t>(rowStart[static_cast<std::size_t>(r)]); };

  int drawn = 0;
  for (int r = 0; r < rows; ++r)
    drawn += DrawAlongRow(context, dc, view, projected.get() + at(r), points.data() + at(r), rowSize(r));
  const EntityDrawState* state = context.state;
  const bool joinRungs = SegmentsDrawAlike(dc) && (!state || (SegmentsDrawAlike(state->backBufferDC) &&
                                                              SegmentsDrawAlike(state->secondTargetDC)));
  if (joinRungs) {
    std::vector<ProjectedPoint> scratch;
    scratch.reserve(static_cast<std::size_t>(rows));
    for (int k = 0; k < longest; ++k) drawn += DrawColumn(context, dc, view, points, projected.get(), rowStart, k, scratch);
  } else {
    for (int r = 1; r < rows; ++r)
      drawn += DrawAcross(context, dc, view, projected.get() + at(r - 1), rowSize(r - 1), projected.get() + at(r),
                          points.data() + at(r), rowSize(r));
  }
  return drawn;
}
