// The dispatch's cases of Erase, Erase Last and Select All.

#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"

namespace dispatchcases {

int EraseSelection(DispatchCall& call) {
  CHALVCmdExec(&call.doc).EraseSelection();
  return 1;
}

int EraseLast(DispatchCall& call) {
  CHALVCmdExec(&call.doc).EraseLast();
  return 1;
}

// The animated drawing of the selection that is switched off around it,
// and the Info box and texture dialog refreshed after it, come with the
// animation mode and those windows.
int SelectAll(DispatchCall& call) {
  CHALVCmdExec(&call.doc).SelectByLayerFlags();
  return 1;
}

}  // namespace dispatchcases
