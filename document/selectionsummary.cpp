/*
 * Keeps running totals of the selected records, so that questions about the selection need no
 * walk. Add, Remove and Change pass a step of 1 or -1 to Count, so a record has to leave with the
 * same index and field values it came in with. The lowest index cannot be had by subtraction; when
 * it leaves, Remove marks it unknown until the owner calls SetFirst.
 */
#include "document/selectionsummary.h"

namespace {

bool Selected(const EntityRecord& r) { return (r.mark & kMarkSelected) != 0; }

}  // namespace

void SelectionSummary::Clear() { *this = SelectionSummary{}; }

void SelectionSummary::Count(std::int32_t index, const EntityRecord& r, int step) {
  marked_ += step;
  if (r.smooth != 0) smooth_ += step;
  types_[r.entityType] += step;
  const auto tally = [step](IdCounts& counts, int id) {
    std::int32_t& n = counts[id];
    n += step;
    // Dropping an id at zero keeps the map's size equal to the number of distinct ids in use,
    // which SharedId relies on.
    if (n == 0) counts.erase(id);
  };
  tally(groups_, r.group & kIdBits);
  tally(solids_, r.solid & kIdBits);
  if (r.entityType == kEntGridHeader) {
    headers_ += step;
    // With a single header left, the sum is its index: headers at 10 and 25 give 35, and removing
    // the first leaves 25.
    headerIndexSum_ += static_cast<std::int64_t>(step) * index;
  }
}

void SelectionSummary::Add(std::int32_t index, const EntityRecord& r) {
  if (!Selected(r)) return;
  Count(index, r, 1);
  // While the first is unknown nothing before the hint is selected, so an
  // entity at or before it is the first.
  if (first_ == kNone || index <= first_) SetFirst(index);
}

void SelectionSummary::Remove(std::int32_t index, const EntityRecord& r) {
  if (!Selected(r)) return;
  Count(index, r, -1);
  if (marked_ == 0) {
    SetFirst(kNone);
  } else if (firstKnown_ && index == first_) {
    // The next selected entity lies after it; the owner looks it up when
    // asked.
    firstKnown_ = false;
  }
}

void SelectionSummary::Change(std::int32_t index, const EntityRecord& before, const EntityRecord& after) {
  const bool wasIn = Selected(before);
  const bool isIn = Selected(after);
  if (!wasIn && !isIn) return;
  // These are the only fields the totals depend on, so other edits cost nothing.
  if (wasIn && isIn && before.entityType == after.entityType && ((before.group ^ after.group) & kIdBits) == 0 &&
      ((before.solid ^ after.solid) & kIdBits) == 0 && (before.smooth != 0) == (after.smooth != 0))
    return;
  // A record that stays selected keeps its place as the first.
  if (wasIn && isIn) {
    Count(index, before, -1);
    Count(index, after, 1);
    return;
  }
  if (wasIn) Remove(index, before);
  if (isIn) Add(index, after);
}

std::int32_t SelectionSummary::TypeRangeCount(unsigned first, unsigned last) const {
  std::int32_t n = 0;
  for (unsigned t = first; t <= last && t < types_.size(); ++t) n += types_[t];
  return n;
}

std::int32_t SelectionSummary::SolidMembers() const {
  // Id 0 stands for no solid: 7 marked with 3 under id 0 gives 4 members.
  const auto none = solids_.find(0);
  return marked_ - (none == solids_.end() ? 0 : none->second);
}

int SelectionSummary::SharedId(const IdCounts& counts) const {
  if (marked_ == 0 || counts.size() != 1) return 0;
  return counts.begin()->first;
}

std::int32_t SelectionSummary::SoleGridHeader() const {
  return headers_ == 1 ? static_cast<std::int32_t>(headerIndexSum_) : kNone;
}
