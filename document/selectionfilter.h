#pragma once
// What the document's selection filter lets the selection take. While the
// filter is on, an entity passes only when every kind that is switched on
// accepts it; a kind that is on with an empty list accepts nothing.

#include <cstdint>
#include <vector>

#include "document/halvdoc.h"

// True when the filter is off or accepts the entity: its colour, layer and
// type (every dimension type counts as 75) in the lists that are on, its
// line type in that list when it is line-like, a group or solid number when
// those switches are on.
bool PassesSelectionFilter(const CHALVDoc& doc, std::int32_t entity);

// Replaces one of the filter's lists (SelectionFilterList) with the values,
// each kept once (its first place); false, the list unchanged, when its
// block cannot be had. No values free the block.
bool SetSelectionFilterList(CHALVDoc& doc, int list, const std::int32_t* values, std::int32_t count);
bool SetSelectionFilterList(CHALVDoc& doc, int list, const std::vector<std::int32_t>& values);
// The values of a list, in order (empty for a list out of range).
std::vector<std::int32_t> SelectionFilterValues(const CHALVDoc& doc, int list);
// Appends the value unless the list holds it; false when it does or the
// block cannot grow (the list unchanged).
bool AddSelectionFilterValue(CHALVDoc& doc, int list, std::int32_t value);
// Removes the entry at the position, the later ones moving down; false for
// a position out of range.
bool RemoveSelectionFilterValue(CHALVDoc& doc, int list, int position);

// Switches one criterion on or off; the filter is on while any is.
void SetSelectionFilterCriterion(CHALVDoc& doc, SelectionFilterKind kind, bool on);
bool SelectionFilterCriterion(const CHALVDoc& doc, SelectionFilterKind kind);
// Every criterion off and the filter with them; the lists stay, so a
// criterion switched on again takes its old list.
void SwitchSelectionFilterOff(CHALVDoc& doc);
