// The dispatch's case of Surface Connect: a grid lofted through the lines
// picked at the entered points.

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "document/dispatchcall.h"

namespace dispatchcases {

int SurfaceConnect(DispatchCall& call) {
  return CHALVCmdSave(&call.doc).SurfaceConnect(call.app.m_cmdOptions.connectType, call.points(), call.count);
}

}  // namespace dispatchcases
