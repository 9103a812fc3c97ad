// The dispatch's cases of the settings, group, explode and measuring
// commands.

#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"
#include "document/undostore.h"
#include "frame/mainframe.h"

namespace {

constexpr std::uint16_t kCmdApplyFill = 12500;
constexpr std::uint16_t kCmdApplyThickness = 12501;
constexpr std::uint16_t kCmdApplyLineType = 12502;
constexpr std::uint16_t kCmdApplyColor = 12503;
constexpr std::uint16_t kCmdApplyMaterial = 12504;
constexpr std::uint16_t kCmdApplyArrowSize = 12505;
constexpr std::uint16_t kCmdApplyTextSize = 12506;
constexpr std::uint16_t kCmdApplyLayer = 12507;
// The undo step that copies the selected entities (the attribute changes'
// step).
constexpr std::uint16_t kSelectionUndoStep = 2927;

// Commands whose ids copy nothing for undo but change the selected
// entities: their step copies the selection, so one Undo gives it back.
// Without a selection they change nothing and the history stays.
void SaveSelectionStep(DispatchCall& call, CHALVDoc& doc) {
  if (!call.undoSaved && doc.HasSelection())
    call.undoSaved = doc.SaveUndoForCommand(kSelectionUndoStep, nullptr, 0);
}

// The group word's id part (the two bits above it are working bits).
constexpr std::int32_t kGroupIdBits = 0x3FFF;

// Copies an entity the command changes besides the selection into the
// step the dispatch opened for the selection, as that step copied the
// selected ones: with the undo mark it had before the opening aged it.
// False when the store could not take it.
bool AddToOpenedStep(CHALVDoc& doc, std::int32_t e) {
  const int aged = GetUndoMark(doc, e);
  SetUndoMark(doc, e, aged > 0 ? aged - 1 : aged);
  if (!SaveEntityToUndo(doc, e)) {
    SetUndoMark(doc, e, aged);
    return false;
  }
  SetUndoMark(doc, e, 1);
  return true;
}

// Exploding a group or solid frees its members that are not selected too:
// they join the step first. idOf gives an entity's id (0 none).
template <typename IdOf>
bool SaveUnselectedMembers(DispatchCall& call, IdOf&& idOf) {
  CHALVDoc& doc = call.doc;
  if (!call.undoSaved) return true;
  std::vector<bool> freed(kIdSetCapacity + 1, false);
  bool any = false;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const int id = idOf(e);
    if ((doc.GetEntityFlags(e) & kMarkSelected) && id > 0 && id <= kIdSetCapacity) {
      freed[static_cast<std::size_t>(id)] = true;
      any = true;
    }
  }
  if (!any) return true;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    const int id = idOf(e);
    if (doc.GetEntityFlags(e) & kMarkSelected || id <= 0 || id > kIdSetCapacity) continue;
    if (freed[static_cast<std::size_t>(id)] && !AddToOpenedStep(doc, e)) return false;
  }
  return true;
}

// A selected grid header gives its id to its rows, selected or not: the
// unselected rows join the step first.
bool SaveUnselectedRows(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  if (!call.undoSaved) return true;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntityType(e) != kEntGridHeader || !(doc.GetEntityFlags(e) & kMarkSelected)) continue;
    const std::int32_t rows = doc.GetEntityPointCount(e);
    for (std::int32_t row = e + 1; row <= e + rows && row < doc.GetEntityCount(); ++row)
      if (!(doc.GetEntityFlags(row) & kMarkSelected) && !AddToOpenedStep(doc, row)) return false;
  }
  return true;
}

}  // namespace

namespace dispatchcases {

int ApplySetting(DispatchCall& call) {
  // The colour and the material save their step in the walk that writes
  // them.
  if (call.commandId != kCmdApplyColor && call.commandId != kCmdApplyMaterial)
    SaveSelectionStep(call, CHALVCmdExec::ApplyTargetDocument(call.doc));
  CHALVCmdExec exec(&call.doc);
  switch (call.commandId) {
    case kCmdApplyFill: exec.ApplyFillToSelection(); break;
    case kCmdApplyThickness: exec.ApplyThicknessToSelection(); break;
    case kCmdApplyLineType: exec.ApplyLineTypeToSelection(); break;
    case kCmdApplyColor: exec.ApplyColorToSelection(); break;
    case kCmdApplyMaterial: exec.ApplyMaterialToSelection(); break;
    case kCmdApplyArrowSize: exec.ApplyArrowSizeToSelection(); break;
    case kCmdApplyTextSize: exec.ApplyTextSettingsToSelection(); break;
    case kCmdApplyLayer: exec.ApplyLayerToSelection(); break;
    default: break;
  }
  return 1;
}

// Fill Wide Line: the drawing's switch turns over and new drawings take it
// too; the entities drawn already keep theirs.
int ToggleFilledWideLine(DispatchCall& call) {
  call.doc.m_bFilledWideLine = !call.doc.m_bFilledWideLine;
  if (CHALVApp* app = HalvApp()) app->m_nFillWideLine = call.doc.m_bFilledWideLine ? 1 : 0;
  return 1;
}

int ApplyLineStyle(DispatchCall& call) {
  SaveSelectionStep(call, call.doc);
  return CHALVCmdExec(&call.doc).ApplyLineStyleToSelection();
}

int TakeAttributes(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).TakeAttributesFromEntity(call.points(), call.count, call.commandId);
}

// The group's id (-1 without a selection) is no failure.
int DefineGroup(DispatchCall& call) {
  if (!SaveUnselectedRows(call)) return 0;
  CHALVCmdExec(&call.doc).DefineGroup();
  return 1;
}

int DefineSolid(DispatchCall& call) {
  if (!SaveUnselectedRows(call)) return 0;
  CHALVCmdExec(&call.doc).DefineSolid();
  return 1;
}

int ExplodeGroup(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  if (!SaveUnselectedMembers(call, [&](std::int32_t e) { return doc.GetEntityGroup(e) & kGroupIdBits; })) return 0;
  CHALVCmdExec(&call.doc).ExplodeGroup();
  return 1;
}

int ExplodeSolid(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  if (!SaveUnselectedMembers(call, [&](std::int32_t e) { return static_cast<int>(doc.GetEntitySolid(e)); })) return 0;
  CHALVCmdExec(&call.doc).ExplodeSolid();
  return 1;
}

int ExplodeSelection(DispatchCall& call) {
  CHALVCmdExec(&call.doc).ExplodeSelection(call.commandId);
  return 1;
}

int ConvertText(DispatchCall& call) {
  SaveSelectionStep(call, call.doc);
  CHALVCmdExec(&call.doc).ConvertText(call.points());
  return 1;
}

// Cancelling the dialog is no failure to report: the step is taken back.
int DefineVrmlAnchor(DispatchCall& call) {
  SaveSelectionStep(call, call.doc);
  if (CHALVCmdExec(&call.doc).DefineVrmlAnchor() == 0) {
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  return 1;
}

int ShowObjectEdit(DispatchCall& call) {
  call.undoSaved = 0;
  CMainFrame* frame = AppMainFrame();
  if (!frame) {
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  frame->ShowObjectEditDialog();
  return 1;
}

int ShowLineDistance(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).ShowLineDistance(call.commandId, call.points(), call.count);
}

int ShowAngleAndDistance(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).ShowAngleAndDistance(call.points(), call.count);
}

int ShowAngleBetweenLines(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).ShowAngleBetweenLines(call.points(), call.count);
}

}  // namespace dispatchcases
