// The point entry dialogs: their start-up by the base flags and the field
// check that keeps an invalid number from being left or taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dialogs/dialog.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/later.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/pointentry.h"

namespace {

using testsupport::Later;

// Runs the dialogs on a message loop of its own and sends them the notifications an edit field
// would send. `app` is declared first, so it is built before the recorder and the loop and
// destroyed after them.
class PointEntryDialogs : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }

  // What the edit field reports as the user types into it and leaves it.
  static void Type(platform::Dialog& dialog, int field, const std::string& text) {
    // Sets the text and then sends the change notification by hand, straight to the window
    // procedure, so the dialog has handled it on return.
    dialog.SetDlgItemText(field, text);
    dialog.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(static_cast<std::uint16_t>(field), platform::kEnChange), 0);
  }
  // Passes the id of the control that receives the focus along with the message; the dialog
  // decides by it whether the left field is checked at all.
  static void Leave(platform::Dialog& dialog, int field, int receiving) {
    dialog.WindowProc(platform::kWmCommand,
                      platform::MakeCommandWParam(static_cast<std::uint16_t>(field), platform::kEnKillFocus), receiving);
  }

  testsupport::ScopedApp app;
  testsupport::RecordingMessageBox messages;
  platform::MessageLoop loop;
};

TEST_F(PointEntryDialogs, LeavingAnInvalidFieldShowsTheRangeAndReturns) {
  PointXyzEntry entry;
  entry.y = 4.0;
  CPointXyzDialog dialog(loop, entry);
  dialog.ShowModeless();
  // Taken before typing, so the test does not depend on how 4.0 is written.
  const std::string shownY = dialog.GetDlgItemText(CPointXyzDialog::kFieldY);
  Type(dialog, CPointXyzDialog::kFieldY, "abc");
  Leave(dialog, CPointXyzDialog::kFieldY, CPointXyzDialog::kFieldZ);
  ASSERT_EQ(messages.boxes.size(), 1u);
  // The bad text is replaced by the previous one and the focus comes back, yet the field goes on
  // counting as invalid until something new is typed into it.
  EXPECT_EQ(dialog.GetDlgItemText(CPointXyzDialog::kFieldY), shownY);
  EXPECT_EQ(dialog.FocusedDlgItem(), CPointXyzDialog::kFieldY);
  EXPECT_EQ(dialog.FirstInvalidField(), CPointXyzDialog::kFieldY);
  // Y still counts as invalid: clicking into Z again puts the focus back
  // into Y, without a second message.
  dialog.SetFocusToDlgItem(CPointXyzDialog::kFieldZ);
  Leave(dialog, CPointXyzDialog::kFieldY, CPointXyzDialog::kFieldZ);
  EXPECT_EQ(dialog.FocusedDlgItem(), CPointXyzDialog::kFieldY);
  EXPECT_EQ(messages.boxes.size(), 1u);
  // A valid number ends the check.
  Type(dialog, CPointXyzDialog::kFieldY, "6");
  dialog.SetFocusToDlgItem(CPointXyzDialog::kFieldZ);
  Leave(dialog, CPointXyzDialog::kFieldY, CPointXyzDialog::kFieldZ);
  EXPECT_EQ(dialog.FocusedDlgItem(), CPointXyzDialog::kFieldZ);
  // -1 means that no field is invalid.
  EXPECT_EQ(dialog.FirstInvalidField(), -1);
}

