#pragma once
// What the document's selection filter lets the selection take. While the
// filter is on, an entity passes only when every kind that is switched on
// accepts it; a kind that is on with an empty list accepts nothing.

#include <cstdint>

#include "document/halvdoc.h"

// True when the filter is off or accepts the entity: its colour, layer and
// type (every dimension type counts as 75) in the lists that are on, its
// line type in that list when it is line-like, a group or solid number when
// those switches are on.
bool PassesSelectionFilter(const CHALVDoc& doc, std::int32_t entity);

// Replaces one of the filter's lists (SelectionFilterList) with the values;
// false, the list unchanged, when its block cannot be had.
bool SetSelectionFilterList(CHALVDoc& doc, int list, const std::int32_t* values, std::int32_t count);
