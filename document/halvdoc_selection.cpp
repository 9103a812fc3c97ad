// Selection list, previous selection, group and solid id sets with their
// names, and the multi-layer and attribute-display switches of the document.

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/halvdoc.h"

#include "app/halvapp.h"
#include "core/userbreak.h"
#include "frame/mainframe.h"
#include "frame/userbreak.h"
#include "view/halvview.h"

namespace {

constexpr std::uint8_t kMarkRenumbered = kMarkWork;  // met with an earlier member
constexpr std::int32_t kLowIdBits = 0x3FFF;

bool IsGridRow(const EntityRecord& r) { return r.entityType == kEntGridRow; }

// The group or the solid word of a record (a packed field cannot be bound to
// a reference, so both directions go through these two).
std::uint16_t IdWord(const EntityRecord& r, bool solid) {
  return static_cast<std::uint16_t>(solid ? r.solid : r.group);
}
void SetIdWord(EntityRecord& r, bool solid, int id) {
  const auto word = static_cast<std::int16_t>(id);
  if (solid) {
    r.solid = word;
  } else {
    r.group = word;
  }
}

bool IdInSet(int id) { return id >= 1 && id <= kIdSetCapacity; }

int LowestFreeId(platform::MemHandle block) {
  platform::MemLockGuard<std::uint8_t> bits(block);
  if (!bits) return 0;
  for (std::size_t i = 0; i < kIdSetBytes; ++i) {
    const std::uint8_t b = bits[i];
    if (b == 0xFF) continue;
    int bit = 0;
    while (b & (1u << bit)) ++bit;
    return static_cast<int>(8 * i) + bit + 1;
  }
  return 0;
}

void SetIdBit(platform::MemHandle block, int id, bool on) {
  if (!IdInSet(id)) return;
  platform::MemLockGuard<std::uint8_t> bits(block);
  if (!bits) return;
  const auto byte = static_cast<std::size_t>(id - 1) / 8;
  const auto mask = static_cast<std::uint8_t>(1u << ((id - 1) % 8));
  if (on) {
    bits[byte] |= mask;
  } else {
    bits[byte] &= static_cast<std::uint8_t>(~mask);
  }
}

bool IdBitSet(platform::MemHandle block, int id) {
  if (!IdInSet(id)) return false;
  platform::MemLockGuard<std::uint8_t> bits(block);
  if (!bits) return false;
  return (bits[static_cast<std::size_t>(id - 1) / 8] >> ((id - 1) % 8)) & 1u;
}

bool AnyIdBit(platform::MemHandle block) {
  platform::MemLockGuard<std::uint8_t> bits(block);
  if (!bits) return false;
  return std::any_of(bits.get(), bits.get() + kIdSetBytes, [](std::uint8_t b) { return b != 0; });
}

void ClearIdBits(platform::MemHandle block) {
  platform::MemLockGuard<std::uint8_t> bits(block);
  if (bits) std::memset(bits.get(), 0, kIdSetBytes);
}

// The selection list block: a count and room for kSelectionListMax indices.
struct SelectionListView {
  explicit SelectionListView(platform::MemHandle h) : lock(h) {}
  explicit operator bool() const { return static_cast<bool>(lock); }
  std::int32_t& Count() { return lock[0]; }
  std::int32_t* Stored() { return lock.get() + 1; }
  platform::MemLockGuard<std::int32_t> lock;
};

}  // namespace

// ---- Selection ----------------------------------------------------------------

void CHALVDoc::ResetSelectionState() {
  {
    SelectionListView list(m_selectionList.Handle());
    if (list) list.Count() = 0;
  }
  InvalidateSelectionSummary();
  m_handles = SelectionHandles{};
  m_savedHandles = SelectionHandles{};
  ClearGroupIds();
  ClearSolidIds();
  m_groups.ids.clear();
  m_groups.names.clear();
  m_solids.ids.clear();
  m_solids.names.clear();
}

std::int32_t CHALVDoc::GetSelectionListCount() const {
  SelectionListView list(m_selectionList.Handle());
  return list ? list.Count() : 0;
}

std::vector<std::int32_t> CHALVDoc::GetSelectionListIndices() const {
  SelectionListView list(m_selectionList.Handle());
  if (!list) return {};
  const std::int32_t stored = std::clamp(list.Count(), 0, kSelectionListMax);
  return std::vector<std::int32_t>(list.Stored(), list.Stored() + stored);
}

int CHALVDoc::HasSelection() const { return GetSelectionListCount() > 0 ? 1 : 0; }

