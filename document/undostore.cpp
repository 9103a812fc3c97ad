// The undo and redo stores: copying entities into them, trimming them,
// replaying them into the drawing, and the steps built on these.

#include "document/undostore.h"

#include <algorithm>
#include <iterator>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "commands/solid/solid.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "view/pick.h"

namespace {

// Text buffers: a stored text (at most 255 characters) with room for the
// font suffix the drawing's append may write and the NUL.
constexpr std::size_t kTextBytes = 260;
constexpr int kMaxUndoMark = 127;
constexpr int kMaxRedoMark = 255;

enum class Store { kUndo, kRedo };

StoreTables& Tables(CHALVDoc& doc, Store s) { return s == Store::kUndo ? doc.UndoTables() : doc.RedoTables(); }

// The store's own mark of a copy (its age) and the copy's saved entity mark.
int CopyMark(const EntityRecord& r, Store s) { return s == Store::kUndo ? r.undoMark : r.redoMark; }
void SetCopyMark(EntityRecord& r, Store s, int value) {
  if (s == Store::kUndo)
    r.undoMark = static_cast<std::int8_t>(value);
  else
    r.redoMark = static_cast<std::uint8_t>(value);
}

// ---- Growth without the document's status word ------------------------------------

// The store tables report their failures to a word of their own, so a full
// or failing store never makes the drawing refuse its appends.
template <typename Table>
bool GrowStoreTable(Table& table) {
  std::uint16_t status = 0;
  return table.AddBlock(status);
}

std::int32_t AddStoreString(StoreTables& t, const char* text) {
  if (!text || text[0] == '\0') return 0;
  const std::string_view chars(text, strnlen(text, TextPool::kMaxLength + 1));
  // A refusal fails only this copy's text; the store's word is cleared so
  // that one failure does not refuse every later copy.
  t.status = 0;
  return t.text.AddString(chars);
}

int AppendStoreRecord(StoreTables& t, EntityRecord record, const char* text) {
  if (t.entityCount >= t.entities.Capacity() && !GrowStoreTable(t.entities)) return 0;
  if (record.stringId != 0) record.stringId = AddStoreString(t, text);
  t.entities.Write(t.entityCount, 1, &record);
  ++t.entityCount;
  return 1;
}

int AppendStorePoints(StoreTables& t, const PointRecord* points, std::int32_t count) {
  if (count <= 0) return 1;
  const std::int64_t end = static_cast<std::int64_t>(t.pointCount) + count;
  if (end >= t.points.Capacity()) GrowStoreTable(t.points);
  if (end > t.points.Capacity()) return 0;
  t.points.Write(t.pointCount, count, points);
  t.pointCount += count;
  return 1;
}

EntityRecord ReadCopy(CHALVDoc& doc, Store s, std::int32_t copy) {
  EntityRecord r{};
  StoreTables& t = Tables(doc, s);
  if (copy >= 0 && copy < t.entityCount) t.entities.Read(copy, 1, &r);
  return r;
}

int GetStoreString(CHALVDoc& doc, Store s, char* buffer, std::int32_t id) {
  const TextPool& pool = Tables(doc, s).text;
  if (pool.GetStringOffset(id) == 0) return 0;
  buffer[0] = '\0';
  pool.GetStringChars(buffer, id, 0);
  return 1;
}

// Empties a store's tables, keeping their blocks.
void EmptyStore(StoreTables& t) {
  t.entityCount = 0;
  t.pointCount = 0;
  t.text.RemoveAllStrings();
}

// Adds delta to the store mark of every copy, kept within 1 .. the mark's
// largest value (the copies of one step always share one mark).
void AgeCopies(StoreTables& t, Store s, int delta) {
  const int top = s == Store::kUndo ? kMaxUndoMark : kMaxRedoMark;
  t.entities.ForEach(0, t.entityCount, [&](EntityRecord& r, std::int32_t) {
    SetCopyMark(r, s, std::clamp(CopyMark(r, s) + delta, 1, top));
    return true;
  });
}

// ---- Entity passes ---------------------------------------------------------------------

template <typename Fn>
void ForEachEntity(CHALVDoc& doc, std::int32_t first, Fn&& fn) {
  const std::int32_t count = std::min(doc.GetEntityCount(), doc.GetEntityCapacity());
  if (first >= count) return;
  doc.Entities().ForEach(first, count - first, [&](EntityRecord& r, std::int32_t i) {
    fn(r, i);
    return true;
  });
}

template <typename Fn>
void UpdateEntityRecord(CHALVDoc& doc, std::int32_t entity, Fn&& fn) {
  if (entity < 0 || entity >= doc.GetEntityCount()) return;
  doc.Entities().Access(entity, fn);
}

// Writes only a mark that changes: a pass over a large drawing whose marks
// are at their oldest (or outside the history) then dirties no record.
void AgeUndoMark(EntityRecord& r) {
  if (r.undoMark >= 0 && r.undoMark != kMaxUndoMark)
    r.undoMark = static_cast<std::int8_t>(std::min(r.undoMark + 1, kMaxUndoMark));
}

void ClearRedoMarks(CHALVDoc& doc) {
  ForEachEntity(doc, 0, [](EntityRecord& r, std::int32_t) { r.redoMark = 0; });
}

// ---- Copying one entity ----------------------------------------------------------------

// Copies the entity whose record the caller holds (as stored) through the
// caller's work buffer.
// extents: widened by the entity's two extents points (not for a grid
// header), when given.
int CopyRecordWith(CHALVDoc& doc, std::int32_t entity, EntityRecord r, Store s, PointWorkBuffer& buffer,
                   Extents* extents = nullptr) {
  StoreTables& t = Tables(doc, s);
  const std::int32_t pointsBefore = t.pointCount;
  if (r.entityType == kEntGridHeader) {
    r.firstPoint = -1;
  } else {
    // The points and the two extents points go through the buffer in
    // pieces: an entity may hold as many points as the buffer.
    const std::int32_t n = r.pointCount + 2;
    for (std::int32_t done = 0; done < n;) {
      const std::int32_t piece = std::min(n - done, static_cast<std::int32_t>(PointWorkBuffer::kCapacity));
      doc.GetPoints(buffer.data(), piece, r.firstPoint + done);
      if (!AppendStorePoints(t, buffer.data(), piece)) {
        t.pointCount = pointsBefore;
        return 0;
      }
      // The extents points end the last piece.
      for (std::int32_t k = std::max(0, n - 2 - done); extents && k < piece; ++k) extents->Add(buffer.data()[k]);
      done += piece;
    }
    r.firstPoint = pointsBefore;
  }
  if (s == Store::kUndo) {
    r.prevUndoMark = r.undoMark;
    r.undoMark = 1;
  } else {
    r.prevRedoMark = r.redoMark;
    r.redoMark = 1;
  }
  // The text buffer is cleared only for an entity with a text (a copy of
  // many lines clears none).
  char text[kTextBytes];
  text[0] = '\0';
  if (r.stringId != 0) {
    std::fill(std::begin(text), std::end(text), '\0');
    doc.GetEntityText(entity, text);
  }
  if (!AppendStoreRecord(t, r, text)) {
    // No points without their copy.
    t.pointCount = pointsBefore;
    return 0;
  }
  return 1;
}

// Copies through the caller's work buffer (one per step, not one per entity).
int CopyEntityWith(CHALVDoc& doc, std::int32_t entity, Store s, PointWorkBuffer& buffer) {
  if (entity < 0 || entity >= doc.GetEntityCount() || !buffer.IsValid()) return 0;
  EntityRecord r;
  doc.GetEntityRecord(entity, r);
  return CopyRecordWith(doc, entity, r, s, buffer);
}

int CopyEntity(CHALVDoc& doc, std::int32_t entity, Store s) {
  PointWorkBuffer buffer;
  return CopyEntityWith(doc, entity, s, buffer);
}

// ---- Trimming and replaying -------------------------------------------------------------

// Keeps the first keep copies and removes the rest with their points and
// strings.
void TruncateStore(CHALVDoc& doc, Store s, std::int32_t keep) {
  StoreTables& t = Tables(doc, s);
  if (keep >= t.entityCount) return;
  if (keep <= 0) {
    EmptyStore(t);
    return;
  }
  std::int32_t firstFreedPoint = -1;
  for (std::int32_t i = keep; i < t.entityCount; ++i) {
    const EntityRecord r = ReadCopy(doc, s, i);
    // Deleting (rather than only lowering the pool use) frees the id too, so
    // a long history does not use up the store's ids.
    if (r.stringId != 0) t.text.DeleteString(r.stringId);
    if (r.firstPoint >= 0 && firstFreedPoint < 0) firstFreedPoint = r.firstPoint;
  }
  // Points are appended in the order of their copies: the removed copies own
  // the tail of the point table.
  if (firstFreedPoint >= 0) t.pointCount = std::min(t.pointCount, firstFreedPoint);
  t.entityCount = keep;
}

void TrimStore(CHALVDoc& doc, Store s, int mark) {
  std::int32_t keep = Tables(doc, s).entityCount;
  while (keep > 0 && CopyMark(ReadCopy(doc, s, keep - 1), s) == mark) --keep;
  TruncateStore(doc, s, keep);
}

// Makes room for one more drawing record, so that a record append that
// follows its points is not refused for want of a block.
bool EnsureEntityRoom(CHALVDoc& doc) {
  if (doc.GetEntityCount() < doc.GetEntityCapacity()) return true;
  return doc.PutEntityRecord(doc.GetEntityCount(), EntityRecord{}) != 0;
}

// Re-adds copy r of store s to the drawing.
bool ReAddCopy(CHALVDoc& doc, Store s, EntityRecord r, PointRecord* buffer) {
  StoreTables& t = Tables(doc, s);
  char text[kTextBytes] = {};
  if (r.stringId != 0 && !GetStoreString(doc, s, text, r.stringId)) return false;
  if (!EnsureEntityRoom(doc)) return false;
  if (r.entityType == kEntGridHeader) {
    r.firstPoint = -1;
  } else {
    const std::int32_t n = r.pointCount + 2;
    if (r.firstPoint < 0 || r.firstPoint + n > t.pointCount) return false;
    const std::int32_t first = doc.GetPointCount();
    // In pieces of the buffer's size, as the copy was made.
    for (std::int32_t done = 0; done < n;) {
      const std::int32_t piece = std::min(n - done, static_cast<std::int32_t>(PointWorkBuffer::kCapacity));
      t.points.Read(r.firstPoint + done, piece, buffer);
      if (!doc.AppendPoints(buffer, piece, 0)) return false;
      done += piece;
    }
    r.firstPoint = first;
  }
  return doc.AppendEntityRecord(r, text, 0) != 0;
}

int ReplayStore(CHALVDoc& doc, Store s, PointWorkBuffer& buffer) {
  StoreTables& t = Tables(doc, s);
  if (t.entityCount == 0) return 1;
  const std::int32_t start = doc.GetEntityCount();
  if (!buffer.IsValid()) return 0;
  for (std::int32_t i = 0; i < t.entityCount; ++i) {
    const EntityRecord r = ReadCopy(doc, s, i);
    if (CopyMark(r, s) != 1) continue;
    if (!ReAddCopy(doc, s, r, buffer.data())) {
      doc.RebuildSelectionList();
      return 0;
    }
  }
  // Re-added entities come back with their selection bit.
  doc.RebuildSelectionList();
  TrimStore(doc, s, 1);
  ForEachEntity(doc, start, [&](EntityRecord& r, std::int32_t) {
    if (s == Store::kUndo) {
      r.undoMark = r.prevUndoMark;
      r.prevUndoMark = 0;
      // Every re-added entity is what a redo replaces, also one whose
      // restored mark is -1: else the redo would add the newer copy beside it.
      r.redoMark = 1;
    } else {
      r.redoMark = r.prevRedoMark;
    }
  });
  return 1;
}

// ---- The rules of the commands -------------------------------------------------------------

enum class Rule {
  kNone,
  kSelected,
  kSelectedMove,
  kAgeOnly,
  kSelfCopying,
  kEvery,
  kVisible,
  kSelectedVisible,
  kEraseLast,
  kHitTested,
  kHammer,
  kWholeObject,
  kTwoPicks,
  kPlaneCut,
  kPlaneSubtract,
  kSolidCombine,
  kSolidSubtract,
  kExtrude,
  kSurfacePatch,
  kSurfaceConnect,
};

struct RuleEntry {
  std::uint16_t first;
  std::uint16_t last;
  Rule rule;
};

constexpr std::array kRules = {
    RuleEntry{2927, 2927, Rule::kSelected},  // attribute changes of the layer list and Same As
    RuleEntry{3127, 3127, Rule::kSelected},      RuleEntry{3129, 3129, Rule::kSelected},
    RuleEntry{10660, 10660, Rule::kSelected},    RuleEntry{10111, 10111, Rule::kSelected},
    RuleEntry{10152, 10153, Rule::kSelected},    RuleEntry{10188, 10191, Rule::kSelected},
    RuleEntry{10193, 10194, Rule::kSelected},    RuleEntry{10302, 10302, Rule::kSelected},
    RuleEntry{10341, 10341, Rule::kSelected},    RuleEntry{10459, 10459, Rule::kSelected},
    RuleEntry{10463, 10463, Rule::kSelected},    RuleEntry{10477, 10479, Rule::kSelected},
    RuleEntry{10607, 10607, Rule::kSelected},    RuleEntry{10689, 10689, Rule::kSelected},
    RuleEntry{57634, 57635, Rule::kSelected},    RuleEntry{10169, 10177, Rule::kSelectedMove},
    RuleEntry{10192, 10192, Rule::kSelectedMove}, RuleEntry{10342, 10342, Rule::kSelectedMove},
    RuleEntry{10155, 10156, Rule::kAgeOnly},     RuleEntry{10431, 10431, Rule::kAgeOnly},
    RuleEntry{10461, 10461, Rule::kAgeOnly},     RuleEntry{10195, 10196, Rule::kSelfCopying},
    RuleEntry{10314, 10314, Rule::kSelfCopying}, RuleEntry{10337, 10337, Rule::kSelfCopying},
    RuleEntry{10388, 10388, Rule::kSelfCopying}, RuleEntry{10462, 10462, Rule::kSelfCopying},
    RuleEntry{10501, 10504, Rule::kSelfCopying}, RuleEntry{10522, 10522, Rule::kSelfCopying},
    RuleEntry{10309, 10309, Rule::kEvery},       RuleEntry{10312, 10313, Rule::kEvery},
    RuleEntry{10729, 10729, Rule::kEvery},       RuleEntry{10467, 10467, Rule::kEvery},       RuleEntry{10305, 10305, Rule::kVisible},
    RuleEntry{10306, 10306, Rule::kSelectedVisible}, RuleEntry{10371, 10371, Rule::kEraseLast},
    RuleEntry{10382, 10382, Rule::kHitTested},   RuleEntry{10178, 10178, Rule::kHammer},
    RuleEntry{10326, 10327, Rule::kWholeObject}, RuleEntry{10656, 10656, Rule::kWholeObject},
    RuleEntry{10324, 10325, Rule::kTwoPicks},    RuleEntry{10310, 10310, Rule::kPlaneCut},
    RuleEntry{10311, 10311, Rule::kPlaneSubtract}, RuleEntry{10103, 10103, Rule::kSolidCombine},
    RuleEntry{10108, 10108, Rule::kSolidCombine}, RuleEntry{10104, 10104, Rule::kSolidSubtract},
    RuleEntry{10151, 10151, Rule::kExtrude},     RuleEntry{10205, 10205, Rule::kSurfacePatch},
    RuleEntry{10393, 10393, Rule::kSurfaceConnect},
};

Rule RuleOf(std::uint16_t command) {
  for (const RuleEntry& e : kRules) {
    if (command >= e.first && command <= e.last) return e.rule;
  }
  return Rule::kNone;
}

// What a rule does with the drawing's entities.
enum class Others { kAged, kLeft };
struct StepPlan {
  std::vector<bool> copied;  // per entity
  int newMark = 1;           // undo mark of the copied entities
  Others others = Others::kAged;
  bool ageAllFirst = false;
  bool undoAvailable = false;
};

constexpr std::uint16_t kFilterEditable = 0x8000;

struct Picks {
  const PointRecord* points;
  std::int32_t count;
  const UndoPicker& picker;
  std::int32_t At(std::int32_t n, std::uint16_t filter) const {
    if (n >= count || !picker.pick) return -1;
    return picker.pick(points[n], filter);
  }
};

EntityRecord RecordOf(CHALVDoc& doc, std::int32_t entity) {
  EntityRecord r{};
  if (entity >= 0 && entity < doc.GetEntityCount()) doc.GetEntityRecord(entity, r);
  return r;
}

template <typename Pred>
void ChooseWhere(CHALVDoc& doc, StepPlan& plan, Pred&& pred) {
  ForEachEntity(doc, 0, [&](EntityRecord& r, std::int32_t i) {
    if (pred(r)) plan.copied[static_cast<std::size_t>(i)] = true;
  });
}

void ChooseSolid(CHALVDoc& doc, StepPlan& plan, std::int16_t solid) {
  ChooseWhere(doc, plan, [&](const EntityRecord& r) { return r.solid == solid; });
}

void Choose(StepPlan& plan, std::int32_t entity) {
  if (entity >= 0 && static_cast<std::size_t>(entity) < plan.copied.size())
    plan.copied[static_cast<std::size_t>(entity)] = true;
}

// The picked entity's solid, or its grid (header and rows), or itself.
void ChooseWholeObject(CHALVDoc& doc, StepPlan& plan, std::int32_t picked) {
  const EntityRecord r = RecordOf(doc, picked);
  if (r.solid != 0) {
    ChooseSolid(doc, plan, r.solid);
    return;
  }
  if (r.entityType != kEntGridHeader && r.entityType != kEntGridRow) {
    Choose(plan, picked);
    return;
  }
  std::int32_t header = picked;
  while (header >= 0 && doc.GetEntityType(header) != kEntGridHeader) --header;
  if (header < 0) {
    // A row without its header: the row alone.
    Choose(plan, picked);
    return;
  }
  const std::int32_t last = std::min(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
  for (std::int32_t i = header; i <= last; ++i) Choose(plan, i);
}

bool IsLayerVisible(CHALVDoc& doc, const EntityRecord& r) {
  return (doc.GetLayerStatus(r.layer) & kLayerVisible) != 0;
}

// A plane-subtraction pick: the entity at the point, else the nearest plane.
std::int32_t PlanePick(const Picks& picks, std::int32_t n) {
  std::int32_t e = picks.At(n, 0x801F);
  if (e < 0 && n < picks.count && picks.picker.nearestPlane) e = picks.picker.nearestPlane(picks.points[n]);
  return e;
}

// Fills the plan; false when a condition or a pick fails.
bool PlanStep(CHALVDoc& doc, Rule rule, const Picks& picks, StepPlan& plan, bool& doneAtOnce) {
  const std::int32_t count = doc.GetEntityCount();
  plan.copied.assign(static_cast<std::size_t>(std::max(count, 0)), false);
  const auto selected = [](const EntityRecord& r) { return (r.mark & kMarkSelected) != 0; };
  switch (rule) {
    case Rule::kNone:
      return false;
    case Rule::kSelectedMove:
    case Rule::kSelected:
      ChooseWhere(doc, plan, selected);
      return true;
    case Rule::kAgeOnly:
      return true;
    case Rule::kSelfCopying:
      plan.others = Others::kLeft;
      plan.undoAvailable = true;
      return true;
    case Rule::kEvery:
      ChooseWhere(doc, plan, [](const EntityRecord&) { return true; });
      return true;
    case Rule::kVisible:
      ChooseWhere(doc, plan, [&](const EntityRecord& r) { return IsLayerVisible(doc, r); });
      return true;
    case Rule::kSelectedVisible:
      ChooseWhere(doc, plan, [&](const EntityRecord& r) { return selected(r) && IsLayerVisible(doc, r); });
      return true;
    case Rule::kEraseLast: {
      if (count == 0) {
        doneAtOnce = true;
        return true;
      }
      const EntityRecord last = RecordOf(doc, count - 1);
      if (last.solid != 0)
        ChooseSolid(doc, plan, last.solid);
      else
        Choose(plan, count - 1);
      return true;
    }
    case Rule::kHitTested: {
      const std::int32_t e = picks.picker.hitTested ? picks.picker.hitTested() : -1;
      if (e < 0 || e >= count) return false;
      Choose(plan, e);
      return true;
    }
    case Rule::kHammer:
    case Rule::kWholeObject: {
      const std::int32_t e = picks.At(0, rule == Rule::kHammer ? 0x8020 : 0x8100);
      if (e < 0 || e >= count) return false;
      ChooseWholeObject(doc, plan, e);
      plan.undoAvailable = rule == Rule::kHammer;
      return true;
    }
    case Rule::kTwoPicks: {
      const std::int32_t a = picks.At(0, 0x8019);
      const std::int32_t b = picks.At(1, 0x8019);
      if (a < 0 || b < 0 || a >= count || b >= count) return false;
      Choose(plan, a);
      Choose(plan, b);
      return true;
    }
    case Rule::kPlaneCut:
    case Rule::kPlaneSubtract: {
      if (picks.count < 2) return false;
      std::int32_t a = rule == Rule::kPlaneCut ? picks.At(0, 0x000D) : PlanePick(picks, 0);
      const std::int32_t b = PlanePick(picks, 1);
      if (a < 0 || b < 0 || a >= count || b >= count) return false;
      if (rule == Rule::kPlaneSubtract && RecordOf(doc, a).entityType != kEntPlane) return false;
      Choose(plan, a);
      Choose(plan, b);
      return true;
    }
    case Rule::kSolidCombine:
    case Rule::kSolidSubtract: {
      const std::int32_t a = picks.At(0, kFilterEditable);
      const std::int32_t b = picks.At(1, kFilterEditable);
      if (a < 0 || b < 0 || a >= count || b >= count) return false;
      const EntityRecord ra = RecordOf(doc, a);
      const EntityRecord rb = RecordOf(doc, b);
      if (ra.solid == 0) return false;
      // Both end by deleting every degenerate three-point plane.
      for (std::int32_t i = 0; i < count; ++i)
        if (CHALVSolid::IsDegeneratePlane(doc, i)) Choose(plan, i);
      if (rule == Rule::kSolidCombine) {
        if (rb.solid == 0 || rb.solid == ra.solid) return false;
        ChooseWhere(doc, plan, [&](const EntityRecord& r) { return r.solid == ra.solid || r.solid == rb.solid; });
        return true;
      }
      const std::int16_t secondSolid = rb.solid == 0 ? std::int16_t{-1} : rb.solid;
      if (secondSolid == ra.solid) return false;
      // The subtraction gives every group of the drawing a fresh id.
      ChooseWhere(doc, plan, [&](const EntityRecord& r) {
        return r.solid == ra.solid || r.solid == secondSolid || r.group != 0;
      });
      Choose(plan, b);
      return true;
    }
    case Rule::kExtrude: {
      const CHALVApp* app = HalvApp();
      if (picks.count < 2 || (app && app->m_cmdOptions.extrudeAlongCurve != 0)) return false;
      ChooseWhere(doc, plan, selected);
      plan.newMark = 0;
      plan.others = Others::kLeft;
      return true;
    }
    case Rule::kSurfacePatch:
    case Rule::kSurfaceConnect: {
      if (picks.count < 2) return false;
      const CHALVApp* app = HalvApp();
      const bool ends = rule == Rule::kSurfaceConnect && app && app->m_cmdOptions.connectType == 1;
      for (std::int32_t n = 0; n < picks.count; ++n) {
        if (ends && n != 0 && n != picks.count - 1) continue;
        Choose(plan, picks.At(n, 0x001D));
      }
      if (rule == Rule::kSurfacePatch) {
        plan.newMark = 0;
        plan.others = Others::kLeft;
      } else {
        plan.ageAllFirst = true;
      }
      return true;
    }
  }
  return false;
}


}  // namespace

// ---- Copies in the stores --------------------------------------------------------------

int AppendUndoRecord(CHALVDoc& doc, EntityRecord record, const char* text) {
  return AppendStoreRecord(doc.UndoTables(), record, text);
}
int AppendRedoRecord(CHALVDoc& doc, EntityRecord record, const char* text) {
  return AppendStoreRecord(doc.RedoTables(), record, text);
}
void GetUndoRecord(CHALVDoc& doc, std::int32_t copy, EntityRecord& out) { out = ReadCopy(doc, Store::kUndo, copy); }
void GetRedoRecord(CHALVDoc& doc, std::int32_t copy, EntityRecord& out) { out = ReadCopy(doc, Store::kRedo, copy); }
int AppendUndoPoints(CHALVDoc& doc, const PointRecord* points, std::int32_t count) {
  return AppendStorePoints(doc.UndoTables(), points, count);
}
int AppendRedoPoints(CHALVDoc& doc, const PointRecord* points, std::int32_t count) {
  return AppendStorePoints(doc.RedoTables(), points, count);
}
std::int32_t AddUndoString(CHALVDoc& doc, const char* text) { return AddStoreString(doc.UndoTables(), text); }
std::int32_t AddRedoString(CHALVDoc& doc, const char* text) { return AddStoreString(doc.RedoTables(), text); }
int GetUndoString(CHALVDoc& doc, char* buffer, std::int32_t id) { return GetStoreString(doc, Store::kUndo, buffer, id); }
int GetRedoString(CHALVDoc& doc, char* buffer, std::int32_t id) { return GetStoreString(doc, Store::kRedo, buffer, id); }
void ClearUndoStrings(CHALVDoc& doc) { doc.UndoTables().text.RemoveAllStrings(); }
void ClearRedoStrings(CHALVDoc& doc) { doc.RedoTables().text.RemoveAllStrings(); }

// ---- Marks ----------------------------------------------------------------------------------

int GetUndoMark(CHALVDoc& doc, std::int32_t entity) { return RecordOf(doc, entity).undoMark; }
void SetUndoMark(CHALVDoc& doc, std::int32_t entity, int value) {
  UpdateEntityRecord(doc, entity, [&](EntityRecord& r) { r.undoMark = static_cast<std::int8_t>(value); });
}
int GetPrevUndoMark(CHALVDoc& doc, std::int32_t entity) {
  return static_cast<std::uint8_t>(RecordOf(doc, entity).prevUndoMark);
}
void SetPrevUndoMark(CHALVDoc& doc, std::int32_t entity, int value) {
  UpdateEntityRecord(doc, entity, [&](EntityRecord& r) { r.prevUndoMark = static_cast<std::int8_t>(value); });
}
int GetRedoMark(CHALVDoc& doc, std::int32_t entity) { return RecordOf(doc, entity).redoMark; }
void SetRedoMark(CHALVDoc& doc, std::int32_t entity, int value) {
  UpdateEntityRecord(doc, entity, [&](EntityRecord& r) { r.redoMark = static_cast<std::uint8_t>(value); });
}
int GetPrevRedoMark(CHALVDoc& doc, std::int32_t entity) { return RecordOf(doc, entity).prevRedoMark; }
int GetUndoRecordMark(CHALVDoc& doc, std::int32_t copy) { return ReadCopy(doc, Store::kUndo, copy).undoMark; }
void SetUndoRecordMark(CHALVDoc& doc, std::int32_t copy, int value) {
  StoreTables& t = doc.UndoTables();
  if (copy < 0 || copy >= t.entityCount) return;
  t.entities.Access(copy, [&](EntityRecord& r) { r.undoMark = static_cast<std::int8_t>(value); });
}
int GetRedoRecordMark(CHALVDoc& doc, std::int32_t copy) { return ReadCopy(doc, Store::kRedo, copy).redoMark; }
void SetRedoRecordMark(CHALVDoc& doc, std::int32_t copy, int value) {
  StoreTables& t = doc.RedoTables();
  if (copy < 0 || copy >= t.entityCount) return;
  t.entities.Access(copy, [&](EntityRecord& r) { r.redoMark = static_cast<std::uint8_t>(value); });
}

// ---- Copying, trimming, replaying ---------------------------------------------------------

int SaveEntityToUndo(CHALVDoc& doc, std::int32_t entity) { return CopyEntity(doc, entity, Store::kUndo); }
// The document keeps no entity matrices yet, so there are no transform
// points to carry: the copy is the plain one.
int SaveEntityToUndoStore(CHALVDoc& doc, std::int32_t entity) { return CopyEntity(doc, entity, Store::kUndo); }
int SaveEntityToRedoStore(CHALVDoc& doc, std::int32_t entity) { return CopyEntity(doc, entity, Store::kRedo); }
void TrimUndoStore(CHALVDoc& doc, int mark) { TrimStore(doc, Store::kUndo, mark); }
void TrimRedoStore(CHALVDoc& doc, int mark) { TrimStore(doc, Store::kRedo, mark); }
int ReplayUndoStore(CHALVDoc& doc) {
  PointWorkBuffer buffer;
  return ReplayStore(doc, Store::kUndo, buffer);
}
int ReplayRedoStore(CHALVDoc& doc) {
  PointWorkBuffer buffer;
  return ReplayStore(doc, Store::kRedo, buffer);
}

// ---- Steps ------------------------------------------------------------------------------------

int SaveUndoForCommand(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count) {
  return SaveUndoStep(doc, command, points, count) == UndoSaveOutcome::kSaved ? 1 : 0;
}

int SaveUndoForCommand(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count,
                       const UndoPicker& picker) {
  return SaveUndoStep(doc, command, points, count, picker) == UndoSaveOutcome::kSaved ? 1 : 0;
}

UndoSaveOutcome SaveUndoStep(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count) {
  // Picks are made in the active drawing view; without one they find nothing.
  return SaveUndoStep(doc, command, points, count, MakeUndoPicker(doc, ActiveViewOf(doc)));
}

namespace {
UndoSaveOutcome SavePlannedStep(CHALVDoc& doc, const StepPlan& plan);
}  // namespace

UndoSaveOutcome SaveUndoStep(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count,
                             const UndoPicker& picker) {
  const Picks picks{points, points ? std::max(count, 0) : 0, picker};
  StepPlan plan;
  bool doneAtOnce = false;
  if (!PlanStep(doc, RuleOf(command), picks, plan, doneAtOnce)) return UndoSaveOutcome::kNotSaved;
  if (doneAtOnce) return UndoSaveOutcome::kSaved;
  return SavePlannedStep(doc, plan);
}

UndoSaveOutcome SaveUndoStepWhere(CHALVDoc& doc, const UndoChooser& chosen) {
  StepPlan plan;
  plan.copied.assign(static_cast<std::size_t>(std::max(doc.GetEntityCount(), 0)), false);
  ForEachEntity(doc, 0, [&](EntityRecord& r, std::int32_t i) {
    if (chosen(r, i)) plan.copied[static_cast<std::size_t>(i)] = true;
  });
  return SavePlannedStep(doc, plan);
}

namespace {

UndoSaveOutcome SavePlannedStep(CHALVDoc& doc, const StepPlan& plan) {
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return UndoSaveOutcome::kCopyFailed;
  const std::int32_t copiesBefore = doc.UndoTables().entityCount;
  AgeCopies(doc.UndoTables(), Store::kUndo, 1);
  const std::int32_t entities = std::min(static_cast<std::int32_t>(plan.copied.size()), doc.GetEntityCount());
  // Every copy first, the marks after: a copy that fails takes the step
  // back whole (its copies trimmed, the older ones' ages lowered again), so
  // the history stays as it was instead of keeping half a step.
  for (std::int32_t i = 0; i < entities; ++i) {
    // A moving command's copy is the one SaveEntityToUndoStore makes; both
    // are the plain copy while the document keeps no entity matrices.
    if (plan.copied[static_cast<std::size_t>(i)] && !CopyEntityWith(doc, i, Store::kUndo, buffer)) {
      TruncateStore(doc, Store::kUndo, copiesBefore);
      AgeCopies(doc.UndoTables(), Store::kUndo, -1);
      return UndoSaveOutcome::kCopyFailed;
    }
  }
  if (plan.ageAllFirst) ForEachEntity(doc, 0, [](EntityRecord& r, std::int32_t) { AgeUndoMark(r); });
  for (std::int32_t i = 0; i < entities; ++i) {
    if (plan.copied[static_cast<std::size_t>(i)]) {
      SetUndoMark(doc, i, plan.newMark);
    } else if (plan.others == Others::kAged && !plan.ageAllFirst) {
      UpdateEntityRecord(doc, i, AgeUndoMark);
    }
  }
  if (plan.undoAvailable) doc.m_nUndoSteps = 1;

  ClearRedoMarks(doc);
  EmptyStore(doc.RedoTables());
  doc.m_nRedoSteps = 0;
  return UndoSaveOutcome::kSaved;
}

}  // namespace

RecordStepOutcome ChangeRecordsInUndoStep(CHALVDoc& doc, RecordStepChange& change) {
  RecordStepOutcome outcome;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return outcome;
  AgeCopies(doc.UndoTables(), Store::kUndo, 1);
  // One walk: a taken entity is copied before it changes (a failed copy
  // leaves it as it was), every other one ages, the redo marks go.
  ForEachEntity(doc, 0, [&](EntityRecord& r, std::int32_t i) {
    if (r.redoMark != 0) r.redoMark = 0;
    if (!change.Takes(r, i)) {
      AgeUndoMark(r);
      return;
    }
    if (!CopyRecordWith(doc, i, r, Store::kUndo, buffer, &outcome.changedBox)) {
      ++outcome.failed;
      AgeUndoMark(r);
      return;
    }
    change.Change(r, i);
    r.prevUndoMark = r.undoMark;
    r.undoMark = 1;
    ++outcome.changed;
  });
  // The walk aged the drawing and the copies alike, so the step stands
  // even when every copy failed (it then gives nothing back).
  doc.m_nUndoSteps = 1;
  if (outcome.changed > 0) doc.SetModifiedFlag();
  EmptyStore(doc.RedoTables());
  doc.m_nRedoSteps = 0;
  return outcome;
}

void JoinNewEntitiesToStep(CHALVDoc& doc) {
  ForEachEntity(doc, 0, [](EntityRecord& r, std::int32_t) {
    if (r.undoMark == 0) r.undoMark = 1;
  });
}

void FinishUndoStep(CHALVDoc& doc) {
  JoinNewEntitiesToStep(doc);
  doc.m_nUndoSteps = 1;
}

void FinishDrawingStep(CHALVDoc& doc, std::int32_t entitiesBefore, bool ageCopies) {
  // One pass: age the older entities, mark the new ones, forget the redo.
  ForEachEntity(doc, 0, [&](EntityRecord& r, std::int32_t i) {
    if (i < entitiesBefore) {
      AgeUndoMark(r);
    } else {
      r.undoMark = 1;
    }
    if (r.redoMark != 0) r.redoMark = 0;
  });
  if (ageCopies) AgeCopies(doc.UndoTables(), Store::kUndo, 1);
  doc.m_nUndoSteps = 1;
  EmptyStore(doc.RedoTables());
  doc.m_nRedoSteps = 0;
}

UndoStepScope::UndoStepScope(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count)
    : saved_(SaveUndoForCommand(doc, command, points, count)) {
  if (saved_ == 1) doc_ = &doc;
}

UndoStepScope::UndoStepScope(CHALVDoc& doc, std::uint16_t command, const PointRecord* points, std::int32_t count,
                             const UndoPicker& picker)
    : saved_(SaveUndoForCommand(doc, command, points, count, picker)) {
  if (saved_ == 1) doc_ = &doc;
}

UndoStepScope::UndoStepScope(UndoStepScope&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)), saved_(other.saved_) {}

