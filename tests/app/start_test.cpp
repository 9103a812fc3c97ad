#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/halvapp.h"
#include "app/halvmain.h"

TEST(Start, ComesUpOffscreenWithTitleAndShutsDownCleanly) {
  char arg0[] = "halvorine";
  char* argv[] = {arg0, nullptr};
  bool shown = false;
  QString title;
  HalvMainOptions options;
  options.exitWhenIdle = true;
  options.onShown = [&](QMainWindow& w) {
    shown = w.isVisible();
    title = w.windowTitle();
    EXPECT_NE(HalvApp(), nullptr);
  };
  EXPECT_EQ(HalvMain(1, argv, options), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(title.toStdString(), "Halvorine");
  EXPECT_EQ(HalvApp(), nullptr) << "the application object is gone after the run";
}
