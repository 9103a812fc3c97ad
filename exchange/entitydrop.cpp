/*
 * Deletes entities from an index on by their marks, while the marks of the older ones wait in a
 * local copy so that none of them can match the mask.
 */
#include "exchange/entitydrop.h"

#include <vector>

#include "core/records.h"
#include "document/halvdoc.h"

void DeleteNewMarkedEntities(CHALVDoc& doc, std::int32_t first, int mask) {
  if (doc.GetEntityCount() <= first) return;
  // The older entities step aside while the drawing drops the marked ones.
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(first));
  for (std::int32_t i = 0; i < first; ++i) {
    marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(doc.GetEntityFlags(i));
    doc.SetEntityFlags(i, 0);
  }
  doc.DeleteMarkedEntities(mask, 1);
  for (std::int32_t i = 0; i < first; ++i) doc.SetEntityFlags(i, marks[static_cast<std::size_t>(i)]);
}

void DeleteEntitiesFrom(CHALVDoc& doc, std::int32_t first) {
  // Each gets exactly the mark passed as the mask below, so the whole tail matches.
  for (std::int32_t i = first; i < doc.GetEntityCount(); ++i) doc.SetEntityFlags(i, kMarkWork);
  DeleteNewMarkedEntities(doc, first, kMarkWork);
}
