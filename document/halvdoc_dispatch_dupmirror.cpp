// The dispatch's cases of the copies and the section edits: Selection
// Mirror run as an edit (the sources removed), Join Endpoints, Stretch and
// Align Drawing; and the completion of the copying commands.

#include "app/commandids.h"
#include "commands/edit/cmdexec.h"
#include "document/completionbuilders.h"
#include "document/dispatchcall.h"
#include "document/drawall.h"
#include "document/undostore.h"
#include "document/workpoints.h"
#include "view/halvview.h"

namespace {

// The copying commands' completion: without an entered point the active
// view's cursor point is the one point.
int CompleteSelectionCopy(CHALVDoc& doc, std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  const CHALVView* view = doc.ActiveDrawingView();
  TakeCursorPointWhenNoneEntered(doc, view ? &view->cursorPoint : nullptr, points, count);
  if (count < 1) return 0;
  return CHALVCmdExec(&doc).Mirror(commandId, points, count);
}

// Join and Stretch copy what they change: a run that copied nothing gives
// the step the dispatch opened back.
template <int (CHALVCmdExec::*Edit)(PointRecord*, std::int32_t)>
int SectionEdit(DispatchCall& call) {
  const std::int32_t copiesBefore = call.doc.UndoTables().entityCount;
  const int result = (CHALVCmdExec(&call.doc).*Edit)(call.points(), call.count);
  if (call.doc.UndoTables().entityCount == copiesBefore) call.undoSaved = 0;
  return result;
}

}  // namespace

void RegisterSelectionCopyCompletion() {
  for (const std::uint16_t id :
       {kCmdSelectionDuplicate, kCmdSelectionCopyByHandles, kCmdSelectionMirror, std::uint16_t{kCmdCopySelectionDrag}})
    SetCompletionBuilder(id, CompleteSelectionCopy);
}

namespace dispatchcases {

// Without an entered point the mirror takes the cursor point; without a
// view there is none and nothing is mirrored.
int MirrorSelection(DispatchCall& call) {
  TakeCursorPointWhenNoneEntered(call.doc, call.view ? &call.cursor : nullptr, call.points(), call.count);
  if (call.count < 1) {
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  return CHALVCmdExec(&call.doc).Mirror(call.commandId, call.points(), call.count);
}

int JoinEndpoints(DispatchCall& call) { return SectionEdit<&CHALVCmdExec::JoinEndpoints>(call); }
int Stretch(DispatchCall& call) { return SectionEdit<&CHALVCmdExec::Stretch>(call); }

int AlignDrawing(DispatchCall& call) { return CHALVCmdExec(&call.doc).AlignDrawing(call.points(), call.count); }

}  // namespace dispatchcases
