#pragma once
// The drag box of a drawing about to be inserted (Paste, Merge): its
// extents and handle points read from the drawing, moved so that the box's
// lower corner lies at the origin.

#include "core/records.h"
#include "document/drawall.h"
#include "files/nativeread.h"

inline void SetInsertDragBox(const InsertPreviewBlock& preview, DragBoxBlock& box) {
  const auto relative = [&](const PointRecord& p) {
    PointRecord r = p;
    r.x -= preview.lower.x;
    r.y -= preview.lower.y;
    r.z -= preview.lower.z;
    return r;
  };
  box.minimum = relative(preview.lower);
  box.maximum = relative(preview.upper);
  box.handleCount = preview.handleCount;
  for (int i = 0; i < 3; ++i) box.handles[i] = relative(preview.handles[i]);
}
