#pragma once
// Between Qt's input flags and the message layer's key states. For the
// platform's own .cpp files (and its tests) only.

#include <cstdint>

#include "platform/window/messages.h"

namespace platform {

// The key state of one key in given Qt keyboard-modifier and mouse-button
// flag values (Qt::KeyboardModifiers, Qt::MouseButtons as integers).
std::int16_t KeyStateFromQt(int virtualKey, unsigned qtModifiers, unsigned qtButtons);

}  // namespace platform
