// The Angle, Distance and Save Current View dialogs: the numbers each field
// takes, what an invalid entry leaves, and the length of a view name.
#include "ui/dialogs/command/viewoptiondialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dialogs/dialog.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/later.h"
#include "support/widgetapp.h"

namespace {

using testsupport::Later;

// Each test opens a modal dialog, so the button presses are queued first and run from the dialog's
// own loop.
class ViewOptionDialogs : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }

  // Sets the text and then delivers the kEnChange notification itself, control id and code packed
  // into one parameter, as an edit control reports typing.
  static void Type(platform::Dialog& dialog, int field, const std::string& text) {
    dialog.SetDlgItemText(field, text);
    dialog.WindowProc(platform::kWmCommand,
                      platform::MakeCommandWParam(static_cast<std::uint16_t>(field), platform::kEnChange), 0);
  }

  // Types into the field of a dialog opened over `value` and presses OK:
  // the value it closes with.
  template <typename Dialog>
  double Entered(int field, double value, const std::string& typed, bool& release) {
    // `release` goes in as the dialog's starting state and comes back as its result, so the caller
    // can check both outcomes with one call.
    Dialog dialog(loop, value, release);
    // Queued before DoModal, which does not return until the dialog closes. The captures by
    // reference stay valid because DoModal ends within this scope.
    Later steps(loop, [&] {
      // An empty string stands for a field nobody touched: no text is set and no change is
      // notified.
      if (!typed.empty()) Type(dialog, field, typed);
      // Ticks the opposite of the state passed in, so a dialog that ignored the check box would be
      // noticed.
      dialog.CheckDlgButton(Dialog::kReleaseCheck, !release);
      dialog.ClickButton(platform::kIdOkButton);
    });
    // OK closes the dialog even after a refused number; what the refusal changes is the value, not
    // the result code.
    EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
    release = dialog.release;
    return dialog.value;
  }

  // Members are destroyed in reverse order, so the app outlives the recorder and the loop.
  testsupport::ScopedApp app;
  testsupport::RecordingMessageBox messages;
  platform::MessageLoop loop;
};

TEST_F(ViewOptionDialogs, FieldsTakeTheirRangeAndKeepThePreviousValueOtherwise) {
  struct Case {
    const char* what;
    bool angle;
    double previous;
    const char* typed;
    double stored;
    bool rangeShown;
  };
  // The angle loses whole turns and keeps its sign: -370 + 360 gives -10, not 350. A distance of 0
  // is refused like a negative one, and the previous 10 stays.
  const Case cases[] = {
      {"angle wrapped into the range", true, 5.0, "-370", -10.0, false},
      {"angle as typed", true, 5.0, "123.5", 123.5, false},
      {"angle untouched", true, 5.0, "", 5.0, false},
      {"angle not a number", true, 5.0, "abc", 5.0, true},
      {"distance as typed", false, 10.0, "2.5", 2.5, false},
      {"distance below its minimum", false, 10.0, "0", 10.0, true},
      {"distance negative", false, 10.0, "-4", 10.0, true},
  };
  for (const Case& c : cases) {
    // The recorder lives for the whole test, so it is emptied to count the boxes of one case.
    messages.boxes.clear();
    bool release = true;
    const double got = c.angle ? Entered<CAngleDialog>(CAngleDialog::kAngleField, c.previous, c.typed, release)
                               : Entered<CCustomDistanceDialog>(CCustomDistanceDialog::kDistanceField, c.previous,
                                                                c.typed, release);
    EXPECT_DOUBLE_EQ(got, c.stored) << c.what;
    // Started as true and unticked by Entered: the check box is taken over even when the number is
    // refused.
    EXPECT_FALSE(release) << c.what;
    EXPECT_EQ(messages.boxes.size(), c.rangeShown ? 1u : 0u) << c.what;
  }
}

// Both entries are valid and differ from the starting 30.0 and true, so only Cancel can explain
// the old values.
TEST_F(ViewOptionDialogs, CancelKeepsTheValues) {
  CAngleDialog dialog(loop, 30.0, true);
  Later steps(loop, [&] {
    Type(dialog, CAngleDialog::kAngleField, "45");
    dialog.CheckDlgButton(CAngleDialog::kReleaseCheck, false);
    dialog.ClickButton(platform::kIdCancelButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdCancelButton);
  EXPECT_DOUBLE_EQ(dialog.value, 30.0);
  EXPECT_TRUE(dialog.release);
}

TEST_F(ViewOptionDialogs, AViewNameOfMoreThan21CharactersIsRefused) {
  const std::string name21(21, 'n');
  CSaveCurrentViewDialog dialog(loop);
  bool stayedOpen = false;
  Later steps(loop, [&] {
    dialog.SetDlgItemText(CSaveCurrentViewDialog::kNameField, name21 + "x");
    dialog.ClickButton(platform::kIdOkButton);
    // Read between the two presses, since after DoModal the dialog has closed and a refusal could
    // no longer be told apart.
    stayedOpen = dialog.IsVisible();
    dialog.SetDlgItemText(CSaveCurrentViewDialog::kNameField, name21);
    dialog.ClickButton(platform::kIdOkButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_TRUE(stayedOpen);
  // One box for two presses: 22 characters bring the message and exactly 21 pass. The assertion
  // also guards the index below.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Please enter no more than 21 characters.");
  EXPECT_EQ(dialog.name, name21);
}

}  // namespace
