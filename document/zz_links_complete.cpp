// Least definitions of routines of other owners that the completion calls.

#include "document/halvdoc.h"

void CHALVDoc::CopyCommandPoints(PointRecord* out, std::int32_t& count) const {
  count = GetCommandPointsAt(GetCommandStackTop(), out, kCommandMaxPoints);
}
