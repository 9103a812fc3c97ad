/*
 * Reads the menu bar's current height from the frame's Qt window.
 */
#include "platform/window/framemenubar.h"

#include <QMainWindow>
#include <QWidget>

#include "platform/window/window_qt.h"

namespace platform {

int MenuBarHeight(const FrameWindow& frame) {
  const QMainWindow* window = WindowAccess::Widget(frame);
  // Unlike menuBar(), menuWidget() does not create a missing bar.
  const QWidget* bar = window ? window->menuWidget() : nullptr;
  // Also 0 while the frame itself is hidden.
  return bar && bar->isVisible() ? bar->height() : 0;
}

}  // namespace platform
