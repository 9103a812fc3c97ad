#pragma once
// The status bars of the main frame: the prompt bar (pane 0 the prompt,
// pane 1 the entered-point count) and the progress bar (pane 0 the strip,
// pane 1 the percentage). Both answer a right click with the bars menu.

#include <cstdint>
#include <functional>
#include <vector>

#include "frame/toolbarbase.h"
#include "platform/window/window.h"

inline constexpr int kStatusBarId = 59393;
inline constexpr int kProgressBarId = 10013;

class CHVStatusBar : public platform::StatusBarWindow {
 public:
  CHVStatusBar(int id, std::vector<int> paneWidths);
  // The right-click menu: frame modal flag source, menu builder, owner.
  void SetContextMenu(std::function<std::int32_t()> modalFlag, BarsMenuBuilder build,
                      platform::MessageLoop* loop, platform::WindowHandle owner);
};