int CHALVDoc::FindFirstSelected(std::int32_t& index) const {
  index = -1;
  if (!HasSelection()) return 0;
  index = GetSelectionSummary().First();
  return index >= 0 ? 1 : 0;
}

int CHALVDoc::CountSelected() const {
  if (!HasSelection()) return 0;
  return GetSelectionSummary().Listed();
}

void CHALVDoc::BuildSelectionSummary() const {
  m_selectionSummary.Clear();
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t i) {
    m_selectionSummary.Add(i, r);
    return true;
  });
  m_selectionSummaryValid = true;
}

const SelectionSummary& CHALVDoc::GetSelectionSummary() const {
  // A list kept by other means than the marks the summary saw (entities
  // selected by a pass that wrote their records in bulk) does not match
  // it: the marks decide again.
  if (!m_selectionSummaryValid || m_selectionSummary.Listed() != GetSelectionListCount()) BuildSelectionSummary();
  if (!m_selectionSummary.FirstKnown()) {
    // The first left: nothing before it is selected, so the next one is
    // found from there on.
    std::int32_t first = SelectionSummary::kNone;
    const std::int32_t from = m_selectionSummary.FirstHint() + 1;
    const std::int32_t end = std::min(m_nEntityCount, m_entities.Capacity());
    if (from < end)
      m_entities.ForEach(from, end - from, [&](EntityRecord& r, std::int32_t i) {
        if (!(r.mark & kMarkSelected)) return true;
        first = i;
        return false;
      });
    m_selectionSummary.SetFirst(first);
  }
  return m_selectionSummary;
}

std::int32_t CHALVDoc::FindNthSelected(std::int32_t n) const {
  if (n < 1) return 0;
  std::int32_t found = 0;
  std::int32_t seen = 0;
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t i) {
    if (!(r.mark & kMarkSelected) || IsGridRow(r)) return true;
    if (++seen < n) return true;
    found = i + 1;
    return false;
  });
  return found;
}

void CHALVDoc::RefillSelectionList(std::int32_t* list) {
  std::int32_t stored = 0;
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t i) {
    if (!(r.mark & kMarkSelected) || IsGridRow(r)) return true;
    list[stored++] = i;
    return stored < kSelectionListMax;
  });
}

void CHALVDoc::SetSelectionListMember(std::int32_t entity, int add) {
  SelectionListView list(m_selectionList.Handle());
  if (!list) return;
  std::int32_t& count = list.Count();
  std::int32_t* stored = list.Stored();
  const std::int32_t n = std::clamp(count, 0, kSelectionListMax);
  std::int32_t* end = stored + n;
  std::int32_t* at = std::find(stored, end, entity);
  const bool found = at != end;
  if (add & 1) {
    if (found) return;
    ++count;
    if (count <= kSelectionListMax) stored[count - 1] = entity;
    return;
  }
  if (found) std::copy(at + 1, end, at);
  if (count <= 0) return;
  --count;
  // The stored indices no longer cover every selected entity: take the
  // first ones from the mark bits again.
  if (found && count >= kSelectionListMax) RefillSelectionList(stored);
}

void CHALVDoc::RebuildSelectionList() {
  SelectionListView list(m_selectionList.Handle());
  if (!list) return;
  std::int32_t count = 0;
  std::int32_t* stored = list.Stored();
  // The summary is made in the same pass.
  m_selectionSummary.Clear();
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t i) {
    if (!(r.mark & kMarkSelected)) return true;
    m_selectionSummary.Add(i, r);
    if (IsGridRow(r)) return true;
    if (++count <= kSelectionListMax) stored[count - 1] = i;
    return true;
  });
  list.Count() = count;
  m_selectionSummaryValid = true;
  ++m_selectionStamp;
}

