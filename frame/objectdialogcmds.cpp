#include "frame/objectdialogcmds.h"

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "frame/mainframe.h"

bool RunObjectDialogCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  switch (id) {
    case kCmdSelectionFilter: frame.ToggleSelectionFilterDialog(); return true;
    case kCmdDrawingObjectEdit:
    case kCmdObjectEditSecond:
      // It interrupts the command being entered, which resumes after it.
      if (engine.Start(doc, id, kStartForce) == 0) return true;
      engine.Execute(doc, id, kFinishImmediate);
      // Other commands wait while the dialog is up (the dialog ends the
      // hold), unless one holds the input already.
      if (CHALVApp* app = HalvApp(); app && app->m_wInputLock[0] == 0 && frame.GetVisibleObjectEditDialog())
        app->m_wInputLock[0] = id;
      return true;
    default: return false;
  }
}
