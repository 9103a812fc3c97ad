// The XYZ Import Options dialog: the choice it starts on, the size field
// that only marks and circles enable, and the size it takes.
#include "ui/dialogs/exchange/xyzoptionsdialog.h"

#include <gtest/gtest.h>

#include <string>

#include "support/appfixture.h"
#include "support/later.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"

namespace {

using testsupport::Later;
using Dialog = CXyzImportOptionsDialog;

// Both dialog tests queue their clicks on the fixture's loop and then block in DoModal on that
// same loop, so the steps must be set up first and must end by closing the dialog. The message
// recorder is shared by all rows of a test, so a test that counts boxes clears it for each row.
class XyzOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }

  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox messages;
  platform::MessageLoop loop;
};

TEST_F(XyzOptionsDialogTest, OnlyMarksAndCirclesEnableTheSize) {
  struct Case {
    int startChoice;
    bool checked;  // the start choice shows checked
    bool sizeEnabled;
  };
  // The last row starts on 0, which is no radio button: nothing is checked and the size is
  // disabled until a click makes a choice.
  const Case cases[] = {{Dialog::kVectors, true, false},
                        {Dialog::kCurve, true, false},
                        {Dialog::kMarks, true, true},
                        {Dialog::kCircles, true, true},
                        {0, false, false}};
  for (const Case& c : cases) {
    Dialog dialog(loop);
    dialog.choice = c.startChoice;
    bool enabledAtStart = true, checkedAtStart = false, enabledAfterCircles = false, enabledAfterCurve = true;
    Later steps(loop, [&] {
      enabledAtStart = dialog.IsDlgItemEnabled(Dialog::kSizeField);
      // Choice 0 names no control, so the button is not queried and the flag stays false, as that
      // row expects.
      checkedAtStart = c.startChoice != 0 && dialog.IsDlgButtonChecked(c.startChoice);
      // Circles then Curve switches the size on and off again whatever the row started with. The
      // label has to be enabled along with the field.
      dialog.ClickButton(Dialog::kCircles);
      enabledAfterCircles = dialog.IsDlgItemEnabled(Dialog::kSizeField) && dialog.IsDlgItemEnabled(Dialog::kSizeLabel);
      dialog.ClickButton(Dialog::kCurve);
      enabledAfterCurve = dialog.IsDlgItemEnabled(Dialog::kSizeField);
      dialog.ClickButton(platform::kIdOkButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
    EXPECT_EQ(enabledAtStart, c.sizeEnabled) << c.startChoice;
    EXPECT_EQ(checkedAtStart, c.checked) << c.startChoice;
    EXPECT_TRUE(enabledAfterCircles) << c.startChoice;
    EXPECT_FALSE(enabledAfterCurve) << c.startChoice;
    // OK gives back the last click, not the start choice, even in the row that started with none.
    EXPECT_EQ(dialog.choice, Dialog::kCurve);
  }
}

TEST_F(XyzOptionsDialogTest, TheSizeTakesItsRangeAndCancelKeepsIt) {
  struct Case {
    const char* typed;
    bool closes;
    double size;
  };
  // Refused rows expect 0.5, the size set before the dialog runs, so neither the bad text nor the
  // closing Cancel may change it. Only 2.5 is taken over.
  for (const Case& c : {Case{"2.5", true, 2.5}, Case{"0", false, 0.5}, Case{"abc", false, 0.5}}) {
    messages.boxes.clear();
    Dialog dialog(loop);
    // Marks enables the size field, so the typed text counts when OK is pressed.
    dialog.choice = Dialog::kMarks;
    dialog.size = 0.5;
    int answer = 0;
    Later steps(loop, [&] {
      dialog.SetDlgItemText(Dialog::kSizeField, c.typed);
      dialog.ClickButton(platform::kIdOkButton);
      // A refused size keeps the dialog open: Cancel ends it.
      if (dialog.IsVisible()) dialog.ClickButton(platform::kIdCancelButton);
    });
    answer = dialog.DoModal();
    EXPECT_EQ(answer, c.closes ? platform::kIdOkButton : platform::kIdCancelButton) << c.typed;
    EXPECT_DOUBLE_EQ(dialog.size, c.size) << c.typed;
    EXPECT_EQ(messages.boxes.size(), c.closes ? 0u : 1u) << c.typed;
  }
}

TEST(XyzOptionsModes, RadioIdsAndModesMapBothWays) {
  // Going from mode to id and back for 1 to 4 also proves that the four modes have four different
  // ids.
  for (int mode = 1; mode <= 4; ++mode) EXPECT_EQ(XyzModeOfChoice(XyzChoiceOfMode(mode)), mode);
  // Zero has its own fallback in each direction: mode 0 gives the Vectors button, and id 0 gives
  // mode 2.
  EXPECT_EQ(XyzChoiceOfMode(0), Dialog::kVectors);
  EXPECT_EQ(XyzModeOfChoice(0), 2);
}

}  // namespace
