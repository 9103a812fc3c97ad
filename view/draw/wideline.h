#pragma once
// Wide lines: a line that is more than 2 pixels wide at the view's scale is
// drawn as a band around its centre line, either filled as one polygon (the
// entity's filled flag) or as its two offset outlines with square end caps.
// Wide lines exist in 2-D drawings only; in a 3-D drawing every line is thin.
//
// The width, filled flag, end caps, drawing origin and extra targets come
// from the program's EntityDrawState.

#include "core/records.h"
#include "view/draw/drawcontext.h"

namespace platform {
class DeviceContext;
}
class CHALVView;

// Most points of each offset outline; longer lines are drawn in pieces.
inline constexpr int kWideOutlinePoints = 5000;

// Draws points[0 .. count) as a wide line in the view. The caller's points
// are used as scratch (they receive the deduplicated, possibly projected
// points). Returns 0 when the working block could not be had, else 1.
int DrawWidePolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count);

// Offset of the segment P-Q by the signed distance d (positive: to the left
// of the direction P to Q), joined to the offset of the next segment Q-R
// with a mitre cut off 1.5 |d| from the corner. R equal to Q in x and y
// means there is no next segment. Works in x and y; z and the other fields
// of P, Q and R are carried into the results. out receives 2 (P', Q'),
// 3 (P', mitre, R'') or 4 (P', Q', Q'', R'') points; outCount their number.
// Returns 1.
int OffsetSegmentWithJoin(const PointRecord& p, const PointRecord& q, const PointRecord& r, PointRecord* out,
                          double d, int& outCount);

// 1 when x lies between x1 and x2 and y between y1 and y2 (bounds included,
// either order), else 0.
int PointInBox2D(double x1, double y1, double x2, double y2, double x, double y);
