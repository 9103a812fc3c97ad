/*
 * Edits the membership and names of a drawing's groups and solids through one current object, the
 * number and kind held in current_. Start or Choose sets that key, FillMemberList turns it into
 * lines, and the selecting and removing methods map a line back to an entity through EntityOfLine.
 * Entities carry only numbers; names are found by matching number and kind in the document's
 * parallel lists. Lines hold entity indexes, which go stale when the table changes, hence
 * DropStaleLines ahead of the edits.
 */
#include "document/objectedit.h"

#include <algorithm>
#include <bitset>
#include <memory>
#include <cstdio>
#include <unordered_set>

#include "core/records.h"
#include "document/halvdoc.h"

namespace {

constexpr std::size_t kTypeCodes = 256;
constexpr std::size_t kIdValues = 65536;

// Records hold ids as signed 16-bit values while keys are unsigned: id 40000 is stored as -25536
// and would not equal 40000 without this cast.
std::uint16_t Word(std::int16_t value) { return static_cast<std::uint16_t>(value); }

std::string SolidLineText(std::uint16_t solid) {
  char text[24];
  std::snprintf(text, sizeof text, "Solid %d", static_cast<int>(solid));
  return text;
}

}  // namespace

ObjectEditModel::ObjectEditModel(TypeNamer typeName)
    : typeName_(std::move(typeName)), typeNames_(kTypeCodes), typeNamed_(kTypeCodes, false) {}

std::string ObjectEditModel::LineText(unsigned type, std::int32_t serial) {
  const std::size_t code = type % kTypeCodes;
  // A separate flag records that the namer was asked, so a type whose name is empty is not looked
  // up again for each line.
  if (!typeNamed_[code]) {
    typeNames_[code] = typeName_ ? typeName_(type) : std::string();
    typeNamed_[code] = true;
  }
  std::string text = typeNames_[code];
  text += ' ';
  text += std::to_string(serial);
  return text;
}

void ObjectEditModel::Start(CHALVDoc& doc) {
  current_.reset();
  if (doc.m_namedObjects.names.empty()) doc.RefreshNamedObjects();
  const CHALVDoc::NamedObjectList& list = doc.m_namedObjects;
  // The shortest list bounds the index, so lists of unequal length are not read past an end.
  const std::size_t n = std::min({list.names.size(), list.numbers.size(), list.kinds.size()});
  if (n == 0) return;
  std::int32_t first = -1;
  // Group wins over solid: an entity with group 4 and solid 9 makes group 4 current. One with
  // neither number falls through to the first listed object.
  if (doc.HasSelection() && doc.FindFirstSelected(first) && first >= 0) {
    EntityRecord r{};
    doc.GetEntityRecord(first, r);
    if (Word(r.group) != 0)
      current_ = NamedObjectKey{Word(r.group), kGroup};
    else if (Word(r.solid) != 0)
      current_ = NamedObjectKey{Word(r.solid), kSolid};
  }
  if (!current_) current_ = NamedObjectKey{list.numbers[0], list.kinds[0]};
}

// An empty result covers both no current object and a current key without a list entry; Rename
// answers either by making a new group.
std::string ObjectEditModel::CurrentName(const CHALVDoc& doc) const {
  if (!current_) return {};
  const CHALVDoc::NamedObjectList& list = doc.m_namedObjects;
  const std::size_t n = std::min({list.names.size(), list.numbers.size(), list.kinds.size()});
  for (std::size_t i = 0; i < n; ++i)
    if (list.numbers[i] == current_->number && list.kinds[i] == current_->kind) return list.names[i];
  return {};
}

