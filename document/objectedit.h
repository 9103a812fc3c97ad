#pragma once
// What the Object Edit dialog does to a drawing's named groups and solids,
// without its window: the names it offers (the drawing's named objects,
// sorted, each once), the current object, the member lines of that object
// (one line per entity by type name and serial number; the entities of a
// group that belong to a solid share one "Solid %d" line; grid rows are
// never listed) and the edits: members selected in the drawing, added,
// taken out, the object renamed or a new group made.
//
// Every walk over the drawing is one pass; the member list is built in
// one pass however large the group. The lines are checked against the
// entity table before every use. A group made by a rename keeps its name
// while the dialog lives, though no entity carries its number yet.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CHALVDoc;

struct NamedObjectKey {
  std::uint16_t number = 0;
  std::uint8_t kind = 0;  // 0 group, 1 solid
  bool operator==(const NamedObjectKey&) const = default;
};

struct ObjectMemberLine {
  std::string text;
  std::int32_t entity = -1;
};

// The longest name an object takes (bytes).
inline constexpr std::size_t kObjectNameMaxLength = 63;

enum class ObjectRenameResult {
  kRenamed,     // the chosen object has the new name
  kCreated,     // a new, empty group of that name became the current object
  kUnchanged,   // an empty name, or the name it has
  kTooLong,     // longer than kObjectNameMaxLength
  kTaken,       // another object has that name
  kNoFreeId,    // every group id is in use
};

class ObjectEditModel {
 public:
  static constexpr std::uint8_t kGroup = 0;
  static constexpr std::uint8_t kSolid = 1;
  // SelectObjectEntities' third kind: the number is an entity index.
  static constexpr std::uint8_t kEntityIndex = 2;
  // Mark bytes written: selected, and previously selected.
  static constexpr std::uint8_t kSelectValue = 1;
  static constexpr std::uint8_t kDeselectValue = 2;

  // typeName: an entity type's display name.
  using TypeNamer = std::function<std::string(unsigned type)>;
  explicit ObjectEditModel(TypeNamer typeName);

  // The current object: set at the start from the selection (its first
  // entity's group, else its solid), else the first named object.
  void Start(CHALVDoc& doc);
  const std::optional<NamedObjectKey>& Current() const { return current_; }
  // The current object's name; "" when there is none.
  std::string CurrentName(const CHALVDoc& doc) const;
  // Makes the named object of that name current; false when none has it.
  bool Choose(const CHALVDoc& doc, const std::string& name);
  void ClearCurrent() { current_.reset(); }

  // The names offered: every named object's name, sorted, once each. Named
  // objects no entity carries any more are removed from the drawing's list
  // first (but for the groups made here by a rename).
  const std::vector<std::string>& Names() const { return names_; }
  void RefreshNames(CHALVDoc& doc);

  const std::vector<ObjectMemberLine>& Lines() const { return lines_; }
  // The lines of the current object, rebuilt (none without one).
  void FillMemberList(const CHALVDoc& doc);
  void ClearLines() { lines_.clear(); }
  // Drops the lines whose entity is past the table or left the object;
  // true when any was dropped.
  bool DropStaleLines(const CHALVDoc& doc);
  // The line of an entity, -1 when it has none.
  int FindEntity(std::int32_t entity) const;
  // The entity of a line, -1 for a line out of range.
  std::int32_t EntityOfLine(int line) const;

  // Writes the mark byte of every entity that matches (kind group: its
  // group number; solid: its solid number; kEntityIndex: its index) and
  // appends each to `changed`. The selection list is rebuilt.
  void SelectObjectEntities(CHALVDoc& doc, std::int32_t number, std::uint8_t kind, std::uint8_t value,
                            std::vector<std::int32_t>& changed);
  // The entities a line stands for take the mark byte: a "Solid" line of
  // a group every entity of its solid, any other line its entity.
  void SelectLineEntities(CHALVDoc& doc, int line, std::uint8_t value, std::vector<std::int32_t>& changed);
  // A member line's selection changed (caret line and its new state, every
  // selected line after it): its entities follow; one deselected, those of
  // the lines still selected are selected again.
  void MemberSelectionChanged(CHALVDoc& doc, int caretLine, bool selected, const std::vector<int>& selectedLines,
                              std::vector<std::int32_t>& changed);

  // The selected entities join the current object (its solid number, else
  // its group number). The count that joined.
  int AddSelected(CHALVDoc& doc);
  // Takes members out: the entities of the selected lines, else (none
  // selected, the current object a group) the selected entities of the
  // group, which are deselected. The entities whose marks changed are
  // appended to `changed`. The count taken out.
  int DeleteMembers(CHALVDoc& doc, const std::vector<int>& selectedLines, std::vector<std::int32_t>& changed);

  // The current object gets the name, or, with none current, a new group
  // of that name is made current.
  ObjectRenameResult Rename(CHALVDoc& doc, const std::string& name);
  // Enter: the current object's name goes to the drawing's names of group
  // (or solid) ids, under the object's own id.
  void HandBackName(CHALVDoc& doc) const;

  // The dialog closes: lines and kept names forgotten.
  void Forget();

 private:
  std::string LineText(unsigned type, std::int32_t serial);
  bool Carries(const CHALVDoc& doc, std::int32_t entity, const NamedObjectKey& key) const;

  TypeNamer typeName_;
  std::vector<std::string> typeNames_;  // cached by type code
  std::vector<bool> typeNamed_;
  std::optional<NamedObjectKey> current_;
  std::vector<std::string> names_;
  std::vector<ObjectMemberLine> lines_;
  std::vector<NamedObjectKey> keptEmpty_;
};
