#pragma once
// The menu bar's share of a frame window's client area.

namespace platform {

class FrameWindow;

// The height of the frame's menu bar at the top of its client area (0
// without one): below it lies the client area as the window system of the
// program's design counts it (a box placed at its corner covers no menu).
int MenuBarHeight(const FrameWindow& frame);

}  // namespace platform
