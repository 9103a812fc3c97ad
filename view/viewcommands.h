#pragma once
// The view commands of the menu and the keyboard, run on the main frame's
// active view: zoom in and out, zoom window, previous and next view, fit,
// pan, regenerate and refresh, the viewpoint and distance steps, the
// scroll steps, the scroll-bar switch, walk-through and the hiding and
// showing of a running command's feedback. Commands that need points (zoom window, pan, set viewer
// points) wait for them as clicks in the view (CHALVView::OnViewMouse).

#include <cstdint>

#include "frame/mainframe.h"

class CHALVView;

// Commands of the view besides the zoom and step commands of view/zoom.h.
inline constexpr std::uint16_t kCmdToggleScrollBars = 10321;
inline constexpr std::uint16_t kCmdShowCursorFeedback = 10386;
inline constexpr std::uint16_t kCmdHideCursorFeedback = 10394;
inline constexpr std::uint16_t kCmdWalkThrough = 10657;
// Start flags of a command that ends the running one.
inline constexpr std::uint16_t kStartFlagsEndRunning = 8;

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
  // True for the commands that wait for two clicks in the view.
  static bool IsPointCommand(std::uint16_t commandId);

 private:
  // Runs one view command on the view; true when it was carried out.
  static bool Run(CHALVView& view, std::uint16_t commandId);
  void ShowScrollBarsCheck(const CHALVView& view) const;

  CMainFrame& frame_;
};
