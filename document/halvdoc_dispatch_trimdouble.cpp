// The dispatch's case of Trim Double Lines.

#include "commands/edit/trimdouble.h"
#include "document/dispatchcall.h"

namespace dispatchcases {

// The dispatch opens the step without copying anything: the command copies
// the lines it changes. A run that copied nothing gives the step back, one
// that failed after its copies is rolled back through them.
int TrimDoubleLines(DispatchCall& call) {
  CHALVTrimDouble trim(&call.doc);
  const int result = trim.TrimDoubleLines(call.points(), call.count);
  if (!trim.CopiedToUndo()) call.undoSaved = 0;
  return result;
}

}  // namespace dispatchcases
