#pragma once
// The Qt widgets behind a view window. For the platform's own .cpp files
// (and its tests) only: nothing above the platform includes Qt.

#include <QScrollBar>
#include <QWidget>

#include "platform/window/viewwidget.h"

namespace platform {

class DropTarget;

// The key flags (kMk... bits) of Qt mouse buttons and keyboard modifiers
// given as integers.
WParam MouseKeyFlags(unsigned qtButtons, unsigned qtModifiers);

struct ViewWidgetAccess {
  // The whole window (client area and scroll bars); null once it is gone.
  static QWidget* Window(const ViewWidget& view);
  static QWidget* Client(const ViewWidget& view);
  static QScrollBar* Bar(const ViewWidget& view, int bar);
  // The drop target of the client area (null: drops refused); false when
  // the window is gone.
  static bool SetDropTarget(ViewWidget& view, DropTarget* target);
};

}  // namespace platform