// The comparison is exact and the first match wins. The member lines keep showing the previous
// object until FillMemberList runs.
bool ObjectEditModel::Choose(const CHALVDoc& doc, const std::string& name) {
  const CHALVDoc::NamedObjectList& list = doc.m_namedObjects;
  const std::size_t n = std::min({list.names.size(), list.numbers.size(), list.kinds.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (list.names[i] != name) continue;
    current_ = NamedObjectKey{list.numbers[i], list.kinds[i]};
    return true;
  }
  return false;
}

void ObjectEditModel::RefreshNames(CHALVDoc& doc) {
  // Which numbers entities carry, in one pass.
  auto groups = std::make_unique<std::bitset<kIdValues>>();
  auto solids = std::make_unique<std::bitset<kIdValues>>();
  // One bit per possible 16-bit id, 8 KB a set, lets each list entry be tested without another
  // walk over the entities.
  doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t) {
    groups->set(Word(r.group));
    solids->set(Word(r.solid));
    return true;
  });
  CHALVDoc::NamedObjectList& list = doc.m_namedObjects;
  // Runs from the end down because removal shortens the list: taking out entry 5 shifts only
  // entries already visited.
  for (std::size_t i = std::min({list.names.size(), list.numbers.size(), list.kinds.size()}); i-- > 0;) {
    const NamedObjectKey key{list.numbers[i], list.kinds[i]};
    const bool used = key.kind == kSolid ? solids->test(key.number) : groups->test(key.number);
    if (used || std::find(keptEmpty_.begin(), keptEmpty_.end(), key) != keptEmpty_.end()) continue;
    doc.RemoveNamedObject(static_cast<std::int32_t>(i));
  }
  // A kept group that entities now carry needs keeping no more.
  std::erase_if(keptEmpty_, [&](const NamedObjectKey& k) {
    return k.kind == kSolid ? solids->test(k.number) : groups->test(k.number);
  });
  names_ = list.names;
  std::sort(names_.begin(), names_.end());
  names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
}

bool ObjectEditModel::Carries(const CHALVDoc& doc, std::int32_t entity, const NamedObjectKey& key) const {
  const int value = key.kind == kSolid ? doc.GetEntitySolid(entity) : doc.GetEntityGroup(entity);
  return static_cast<std::uint16_t>(value) == key.number;
}

bool ObjectEditModel::DropStaleLines(const CHALVDoc& doc) {
  const std::size_t before = lines_.size();
  const std::int32_t count = doc.GetEntityCount();
  // The range test comes before Carries, so no entity past the table is read; without a current
  // object every line goes.
  std::erase_if(lines_, [&](const ObjectMemberLine& line) {
    return line.entity < 0 || line.entity >= count || !current_ || !Carries(doc, line.entity, *current_);
  });
  return lines_.size() != before;
}

void ObjectEditModel::FillMemberList(const CHALVDoc& doc) {
  lines_.clear();
  if (!current_) return;
  const NamedObjectKey key = *current_;
  // The solids of a group already given their line.
  std::unordered_set<std::uint16_t> solidsListed;
  doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t i) {
    if (r.entityType == kEntGridRow) return true;
    if (key.kind == kSolid) {
      if (Word(r.solid) == key.number) lines_.push_back({LineText(r.entityType, r.serial), i});
      return true;
    }
    if (Word(r.group) != key.number) return true;
    if (Word(r.solid) != 0) {
      // insert reports whether the solid is new, so only its first entity in the group gets a
      // line. If group 5 holds entity 0 (no solid) and entities 1 and 2 (solid 3), the lines stand
      // for 0 and 1, and FindEntity(2) gives -1.
      if (solidsListed.insert(Word(r.solid)).second) lines_.push_back({SolidLineText(Word(r.solid)), i});
      return true;
    }
    lines_.push_back({LineText(r.entityType, r.serial), i});
    return true;
  });
}

int ObjectEditModel::FindEntity(std::int32_t entity) const {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].entity == entity) return static_cast<int>(i);
  return -1;
}

std::int32_t ObjectEditModel::EntityOfLine(int line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= lines_.size()) return -1;
  return lines_[static_cast<std::size_t>(line)].entity;
}

