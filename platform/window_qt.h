#pragma once
// The Qt widgets behind the window layer's objects. For the platform's own
// .cpp files (and its tests) only: nothing above the platform includes Qt.

#include <QMainWindow>
#include <QWidget>

#include "platform/window.h"

namespace platform {

struct WindowAccess {
  static QWidget* Widget(const ControlBarWindow& bar);
  static QWidget* Widget(const StatusBarWindow& bar);
  static QWidget* Widget(const FloatingBarWindow& window);
  static QWidget* Widget(const ChildFrameWindow& child);
  static QMainWindow* Widget(const FrameWindow& frame);
};

}  // namespace platform
