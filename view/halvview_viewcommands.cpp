// The view's side of the view commands: the clicks that give the point
// commands (zoom window, pan, viewer points) their points.

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/messages.h"
#include "view/halvview.h"
#include "view/viewcommands.h"
#include "view/zoom.h"

// ---- Viewpoint steps -----------------------------------------------------------------

void CHALVView::OnViewpointCommand(std::uint16_t commandId) {
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!doc || !app || doc->m_n2DDrawing != 0) return;
  if (app->StartCommand(doc, commandId, kStartForce) != 0) doc->ExecuteCommand(commandId, kFinishImmediate, 0, nullptr);
}

// ---- The view's side: clicks for the waiting command -----------------------------

void CHALVView::BeginViewCommand(std::uint16_t commandId) {
  pendingViewCommand.id = ViewCommandHandler::IsPointCommand(commandId) ? commandId : 0;
  pendingViewCommand.pointCount = 0;
}

bool CHALVView::OnViewMouse(std::uint32_t message, std::uintptr_t /*keys*/, platform::IntPoint client) {
  if (pendingViewCommand.releasePending && message == platform::kWmLButtonUp) {
    pendingViewCommand.releasePending = false;
    return true;
  }
  if (pendingViewCommand.id == 0) return false;
  switch (message) {
    case platform::kWmRButtonDown:
      CancelViewCommand();
      return true;
    case platform::kWmLButtonUp:
    case platform::kWmRButtonUp:
      return true;  // the press was ours
    case platform::kWmLButtonDown:
      break;
    default:
      return false;
  }
  // The mouse gives device client coordinates; the transform works in the
  // scrolled (logical) ones.
  const platform::IntRect logical = LogicalClientRect();
  PointRecord world;
  ClientToWorldOnPlane(platform::IntPoint{client.x + logical.left, client.y + logical.top}, world);
  if (pendingViewCommand.pointCount == 0) {
    pendingViewCommand.firstPoint = world;
    pendingViewCommand.pointCount = 1;
    return true;
  }
  const std::uint16_t id = pendingViewCommand.id;
  const PointRecord points[2] = {pendingViewCommand.firstPoint, world};
  CancelViewCommand();
  pendingViewCommand.releasePending = true;
  CHALVZoom zoom(GetDocument());
  if (id == kCmdZoomWindow) zoom.ZoomWindow(*this, points[0], points[1]);
  else if (id == kCmdPan) zoom.Pan(*this, points[0], points[1]);
  else if (id == kCmdSetViewerPoints) zoom.SetViewerPoints(points, 2);
  return true;
}
