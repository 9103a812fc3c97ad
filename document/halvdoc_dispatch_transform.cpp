// The selection transforms of the dispatch: Selection Move and the move to
// a new location, Selection Scale and Selection Zoom.

#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"
#include "document/workpoints.h"

namespace dispatchcases {

// Without an entered point the selection goes to the active view's cursor
// point; without a view there is nowhere to go.
int MoveSelection(DispatchCall& call) {
  TakeCursorPointWhenNoneEntered(call.doc, call.view ? &call.cursor : nullptr, call.points(), call.count);
  if (call.count < 1) {
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  return CHALVCmdExec(&call.doc).MoveSelection(call.commandId, call.points(), call.count);
}

// About the first handle point.
int ScaleSelection(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).ScaleSelection(call.commandId, call.points(), 0);
}

}  // namespace dispatchcases
