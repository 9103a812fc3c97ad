/*
 * Works out the zoom percentage shown for a view and gives the status bar its right-click menu.
 */
#include "frame/statusbar.h"

#include <cmath>
#include <cstdio>

#include "view/halvview.h"

namespace {

constexpr std::int32_t kPerspective = 0;
// A perspective view's zoom is given per this many drawing units of its
// viewer distance.
constexpr double kPerspectiveDistanceUnits = 1000.0;

}  // namespace

std::string ZoomPaneText(const CHALVView& view, double unitScale) {
  const ViewParameters& v = view.currentView;
  double zoom = v.viewZoom;
  if (v.viewProj == kPerspective) {
    // With a unit scale of 1 and a viewer at (0, 0, 2000) the distance is 2, so a zoom of 1.0
    // shows as "50%". A viewer at the origin gives 0 and leaves the zoom undivided.
    const double distance = std::sqrt(v.viewPRP[0] * v.viewPRP[0] + v.viewPRP[1] * v.viewPRP[1] +
                                      v.viewPRP[2] * v.viewPRP[2]) /
                            (unitScale != 0.0 ? unitScale : 1.0) / kPerspectiveDistanceUnits;
    if (distance > 0.0) zoom /= distance;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d%%", static_cast<int>(zoom * 100.0 + 0.5));
  return text;
}

CHVStatusBar::CHVStatusBar(int id, std::vector<int> paneWidths) : StatusBarWindow(id, std::move(paneWidths)) {}

void CHVStatusBar::SetContextMenu(std::function<std::int32_t()> modalFlag, BarsMenuBuilder build,
                                  platform::MessageLoop* loop, platform::WindowHandle owner) {
  // The modal flag is asked for at each click, not stored, so the menu follows the frame's state
  // at that moment.
  SetRightClickHandler([this, modalFlag = std::move(modalFlag), build = std::move(build), loop, owner](int x, int y) {
    ShowBarsContextMenu(modalFlag ? modalFlag() : 0, build, ClientToScreen(x, y), loop, owner);
  });
}