namespace {

// Defining point ranges whose point marks are to be cleared.
struct PointRun {
  std::int32_t first;
  std::int32_t count;
};

void AddPointRun(std::vector<PointRun>& runs, const EntityRecord& r) {
  if (r.entityType == kEntGridHeader || r.firstPoint < 0 || r.pointCount == 0) return;
  runs.push_back({r.firstPoint, r.pointCount});
}

// Writes each run's points back with w = 0 (no point marks).
void ClearPointMarks(CHALVDoc& doc, const std::vector<PointRun>& runs) {
  std::vector<PointRecord> buffer;
  for (const PointRun& run : runs) {
    buffer.resize(static_cast<std::size_t>(run.count));
    doc.GetPoints(buffer.data(), run.count, run.first);
    doc.PutPoints(buffer.data(), run.count, run.first, 0);
  }
}

// Draws the entities whose selection changed again in every view of the
// document, as they now are: not grid rows, not while an animation plays or
// "ShadingMode" repaints by box, and no more once the user breaks off (the
// marks are changed all the same).
void RedrawChangedSelection(CHALVDoc& doc, const std::vector<std::int32_t>& changed) {
  if (changed.empty() || doc.m_animation.playing) return;
  const CHALVApp* app = HalvApp();
  if (app && app->m_nShadingMode) return;
  CHALVView* view = doc.ActiveDrawingView();
  if (!view) return;
  for (std::int32_t entity : changed) {
    if (PollUserBreak(kBreakOnEscape)) return;
    if (doc.GetEntityType(entity) == kEntGridRow) continue;
    view->DrawEntityInViews(entity, 0, 1, 1);
  }
}

}  // namespace

void CHALVDoc::ClearSelection(int flags) {
  const int f = flags & ~kClearSelectionNoInfoBox;
  const std::int32_t n = std::min(m_nEntityCount, m_entities.Capacity());
  if (f != 0 && !(f & kMarkSelected)) {
    const auto clear = static_cast<std::uint8_t>(~(f & 0xFF));
    m_entities.ForEach(0, n, [&](EntityRecord& r, std::int32_t) {
      r.mark &= clear;
      return true;
    });
    return;
  }
  std::vector<PointRun> runs;
  std::vector<std::int32_t> deselected;
  m_entities.ForEach(0, n, [&](EntityRecord& r, std::int32_t i) {
    if (r.mark & kMarkPrevSelected) r.mark &= static_cast<std::uint8_t>(~kMarkPrevSelected);
    if (r.mark & kMarkSelected) {
      r.mark = kMarkPrevSelected;
      AddPointRun(runs, r);
      deselected.push_back(i);
    }
    return true;
  });
  m_selectionSummary.Clear();
  m_selectionSummaryValid = true;
  ++m_selectionStamp;
  ClearPointMarks(*this, runs);
  RedrawChangedSelection(*this, deselected);
  {
    SelectionListView list(m_selectionList.Handle());
    if (list) list.Count() = 0;
  }
  m_savedHandles = m_handles;
  if (!(flags & kClearSelectionNoInfoBox))
    if (CMainFrame* frame = AppMainFrame()) frame->UpdateInfoBoxPanel(this);
}

void CHALVDoc::SwapSelectionMarks() {
  std::vector<PointRun> runs;
  std::vector<std::int32_t> changed;
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t i) {
    const int both = r.mark & (kMarkSelected | kMarkPrevSelected);
    if (both == kMarkPrevSelected) {
      r.mark = kMarkSelected;
    } else if (both == kMarkSelected) {
      r.mark = kMarkPrevSelected;
    } else {
      return true;
    }
    AddPointRun(runs, r);
    changed.push_back(i);
    return true;
  });
  InvalidateSelectionSummary();
  ClearPointMarks(*this, runs);
  RedrawChangedSelection(*this, changed);
}

void CHALVDoc::RestoreSelection(int swap) {
  if (swap) {
    SwapSelectionMarks();
    RebuildSelectionList();
    const SelectionHandles current = m_handles;
    if (HasSelection()) {
      m_handles = m_savedHandles;
    } else {
      m_handles.count = 0;
    }
    m_savedHandles = current;
    return;
  }
  if (!HasSelection()) return;
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t) {
    if (r.mark & kMarkSelected) {
      r.mark |= kMarkPrevSelected;
    } else {
      r.mark &= static_cast<std::uint8_t>(~kMarkPrevSelected);
    }
    return true;
  });
  m_savedHandles = m_handles;
}

void CHALVDoc::SetSelectedSmooth(int flag) {
  std::vector<std::int32_t> selected;
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t i) {
    if (r.mark & kMarkSelected) selected.push_back(i);
    return true;
  });
  for (std::int32_t i : selected) SetEntitySmooth(i, flag ? 1 : 0);
}

// ---- Group and solid ids ----------------------------------------------------------

namespace {

// Gives every entity in [first, end) whose whole id word equals `from` the id `to`.
template <typename Table>
void ReplaceIdWord(const Table& entities, std::int32_t first, std::int32_t end, bool solid, int from, int to) {
  if (end <= first) return;
  entities.ForEach(first, end - first, [&](EntityRecord& r, std::int32_t) {
    if (IdWord(r, solid) == from) SetIdWord(r, solid, to);
    return true;
  });
}

}  // namespace

