/*
 * Collects what the tracing command needs from the frame, the active view and the user's settings,
 * then leaves the work to RunTabletCommand.
 */
#include "frame/tablettracing.h"

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/tabletcmds.h"
#include "frame/mainframe.h"
#include "platform/system/usersettings.h"
#include "view/halvview.h"

bool RunTabletTracingCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (id != kCmdDigitizerTracingMode) return false;
  TabletCommandServices services;
  services.loop = frame.Loop();
  // Without an active view the window keeps its default and the command is still run.
  if (const CHALVView* view = doc.ActiveDrawingView()) services.window = view->ViewHandle();
  services.buttons = platform::ReadTabletButtonActions(frame.UserStore());
  services.showMessage = [](unsigned stringId) {
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(stringId, platform::kMbOk | platform::kMbIconExclamation);
  };
  return RunTabletCommand(doc, id, engine, services);
}
