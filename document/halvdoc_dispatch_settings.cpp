// The dispatch's cases of the settings, group, explode and measuring
// commands.

#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"
#include "document/undostore.h"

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

}  // namespace

namespace dispatchcases {

int ApplySetting(DispatchCall& call) {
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

int ApplyLineStyle(DispatchCall& call) {
  SaveSelectionStep(call, call.doc);
  return CHALVCmdExec(&call.doc).ApplyLineStyleToSelection();
}

int TakeAttributes(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).TakeAttributesFromEntity(call.points(), call.count, call.commandId);
}

// The group's id (-1 without a selection) is no failure.
int DefineGroup(DispatchCall& call) {
  CHALVCmdExec(&call.doc).DefineGroup();
  return 1;
}

int DefineSolid(DispatchCall& call) {
  CHALVCmdExec(&call.doc).DefineSolid();
  return 1;
}

int ExplodeGroup(DispatchCall& call) {
  CHALVCmdExec(&call.doc).ExplodeGroup();
  return 1;
}

int ExplodeSolid(DispatchCall& call) {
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
