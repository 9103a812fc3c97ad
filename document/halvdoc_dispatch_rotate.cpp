// The rotate and slant cases of the dispatch: Selection Rotate under each
// of its ids (the executor reads the axis from the settings) and Slant.

#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"

namespace dispatchcases {

int RotateSelection(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).RotateSelection(call.points(), call.count);
}

int SlantSelection(DispatchCall& call) {
  return CHALVCmdExec(&call.doc).SlantSelection(call.points(), call.count);
}

}  // namespace dispatchcases
