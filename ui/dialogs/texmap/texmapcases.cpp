#include "ui/dialogs/texmap/texmapcases.h"

#include "app/halvapp.h"
#include "document/dispatchcall.h"
#include "frame/mainframe.h"
#include "ui/dialogs/texmap/texmapdialog.h"

namespace dispatchcases {

int TextureMapping(DispatchCall& call) {
  // Opening the dialog changes nothing: the undo state saved for it goes.
  call.undoSaved = 0;
  CMainFrame* frame = AppMainFrame();
  if (!frame) return 0;
  frame->OpenTexMapDialog();
  return 1;
}

int TexturePickPoints(DispatchCall& call) {
  call.undoSaved = 0;
  CMainFrame* frame = AppMainFrame();
  CTexMapDialog* dialog = frame ? frame->GetVisibleTexMapDialog() : nullptr;
  // Without the dialog the points have nowhere to go; nothing failed.
  if (!dialog) return 1;
  if (call.commandId == CTexMapDialog::kCmdPickDirection) {
    if (call.count >= 2) dialog->SetDirectionFromPoints(call.points()[0], call.points()[1]);
    else dialog->PickEnded();
  } else if (call.view) {
    dialog->PickCornerPoints(*call.view, call.points(), call.count);
  } else {
    dialog->PickEnded();
  }
  return 1;
}

}  // namespace dispatchcases
