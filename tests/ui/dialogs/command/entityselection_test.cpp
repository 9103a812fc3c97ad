// The entity type selection dialog: the boxes a filter's codes check, the
// list the boxes give back, OK and Cancel, and the place beside its opener.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/appfixture.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/entityselectiondialog.h"

namespace {

using D = CEntitySelectionDialog;
using Codes = std::vector<std::int32_t>;

constexpr int kBezierBox = 2976;
constexpr int kVectorBox = 2973;
constexpr int kGridBox = 2985;

TEST(EntitySelection, FilterCodesRoundTripThroughTheBoxes) {
  struct Case {
    const char* what;
    Codes filter;
    Codes after;  // the list OK gives without a change
  };
  const Case cases[] = {
      {"12 alone checks Bezier, which writes 11 and 12", {12}, {11, 12}},
      {"an angle dimension has no box", {74}, {}},
      {"codes come back in the filter's order", {1, 3, 24, 32}, {24, 32, 33, 3, 1}},
      {"every kind", {1, 2, 3, 4, 5, 7, 11, 13, 15, 16, 17, 22, 24, 26, 31, 33, 70, 75, 90},
       {24, 15, 5, 90, 16, 11, 12, 4, 75, 2, 7, 32, 33, 17, 31, 70, 26, 13, 3, 22, 1}},
      {"nothing", {}, {}},
      {"codes 0 and negative ones", {0, -1, 1000}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(EntitySelectionCodes(EntitySelectionChecks(c.filter)), c.after) << c.what;
}

TEST(EntitySelection, PlacedBesideItsOpenerOnTheScreen) {
  const platform::Rect screen{0, 0, 1000, 800};
  struct Case {
    platform::Rect button;
    platform::ScreenPoint at;
  };
  for (const Case& c : {Case{{100, 100, 180, 120}, {180, 100}},     // right of it, at its top
                        Case{{900, 100, 980, 120}, {700, 100}},     // near the right edge: left of it
                        Case{{100, 700, 180, 720}, {180, 570}}}) {  // near the bottom: its bottom
    EXPECT_EQ(EntitySelectionPlace(c.button, 200, 150, screen), c.at);
  }
}

TEST(EntitySelection, OkTakesTheBoxesAndCancelLeavesTheMembers) {
  HALV_REQUIRE_WIDGETS();
  testsupport::ScopedApp scoped;
  for (const int answer : {platform::kIdOkButton, platform::kIdCancelButton}) {
    D dialog(scoped.app.m_messageLoop, {12, 1});
    dialog.ShowModeless();
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kBezierBox));
    EXPECT_TRUE(dialog.IsDlgButtonChecked(kVectorBox));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(kGridBox));
    dialog.CheckDlgButton(kVectorBox, false);
    dialog.CheckDlgButton(kGridBox, true);
    dialog.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(static_cast<std::uint16_t>(answer), 0), 0);
    const Codes expected = answer == platform::kIdOkButton ? Codes{11, 12, 32, 33} : Codes{11, 12, 1};
    EXPECT_EQ(EntitySelectionCodes(dialog.checked), expected) << answer;
  }
}

}  // namespace
