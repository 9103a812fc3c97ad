#include "document/pointrun.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"

int ResizeEntityPointRun(CHALVDoc& doc, std::int32_t entity, std::int32_t count) {
  if (entity < 0 || entity >= doc.GetEntityCount() || count < 0 || count > UINT16_MAX) return 0;
  EntityRecord r;
  doc.GetEntityRecord(entity, r);
  if (r.firstPoint < 0) return 0;
  const std::int32_t owned = r.pointCount + 2;
  const std::int32_t delta = (count + 2) - owned;
  if (delta == 0) return 1;
  const std::int32_t end = r.firstPoint + owned;  // the first point after the run
  const std::int32_t total = doc.GetPointCount();
  if (end > total || delta > kMaxPointRunGrowth) return 0;
  if (delta < 0) {
    // Shrunk in place: the gap it leaves closes with the runs after it.
    r.pointCount = static_cast<decltype(r.pointCount)>(count);
    if (!doc.PutEntityRecord(entity, r)) return 0;
    return doc.ClosePointGaps();
  }
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) return 0;
  // The added points and the extents points after them start as zeros.
  const std::vector<PointRecord> zeros(static_cast<std::size_t>(delta + 2), PointRecord{});
  if (!doc.AppendPoints(zeros.data(), delta, 1)) return 0;
  // Upward, the last stretch first, so nothing is read after it was written.
  const std::int32_t tail = total - end;
  for (std::int32_t done = 0; done < tail;) {
    const std::int32_t n = std::min(tail - done, static_cast<std::int32_t>(PointWorkBuffer::kCapacity));
    const std::int32_t from = end + tail - done - n;
    doc.GetPoints(buffer.data(), n, from);
    doc.PutPoints(buffer.data(), n, from + delta, 1);
    done += n;
  }
  doc.PutPoints(zeros.data(), delta + 2, r.firstPoint + r.pointCount, 1);
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    if (i == entity) continue;
    EntityRecord other;
    doc.GetEntityRecord(i, other);
    if (other.firstPoint < end) continue;
    other.firstPoint += delta;
    doc.PutEntityRecord(i, other);
  }
  r.pointCount = static_cast<decltype(r.pointCount)>(count);
  doc.PutEntityRecord(entity, r);
  return 1;
}
