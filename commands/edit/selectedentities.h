#pragma once
// The selected entities an edit works on, in table order, grid rows
// included: taken from the selection list (and the rows after each grid
// header in it) while the list holds every selected index, otherwise from
// the marks of the whole table.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/doctypes.h"
#include "document/halvdoc.h"

// The selected entities below end (-1: the whole table).
inline std::vector<std::int32_t> SelectedEntities(const CHALVDoc& doc, std::int32_t end = -1) {
  const std::int32_t limit = end < 0 ? doc.GetEntityCount() : std::min(end, doc.GetEntityCount());
  std::vector<std::int32_t> out;
  if (doc.GetSelectionListCount() <= kSelectionListMax) {
    // The list leaves grid rows out: they follow their header.
    for (std::int32_t e : doc.GetSelectionListIndices()) {
      if (e < 0 || e >= limit || !(doc.GetEntityFlags(e) & kMarkSelected)) continue;
      out.push_back(e);
      if (doc.GetEntityType(e) != kEntGridHeader) continue;
      for (std::int32_t row = e + 1; row < limit && doc.GetEntityType(row) == kEntGridRow; ++row)
        if (doc.GetEntityFlags(row) & kMarkSelected) out.push_back(row);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  doc.Entities().ForEach(0, std::min(limit, doc.GetEntityCapacity()), [&](const EntityRecord& r, std::int32_t i) {
    if (r.mark & kMarkSelected) out.push_back(i);
    return true;
  });
  return out;
}
