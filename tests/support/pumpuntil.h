#pragma once
// Handles the program's events until a condition holds: what the bus tells
// a test comes from the loop.

#include <chrono>
#include <thread>

#include "platform/window/messages.h"

namespace testsupport {

// False when the condition has not come true after a long wait.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    platform::ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
