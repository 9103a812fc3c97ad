#pragma once
// Grid surfaces: a header entity (type 32) whose point count is the number
// of rows, followed by one row entity (type 33) per row, each a point list
// of the same length. The surface is drawn as a mesh with its hidden edges
// left out: bit 0 of a point's flag hides the segment to the next point of
// its row, bit 1 the segment from the same point of the previous row.

#include "core/records.h"
#include "view/draw/drawcontext.h"

namespace platform {
class DeviceContext;
}
class CHALVView;

// Flag bits of a grid point.
enum GridPointFlag : std::uint8_t {
  kGridHideAlong = 0x01,   // segment from this point to the next in the row
  kGridHideAcross = 0x02,  // segment from the previous row's point to this one
};

// Draws the surface whose first row is entity `firstRow` of the view's
// document, `rowCount` rows in all, through the thin-line drawer (so the
// clip box, origin and extra targets of EntityDrawState apply). Drawing stops
// at the first entity that is not a grid row. `work` is a 5000-point buffer
// the caller lends for the current row, or null; longer rows are worked on
// the heap, so rows of any length are drawn. Returns the number of
// polylines drawn into the device context.
int DrawGridSurface(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int firstRow,
                    int rowCount, PointRecord* work);
