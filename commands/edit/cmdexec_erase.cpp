// Erase, Erase Last and Select All.

#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "document/doctypes.h"
#include "document/selectionfilter.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// Erase's working mark, beside the selected bit while the erase runs.
constexpr std::uint8_t kEraseMark = 0x40;
// Erase Last's mark of the entities it takes.
constexpr std::uint8_t kEraseLastMark = 0x08;

bool IsLayerVisible(const CHALVDoc& doc, std::int32_t entity) {
  return (doc.GetLayerStatus(doc.GetEntityLayer(entity)) & kLayerVisible) != 0;
}

// The selected entities to erase: the list while it holds them all, else
// every selected entity of the table other than grid rows (a header takes
// its rows with it).
std::vector<std::int32_t> SelectedToErase(const CHALVDoc& doc) {
  if (doc.GetSelectionListCount() <= kSelectionListMax) return doc.GetSelectionListIndices();
  std::vector<std::int32_t> found;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if ((doc.GetEntityFlags(e) & kMarkSelected) && doc.GetEntityType(e) != kEntGridRow) found.push_back(e);
  }
  return found;
}

}  // namespace

void CHALVCmdExec::EraseSelection() {
  CHALVDoc& doc = *m_pDocument;
  if (!doc.HasSelection()) return;
  doc.DrawSelectionHandles(2);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const int flags = doc.GetEntityFlags(e);
    if (flags & kMarkSelected) doc.SetEntityFlags(e, flags | kEraseMark);
  }
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (const std::int32_t e : SelectedToErase(doc)) {
    if (pass.ShadingMode()) {
      // The box to repaint; a grid header's extents are those of its rows.
      if (doc.GetEntityType(e) == kEntGridHeader) {
        const std::int32_t rows = doc.GetEntityPointCount(e);
        for (std::int32_t row = e + 1; row <= e + rows && row < doc.GetEntityCount(); ++row) pass.Gather(row);
      } else {
        pass.Gather(e);
      }
    } else {
      pass.Erase(e);
      doc.SetEntityFlags(e, kMarkSelected | kEraseMark);
    }
  }
  doc.ClearSelection(kEraseMark);
  doc.DeleteMarkedEntities(kMarkSelected, 1);
  doc.RebuildSelectionList();
  doc.SetHandlePoints(nullptr, 0);
  // The Info box panel of the empty selection and the texture dialog are
  // refreshed here once the main frame has them.
  pass.Finish();
}

void CHALVCmdExec::EraseLast() {
  CHALVDoc& doc = *m_pDocument;
  const std::int32_t count = doc.GetEntityCount();
  if (count == 0) return;
  doc.DrawSelectionHandles(2);
  doc.ClearSelection(kEraseLastMark);
  EditRedrawPass pass(doc, ShadingModeSetting());
  const std::int32_t last = count - 1;
  const std::int16_t solid = doc.GetEntitySolid(last);
  // A solid's run at the end of the table goes whole; an earlier member
  // that is not part of the run stays.
  for (std::int32_t e = last; e >= 0; --e) {
    if (e != last && (solid == 0 || doc.GetEntitySolid(e) != solid)) break;
    pass.Erase(e);
    doc.SetEntityFlags(e, kEraseLastMark);
  }
  doc.DeleteMarkedEntities(kEraseLastMark, 1);
  doc.RebuildSelectionList();
  pass.Finish();
  if (doc.HasSelection()) {
    doc.DrawSelectionHandles(1);
  } else {
    doc.SetHandlePoints(nullptr, 0);
  }
}

void CHALVCmdExec::SelectByLayerFlags() {
  CHALVDoc& doc = *m_pDocument;
  doc.DrawSelectionHandles(2);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const int layer = doc.GetEntityLayer(e);
    const int status = doc.GetLayerStatus(layer);
    if (!(status & kLayerVisible)) continue;
    // What is shown can be taken: a visible layer becomes editable.
    if (!(status & kLayerEditable)) doc.SetLayerStatus(layer, status | kLayerEditable);
    if (PassesSelectionFilter(doc, e)) doc.SetEntityFlags(e, kMarkSelected);
  }
  doc.RebuildSelectionList();
  if (doc.HasSelection()) {
    SetHandleAtSelectionCentre();
  } else {
    doc.SetHandlePoints(nullptr, 0);
  }
  if (!doc.m_selectionFilter.on) {
    CHALVZoom(&doc).RegenerateAll();
    return;
  }
  // Only what the filter took is drawn anew.
  // Drawing through one view draws in every view of the drawing.
  if (!doc.Views().empty()) {
    CHALVView* view = doc.Views().front();
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      if ((doc.GetEntityFlags(e) & kMarkSelected) && doc.GetEntityType(e) != kEntGridRow && IsLayerVisible(doc, e))
        view->DrawEntityInViews(e, 0, 1, 1);
    }
  }
  doc.DrawSelectionHandles(1);
}
