#pragma once
// The Qt widgets behind the window layer's objects. For the platform's own
// .cpp files (and its tests) only: nothing above the platform includes Qt.

#include <cstdint>

#include <QColor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWidget>

#include "platform/window/window.h"

namespace platform {

// Qt key code to virtual key (0 when there is none) and Qt modifier flags
// (as an integer) to accelerator modifiers.
std::uint16_t VirtualKeyFromQt(int qtKey);
// The Qt key of a virtual key code (0 for none).
int QtKeyFromVirtualKey(std::uint16_t key);
std::uint8_t AcceleratorModifiersFromQt(unsigned qtModifiers);

// A key press as the accelerators take it: its virtual key (the keypad's
// * . / as their own keys), its modifiers and the printable character it
// types (0 for none).
struct KeyPressFacts {
  std::uint16_t key = 0;
  std::uint8_t modifiers = 0;
  std::uint32_t character = 0;
};
KeyPressFacts KeyPressOf(const QKeyEvent& event);

// A control of a bar that routes its own keys (it or a parent carries the
// mark): the frame's accelerators leave its keys to it.
bool OwnsItsKeys(const QWidget* widget);

// A 0x00bbggrr colour (the palette-relative flag ignored) as Qt's.
QColor QtColorOf(std::uint32_t color);

struct WindowAccess {
  static QWidget* Widget(const ControlBarWindow& bar);
  static QWidget* Widget(const StatusBarWindow& bar);
  static QWidget* Widget(const FloatingBarWindow& window);
  static QWidget* Widget(const ChildFrameWindow& child);
  static QMainWindow* Widget(const FrameWindow& frame);
};

}  // namespace platform
