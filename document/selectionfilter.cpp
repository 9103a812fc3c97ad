// The selection filter's test, shared by every selection that honours it.

#include "document/selectionfilter.h"

#include <algorithm>
#include <cstring>

#include "core/entitytypes.h"
#include "core/records.h"

namespace {

constexpr std::int32_t kDimensionTypeFirst = 74;
constexpr std::int32_t kDimensionTypeLast = 81;
// PassesSelectionFilter looks up types 74 to 81 under this one value, so a type list admits the
// whole range by holding 75. An entry of 74 or 76 matches nothing, since neither is ever asked
// for.
constexpr std::int32_t kDimensionTypeListed = 75;

// Scans the stored list from the start. A list with no values, no block or no lock counts as not
// holding the value, so the criterion that asked refuses the entity.
bool ListHolds(const SelectionFilter& filter, int list, std::int32_t value) {
  const std::int32_t count = filter.counts[static_cast<std::size_t>(list)];
  const MovableBlock& block = filter.lists[static_cast<std::size_t>(list)];
  if (count <= 0 || !block.Exists()) return false;
  platform::MemLockGuard<const std::int32_t> values(block.Handle());
  if (!values) return false;
  // The smaller of the recorded count and the block's real capacity bounds the scan: a count of 5
  // over a block of 12 bytes reads 3 values.
  const auto held = std::min<std::size_t>(static_cast<std::size_t>(count), block.Size() / sizeof(std::int32_t));
  for (std::size_t i = 0; i < held; ++i)
    if (values[i] == value) return true;
  return false;
}

// The kind is used directly as an index, so it must lie in the enum's range;
// SelectionFilterCriterion checks that before it calls.
bool KindOn(const SelectionFilter& filter, SelectionFilterKind kind) {
  return filter.kindSwitch[static_cast<std::size_t>(kind)] != 0;
}

}  // namespace

bool PassesSelectionFilter(const CHALVDoc& doc, std::int32_t entity) {
  const SelectionFilter& filter = doc.m_selectionFilter;
  if (!filter.on) return true;
  if (KindOn(filter, kFilterByColour) && !ListHolds(filter, kFilterListColours, doc.GetEntityColor(entity)))
    return false;
  if (KindOn(filter, kFilterByLayer) && !ListHolds(filter, kFilterListLayers, doc.GetEntityLayer(entity)))
    return false;
  const auto type = static_cast<std::int32_t>(doc.GetEntityType(entity));
  if (KindOn(filter, kFilterByType)) {
    // Type 78 is looked up as 75, while type 73 is looked up as itself.
    const std::int32_t listed = type >= kDimensionTypeFirst && type <= kDimensionTypeLast ? kDimensionTypeListed : type;
    if (!ListHolds(filter, kFilterListTypes, listed)) return false;
  }
  // An entity that is not a curve type skips the lookup, so this criterion lets it pass even when
  // the list is empty.
  if (KindOn(filter, kFilterByLineType) && IsCurveEntityType(type) &&
      !ListHolds(filter, kFilterListLineTypes, doc.GetEntityLineType(entity)))
    return false;
  if (KindOn(filter, kFilterGroupsOnly) && doc.GetEntityGroup(entity) == 0) return false;
  if (KindOn(filter, kFilterSolidsOnly) && doc.GetEntitySolid(entity) == 0) return false;
  return true;
}

