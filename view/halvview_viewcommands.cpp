// The view's side of the commands it runs itself: the viewpoint steps.

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

// ---- Viewpoint steps -----------------------------------------------------------------

void CHALVView::OnViewpointCommand(std::uint16_t commandId) {
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!doc || !app || doc->m_n2DDrawing != 0) return;
  if (app->StartCommand(doc, commandId, kStartForce) != 0) doc->ExecuteCommand(commandId, kFinishImmediate, 0, nullptr);
}
