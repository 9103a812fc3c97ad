#pragma once
// Moving one defining point of a stored dimension, for the point-move
// command and its rubber band.
#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;
namespace platform {
class DeviceContext;
}

// Whether the point moves of dimensions of the type are served (every kind
// that has defining points to move); the others keep their points.
bool DimensionMovesPoints(unsigned type);

// The members of the chain a progressive or radius progressive dimension
// belongs to, [first, end): the run of consecutive entities of its type
// whose point 0 is its own in its plane. Any other entity is a chain of one.
struct DimensionChain {
  std::int32_t first = 0;
  std::int32_t end = 0;
};
DimensionChain DimensionChainOf(const CHALVDoc& doc, std::int32_t entity);

// Drags the defining point of dimension `entity` at `from` to `to`.
// preview: the changed parts are drawn into dc (with its pen and raster
// operation) and nothing is stored; else the reworked points are stored
// (each keeping its stored w; a kind that rebuilds its leader may change
// their count and the alignment letter of its text), its extents updated. A
// progressive member rebuilds its whole chain (DimensionChainOf). 1 when
// moved (or
// drawn), 0 when the kind refuses the move or the entity is no dimension.
int MoveDimensionPoint(CHALVDoc& doc, CHALVView* view, std::int32_t entity, const PointRecord& from,
                       const PointRecord& to, platform::DeviceContext* dc, int preview);
