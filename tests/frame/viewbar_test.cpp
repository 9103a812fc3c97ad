// The view bar's buttons and embedded controls.
#include <gtest/gtest.h>

#include <vector>

#include "frame/bars/viewbar.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"

namespace {

class ViewBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    bar = std::make_unique<CHVViewBar>(scoped.frame, 23, 21);
    bar->CreateControls();
  }
  std::vector<std::uint16_t> Posted() {
    std::vector<std::uint16_t> out;
    platform::Message m;
    while (scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand))
      out.push_back(platform::CommandIdOf(m.wParam));
    return out;
  }
  int IndexOf(std::uint16_t command) {
    for (int i = 0; i < bar->ButtonCount(); ++i)
      if (bar->Button(i).command == command) return i;
    return -1;
  }
  testsupport::ScopedApp scoped;
  std::unique_ptr<CHVViewBar> bar;
};

TEST_F(ViewBarTest, APressPostsItsButtonsCommandOnce) {
  for (std::uint16_t command : CHVViewBar::kPressCommands) {
    const int index = IndexOf(command);
    ASSERT_GE(index, 0) << command;
    const platform::Rect r = bar->Button(index).rect;
    EXPECT_TRUE(bar->OnLButtonDown(r.left + 1, r.top + 1)) << command;
    EXPECT_EQ(Posted(), std::vector<std::uint16_t>{command});
  }
  // The list's slot and the space beyond the buttons post nothing.
  EXPECT_FALSE(bar->OnLButtonDown(bar->Button(1).rect.left + 1, bar->Button(1).rect.top + 1));
  EXPECT_FALSE(bar->OnLButtonDown(5000, 5));
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ViewBarTest, ControlsSitInTheirSlots) {
  EXPECT_EQ(bar->Layout(), 1);
  ASSERT_NE(bar->ProjectionList(), nullptr);
  EXPECT_EQ(bar->ProjectionList()->Geometry().left, bar->Button(CHVViewBar::kListSlot).rect.left + 4);
  for (std::size_t i = 0; i < CHVViewBar::kFieldIds.size(); ++i) {
    const CHVEdit* field = bar->Field(CHVViewBar::kFieldIds[i]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Geometry().left, bar->Button(CHVViewBar::kFieldSlots[i]).rect.left + 4);
    EXPECT_EQ(field->Geometry().Width(), 2 * 23);
  }
  EXPECT_EQ(bar->Field(1234), nullptr);
  EXPECT_EQ(bar->OnEditDone(CHVViewBar::kHorizontalAngleId), 0) << "no active view: nothing";
}

}  // namespace