UndoStepScope& UndoStepScope::operator=(UndoStepScope&& other) noexcept {
  if (this != &other) {
    Finish();
    doc_ = std::exchange(other.doc_, nullptr);
    saved_ = other.saved_;
  }
  return *this;
}

void UndoStepScope::Finish() {
  if (CHALVDoc* doc = std::exchange(doc_, nullptr)) FinishUndoStep(*doc);
}

namespace {

// Entities whose mark (read by markOf) is 1, in index order.
template <typename MarkOf>
std::vector<std::int32_t> EntitiesOfMarkOne(CHALVDoc& doc, MarkOf&& markOf) {
  std::vector<std::int32_t> found;
  ForEachEntity(doc, 0, [&](EntityRecord& r, std::int32_t i) {
    if (markOf(r) == 1) found.push_back(i);
  });
  return found;
}

// The flag byte that marks the entities an undo or a redo takes out.
constexpr std::uint8_t kLeavingMark = 0x08;

// A linked file an entity names: a symbol drawing (26) or a picture (90).
struct LinkedFile {
  bool symbol;
  std::string name;
};

bool LinkedFileOf(CHALVDoc& doc, std::int32_t entity, LinkedFile& out) {
  const unsigned type = doc.GetEntityType(entity);
  if (type != kEntSymbol && type != kEntBitmap) return false;
  out.symbol = type == kEntSymbol;
  return doc.GetEntityTextCString(entity, out.name) && !out.name.empty();
}

// Takes the entities out of the drawing: the observer sees each while it
// is still there, and its per-entity matrix goes in the animation mode (a
// grid row has its header's). The selection list is rebuilt. Their linked
// files are returned, to be given back once the entities that come back
// hold theirs: an entity swapped for its copy then keeps its file's use.
std::vector<LinkedFile> TakeOut(CHALVDoc& doc, const std::vector<std::int32_t>& entities, UndoObserver* observer) {
  std::vector<LinkedFile> links;
  doc.ClearSelection(kLeavingMark);
  for (std::int32_t e : entities) {
    if (observer) observer->Leaving(e);
    if (doc.m_bAnimationMode && doc.GetEntityType(e) != kEntGridRow) doc.RemoveEntityMatrix(e);
    if (LinkedFile link; LinkedFileOf(doc, e, link)) links.push_back(std::move(link));
    UpdateEntityRecord(doc, e, [](EntityRecord& r) { r.mark = kLeavingMark; });
  }
  if (!entities.empty()) doc.DeleteMarkedEntities(kLeavingMark, 0);
  doc.RebuildSelectionList();
  return links;
}

// The entities a replay added from first on take their symbol or picture
// reference again; the observer then sees them. Then the files of the
// entities that left are given back.
void BringBack(CHALVDoc& doc, std::int32_t first, UndoObserver* observer, const std::vector<LinkedFile>& left) {
  constexpr int kReAddFlags = 5;
  const std::int32_t end = doc.GetEntityCount();
  for (std::int32_t e = first; e < end; ++e) {
    LinkedFile link;
    if (!LinkedFileOf(doc, e, link)) continue;
    if (link.symbol)
      doc.AcquireSymbol(link.name, link.name, kReAddFlags);
    else
      doc.AcquirePicture(link.name, link.name, kReAddFlags);
  }
  for (const LinkedFile& link : left) {
    if (link.symbol)
      doc.ReleaseSymbol(link.name);
    else
      doc.ReleasePicture(link.name);
  }
  if (observer && first < end) observer->Returned(first, end);
}

// Swaps the step's entities for the store's copies of mark 1: takes the
// entities out, re-adds the copies and lets the links and the views
// follow. The re-adds fill the room the take-out freed, so a refusal the
// store met before (a command that failed for want of a block) is lifted
// for them: else the entities taken out would be lost. Whatever the
// re-adds raise is kept with the earlier bits. 1, or 0 when a copy could
// not be re-added.
int SwapInCopies(CHALVDoc& doc, Store s, const std::vector<std::int32_t>& leaving, UndoObserver* observer,
                 PointWorkBuffer& buffer) {
  const std::vector<LinkedFile> left = TakeOut(doc, leaving, observer);
  const std::int32_t first = doc.GetEntityCount();
  int replayed = 0;
  {
    const CHALVDoc::StoreRefusalLift lift(doc);
    replayed = ReplayStore(doc, s, buffer);
  }
  BringBack(doc, first, observer, left);
  return replayed;
}

bool AnyEntity(CHALVDoc& doc, bool (*test)(const EntityRecord&)) {
  bool found = false;
  doc.Entities().ForEach(0, std::min(doc.GetEntityCount(), doc.GetEntityCapacity()),
                         [&](EntityRecord& r, std::int32_t) {
                           found = test(r);
                           return !found;
                         });
  return found;
}

bool HasUndoMark(const EntityRecord& r) { return r.undoMark >= 1; }
bool HasRedoMark(const EntityRecord& r) { return r.redoMark >= 1; }

// The availability flags after an undo or a redo: whatever either side
// still holds, a copy or a marked entity.
void SetAvailability(CHALVDoc& doc) {
  doc.m_nUndoSteps = (doc.UndoTables().entityCount > 0 || AnyEntity(doc, HasUndoMark)) ? 1 : 0;
  doc.m_nRedoSteps = (doc.RedoTables().entityCount > 0 || AnyEntity(doc, HasRedoMark)) ? 1 : 0;
}

}  // namespace

