#pragma once
// The snap grid and the vertex snap of one view.

#include "core/records.h"

class CHALVView;

// Rounds the point onto the document's snap grid (the grid centre, the
// spacing, the residual of small cursor moves). 1 when the grid was applied
// (or reset), 0 in the selection modes. A null view only clears the residual.
int SnapToGrid(CHALVView* view, PointRecord& point);
// Moves the point onto the nearest vertex (entities, entered points,
// selection handles); 1 when it moved.
int SnapToNearestPoint(CHALVView* view, PointRecord& point);