void ObjectEditModel::SelectObjectEntities(CHALVDoc& doc, std::int32_t number, std::uint8_t kind, std::uint8_t value,
                                           std::vector<std::int32_t>& changed) {
  const std::int32_t count = doc.GetEntityCount();
  if (kind == kEntityIndex) {
    if (number < 0 || number >= count) return;
    doc.SetEntityFlags(number, value);
    changed.push_back(number);
  } else {
    // Matches are collected before any flag is written, so the walk does not run over records
    // being changed.
    std::vector<std::int32_t> matching;
    doc.Entities().ForEach(0, count, [&](const EntityRecord& r, std::int32_t i) {
      const std::uint16_t word = kind == kSolid ? Word(r.solid) : Word(r.group);
      if (word == static_cast<std::uint16_t>(number)) matching.push_back(i);
      return true;
    });
    for (const std::int32_t e : matching) doc.SetEntityFlags(e, value);
    changed.insert(changed.end(), matching.begin(), matching.end());
  }
  doc.RebuildSelectionList();
}

void ObjectEditModel::SelectLineEntities(CHALVDoc& doc, int line, std::uint8_t value,
                                         std::vector<std::int32_t>& changed) {
  const std::int32_t entity = EntityOfLine(line);
  if (entity < 0 || entity >= doc.GetEntityCount() || !current_) return;
  const int solid = doc.GetEntitySolid(entity);
  // Only a group gathers solids into one line. This branch matches by solid number alone, so it
  // also marks entities of that solid that lie outside the group.
  if (current_->kind == kGroup && static_cast<std::uint16_t>(solid) != 0)
    SelectObjectEntities(doc, solid, kSolid, value, changed);
  else
    SelectObjectEntities(doc, entity, kEntityIndex, value, changed);
}

void ObjectEditModel::MemberSelectionChanged(CHALVDoc& doc, int caretLine, bool selected,
                                             const std::vector<int>& selectedLines,
                                             std::vector<std::int32_t>& changed) {
  DropStaleLines(doc);
  const std::uint8_t value = selected ? kSelectValue : kDeselectValue;
  SelectLineEntities(doc, caretLine, value, changed);
  // After a deselection the remaining selected lines are marked again, which restores any entity
  // they share with the caret line. The caret line is skipped, or it would undo the deselection.
  if (value != kDeselectValue) return;
  for (const int line : selectedLines)
    if (line != caretLine) SelectLineEntities(doc, line, kSelectValue, changed);
}

int ObjectEditModel::AddSelected(CHALVDoc& doc) {
  if (!current_) return 0;
  DropStaleLines(doc);
  std::vector<std::int32_t> selected;
  doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t i) {
    if (r.mark & kMarkSelected) selected.push_back(i);
    return true;
  });
  // Joining a solid leaves the group number alone and the reverse, so an entity can carry both.
  for (const std::int32_t e : selected) {
    if (current_->kind == kSolid)
      doc.SetEntitySolid(e, static_cast<std::int16_t>(current_->number));
    else
      doc.SetEntityGroup(e, static_cast<std::int16_t>(current_->number));
  }
  FillMemberList(doc);
  doc.RefreshNamedObjects();
  return static_cast<int>(selected.size());
}

