// The window-system application of a run started where the process already
// has one (a test program's): the run uses it, and the one there stays the
// process's application after the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "platform/window/application.h"
#include "support/widgetapp.h"

namespace {

TEST(WindowSystemApplication, ARunWhereOneIsUpUsesItAndLeavesItInPlace) {
  HALV_REQUIRE_WIDGETS();
  QCoreApplication* const before = QCoreApplication::instance();
  ASSERT_NE(qobject_cast<QApplication*>(before), nullptr);
  {
    int argc = 1;
    char name[] = "run";
    char* argv[] = {name, nullptr};
    platform::WindowSystemApplication run(argc, argv);
    EXPECT_EQ(QCoreApplication::instance(), before);
  }
  EXPECT_EQ(QCoreApplication::instance(), before);
  QWidget widget;  // still a widget application
  widget.show();
  EXPECT_TRUE(widget.isVisible());
}

}  // namespace
