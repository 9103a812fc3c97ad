// Least definitions of routines other owners write, for linking until their
// full versions are merged.

#include "document/halvdoc.h"

// The top entry's points and count; count 0 on an empty stack.
void CHALVDoc::CopyCommandPoints(PointRecord* out, std::int32_t& count) const {
  const std::int32_t top = GetCommandStackTop();
  count = top < 0 ? 0 : GetCommandPointsAt(top, out, kCommandMaxPoints);
}

// The markers are drawn into the document's views; none of the views the
// tests make has a window to draw into. 0 when nothing is selected.
int CHALVDoc::DrawSelectionHandles(int mode) {
  (void)mode;
  return HasSelection();
}