// Moving to OK, to Cancel or to no control (-1) must leave the bad text as typed and show no
// message. OK makes its own check when pressed, and Cancel needs none.
TEST_F(PointEntryDialogs, LeavingForOkOrCancelOrNowhereChecksNothing) {
  for (int receiving : {platform::kIdOkButton, platform::kIdCancelButton, -1}) {
    CPointXyzDialog dialog(loop, PointXyzEntry{});
    dialog.ShowModeless();
    Type(dialog, CPointXyzDialog::kFieldX, "abc");
    Leave(dialog, CPointXyzDialog::kFieldX, receiving);
    EXPECT_TRUE(messages.boxes.empty()) << receiving;
    EXPECT_EQ(dialog.GetDlgItemText(CPointXyzDialog::kFieldX), "abc");
  }
  // Cancel closes with an invalid field, without a word.
  CPointXyzDialog dialog(loop, PointXyzEntry{});
  // Has to be set up before DoModal, which returns after the dialog has closed; the steps run from
  // the dialog's own loop.
  Later cancel(loop, [&] {
    Type(dialog, CPointXyzDialog::kFieldX, "abc");
    dialog.ClickButton(platform::kIdCancelButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdCancelButton);
  EXPECT_TRUE(messages.boxes.empty());
}

// The first OK meets a valid X and an invalid Z: one message, focus on Z, dialog still open. The
// second OK takes all values, including the 12.5 typed before the refusal.
TEST_F(PointEntryDialogs, OkIsRefusedUntilEveryNumberIsValid) {
  PointXyzEntry entry;
  CPointXyzDialog dialog(loop, entry);
  bool stayedOpen = false;
  Later steps(loop, [&] {
    Type(dialog, CPointXyzDialog::kFieldX, "12.5");
    Type(dialog, CPointXyzDialog::kFieldZ, "zz");
    dialog.ClickButton(platform::kIdOkButton);
    // Kept in a local, because after DoModal the dialog is closed in either case.
    stayedOpen = dialog.IsVisible();
    EXPECT_EQ(dialog.FocusedDlgItem(), CPointXyzDialog::kFieldZ);
    Type(dialog, CPointXyzDialog::kFieldZ, "-3");
    dialog.CheckDlgButton(CPointEntryDialog::kMoveOnlyCheck, true);
    dialog.ClickButton(platform::kIdOkButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(dialog.entry.x, 12.5);
  EXPECT_EQ(dialog.entry.z, -3.0);
  EXPECT_TRUE(dialog.entry.moveOnly);
}

// An angle beyond a whole turn is taken and wrapped, 450 - 360 = 90, whereas a distance of -2 is
// refused. The angle typed before the refusal still counts at the second OK.
TEST_F(PointEntryDialogs, PolarAngleWrapsAndDistanceHasNoNegatives) {
  PointPolarEntry entry;
  CPointPolarDialog dialog(loop, entry);
  Later steps(loop, [&] {
    Type(dialog, CPointPolarDialog::kFieldAngle, "450");
    Type(dialog, CPointPolarDialog::kFieldDistance, "-2");
    dialog.ClickButton(platform::kIdOkButton);
    // Refused: the distance is out of range; the focus goes to it.
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_EQ(dialog.FocusedDlgItem(), CPointPolarDialog::kFieldDistance);
    Type(dialog, CPointPolarDialog::kFieldDistance, "7");
    // The third radio button stands for the XZ plane.
    dialog.CheckDlgButton(CPointPolarDialog::kPlaneRadios[2], true);
    dialog.ClickButton(platform::kIdOkButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_EQ(dialog.entry.angle, 90.0);
  EXPECT_EQ(dialog.entry.distance, 7.0);
  EXPECT_EQ(dialog.entry.plane, kPolarPlaneXZ);
}

// In a flat drawing Z and the plane buttons are disabled, but Z still shows its value, 2.5 as
// "2.50".
TEST_F(PointEntryDialogs, TwoDimensionalDrawingsFixZAndThePlane) {
  PointXyzEntry xyz;
  xyz.twoD = true;
  xyz.z = 2.5;
  CPointXyzDialog point(loop, xyz);
  point.ShowModeless();
  EXPECT_FALSE(point.IsDlgItemEnabled(CPointXyzDialog::kFieldZ));
  EXPECT_EQ(point.GetDlgItemText(CPointXyzDialog::kFieldZ), "2.50");

  PointPolarEntry polar;
  polar.twoD = true;
  CPointPolarDialog dialog(loop, polar);
  dialog.ShowModeless();
  for (int id : CPointPolarDialog::kPlaneRadios) EXPECT_FALSE(dialog.IsDlgItemEnabled(id));
}

// The base flags: "Origin" alone when there is neither a cursor nor a last
// point, else the button that cannot be used is disabled; the choice is read
// back even from a disabled button.
TEST_F(PointEntryDialogs, BaseChoiceFollowsTheFlags) {
  // After the choice itself, the first flag disables the cursor button, the second disables the
  // last-point button, and the third puts the "Origin" text in place of the choice. The last row,
  // with no flag set, leaves both buttons enabled.
  struct Case {
    PointBaseChoice base;
    bool originShown;
    bool cursorEnabled;
    bool lastEnabled;
  };
  const Case cases[] = {
      {{kRelativeToLastPoint, false, false, true}, true, false, false},
      {{kRelativeToLastPoint, true, false, false}, false, false, true},
      {{kRelativeToCursor, false, true, false}, false, true, false},
      {{kRelativeToLastPoint, false, false, false}, false, true, true},
  };
  for (const Case& c : cases) {
    PointRelativeEntry entry;
    entry.base = c.base;
    CPointRelativeDialog dialog(loop, entry);
    // The controls are examined inside the modal loop, while the dialog is up, and OK then ends
    // it.
    Later ok(loop, [&] {
      EXPECT_EQ(dialog.IsDlgItemShown(CPointEntryDialog::kOriginText), c.originShown);
      EXPECT_EQ(dialog.IsDlgItemShown(CPointEntryDialog::kLastPointRadio), !c.originShown);
      EXPECT_EQ(dialog.IsDlgItemEnabled(CPointEntryDialog::kLastCursorRadio), c.cursorEnabled);
      EXPECT_EQ(dialog.IsDlgItemEnabled(CPointEntryDialog::kLastPointRadio), c.lastEnabled);
      dialog.ClickButton(platform::kIdOkButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
    // The first row comes back as "last point" although that button is hidden and disabled.
    EXPECT_EQ(dialog.entry.base.relativeTo, c.base.relativeTo);
  }
}

// Here the choice names the last point while the second flag rules it out; the polar dialog moves
// the choice to the cursor and gives that back.
TEST_F(PointEntryDialogs, PolarWithoutLastPointStartsAtTheCursor) {
  PointPolarEntry entry;
  entry.base = {kRelativeToLastPoint, false, true, false};
  CPointPolarDialog dialog(loop, entry);
  Later ok(loop, [&] { dialog.ClickButton(platform::kIdOkButton); });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_EQ(dialog.entry.base.relativeTo, kRelativeToCursor);
}

}  // namespace
