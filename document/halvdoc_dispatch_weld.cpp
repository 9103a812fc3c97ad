// The dispatch's case of Selection Weld: the selected closed shapes that
// overlap in one plane become the outlines of their unions.

#include "commands/edit/merge.h"
#include "document/dispatchcall.h"

namespace dispatchcases {

// The weld keeps its own undo step (the dispatch saves none for it).
int WeldSelection(DispatchCall& call) {
  CHALVMerge merge(&call.doc);
  return merge.WeldSelection(call.commandId, call.points(), call.count, call.argument);
}

}  // namespace dispatchcases
