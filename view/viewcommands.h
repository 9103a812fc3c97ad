#pragma once
// The view's own commands of the menu and the keyboard, run on the main
// frame's active view: Set View, Walk-Through, the viewpoint and distance
// steps, the scroll-bar switch and the hiding and showing of a running
// command's feedback. Both commands and the steps start through the command
// engine; the zoom, pan and refresh commands are entries of the drawing's
// command map, and clicks reach the running command through the view
// (CHALVView::OnViewMouse).

#include <cstdint>

#include "app/commandids.h"
#include "frame/mainframe.h"

class CHALVView;

// Commands of the view besides the zoom and step commands of view/zoom.h.
inline constexpr std::uint16_t kCmdToggleScrollBars = 10321;
inline constexpr std::uint16_t kCmdShowCursorFeedback = 10386;
inline constexpr std::uint16_t kCmdHideCursorFeedback = 10394;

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
  // True for the viewpoint and distance steps, which the view starts and
  // runs through the command engine.
  static bool IsViewpointCommand(std::uint16_t commandId);

 private:
  void ShowScrollBarsCheck(const CHALVView& view) const;

  CMainFrame& frame_;
};
