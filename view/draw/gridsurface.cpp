// Grid surfaces as meshes: each row as few polylines as its hidden edges
// allow, and the rungs between consecutive rows one by one.

#include "view/draw/gridsurface.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/halvview.h"

namespace {

// One row's points: in the caller's work buffer when it fits, else on the
// heap.
class RowPoints {
 public:
  explicit RowPoints(PointRecord* work) : work_(work) {}

  // Fetches the row; false when the entity is no grid row.
  bool Load(const CHALVDoc& doc, int entity) {
    if (entity < 0 || entity >= doc.GetEntityCount() || doc.GetEntityType(entity) != kEntGridRow) return false;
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
int DrawAlongRow(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, const RowPoints& row,
                 std::vector<PointRecord>& scratch) {
  if (row.size() < 2) return 0;
  scratch.assign(row.data(), row.data() + row.size());
  for (PointRecord& p : scratch) p.flag = (p.flag & kGridHideAlong) ? 1 : 0;
  return DrawProjectedPolyline(context, dc, view, scratch.data(), row.size(), 1, 0);
}

// The rungs from the previous row to this one, each drawn alone; a point's
// across bit hides the rung reaching it.
int DrawAcross(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
               const std::vector<PointRecord>& previous, const RowPoints& row) {
  int drawn = 0;
  const int n = std::min(static_cast<int>(previous.size()), row.size());
  for (int k = 0; k < n; ++k) {
    const PointRecord& here = row.data()[k];
    if (here.flag & kGridHideAcross) continue;
    PointRecord rung[2] = {previous[static_cast<std::size_t>(k)], here};
    rung[0].flag = 0;
    rung[1].flag = 0;
    drawn += DrawProjectedPolyline(context, dc, view, rung, 2, 0, 0);
  }
  return drawn;
}

}  // namespace

int DrawGridSurface(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int firstRow,
                    int rowCount, PointRecord* work) {
  const CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !dc || rowCount <= 0) return 0;

  RowPoints row(work);
  std::vector<PointRecord> previous;
  std::vector<PointRecord> scratch;
  int drawn = 0;
  for (int i = 0; i < rowCount; ++i) {
    // A header claiming more rows than follow it ends at the last row.
    if (!row.Load(*doc, firstRow + i)) break;
    drawn += DrawAlongRow(context, dc, view, row, scratch);
    if (i > 0) drawn += DrawAcross(context, dc, view, previous, row);
    previous.assign(row.data(), row.data() + row.size());
  }
  return drawn;
}
