// The view's side of the commands it runs itself: the viewpoint steps, and
// the clicks that enter points into the running command.

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/messages.h"
#include "view/halvview.h"

// ---- Viewpoint steps -----------------------------------------------------------------

void CHALVView::OnViewpointCommand(std::uint16_t commandId) {
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!doc || !app || doc->m_n2DDrawing != 0) return;
  if (app->StartCommand(doc, commandId, kStartForce) != 0) doc->ExecuteCommand(commandId, kFinishImmediate, 0, nullptr);
}

// ---- Clicks for the running command --------------------------------------------------

namespace {

// The selection modes wait for clicks of the selection pick, which is not
// built: the view leaves them alone.
bool TakesClicks(std::uint16_t running) {
  return running != 0 && running != kCmdSelect2D && running != kCmdSelect3D;
}

}  // namespace

bool CHALVView::EnterClickPoint(const PointRecord& world) {
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!doc || !app || !TakesClicks(doc->m_wRunningCommand)) return false;
  const std::uint16_t running = doc->m_wRunningCommand;
  if (!doc->AddCommandPointFromView(world, 1)) return true;  // the entry is full: the click is spent
  std::uint16_t effective = running;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  app->GetCommandInputSpec(doc, running, effective, wanted, kInputStagePointEntered, &finish, nullptr);
  if (doc->m_nEnteredPoints >= wanted) doc->ExecuteCommand(effective, finish, 0, nullptr);
  return true;
}

bool CHALVView::CancelRunningCommand() {
  CHALVDoc* doc = GetDocument();
  if (!doc || !TakesClicks(doc->m_wRunningCommand)) return false;
  doc->ExecuteCommand(doc->m_wRunningCommand, kFinishClearStack, 0, nullptr);
  return true;
}

bool CHALVView::OnViewMouse(std::uint32_t message, std::uintptr_t /*keys*/, platform::IntPoint client) {
  switch (message) {
    case platform::kWmRButtonDown: return CancelRunningCommand();
    case platform::kWmLButtonDown: break;
    default: return false;
  }
  // The mouse gives device client coordinates; the transform works in the
  // scrolled (logical) ones. The point is taken as it is (no snap).
  const platform::IntRect logical = LogicalClientRect();
  PointRecord world;
  ClientToWorldOnPlane(platform::IntPoint{client.x + logical.left, client.y + logical.top}, world);
  return EnterClickPoint(world);
}
