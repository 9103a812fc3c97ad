// Least definitions of routines other owners write, for linking only.

#include "view/pick/snapgrid.h"

int SnapToGrid(CHALVView* /*view*/, PointRecord& /*point*/) { return 1; }