int Undo(CHALVDoc& doc, bool keepRedo, UndoObserver* observer) {
  // Nothing to undo: no copy and no entity of any step. A step that copied
  // and changed nothing (its entities' marks only aged) is undone by
  // lowering the marks, so the steps below it come within reach again.
  if (doc.UndoTables().entityCount == 0 && !AnyEntity(doc, HasUndoMark)) {
    SetAvailability(doc);
    return 0;
  }
  // The work buffer first: without it nothing has changed yet.
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  StoreTables& redo = doc.RedoTables();
  const std::vector<std::int32_t> removed = EntitiesOfMarkOne(doc, [](const EntityRecord& r) { return r.undoMark; });
  bool redoKept = keepRedo;
  if (redoKept) {
    AgeCopies(redo, Store::kRedo, 1);
    for (std::int32_t e : removed) {
      if (!CopyEntityWith(doc, e, Store::kRedo, buffer)) {
        redoKept = false;
        break;
      }
    }
  }
  // Without a complete redo step (a roll-back, or a copy that failed) no
  // redo is left at all: a half step would redo the wrong entities.
  if (!redoKept) EmptyStore(redo);
  ForEachEntity(doc, 0, [&](EntityRecord& r, std::int32_t) {
    r.prevUndoMark = 0;
    if (r.undoMark != -1 && r.undoMark != 1) --r.undoMark;
    if (redoKept && r.redoMark > 0) r.redoMark = static_cast<std::uint8_t>(std::min(r.redoMark + 1, kMaxRedoMark));
  });
  const int replayed = SwapInCopies(doc, Store::kUndo, removed, observer, buffer);
  if (replayed) AgeCopies(doc.UndoTables(), Store::kUndo, -1);
  if (!redoKept) ClearRedoMarks(doc);
  SetAvailability(doc);
  return replayed;
}

