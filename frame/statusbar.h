#pragma once
// The status bars of the main frame: the prompt bar (pane 0 the prompt,
// pane 1 the entered-point count, pane 2 the zoom) and the progress bar
// (pane 0 the strip, pane 1 the percentage). Both answer a right click with
// the bars menu.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/toolbarbase.h"
#include "platform/window/window.h"

inline constexpr int kStatusBarId = 59393;
// The prompt bar's panes: the prompt, the entered-point count (10493) and
// the active view's zoom (10492).
inline constexpr int kPromptPane = 0;
inline constexpr int kPointCountPane = 1;
inline constexpr int kZoomPane = 2;
inline constexpr int kPointCountPaneWidth = 60;
inline constexpr int kZoomPaneWidth = 90;
inline constexpr int kProgressBarId = 10013;

class CHALVView;

// The zoom pane's text for a view: its zoom factor in percent ("%d%%",
// rounded); a perspective view's zoom taken per thousand drawing units of
// its viewer distance.
std::string ZoomPaneText(const CHALVView& view, double unitScale);

class CHVStatusBar : public platform::StatusBarWindow {
 public:
  CHVStatusBar(int id, std::vector<int> paneWidths);
  // The right-click menu: frame modal flag source, menu builder, owner.
  void SetContextMenu(std::function<std::int32_t()> modalFlag, BarsMenuBuilder build,
                      platform::MessageLoop* loop, platform::WindowHandle owner);
};