void CHALVDoc::ClearGroupIds() {
  ClearIdBits(m_groupIds.Handle());
  m_groups.anyUsed = false;
}

void CHALVDoc::ClearSolidIds() {
  ClearIdBits(m_solidIds.Handle());
  m_solids.anyUsed = false;
}

int CHALVDoc::GetFreeGroupId() const { return LowestFreeId(m_groupIds.Handle()); }
int CHALVDoc::GetFreeSolidId() const { return LowestFreeId(m_solidIds.Handle()); }

void CHALVDoc::UseGroupId(int id) {
  if (!IdInSet(id)) return;
  SetIdBit(m_groupIds.Handle(), id, true);
  m_groups.anyUsed = true;
}

void CHALVDoc::UseSolidId(int id) {
  if (!IdInSet(id)) return;
  SetIdBit(m_solidIds.Handle(), id, true);
  m_solids.anyUsed = true;
}

void CHALVDoc::FreeGroupId(int id, int reset) {
  if (!IdInSet(id)) return;
  if (reset) ReplaceIdWord(m_entities, 0, std::min(m_nEntityCount, m_entities.Capacity()), false, id, 0);
  SetIdBit(m_groupIds.Handle(), id, false);
}

void CHALVDoc::FreeSolidId(int id, int reset) {
  if (!IdInSet(id)) return;
  if (reset) ReplaceIdWord(m_entities, 0, std::min(m_nEntityCount, m_entities.Capacity()), true, id, 0);
  SetIdBit(m_solidIds.Handle(), id, false);
  m_solids.anyUsed = AnyIdBit(m_solidIds.Handle());
}

int CHALVDoc::IsGroupIdUsed(int id) const { return IdBitSet(m_groupIds.Handle(), id) ? 1 : 0; }

int CHALVDoc::HasSolidIds() {
  m_solids.anyUsed = AnyIdBit(m_solidIds.Handle());
  return m_solids.anyUsed ? 1 : 0;
}

int CHALVDoc::IsSolidIdUsed(int id) const { return IdBitSet(m_solidIds.Handle(), id) ? 1 : 0; }

void CHALVDoc::RenumberIds(std::int32_t first, std::int32_t end, bool solid) {
  // Ids and working marks are rewritten in place.
  InvalidateSelectionSummary();
  first = std::max(first, 0);
  end = std::min({end, m_nEntityCount, m_entities.Capacity()});
  for (std::int32_t i = first; i < end; ++i) {
    int low = 0;
    m_entities.Access(i, [&](EntityRecord& r) {
      if (r.mark & kMarkRenumbered) {
        r.mark &= static_cast<std::uint8_t>(~kMarkRenumbered);
      } else {
        low = IdWord(r, solid) & kLowIdBits;
      }
    });
    if (low == 0) continue;
    // A full set gives 0: the group's entities then lose their id.
    const int fresh = solid ? GetFreeSolidId() : GetFreeGroupId();
    if (solid) {
      UseSolidId(fresh);
    } else {
      UseGroupId(fresh);
    }
    m_entities.Access(i, [&](EntityRecord& r) { SetIdWord(r, solid, fresh); });
    if (i + 1 >= end) continue;
    m_entities.ForEach(i + 1, end - i - 1, [&](EntityRecord& r, std::int32_t) {
      if (!(r.mark & kMarkRenumbered) && (IdWord(r, solid) & kLowIdBits) == low) {
        SetIdWord(r, solid, fresh);
        r.mark |= kMarkRenumbered;
      }
      return true;
    });
  }
}

void CHALVDoc::RenumberIdsInRange(std::int32_t first, std::int32_t last, bool solid) {
  first = std::max(first, 0);
  const std::int32_t end = std::min({last + 1, m_nEntityCount, m_entities.Capacity()});
  if (end <= first) return;
  InvalidateSelectionSummary();
  // One pass: each id word met gets a fresh id the first time, in entity
  // order, and keeps it for the later members (a pass per id would cost
  // the range's length for every group of a large copied selection).
  // The range's marks end cleared, as the working marks they served.
  constexpr int kNotGiven = -1;
  std::vector<int> given(std::size_t{1} << 16, kNotGiven);
  m_entities.ForEach(first, end - first, [&](EntityRecord& r, std::int32_t) {
    r.mark = 0;
    const std::uint16_t word = IdWord(r, solid);
    if (word == 0) return true;
    int& fresh = given[word];
    if (fresh == kNotGiven) {
      fresh = solid ? GetFreeSolidId() : GetFreeGroupId();
      if (solid) {
        UseSolidId(fresh);
      } else {
        UseGroupId(fresh);
      }
    }
    SetIdWord(r, solid, fresh);
    return true;
  });
}

