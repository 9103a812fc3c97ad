// The view's own commands on the main frame: Set View, Walk-Through, the
// scroll-bar switch, the hiding and showing of the running command's
// feedback and the viewpoint steps. The zoom, pan and refresh commands are
// entries of the drawing's command map.

#include "view/viewcommands.h"

#include <algorithm>
#include <array>

#include "document/halvdoc.h"
#include "platform/window/window.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// Every command the handler takes, sorted.
constexpr std::array<std::uint16_t, 5> kViewCommands = {
    kCmdSetView, kCmdToggleScrollBars, kCmdShowCursorFeedback, kCmdHideCursorFeedback, kCmdWalkThrough,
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

}  // namespace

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
  if (view && IsViewpointCommand(commandId)) {
    view->OnViewpointCommand(commandId);
    return true;
  }
  if (view && view->OnKeyboardPointCommand(commandId)) return true;
  if (!IsViewCommand(commandId) || !view) return false;
  switch (commandId) {
    case kCmdHideCursorFeedback: view->HideCursorFeedback(); break;
    case kCmdShowCursorFeedback: view->ShowCursorFeedback(); break;
    case kCmdWalkThrough: view->OnWalkThrough(); break;
    case kCmdSetView: view->OnSetView(); break;
    default:
      view->OnToggleScrollBars();
      ShowScrollBarsCheck(*view);
      break;
  }
  return true;
}

// The menu's check mark follows the active view's scroll bars.
void ViewCommandHandler::ShowScrollBarsCheck(const CHALVView& view) const {
  if (platform::FrameWindow* window = frame_.Window()) window->CheckMenuItem(kCmdToggleScrollBars, view.scrollBarsShown != 0);
}

bool ViewCommandHandler::UpdateCommand(CommandUpdateState& state) {
  if (!IsViewCommand(state.id)) return false;
  const CHALVView* view = frame_.GetActiveChildView();
  bool on = view != nullptr;
  if (view && state.id == kCmdSetView) on = view->CanSetView();
  if (view && state.id == kCmdWalkThrough) on = view->CanWalkThrough();
  if (view && state.id == kCmdToggleScrollBars) state.SetCheck(view->scrollBarsShown != 0);
  state.Enable(on);
  return true;
}
