#pragma once
// The frame the style applies share (styleapply*.cpp only): the selected
// entities of a kind, one undo step copying them, each change, one repaint
// of the changed box, the selection markers around it.

#include <cstdint>
#include <vector>

#include "commands/edit/editredraw.h"
#include "commands/edit/selectedentities.h"
#include "commands/edit/styleapply.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace stylepass {

inline constexpr char kUndoMemoryProblem[] = "Not enough memory to save the change for Undo: nothing was changed.";
inline constexpr char kUndoMemorySkipped[] =
    "Not enough memory to save every entity for Undo: those that could not be saved were left as they were.";

// The selected entities whose type `takes` accepts, in table order.
template <typename Takes>
std::vector<std::int32_t> SelectedOfKind(const CHALVDoc& doc, Takes&& takes) {
  std::vector<std::int32_t> out;
  for (const std::int32_t e : SelectedEntities(doc))
    if (takes(doc.GetEntityType(e))) out.push_back(e);
  return out;
}

// change(e) writes entity e and returns false when it left e as it was.
template <typename Change>
StyleApplyOutcome ApplyToEntities(CHALVDoc& doc, const std::vector<std::int32_t>& targets, Change&& change) {
  StyleApplyOutcome outcome;
  if (targets.empty()) return outcome;
  doc.DrawSelectionHandles(2);
  std::vector<bool> chosen(static_cast<std::size_t>(doc.GetEntityCount()), false);
  for (const std::int32_t e : targets) chosen[static_cast<std::size_t>(e)] = true;
  const UndoSaveOutcome saved = SaveUndoStepWhere(doc, [&](const EntityRecord&, std::int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < chosen.size() && chosen[static_cast<std::size_t>(i)];
  });
  if (saved != UndoSaveOutcome::kSaved) {
    outcome.skipped = static_cast<std::int32_t>(targets.size());
    outcome.problem = kUndoMemoryProblem;
    doc.DrawSelectionHandles(1);
    return outcome;
  }
  {
    EditRedrawPass pass(doc, ShadingModeSetting(), EditRedrawPass::kRepaintBox);
    for (const std::int32_t e : targets) {
      pass.Erase(e);
      if (change(e)) {
        ++outcome.changed;
      } else {
        ++outcome.skipped;
      }
      pass.Draw(e);
    }
  }
  FinishUndoStep(doc);
  doc.SetModifiedFlag();
  outcome.stepSaved = true;
  doc.DrawSelectionHandles(1);
  return outcome;
}

// The frame for changes of the record alone: the copies for undo made in
// the same walk that changes the records, then one repaint of their box.
// takes(record) picks the selected entities of the kind; change(record)
// writes the attributes. anyTaken: the selection holds an entity of the
// kind (read from the selection summary); without one nothing is done.
// rowsWithHeader: while the selection list holds the whole selection, a
// selected grid header brings its rows, selected or not.
template <typename TakesFn, typename ChangeFn>
StyleApplyOutcome ApplyToRecords(CHALVDoc& doc, bool anyTaken, TakesFn&& takes, ChangeFn&& change,
                                 bool rowsWithHeader = false) {
  if (!anyTaken || !doc.HasSelection()) return {};
  struct Walk final : RecordStepChange {
    TakesFn& takes;
    ChangeFn& change;
    bool bringRows;
    int rowsLeft = 0;
    Walk(TakesFn& t, ChangeFn& c, bool rows) : takes(t), change(c), bringRows(rows) {}
    bool Takes(const EntityRecord& r, std::int32_t) override {
      if (rowsLeft > 0 && r.entityType == kEntGridRow) {
        --rowsLeft;
        return takes(r);
      }
      rowsLeft = 0;
      if (!(r.mark & kMarkSelected)) return false;
      if (bringRows && r.entityType == kEntGridHeader) rowsLeft = r.pointCount;
      return takes(r);
    }
    void Change(EntityRecord& r, std::int32_t) override { change(r); }
  } walk(takes, change, rowsWithHeader && doc.GetSelectionListCount() <= kSelectionListMax);
  StyleApplyOutcome outcome;
  doc.DrawSelectionHandles(2);
  const RecordStepOutcome step = ChangeRecordsInUndoStep(doc, walk);
  outcome.changed = step.changed;
  outcome.skipped = step.failed;
  outcome.stepSaved = step.changed > 0;
  if (step.failed > 0) outcome.problem = kUndoMemorySkipped;
  {
    EditRedrawPass pass(doc, ShadingModeSetting(), EditRedrawPass::kRepaintBox);
    if (step.changed > 0) pass.GatherBox(step.changedBox);
  }
  doc.DrawSelectionHandles(1);
  return outcome;
}

}  // namespace stylepass