void CHALVDoc::FreshenForeignSolidIds(std::int32_t first) {
  first = std::max(first, 0);
  const std::int32_t end = std::min(m_nEntityCount, m_entities.Capacity());
  if (end <= first) return;
  // Ids outside the set are the solid kernel's working ids (operands,
  // parked entities, the stashed tool), which live inside one command: a
  // file that brings one gets a fresh id, shared by every entity that
  // carried the same word.
  std::vector<std::pair<std::int16_t, int>> given;
  m_entities.ForEach(first, end - first, [&](EntityRecord& r, std::int32_t) {
    if (r.solid == 0 || IdInSet(r.solid)) return true;
    auto it = std::find_if(given.begin(), given.end(), [&](const auto& g) { return g.first == r.solid; });
    if (it == given.end()) {
      const int fresh = GetFreeSolidId();
      UseSolidId(fresh);
      it = given.insert(given.end(), {r.solid, fresh});
    }
    r.solid = static_cast<std::int16_t>(it->second);
    return true;
  });
}

void CHALVDoc::RenumberGroups(std::int32_t first, std::int32_t end) { RenumberIds(first, end, false); }
void CHALVDoc::RenumberSolids(std::int32_t first, std::int32_t end) { RenumberIds(first, end, true); }
void CHALVDoc::RenumberGroupsInRange(std::int32_t first, std::int32_t last) { RenumberIdsInRange(first, last, false); }
void CHALVDoc::RenumberSolidsInRange(std::int32_t first, std::int32_t last) { RenumberIdsInRange(first, last, true); }

int CHALVDoc::SetIdName(std::vector<std::uint16_t>& ids, std::vector<std::string>& names, bool solid, int id,
                        const std::string& name) {
  // The two lists stay parallel: a shorter one limits both.
  const std::size_t n = std::min(ids.size(), names.size());
  ids.resize(n);
  names.resize(n);
  const std::int32_t count = std::min(m_nEntityCount, m_entities.Capacity());
  for (std::size_t k = n; k-- > 0;) {
    bool used = false;
    m_entities.ForEach(0, count, [&](EntityRecord& r, std::int32_t) {
      used = IdWord(r, solid) == ids[k];
      return !used;
    });
    if (used) continue;
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
    names.erase(names.begin() + static_cast<std::ptrdiff_t>(k));
  }
  const auto word = static_cast<std::uint16_t>(id);
  if (auto it = std::find(names.begin(), names.end(), name); it != names.end()) {
    ids[static_cast<std::size_t>(it - names.begin())] = word;
    return 1;
  }
  if (auto it = std::find(ids.begin(), ids.end(), word); it != ids.end()) {
    names[static_cast<std::size_t>(it - ids.begin())] = name;
    return 1;
  }
  ids.push_back(word);
  names.push_back(name);
  return 1;
}

int CHALVDoc::SetGroupName(int id, const std::string& name) {
  return SetIdName(m_groups.ids, m_groups.names, false, id, name);
}

int CHALVDoc::SetSolidName(int id, const std::string& name) {
  return SetIdName(m_solids.ids, m_solids.names, true, id, name);
}

// ---- Switches -----------------------------------------------------------------------

void CHALVDoc::SetMultipleLayer(int on) {
  m_bMultipleLayer = on != 0;
  for (int layer = 0; layer < kLayerCount; ++layer) {
    if (layer == m_nLayer) continue;
    int status = GetLayerStatus(layer);
    if (on) {
      if ((status & kLayerVisible) && (status & kLayerMultiEditable)) status |= kLayerEditable;
      status = (status & ~kLayerMultiEditable) | ((status & kLayerEditable) ? kLayerMultiEditable : 0);
    } else {
      status = (status & ~kLayerMultiEditable) | ((status & kLayerEditable) ? kLayerMultiEditable : 0);
      status &= ~kLayerEditable;
    }
    SetLayerStatus(layer, status);
  }
}

void CHALVDoc::SetShowAttribute(int on, int redraw) {
  if (m_bShowAttribute == (on != 0)) return;
  // With redraw the view command toggles the display and redraws the
  // attributes; without views only the toggle remains.
  (void)redraw;
  m_bShowAttribute = on != 0;
}
