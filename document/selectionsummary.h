#pragma once
// What the selection holds, kept beside the mark bits as entities are
// selected and deselected, so that the Info box, the style buttons and the
// panel choice read it without walking the drawing: how many entities carry
// the selected mark (grid rows apart), how many of each type and how many
// smooth, which group or solid id they all share, the one grid header among
// them and the first selected index.
//
// The document keeps one (CHALVDoc::GetSelectionSummary): the record
// setters tell it of each selected entity that changes, the whole-table
// passes (selection list rebuilds, deletions, undo) build it again or mark
// it stale, and a stale summary is built again by one walk when next read.

#include <array>
#include <cstdint>
#include <unordered_map>

#include "core/records.h"

class SelectionSummary {
 public:
  // Group and solid ids are the low 14 bits of their words.
  static constexpr int kIdBits = 0x3FFF;
  static constexpr std::int32_t kNone = -1;

  void Clear();
  // A record joins or leaves the summary at its index; records without the
  // selected mark are not counted.
  void Add(std::int32_t index, const EntityRecord& record);
  void Remove(std::int32_t index, const EntityRecord& record);
  // The record at index changed from `before` to `after`.
  void Change(std::int32_t index, const EntityRecord& before, const EntityRecord& after);

  // Entities with the selected mark, grid rows included, and of them rows.
  std::int32_t Marked() const { return marked_; }
  std::int32_t Rows() const { return TypeCount(kEntGridRow); }
  // As the selection list counts: a grid once, its rows not at all.
  std::int32_t Listed() const { return marked_ - Rows(); }
  std::int32_t TypeCount(unsigned type) const { return type < types_.size() ? types_[type] : 0; }
  // Selected entities of any of the types [first, last].
  std::int32_t TypeRangeCount(unsigned first, unsigned last) const;
  // Selected entities that belong to a solid.
  std::int32_t SolidMembers() const;
  // The group (solid) id that every selected entity carries; 0 when they
  // differ or carry none.
  int SharedGroup() const { return SharedId(groups_); }
  int SharedSolid() const { return SharedId(solids_); }
  // Selected entities whose smooth flag is set.
  std::int32_t Smooth() const { return smooth_; }
  // The selected grid header when exactly one is selected, else kNone.
  std::int32_t SoleGridHeader() const;

  // The lowest selected index is known unless the one that was the lowest
  // left; then it lies after FirstHint() and the owner looks for it.
  bool FirstKnown() const { return firstKnown_; }
  std::int32_t First() const { return first_; }
  std::int32_t FirstHint() const { return first_; }
  void SetFirst(std::int32_t index) {
    first_ = index;
    firstKnown_ = true;
  }

 private:
  using IdCounts = std::unordered_map<int, std::int32_t>;
  int SharedId(const IdCounts& counts) const;
  void Count(std::int32_t index, const EntityRecord& record, int step);

  std::int32_t marked_ = 0;
  std::int32_t smooth_ = 0;
  std::array<std::int32_t, 256> types_{};
  IdCounts groups_;
  IdCounts solids_;
  std::int32_t headers_ = 0;
  std::int64_t headerIndexSum_ = 0;
  std::int32_t first_ = kNone;
  bool firstKnown_ = true;
};
