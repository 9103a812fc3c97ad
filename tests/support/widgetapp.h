#pragma once
// A widget application for tests of windows (offscreen). One serves the
// whole test process; false when another kind of application object
// already exists (then window tests skip).

#include "platform/window/application.h"
#include "platform/window/messages.h"

namespace testsupport {

inline bool EnsureWidgetApp() {
  if (platform::HaveApplicationObject()) return platform::HaveWindowSystem();
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new platform::WindowSystemApplication(argc, argv);
  return app != nullptr;
}

}  // namespace testsupport

#define HALV_REQUIRE_WIDGETS()                                                        \
  do {                                                                                \
    if (!::testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application"; \
  } while (0)
