// Extents of the whole drawing: from the stored extents points (the fast
// bounds) and from the expanded geometry projected into a view.

#include <algorithm>

#include "core/pointbuffer.h"
#include "document/extents.h"
#include "document/halvdoc.h"

namespace {

// Widens [min, max] to hold v (n coordinates); the first value sets both.
void Widen(const double* v, double* min, double* max, int n, bool& first) {
  for (int i = 0; i < n; ++i) {
    if (first || v[i] < min[i]) min[i] = v[i];
    if (first || v[i] > max[i]) max[i] = v[i];
  }
  // Cleared after the loop, so that all n coordinates of the first point set both ends. Cleared
  // inside it, y and z would be compared with the caller's starting values.
  first = false;
}

enum ProjectedResult : int { kProjectedNothing = 0, kProjectedDone = 1, kProjectedNoBuffer = -1 };

}  // namespace

bool CHALVDoc::CountsForExtents(const EntityRecord& r, int selectedOnly, int allLayers) const {
  const bool selected = (r.mark & kMarkSelected) != 0;
  // While Copy runs, only selected entities pass, whatever the two arguments say. Otherwise
  // allLayers overrides selectedOnly: with both set, an unselected entity still counts.
  if (!((m_wRunningCommand != kCmdCopy && (allLayers || !selectedOnly)) || selected)) return false;
  if (r.entityType == kEntGridHeader) return false;
  // Skips the attribute switch as well as the layer test, so hidden attributes count too.
  if (allLayers) return true;
  return (GetLayerStatus(r.layer) & kLayerVisible) && !(r.entityType == kEntAttribute && !m_bShowAttribute);
}

// Writes two records, out[0] the minimum and out[1] the maximum, so the caller must provide room
// for both.
void CHALVDoc::GetDrawingBounds(PointRecord* out, int selectedOnly, int noPadding, int allLayers) const {
  PointRecord min{0.0, 0.0, 0.0, 0.0, 0};
  PointRecord max{0.01, 0.01, 0.01, 0.0, 0};
  bool first = true;
  for (std::int32_t i = 0; i < m_nEntityCount; ++i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    if (!CountsForExtents(r, selectedOnly, allLayers)) continue;
    PointRecord corners[2];
    if (!GetEntityExtents(i, corners[0], corners[1])) continue;
    // The first box replaces the starting values instead of being merged with them; otherwise a
    // drawing from x 100 to 200 would get bounds reaching back to 0.
    if (first) {
      min = corners[0];
      max = corners[1];
      first = false;
      continue;
    }
    min.x = std::min(min.x, corners[0].x);
    min.y = std::min(min.y, corners[0].y);
    min.z = std::min(min.z, corners[0].z);
    max.x = std::max(max.x, corners[1].x);
    max.y = std::max(max.y, corners[1].y);
    max.z = std::max(max.z, corners[1].z);
  }
  if (first) {
    // Nothing counted: the bounds of an empty drawing.
    out[0] = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
    out[1] = PointRecord{0.01, 0.01, 0.01, 0.0, 0};
    return;
  }
  if (!noPadding) {
    // Gives a flat side some width by moving the maximum only: x from 5 to 5 becomes 5 to 5.01.
    if (min.x == max.x) max.x += 0.01;
    if (min.y == max.y) max.y += 0.01;
    if (min.z == max.z) max.z += 0.01;
  }
  out[0] = min;
  out[1] = max;
}

int CHALVDoc::CollectProjectedExtents(const ViewProjection& project, bool boxForAttributes, double* min,
                                       double* max, int selectedOnly, int allLayers) const {
  if (m_nEntityCount == 0 || !project) return kProjectedNothing;
  PointWorkBuffer buffer;
  // Kept apart from the nothing result because the callers treat them differently: without a
  // buffer they leave their output alone, with nothing counted they write the small empty box.
  if (!buffer.IsValid()) return kProjectedNoBuffer;
  bool first = true;
  for (std::int32_t i = 0; i < m_nEntityCount; ++i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    if (!CountsForExtents(r, selectedOnly, allLayers) || r.firstPoint < 0) continue;
    // Limits the read to what the buffer holds; defining points beyond its capacity are not
    // measured.
    std::int32_t count = std::min<std::int32_t>(r.pointCount, buffer.capacity());
    GetPoints(buffer.data(), count, r.firstPoint);
    // Texts, bitmaps (and attributes, in the 3-D query) are measured by their
    // box; until the box points exist their defining points stand in.
    const bool boxed = r.entityType == kEntText2D || r.entityType == kEntBitmap ||
                       (boxForAttributes && r.entityType == kEntAttribute);
    // A curve can reach beyond its defining points, so it is expanded in the buffer before it is
    // measured.
    if (!boxed) ExpandForExtents(r.entityType, buffer.data(), count, std::string());
    for (std::int32_t k = 0; k < count; ++k) {
      double v[3] = {0.0, 0.0, 0.0};
      project(buffer[k], v);
      Widen(v, min, max, 3, first);
    }
  }
  return first ? kProjectedNothing : kProjectedDone;
}

void CHALVDoc::ComputeDrawingExtents(const ViewProjection& project, double* min, double* max, int selectedOnly,
                                     int allLayers) const {
  // Works on copies, so that the caller's values survive when no buffer can be had.
  double lo[3] = {min[0], min[1], min[2]};
  double hi[3] = {max[0], max[1], max[2]};
  const int result = CollectProjectedExtents(project, true, lo, hi, selectedOnly, allLayers);
  if (result == kProjectedNoBuffer) return;  // min and max stay as they were
  if (result == kProjectedNothing) {
    const double empty[2][3] = {{0.0, 0.0, 0.0}, {0.01, 0.01, 0.01}};
    std::copy(empty[0], empty[0] + 3, min);
    std::copy(empty[1], empty[1] + 3, max);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    // Widened before the margin is added: x from 5 to 5 becomes 5 to 6, then 3 to 8. Depth gets no
    // margin, so a flat z of 0 ends as 0 to 1.
    if (lo[i] == hi[i]) hi[i] += 1.0;
  }
  lo[0] -= 2.0;
  lo[1] -= 2.0;
  hi[0] += 2.0;
  hi[1] += 2.0;
  std::copy(lo, lo + 3, min);
  std::copy(hi, hi + 3, max);
}

void CHALVDoc::ComputeViewExtents(const ViewProjection& project, double* rectangle, int selectedOnly,
                                  int allLayers) const {
  // The rectangle holds minimum x, minimum y, maximum x, maximum y. Depth is collected along with
  // them but not returned.
  double lo[3] = {rectangle[0], rectangle[1], 0.0};
  double hi[3] = {rectangle[2], rectangle[3], 0.0};
  const int result = CollectProjectedExtents(project, false, lo, hi, selectedOnly, allLayers);
  if (result == kProjectedNoBuffer) return;
  if (result == kProjectedNothing) {
    rectangle[0] = rectangle[1] = 0.0;
    rectangle[2] = rectangle[3] = 0.01;
    return;
  }
  for (int i = 0; i < 2; ++i) {
    if (lo[i] == hi[i]) hi[i] += 1.0;
  }
  rectangle[0] = lo[0] - 2.0;
  rectangle[1] = lo[1] - 2.0;
  rectangle[2] = hi[0] + 2.0;
  rectangle[3] = hi[1] + 2.0;
}
