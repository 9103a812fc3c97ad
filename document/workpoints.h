#pragma once
// The entered points of the top command-stack entry copied into a work
// buffer that was not zeroed (zeroing 165 KB per command costs more than a
// command's own work on a drawing of 10,000 entities).

#include <algorithm>
#include <cstdint>

#include "document/halvdoc.h"

// The records from the first that read as zero where no point was copied,
// for the steps that take their first points without checking the count
// (Pan and Zoom Window take two).
inline constexpr std::int32_t kWorkPointsZeroed = 16;

// CopyCommandPoints, then zeros up to kWorkPointsZeroed; out has room for
// kCommandMaxPoints.
inline void CopyEnteredPointsToWork(const CHALVDoc& doc, PointRecord* out, std::int32_t& count) {
  doc.CopyCommandPoints(out, count);
  if (count < kWorkPointsZeroed) std::fill(out + count, out + kWorkPointsZeroed, PointRecord{});
}

// A command that arrives with no entered point takes the cursor point (the
// active view's; null when there is none) as its one point, also kept as
// the command's only entered point. Nothing when a point was entered.
inline void TakeCursorPointWhenNoneEntered(CHALVDoc& doc, const PointRecord* cursor, PointRecord* points,
                                           std::int32_t& count) {
  if (count > 0 || !cursor) return;
  points[0] = *cursor;
  count = 1;
  doc.SetCommandPoints(points, 1);
}
