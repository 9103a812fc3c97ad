// A bar's drop-down list: it tells when its list opens and closes (whether
// the program or the user opens it), and it can be greyed.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/dialogs/barcontrols.h"
#include "platform/window/window.h"
#include "support/widgetapp.h"

namespace {

TEST(BarCombo, TheListTellsItsDropDownAndCloseUpAndCanBeGreyed) {
  HALV_REQUIRE_WIDGETS();
  platform::ControlBarWindow bar(1);
  bar.SetClientSize(200, 30);
  bar.Show(true);
  platform::BarComboControl combo(bar, 2927, {0, 0, 100, 120});
  for (const char* item : {"0   one", "1   two", "2   three"}) combo.AddString(item);
  std::vector<std::string> events;
  combo.SetDropDownHandlers([&] { events.push_back("drop down"); }, [&] { events.push_back("close up"); });

  combo.ShowDropDown(true);
  QCoreApplication::processEvents();
  combo.ShowDropDown(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"drop down", "close up"}));

  // Handlers can be taken away again.
  combo.SetDropDownHandlers({}, {});
  combo.ShowDropDown(true);
  combo.ShowDropDown(false);
  EXPECT_EQ(events.size(), 2u);

  EXPECT_TRUE(combo.IsEnabled());
  combo.Enable(false);
  EXPECT_FALSE(combo.IsEnabled());
  combo.Enable(true);
  EXPECT_TRUE(combo.IsEnabled());
}

}  // namespace
