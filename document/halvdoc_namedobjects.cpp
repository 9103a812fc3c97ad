// The named groups and solids of a drawing: the list under which the Object
// Edit dialog shows them. New groups and solids get a name ("Group %d",
// "Solid %d") when the list is refreshed after a command that may have made
// them; only the dialog removes names.
//
// This list is not the group-name list of SetGroupName and SetSolidName
// (halvdoc_selection.cpp): that one keeps the names the user handed back for
// ids and forgets ids no entity uses whenever a name is set; this one is
// the dialog's own list of objects, kinds mixed, that only grows by refresh.

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/infobox/objecteditdialog.h"

namespace {

constexpr std::uint8_t kKindGroup = 0;
constexpr std::uint8_t kKindSolid = 1;

// Immediate commands that can make, join or split groups and solids without
// changing the number of entities.
constexpr std::array<std::uint16_t, 48> kGroupChangingCommands = {
    10103, 10104, 10108, 10109, 10111, 10123, 10124, 10131, 10155, 10156, 10188, 10189,
    10190, 10191, 10195, 10196, 10302, 10305, 10306, 10309, 10310, 10311, 10312, 10313,
    10314, 10324, 10325, 10326, 10327, 10335, 10371, 10393, 10411, 10429, 10431, 10461,
    10501, 10522, 10550, 10551, 10656, 10673, 10688, 10706, 57634, 57635, 57643, 57644};
static_assert(std::is_sorted(kGroupChangingCommands.begin(), kGroupChangingCommands.end()));

constexpr std::uint16_t kImmediateFlag = 0x2000;

std::string FormatName(const char* format, int number) {
  char text[40];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

std::string FormatName(const char* format, int number, int counter) {
  char text[40];
  std::snprintf(text, sizeof text, format, number, counter);
  return text;
}

}  // namespace

int CHALVDoc::IsNewNamedObject(std::uint16_t number, std::uint8_t kind) const {
  const NamedObjectList& list = m_namedObjects;
  for (std::size_t i = 0; i < list.numbers.size(); ++i)
    if (list.numbers[i] == number && list.kinds[i] == kind) return 0;
  return 1;
}

int CHALVDoc::IsNamedObjectUsed(std::int32_t position) const {
  const NamedObjectList& list = m_namedObjects;
  if (position < 0 || static_cast<std::size_t>(position) >= list.numbers.size()) return 0;
  const std::uint16_t number = list.numbers[static_cast<std::size_t>(position)];
  const bool solid = list.kinds[static_cast<std::size_t>(position)] == kKindSolid;
  bool used = false;
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t) {
    used = static_cast<std::uint16_t>(solid ? r.solid : r.group) == number;
    return !used;
  });
  return used ? 1 : 0;
}

void CHALVDoc::AddNamedObject(std::int32_t entity, int kind) {
  if (kind != kKindGroup && kind != kKindSolid) return;
  const bool solid = kind == kKindSolid;
  const auto number = static_cast<std::uint16_t>(solid ? GetEntitySolid(entity) : GetEntityGroup(entity));
  std::string name = FormatName(solid ? "Solid %d" : "Group %d", number);
  for (int counter = 0; IsNamedObjectNameUsed(name); ++counter)
    name = FormatName(solid ? "Solid %d.%d" : "Group %d.%d", number, counter);
  m_namedObjects.names.push_back(std::move(name));
  m_namedObjects.numbers.push_back(number);
  m_namedObjects.kinds.push_back(static_cast<std::uint8_t>(kind));
}

void CHALVDoc::RemoveNamedObject(std::int32_t position) {
  NamedObjectList& list = m_namedObjects;
  if (position < 0 || static_cast<std::size_t>(position) >= list.names.size()) return;
  list.names.erase(list.names.begin() + position);
  list.numbers.erase(list.numbers.begin() + position);
  list.kinds.erase(list.kinds.begin() + position);
}

int CHALVDoc::IsNamedObjectNameUsed(std::string name) const {
  const auto& names = m_namedObjects.names;
  return std::find(names.begin(), names.end(), name) != names.end() ? 1 : 0;
}

void CHALVDoc::RefreshNamedObjects() {
  const std::int32_t count = std::min(m_nEntityCount, m_entities.Capacity());
  for (std::int32_t i = 0; i < count; ++i) {
    const auto group = static_cast<std::uint16_t>(GetEntityGroup(i));
    const auto solid = static_cast<std::uint16_t>(GetEntitySolid(i));
    // An entity of a group never names its solid.
    if (group != 0) {
      if (IsNewNamedObject(group, kKindGroup)) AddNamedObject(i, kKindGroup);
    } else if (solid != 0 && IsNewNamedObject(solid, kKindSolid)) {
      AddNamedObject(i, kKindSolid);
    }
  }
  RebuildSelectionList();
  // The Object Edit dialog shows these lists.
  if (CMainFrame* frame = AppMainFrame())
    if (CObjectEditDialog* dialog = frame->GetVisibleObjectEditDialog()) dialog->UpdateButtons();
}

int CHALVDoc::NamedObjectsMayHaveChanged(std::uint16_t commandId, std::uint16_t flags,
                                         std::int32_t countBefore) const {
  if (m_nEntityCount != countBefore) return 1;
  if (!(flags & kImmediateFlag)) return 0;
  return std::binary_search(kGroupChangingCommands.begin(), kGroupChangingCommands.end(), commandId) ? 1 : 0;
}
