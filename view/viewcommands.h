#pragma once
// The view commands of the menu and the keyboard, run on the main frame's
// active view: zoom in and out, zoom window, previous and next view, fit,
// pan, regenerate and refresh, the viewpoint and distance steps and the
// scroll steps. Commands that need points (zoom window, pan, set viewer
// points) wait for them as clicks in the view (CHALVView::OnViewMouse).

#include <cstdint>

#include "frame/mainframe.h"

class CHALVView;

class ViewCommandHandler : public FrameCommandHandler {
 public:
  // Adds itself to the frame's handlers; the destructor removes it.
  explicit ViewCommandHandler(CMainFrame& frame);
  ~ViewCommandHandler() override;
  ViewCommandHandler(const ViewCommandHandler&) = delete;
  ViewCommandHandler& operator=(const ViewCommandHandler&) = delete;

  bool HandleCommand(std::uint16_t commandId, std::uint16_t origin) override;
  bool UpdateCommand(CommandUpdateState& state) override;

  // True for the commands this handler carries out.
  static bool IsViewCommand(std::uint16_t commandId);

 private:
  // Runs one view command on the view; true when it was carried out.
  static bool Run(CHALVView& view, std::uint16_t commandId);

  CMainFrame& frame_;
};
