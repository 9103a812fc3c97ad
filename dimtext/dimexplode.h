#pragma once
// Exploding a stored dimension: its pieces (lines, arcs, arrows and texts)
// are added to the document as plain entities.
#include <string>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

// Renders the dimension `sourceCopy` (type 74 to 81) with its points and
// settings text into pieces added at the end of the document's entity
// table. The static-dimension switch and the dimension arrow size of the
// application and the document are set for the rendering and restored
// afterwards. `points` is used as work space and changed. Damaged input
// (too few points, an unknown type) adds nothing.
void RenderDimensionForExplode(CHALVDoc& doc, CHALVView& view, const EntityRecord& sourceCopy, PointRecord* points,
                               int count, const std::string& settings);