int Redo(CHALVDoc& doc, UndoObserver* observer) {
  if (doc.RedoTables().entityCount == 0 && !AnyEntity(doc, HasRedoMark)) {
    SetAvailability(doc);
    return 0;
  }
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  StoreTables& undo = doc.UndoTables();
  const std::vector<std::int32_t> removed = EntitiesOfMarkOne(doc, [](const EntityRecord& r) { return r.redoMark; });
  AgeCopies(undo, Store::kUndo, 1);
  for (std::int32_t e : removed) {
    if (!CopyEntityWith(doc, e, Store::kUndo, buffer)) {
      // Without the copies the step could not be undone again: the drawing
      // stays as it is and the history as before.
      TrimUndoStore(doc, 1);
      AgeCopies(undo, Store::kUndo, -1);
      return 0;
    }
  }
  ForEachEntity(doc, 0, [](EntityRecord& r, std::int32_t) {
    AgeUndoMark(r);
    if (r.redoMark > 1) --r.redoMark;
  });
  const int replayed = SwapInCopies(doc, Store::kRedo, removed, observer, buffer);
  if (replayed) AgeCopies(doc.RedoTables(), Store::kRedo, -1);
  SetAvailability(doc);
  return replayed;
}

void TakeBackStepOpening(CHALVDoc& doc) {
  AgeCopies(doc.UndoTables(), Store::kUndo, -1);
  doc.m_nUndoSteps = (doc.UndoTables().entityCount > 0 || AnyEntity(doc, HasUndoMark)) ? 1 : 0;
}

void ClearUndoHistory(CHALVDoc& doc) {
  ForEachEntity(doc, 0, [](EntityRecord& r, std::int32_t) {
    r.undoMark = -1;
    r.redoMark = 0;
  });
  for (StoreTables* t : {&doc.UndoTables(), &doc.RedoTables()}) {
    // Fresh tables give back every block but the first.
    t->Free();
    t->entities.Create();
    t->points.Create();
    t->text.Create();
  }
  doc.m_nUndoSteps = 0;
  doc.m_nRedoSteps = 0;
}
