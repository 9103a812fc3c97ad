// The Area and the Surface Area/Volume dialogs: what they show, how the
// precision and the acres switch change the area, and what they keep.

#include <gtest/gtest.h>

#include <string>

#include "app/halvapp.h"
#include "platform/dialogs/dialog.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/measuredialogs.h"

namespace {

constexpr int kDecimalFormat = 0;
constexpr int kFeetAndInchFormat = 2;
// List positions: precision p sits at p + 7.
constexpr int kPrecisionZero = 7;     // "1"
constexpr int kPrecisionTwo = 9;      // ".01"
constexpr int kPrecisionMinus4 = 3;   // "10000"

// The tests show the dialogs modeless on the fixture's own loop and read the controls back.
// Decimal coordinates are the starting format, and a test that needs another sets it before it
// makes its dialog.
class MeasureDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    app.app.m_nCoordFormat = kDecimalFormat;
  }
  // Sends the command message that a user's choice would cause, so a test can select a list entry
  // and then let the dialog react to it.
  static void Notify(platform::Dialog& dialog, int controlId, std::uint16_t code) {
    dialog.Loop()->SendMessage(dialog.Handle(), platform::kWmCommand,
                               platform::MakeCommandWParam(static_cast<std::uint16_t>(controlId), code), 0);
  }
  // Members are destroyed in reverse order, so the loop goes before the application, and a test's
  // local dialogs go before both.
  testsupport::ScopedApp app;
  platform::MessageLoop loop;
};

TEST_F(MeasureDialogs, TheAreaListsTheTwentyThreePrecisionsInOrder) {
  CAreaDialog dialog(loop);
  dialog.ShowModeless();
  // Precisions -7 to 15 make 23 entries. Those from -4 to 4 are written as the rounding step
  // itself, 10000 down to .0001, and the others as signed numbers.
  const char* expected[] = {"-7", "-6", "-5", "10000", "1000", "100", "10", "1", ".1", ".01", ".001", ".0001",
                            "+5", "+6", "+7", "+8", "+9", "+10", "+11", "+12", "+13", "+14", "+15"};
  ASSERT_EQ(dialog.ListViewItemCount(CAreaDialog::kPrecisionList), 23);
  for (int i = 0; i < 23; ++i) EXPECT_EQ(dialog.ListViewItemText(CAreaDialog::kPrecisionList, i), expected[i]) << i;
  EXPECT_TRUE(dialog.IsDlgItemEnabled(CAreaDialog::kAreaField)) << "the template's disabled field is enabled";
}

// The area text follows the precision chosen and the acres switch; the
// feet-and-inch formats read as decimals; the choice is what the dialog
// keeps.
TEST_F(MeasureDialogs, TheAreaFollowsThePrecisionAndTheAcresSwitch) {
  app.app.m_nCoordFormat = kFeetAndInchFormat;
  CAreaDialog dialog(loop);
  // An acre is 43560 square feet, so 87120 / 43560 = 2.
  dialog.area = 87120.0;  // two acres
  dialog.precisionIndex = kPrecisionTwo;
  dialog.inAcres = false;
  dialog.ShowModeless();
  EXPECT_EQ(dialog.GetDlgItemText(CAreaDialog::kAreaField), "87120.00");
  EXPECT_FALSE(dialog.IsDlgButtonChecked(CAreaDialog::kAcresBox));

  dialog.ClickButton(CAreaDialog::kAcresBox);
  EXPECT_TRUE(dialog.inAcres);
  EXPECT_EQ(dialog.GetDlgItemText(CAreaDialog::kAreaField), "2.00");

  // Selecting the entry doesn't stand alone: the notification after it is what makes the dialog
  // read the new precision and rewrite the text.
  dialog.SetCurSel(CAreaDialog::kPrecisionList, kPrecisionZero);
  Notify(dialog, CAreaDialog::kPrecisionList, platform::kCbnSelChange);
  EXPECT_EQ(dialog.precisionIndex, kPrecisionZero);
  EXPECT_EQ(dialog.GetDlgItemText(CAreaDialog::kAreaField), "2");

  dialog.ClickButton(CAreaDialog::kAcresBox);
  // Index 3 is precision 3 - 7 = -4, so with acres off 87120 is rounded to the nearest 10000,
  // which is 90000.
  dialog.SetCurSel(CAreaDialog::kPrecisionList, kPrecisionMinus4);
  Notify(dialog, CAreaDialog::kPrecisionList, platform::kCbnSelChange);
  EXPECT_FALSE(dialog.inAcres);
  EXPECT_EQ(dialog.GetDlgItemText(CAreaDialog::kAreaField), "90000") << "rounded to ten thousands";
}

TEST_F(MeasureDialogs, TheVolumeLineIsEnabledForVolumeOnly) {
  for (const bool volume : {true, false}) {
    SCOPED_TRACE(volume);
    CAreaVolumeDialog dialog(loop, volume);
    dialog.areaText = "24.00";
    // Without a volume the field still shows its text, "0.00", but the constructor's flag leaves
    // the field and its label disabled. The area field stays enabled in both cases.
    dialog.volumeText = volume ? "8.00" : "0.00";
    dialog.ShowModeless();
    EXPECT_EQ(dialog.GetDlgItemText(CAreaVolumeDialog::kAreaField), "24.00");
    EXPECT_EQ(dialog.GetDlgItemText(CAreaVolumeDialog::kVolumeField), dialog.volumeText);
    EXPECT_EQ(dialog.IsDlgItemEnabled(CAreaVolumeDialog::kVolumeField), volume);
    EXPECT_EQ(dialog.IsDlgItemEnabled(CAreaVolumeDialog::kVolumeLabel), volume);
    EXPECT_TRUE(dialog.IsDlgItemEnabled(CAreaVolumeDialog::kAreaField));
  }
}

}  // namespace
