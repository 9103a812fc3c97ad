// The view commands (the view's side, the clicks that give the point
// commands their points, is in view/halvview_viewcommands.cpp).

#include "view/viewcommands.h"

#include <algorithm>
#include <array>

#include "document/halvdoc.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// Commands that wait for two clicks in the view.
constexpr std::array<std::uint16_t, 3> kPointCommands = {kCmdZoomWindow, kCmdPan, kCmdSetViewerPoints};

// Every command the handler takes, sorted.
constexpr std::array<std::uint16_t, 23> kViewCommands = {
    kCmdZoomIn,
    kCmdZoomOut,
    kCmdRegenerate,
    kCmdPan,
    kCmdFitWindow,
    kCmdZoomWindow,
    kCmdZoomPrevious,
    kCmdSetViewerPoints,
    kCmdRefreshView,
    kCmdRegenerateAllDocuments,
    kCmdSetView,
    kCmdToggleScrollBars,
    kCmdZoomRedo,
    kCmdRegenerateAll,
    kCmdFitToAllWindows,
    kCmdShowCursorFeedback,
    kCmdHideCursorFeedback,
    kCmdOriginalSize,
    kCmdWalkThrough,
    kCmdScrollStepDown,
    kCmdScrollStepUp,
    kCmdScrollStepRight,
    kCmdScrollStepLeft,
};
static_assert(std::is_sorted(kViewCommands.begin(), kViewCommands.end()));

// The viewpoint and distance steps, sorted.
constexpr std::array<std::uint16_t, 16> kViewpointCommands = {
    kCmdMoveViewpointLeft,    kCmdMoveViewpointRight,     kCmdMoveViewpointUp,        kCmdMoveViewpointDown,
    kCmdIncreaseViewDistance, kCmdDecreaseViewDistance,   kCmdRotateViewerLeft,       kCmdRotateViewerRight,
    kCmdRotateViewerUp,       kCmdRotateViewerDown,       kCmdRotateViewerClockwise,  kCmdRotateViewerCounterClockwise,
    kCmdIncreaseTargetDistance, kCmdDecreaseTargetDistance, kCmdMoveForward,          kCmdMoveBackward,
};
static_assert(std::is_sorted(kViewpointCommands.begin(), kViewpointCommands.end()));

// Windows send these around their dialogs; a view command waiting for its
// points goes on waiting.
bool KeepsPendingViewCommand(std::uint16_t id) { return id == kCmdHideCursorFeedback || id == kCmdShowCursorFeedback; }

}  // namespace

bool ViewCommandHandler::IsPointCommand(std::uint16_t commandId) {
  return std::find(kPointCommands.begin(), kPointCommands.end(), commandId) != kPointCommands.end();
}

bool ViewCommandHandler::IsViewpointCommand(std::uint16_t commandId) {
  return std::binary_search(kViewpointCommands.begin(), kViewpointCommands.end(), commandId);
}

bool ViewCommandHandler::IsViewCommand(std::uint16_t commandId) {
  return std::binary_search(kViewCommands.begin(), kViewCommands.end(), commandId);
}

ViewCommandHandler::ViewCommandHandler(CMainFrame& frame) : frame_(frame) { frame_.AddCommandHandler(this); }

ViewCommandHandler::~ViewCommandHandler() { frame_.RemoveCommandHandler(this); }

bool ViewCommandHandler::HandleCommand(std::uint16_t commandId, std::uint16_t /*origin*/) {
  CHALVView* view = frame_.GetActiveChildView();
  // Any other command (Esc's user break among them) drops a view command
  // still waiting for its points.
  if (view && view->pendingViewCommand.id != 0 && commandId != view->pendingViewCommand.id &&
      !KeepsPendingViewCommand(commandId)) {
    view->CancelViewCommand();
  }
  if (view && IsViewpointCommand(commandId)) {
    view->OnViewpointCommand(commandId);
    return true;
  }
  if (!IsViewCommand(commandId) || !view) return false;
  const bool done = Run(*view, commandId);
  if (done && commandId == kCmdToggleScrollBars) ShowScrollBarsCheck(*view);
  return done;
}

// The menu's check mark follows the active view's scroll bars.
void ViewCommandHandler::ShowScrollBarsCheck(const CHALVView& view) const {
  if (platform::FrameWindow* window = frame_.Window()) window->CheckMenuItem(kCmdToggleScrollBars, view.scrollBarsShown != 0);
}

bool ViewCommandHandler::Run(CHALVView& view, std::uint16_t id) {
  if (IsPointCommand(id)) {
    view.BeginViewCommand(id);
    return true;
  }
  // Commands that leave the drawing's views alone: no zoom guard.
  switch (id) {
    case kCmdHideCursorFeedback:
      view.HideCursorFeedback();
      return true;
    case kCmdShowCursorFeedback:
      view.ShowCursorFeedback();
      return true;
    case kCmdWalkThrough:
      view.OnWalkThrough();
      return true;
    default:
      break;
  }
  CHALVDoc* doc = view.GetDocument();
  CHALVZoom zoom(doc);
  switch (id) {
    case kCmdZoomIn:
    case kCmdZoomOut:
      zoom.Zoom(view, id, nullptr, 0);
      return true;
    case kCmdFitWindow:
      zoom.FitToWindow(view, 1);
      return true;
    case kCmdFitToAllWindows:
      zoom.FitToAllWindows(1);
      return true;
    case kCmdZoomPrevious:
      view.ZoomPrevious();
      return true;
    case kCmdZoomRedo:
      view.ZoomRedo();
      return true;
    case kCmdOriginalSize:
      view.OriginalSize();
      return true;
    case kCmdRegenerate:
      view.drawMode = kDrawModeRegenerate;
      view.RedrawView();
      view.drawMode = kDrawModeNormal;
      return true;
    case kCmdRegenerateAll:
      zoom.RegenerateAll();
      return true;
    case kCmdRegenerateAllDocuments:
      zoom.RegenerateAllDocuments();
      return true;
    case kCmdRefreshView:
      view.Invalidate(true);
      view.UpdateWindowNow();
      return true;
    case kCmdSetView:
      view.OnSetView();
      return true;
    case kCmdToggleScrollBars:
      view.OnToggleScrollBars();
      return true;
    case kCmdScrollStepDown:
    case kCmdScrollStepUp:
    case kCmdScrollStepRight:
    case kCmdScrollStepLeft:
      zoom.ScrollViewStep(view, id);
      return true;
    default:
      return false;
  }
}

bool ViewCommandHandler::UpdateCommand(CommandUpdateState& state) {
  if (!IsViewCommand(state.id)) return false;
  const CHALVView* view = frame_.GetActiveChildView();
  bool on = view != nullptr;
  if (view && state.id == kCmdZoomPrevious) on = view->viewHistoryCount > 0;
  if (view && state.id == kCmdZoomRedo) on = view->redoAvailable != 0;
  if (view && state.id == kCmdSetView) on = view->CanSetView();
  if (view && state.id == kCmdWalkThrough) on = view->CanWalkThrough();
  if (view && state.id == kCmdToggleScrollBars) state.SetCheck(view->scrollBarsShown != 0);
  state.Enable(on);
  return true;
}
