// The dispatch case of the Material List: the attribute texts counted and
// shown in their window for the drawing.

#include "document/dispatchcall.h"
#include "ui/dialogs/print/materiallist.h"

namespace dispatchcases {

int MaterialList(DispatchCall& call) {
  CHALVMat list(&call.doc);
  return list.ShowMaterialList();
}

}  // namespace dispatchcases
