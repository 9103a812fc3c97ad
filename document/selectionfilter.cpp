// The selection filter's test, shared by every selection that honours it.

#include "document/selectionfilter.h"

#include <cstring>

#include "core/entitytypes.h"
#include "core/records.h"

namespace {

constexpr std::int32_t kDimensionTypeFirst = 74;
constexpr std::int32_t kDimensionTypeLast = 81;
constexpr std::int32_t kDimensionTypeListed = 75;

bool ListHolds(const SelectionFilter& filter, int list, std::int32_t value) {
  const std::int32_t count = filter.counts[static_cast<std::size_t>(list)];
  const MovableBlock& block = filter.lists[static_cast<std::size_t>(list)];
  if (count <= 0 || !block.Exists()) return false;
  platform::MemLockGuard<const std::int32_t> values(block.Handle());
  if (!values) return false;
  const auto held = std::min<std::size_t>(static_cast<std::size_t>(count), block.Size() / sizeof(std::int32_t));
  for (std::size_t i = 0; i < held; ++i)
    if (values[i] == value) return true;
  return false;
}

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
    const std::int32_t listed = type >= kDimensionTypeFirst && type <= kDimensionTypeLast ? kDimensionTypeListed : type;
    if (!ListHolds(filter, kFilterListTypes, listed)) return false;
  }
  if (KindOn(filter, kFilterByLineType) && IsCurveEntityType(type) &&
      !ListHolds(filter, kFilterListLineTypes, doc.GetEntityLineType(entity)))
    return false;
  if (KindOn(filter, kFilterGroupsOnly) && doc.GetEntityGroup(entity) == 0) return false;
  if (KindOn(filter, kFilterSolidsOnly) && doc.GetEntitySolid(entity) == 0) return false;
  return true;
}

bool SetSelectionFilterList(CHALVDoc& doc, int list, const std::int32_t* values, std::int32_t count) {
  if (list < 0 || list > kFilterListLineTypes || count < 0) return false;
  SelectionFilter& filter = doc.m_selectionFilter;
  auto& block = filter.lists[static_cast<std::size_t>(list)];
  if (count == 0) {
    block.Free();
    filter.counts[static_cast<std::size_t>(list)] = 0;
    return true;
  }
  MovableBlock fresh;
  if (!fresh.Allocate(static_cast<std::size_t>(count) * sizeof(std::int32_t))) return false;
  {
    platform::MemLockGuard<std::int32_t> out(fresh.Handle());
    if (!out) return false;
    std::memcpy(out.get(), values, static_cast<std::size_t>(count) * sizeof(std::int32_t));
  }
  block = std::move(fresh);
  filter.counts[static_cast<std::size_t>(list)] = count;
  return true;
}
