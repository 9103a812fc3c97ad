// The dispatch's cases of the chain collector: Combine Lines and Make Plane
// join the selected lines into one polyline or plane.

#include "app/halvapp.h"
#include "commands/create/chain.h"
#include "document/dispatchcall.h"
#include "view/zoom.h"

namespace {

constexpr unsigned kMsgAlreadyPlane = 64380;

bool AnySelectedPlane(const CHALVDoc& doc) {
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if ((doc.GetEntityFlags(e) & kMarkSelected) && doc.GetEntityType(e) == kEntPlane) return true;
  return false;
}

}  // namespace

namespace dispatchcases {

int CombineLines(DispatchCall& call) {
  if (!call.doc.HasSelection()) return 1;
  CHALVChain chain(&call.doc);
  // The dispatch's step already holds copies of the selection.
  chain.SetCallerKeepsUndo(call.undoSaved != 0);
  return chain.CollectChain(call.points(), call.count, kChainInteractive | kChainRefuseSingle, 1);
}

// The chain keeps its own undo step and stops before it changes anything:
// when it takes nothing, the step is given back.
int MakePlane(DispatchCall& call) {
  if (!call.doc.HasSelection()) {
    call.undoSaved = 0;
    return 1;
  }
  if (AnySelectedPlane(call.doc)) {
    call.undoSaved = 0;
    call.app.ShowMessageBox(kMsgAlreadyPlane);
    return 1;
  }
  CHALVChain chain(&call.doc);
  const int result = chain.CollectChain(call.points(), call.count, kChainInteractive | kChainPlanes, 1);
  if (result == 0) call.undoSaved = 0;
  if (result != 0 && call.app.m_nShadingMode != 0) CHALVZoom(&call.doc).RegenerateAll();
  return result;
}

}  // namespace dispatchcases
