// The dispatch's case of the trim commands: Trim One Line, Trim Two Lines
// and Trim Between Two Lines.

#include "app/halvapp.h"
#include "commands/edit/trim.h"
#include "document/dispatchcall.h"

namespace dispatchcases {

int Trim(DispatchCall& call) {
  TrimSettings settings;
  settings.trimShorterEnd = call.app.m_bTrimShorterEnd;
  settings.selectedOnly = call.app.m_inputSettings.applyToSelection;
  CHALVTrim trim(&call.doc, settings);
  const int result = trim.Execute(call.commandId, call.points(), call.count);
  // A failure is rolled back by the frame: the step's opening aged every
  // entity, and the entities the trim copied come back from their copies.
  if (result == 0) call.app.m_nExtraMessageId = static_cast<std::int32_t>(trim.FailureMessage());
  return result;
}

}  // namespace dispatchcases
