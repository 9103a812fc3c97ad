// A bar's edit field: its focus-out handler runs while the field lives, not
// while it is being deleted (the handler belongs to the derived control,
// destroyed by then).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <memory>

#include "platform/dialogs/barcontrols.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"
#include "support/widgetapp.h"

namespace {

TEST(BarEdit, FocusOutRunsWhenTheFocusLeavesButNotWhenTheFieldIsDeleted) {
  HALV_REQUIRE_WIDGETS();
  platform::ControlBarWindow bar(1);
  bar.SetClientSize(300, 30);
  bar.Show(true);
  QWidget* window = platform::WindowAccess::Widget(bar)->window();
  QApplication::setActiveWindow(window);
  auto first = std::make_unique<platform::BarEditControl>(bar, 2901, platform::Rect{0, 0, 100, 24}, true);
  platform::BarEditControl second(bar, 2902, {110, 0, 210, 24}, true);
  int focusOuts = 0;
  first->SetFocusOutHandler([&] { ++focusOuts; });

  first->SetFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(first->HasFocus());
  second.SetFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(focusOuts, 1) << "the focus moved to the other field";

  first->SetFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(first->HasFocus());
  first.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(focusOuts, 1) << "deleting the focused field runs no handler";
}

}  // namespace