// Builds the whole new list in a block of its own and touches the filter only once nothing can
// fail any more.
bool SetSelectionFilterList(CHALVDoc& doc, int list, const std::int32_t* values, std::int32_t count) {
  // A null pointer is accepted with a count of 0, because data() of an empty vector may be null.
  if (list < 0 || list > kFilterListLineTypes || count < 0 || (count > 0 && !values)) return false;
  std::vector<std::int32_t> once;
  once.reserve(static_cast<std::size_t>(count));
  // The values 3, 5, 3 become 3, 5, and the count stored below is then 2, not the caller's 3.
  for (std::int32_t i = 0; i < count; ++i)
    if (std::find(once.begin(), once.end(), values[i]) == once.end()) once.push_back(values[i]);
  SelectionFilter& filter = doc.m_selectionFilter;
  auto& block = filter.lists[static_cast<std::size_t>(list)];
  // Block and count are cleared together. The criterion's switch is left alone, so a kind that is
  // on now finds nothing in its list.
  if (once.empty()) {
    block.Free();
    filter.counts[static_cast<std::size_t>(list)] = 0;
    return true;
  }
  const std::size_t bytes = once.size() * sizeof(std::int32_t);
  MovableBlock fresh;
  if (!fresh.Allocate(bytes)) return false;
  {
    // The inner scope ends the lock before the block is moved into the filter.
    platform::MemLockGuard<std::int32_t> out(fresh.Handle());
    if (!out) return false;
    std::memcpy(out.get(), once.data(), bytes);
  }
  block = std::move(fresh);
  filter.counts[static_cast<std::size_t>(list)] = static_cast<std::int32_t>(once.size());
  return true;
}

bool SetSelectionFilterList(CHALVDoc& doc, int list, const std::vector<std::int32_t>& values) {
  return SetSelectionFilterList(doc, list, values.data(), static_cast<std::int32_t>(values.size()));
}

// Returns a copy taken under the lock, so the add and remove functions can edit it freely and hand
// it back to SetSelectionFilterList.
std::vector<std::int32_t> SelectionFilterValues(const CHALVDoc& doc, int list) {
  std::vector<std::int32_t> values;
  if (list < 0 || list > kFilterListLineTypes) return values;
  const SelectionFilter& filter = doc.m_selectionFilter;
  const std::int32_t count = filter.counts[static_cast<std::size_t>(list)];
  const MovableBlock& block = filter.lists[static_cast<std::size_t>(list)];
  if (count <= 0 || !block.Exists()) return values;
  platform::MemLockGuard<const std::int32_t> held(block.Handle());
  if (!held) return values;
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), block.Size() / sizeof(std::int32_t));
  values.assign(held.get(), held.get() + n);
  return values;
}

bool AddSelectionFilterValue(CHALVDoc& doc, int list, std::int32_t value) {
  // A list out of range reads as empty here; SetSelectionFilterList then refuses it, which makes
  // the result false.
  std::vector<std::int32_t> values = SelectionFilterValues(doc, list);
  if (std::find(values.begin(), values.end(), value) != values.end()) return false;
  values.push_back(value);
  return SetSelectionFilterList(doc, list, values);
}

bool RemoveSelectionFilterValue(CHALVDoc& doc, int list, int position) {
  std::vector<std::int32_t> values = SelectionFilterValues(doc, list);
  if (position < 0 || static_cast<std::size_t>(position) >= values.size()) return false;
  values.erase(values.begin() + position);
  // Removing the last value passes on an empty vector, which frees the block.
  return SetSelectionFilterList(doc, list, values);
}

void SetSelectionFilterCriterion(CHALVDoc& doc, SelectionFilterKind kind, bool on) {
  SelectionFilter& filter = doc.m_selectionFilter;
  if (kind < kFilterByColour || kind > kFilterSolidsOnly) return;
  filter.kindSwitch[static_cast<std::size_t>(kind)] = on ? 1 : 0;
  // The master flag is derived from all the switches: with colour and layer on, switching colour
  // off leaves the filter on.
  filter.on = std::any_of(filter.kindSwitch.begin(), filter.kindSwitch.end(), [](std::int32_t s) { return s != 0; });
}

bool SelectionFilterCriterion(const CHALVDoc& doc, SelectionFilterKind kind) {
  if (kind < kFilterByColour || kind > kFilterSolidsOnly) return false;
  return KindOn(doc.m_selectionFilter, kind);
}

// Flag and switches are cleared together, since a switch left set would turn the filter on again
// at the next SetSelectionFilterCriterion call.
void SwitchSelectionFilterOff(CHALVDoc& doc) {
  doc.m_selectionFilter.on = false;
  doc.m_selectionFilter.kindSwitch.fill(0);
}