int ObjectEditModel::DeleteMembers(CHALVDoc& doc, const std::vector<int>& selectedLines,
                                   std::vector<std::int32_t>& changed) {
  if (!current_) return 0;
  DropStaleLines(doc);
  const NamedObjectKey key = *current_;
  // Counts entities, not lines: one plain line and one Solid line standing for two entities give
  // 3.
  int taken = 0;
  if (!selectedLines.empty()) {
    // The solids of the group whose lines go, taken out in one pass.
    std::unordered_set<std::uint16_t> solids;
    for (const int line : selectedLines) {
      const std::int32_t e = EntityOfLine(line);
      if (e < 0 || e >= doc.GetEntityCount()) continue;
      const auto solid = static_cast<std::uint16_t>(doc.GetEntitySolid(e));
      if (key.kind == kSolid) {
        doc.SetEntitySolid(e, 0);
        ++taken;
      } else if (solid != 0) {
        solids.insert(solid);
      } else {
        doc.SetEntityGroup(e, 0);
        ++taken;
      }
    }
    if (!solids.empty()) {
      std::vector<std::int32_t> members;
      doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t i) {
        // A Solid line holds just one entity, so the others are found by number. Both numbers must
        // match and only the group number is cleared: the solid stays whole, and its entities in
        // other groups are untouched.
        if (Word(r.group) == key.number && solids.count(Word(r.solid))) members.push_back(i);
        return true;
      });
      for (const std::int32_t e : members) doc.SetEntityGroup(e, 0);
      taken += static_cast<int>(members.size());
    }
  } else if (key.kind == kGroup && doc.HasSelection()) {
    std::vector<std::int32_t> members;
    doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t i) {
      if ((r.mark & kMarkSelected) && Word(r.group) == key.number && r.entityType != kEntGridRow)
        members.push_back(i);
      return true;
    });
    for (const std::int32_t e : members) {
      doc.SetEntityGroup(e, 0);
      doc.SetEntityFlags(e, kDeselectValue);
    }
    changed.insert(changed.end(), members.begin(), members.end());
    taken = static_cast<int>(members.size());
    doc.RebuildSelectionList();
  }
  FillMemberList(doc);
  doc.RefreshNamedObjects();
  return taken;
}

ObjectRenameResult ObjectEditModel::Rename(CHALVDoc& doc, const std::string& name) {
  if (name.empty()) return ObjectRenameResult::kUnchanged;
  if (name.size() > kObjectNameMaxLength) return ObjectRenameResult::kTooLong;
  CHALVDoc::NamedObjectList& list = doc.m_namedObjects;
  const std::string currentName = CurrentName(doc);
  // Tested before the taken check, which would otherwise find the object's own name in use.
  if (current_ && !currentName.empty() && name == currentName) return ObjectRenameResult::kUnchanged;
  if (doc.IsNamedObjectNameUsed(name)) return ObjectRenameResult::kTaken;
  const std::size_t n = std::min({list.names.size(), list.numbers.size(), list.kinds.size()});
  if (current_ && !currentName.empty()) {
    // Every entry of the object takes the name in its place.
    for (std::size_t i = 0; i < n; ++i)
      if (list.numbers[i] == current_->number && list.kinds[i] == current_->kind) list.names[i] = name;
  } else {
    const int id = doc.GetFreeGroupId();
    if (id <= 0) return ObjectRenameResult::kNoFreeId;
    doc.UseGroupId(id);
    const NamedObjectKey key{static_cast<std::uint16_t>(id), kGroup};
    // The three lists grow together so that one index describes one object. The key goes into
    // keptEmpty_ because no entity carries the number yet, and RefreshNames would remove the
    // entry.
    list.names.push_back(name);
    list.numbers.push_back(key.number);
    list.kinds.push_back(key.kind);
    keptEmpty_.push_back(key);
    current_ = key;
  }
  names_ = list.names;
  std::sort(names_.begin(), names_.end());
  names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
  // currentName was copied before the edit, so it is still empty after a creation although
  // current_ is set by then.
  return current_ && !currentName.empty() ? ObjectRenameResult::kRenamed : ObjectRenameResult::kCreated;
}

void ObjectEditModel::HandBackName(CHALVDoc& doc) const {
  const std::string name = CurrentName(doc);
  if (!current_ || name.empty()) return;
  if (current_->kind == kSolid)
    doc.SetSolidName(current_->number, name);
  else
    doc.SetGroupName(current_->number, name);
}

// current_ and names_ survive this. With keptEmpty_ cleared, a group still without members loses
// its entry at the next RefreshNames.
void ObjectEditModel::Forget() {
  lines_.clear();
  keptEmpty_.clear();
}
