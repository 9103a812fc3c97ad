#pragma once
// A widget application for tests of windows (offscreen). One serves the
// whole test process; false when another kind of Qt application object
// already exists (then window tests skip).

#include <QApplication>

namespace testsupport {

inline bool EnsureWidgetApp() {
  if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app != nullptr;
}

}  // namespace testsupport

#define HALV_REQUIRE_WIDGETS()                                                        \
  do {                                                                                \
    if (!::testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application"; \
  } while (0)
