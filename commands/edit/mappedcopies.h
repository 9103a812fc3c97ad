#pragma once
// Copies of entities with their points mapped: each copy takes its source's
// type, text and attributes, and every call's copies form groups and solids
// of their own. The duplicate, mirror and array commands copy through it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"

namespace mappedcopies {

// The attributes a copy takes from its source.
inline void TakeSourceAttributes(CHALVDoc& doc, std::int32_t source, std::int32_t copy) {
  EntityRecord from{};
  doc.GetEntityRecord(source, from);
  EntityRecord r{};
  doc.GetEntityRecord(copy, r);
  r.color = from.color;
  r.lineThickness = from.lineThickness;
  r.lineScale = from.lineScale;
  r.group = from.group;
  r.solid = from.solid;
  r.material = from.material;
  r.layer = from.layer;
  r.smooth = from.smooth;
  r.lineType = from.lineType;
  doc.PutEntityRecord(copy, r);
}

// A copy of an entity longer than a work block (a long polyline): its
// record without the source's marks, its points in a list of their own.
template <typename Map>
bool AddLongCopy(CHALVDoc& doc, std::int32_t source, Map&& map) {
  EntityRecord r{};
  doc.GetEntityRecord(source, r);
  std::vector<PointRecord> points(static_cast<std::size_t>(r.pointCount));
  doc.GetPoints(points.data(), r.pointCount, r.firstPoint);
  std::int32_t n = r.pointCount;
  map(-1, points.data(), n);
  r.mark = 0;
  r.undoMark = r.prevUndoMark = 0;
  r.redoMark = r.prevRedoMark = 0;
  r.stringId = 0;
  return doc.AppendEntityWithPoints(r, nullptr, points.data(), n, 0, 0) != 0;
}

// Adds a copy of one entity with its points mapped by map (entity, points,
// count; entity -1 for a copy longer than a work block) and its text; a
// grid header becomes a new grid header with its row count. Its index goes
// to added when given. false when the add fails.
template <typename Map>
bool AddMappedCopy(CHALVDoc& doc, std::int32_t e, PointWorkBuffer& work, Map&& map,
                   std::vector<std::int32_t>* added) {
  const unsigned type = doc.GetEntityType(e);
  std::int32_t n = 0;
  if (type == kEntGridHeader) {
    n = doc.GetEntityPointCount(e);
  } else if (doc.GetEntityPointCount(e) >= work.capacity() && !EntityTypeHasString(static_cast<int>(type))) {
    if (!AddLongCopy(doc, e, map)) return false;
    if (added) added->push_back(doc.GetEntityCount() - 1);
    return true;
  } else {
    doc.GetEntityPoints(e, work.data(), n, work.capacity() - 1);
    map(e, work.data(), n);
  }
  std::string text;
  if (EntityTypeHasString(static_cast<int>(type))) doc.GetEntityTextCString(e, text);
  if (!doc.AddEntity(type, work.data(), n, text, 0)) return false;
  const std::int32_t copy = doc.GetEntityCount() - 1;
  TakeSourceAttributes(doc, e, copy);
  if (added) added->push_back(copy);
  return true;
}

// Gives the entities from first on groups and solids of their own.
inline void RenumberCopiedIds(CHALVDoc& doc, std::int32_t first) {
  const std::int32_t last = doc.GetEntityCount() - 1;
  if (last < first) return;
  doc.RenumberGroupsInRange(first, last);
  doc.RenumberSolidsInRange(first, last);
}

// AddMappedCopy for each entity; the copies then form groups and solids of
// their own. false when an add fails (the copies made so far stay for the
// caller's roll-back).
template <typename Map>
bool AddMappedCopies(CHALVDoc& doc, const std::vector<std::int32_t>& sources, PointWorkBuffer& work, Map&& map,
                     std::vector<std::int32_t>* added) {
  const std::int32_t firstCopy = doc.GetEntityCount();
  for (std::int32_t e : sources)
    if (!AddMappedCopy(doc, e, work, map, added)) return false;
  RenumberCopiedIds(doc, firstCopy);
  return true;
}

}  // namespace mappedcopies

using mappedcopies::AddMappedCopies;
using mappedcopies::AddMappedCopy;
using mappedcopies::RenumberCopiedIds;
