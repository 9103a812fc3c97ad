// Closing the gaps that entities shrunk in place leave in the point table.

#include <algorithm>

#include "core/pointbuffer.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"

int CHALVDoc::ClosePointGaps() {
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) return 0;
  const std::int32_t count = std::min(m_nEntityCount, m_entities.Capacity());
  std::int32_t next = 0;
  bool moved = false;
  for (std::int32_t i = 0; i < count; ++i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    // An entity with a negative first point takes no slots.
    if (r.firstPoint < 0) continue;
    // Two slots go with the entity's own points: with 3 points at 0 and 4 points at 9, the second
    // block moves to 5 and next ends at 11.
    const std::int32_t owned = r.pointCount + 2;
    if (r.firstPoint != next) {
      MovePointsDown(r.firstPoint, next, owned, buffer.data());
      r.firstPoint = next;
      m_entities.Write(i, 1, &r);
      moved = true;
    }
    next += owned;
  }
  // A gap after the last block moves nothing but still shortens the table.
  if (moved || next != m_nPointCount) {
    m_nPointCount = next;
    NoteGeometryChanged(*this);
    SetModifiedFlag();
  }
  return 1;
}
