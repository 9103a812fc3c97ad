// The Cancel strip of the long commands, the value and notice dialogs that
// commands run, and what every option box gets from the dialog layer: its
// frame's keys, and text fields limited in UTF-8 bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "commands/create/createquestions.h"
#include "frame/userbreak.h"
#include "platform/dialogs/dialoginput.h"
#include "support/later.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/canceldialog.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/valuedialogs.h"
#include "ui/dialogs/command/viewoptiondialogs.h"
#include "view/viewoptionprompt.h"

namespace {

using platform::ControlKind;
using testsupport::Later;

constexpr std::uint16_t kCmdShade = 10014;
constexpr std::uint16_t kCmdCircle = 10030;
// Far enough left that the box cannot keep the place, so opening it there must change the stored
// value.
constexpr int kFarLeft = -5000;  // a box this far left is pulled back to 0
constexpr std::uint16_t kCmdHiddenLines = 10021;
constexpr std::uint16_t kCmdEscape = 10070;
constexpr std::uint16_t kCmdSave = 10019;  // Ctrl+S in the frame's accelerators
// The Flat button has an id of its own because 1 and 2 are taken in that dialog by Continue and
// Cancel.
constexpr int kFlatButton = 4090;
// Bounds the pumping loop, so a request that is never noticed fails the test and does not hang it.
constexpr int kMaxLoopSteps = 1000;

TEST(ValueDialogTemplates, EachHasItsSizeCaptionAndControls) {
  using E = testsupport::ExpectedTemplate;
  // Each row gives the template's id, width, height and caption, then its controls in order, with
  // -1 for plain texts. In 8095 the default button is Flat although id 1 belongs to Continue, so
  // Enter and the OK id mean different answers there.
  const E expected[] = {
      {8035, 348, 15, "", {{ControlKind::kPushButton, 2, "Cancel", "TABSTOP"}}},
      {8033, 160, 66, "Drawing Unit",
       {{ControlKind::kLeftText, -1, "This measured distance is:"},
        {ControlKind::kEditText, 3033, "", "TABSTOP"},
        {ControlKind::kDefPushButton, 1, "OK", "TABSTOP"},
        {ControlKind::kPushButton, 2, "Cancel", "TABSTOP"}}},
      {8166, 152, 69, "Angle",
       {{ControlKind::kLeftText, -1, "Angle:"},
        {ControlKind::kEditText, 3026},
        {ControlKind::kCheckBox, 4167, "Release Fixed Angle on Point Set"},
        {ControlKind::kDefPushButton, 1, "OK"},
        {ControlKind::kPushButton, 2, "Cancel"}}},
      {8168, 160, 71, "Distance",
       {{ControlKind::kLeftText, -1, "Distance:"},
        {ControlKind::kEditText, 3025},
        {ControlKind::kCheckBox, 4168, "Release Fixed Distance on Point Set"},
        {ControlKind::kDefPushButton, 1, "OK"},
        {ControlKind::kPushButton, 2, "Cancel"}}},
      {8181, 187, 59, "",
       {{ControlKind::kLeftText, -1, "Enter the name of the window:"},
        {ControlKind::kEditText, 4115, "", "TABSTOP"},
        {ControlKind::kDefPushButton, 1, "OK", "TABSTOP"}}},
      {8095, 164, 72, "Make Plane",
       {{ControlKind::kLeftText, -1, "The given points do not lie on the same plane."},
        {ControlKind::kLeftText, -1, "Click FLAT to allow Halvorine to adjust the"},
        {ControlKind::kLeftText, -1, "points so that they lie on one plane or select"},
        {ControlKind::kLeftText, -1, "Continue to leave it as is."},
        {ControlKind::kPushButton, 2, "Cancel"},
        {ControlKind::kDefPushButton, kFlatButton, "&Flat"},
        {ControlKind::kPushButton, 1, "&Continue"}}},
      {8096, 186, 66, "Halvorine Command",
       {{ControlKind::kLeftText, -1, "The entities selected do not have matching end points"},
        {ControlKind::kLeftText, -1, "HINT: Use JOIN or POINT MOVE to move points closer"},
        {ControlKind::kDefPushButton, 1, "OK"}}},
  };
  for (const E& e : expected) EXPECT_TRUE(testsupport::TemplateMatches(e));
}

// ---- The Cancel strip ----------------------------------------------------------------------

class CancelStripTest : public testsupport::OptionBoxTest {};

TEST_F(CancelStripTest, ItsCancelRaisesTheRequestAndTheStripStays) {
  for (const bool singleLine : {true, false}) {
    SCOPED_TRACE(singleLine);
    // The start must clear the flag. Otherwise a request from an earlier run would stop the new
    // command at its first check.
    frame().m_nBreak = 1;  // left over from an earlier run
    auto* box = StartBox<CCancelOptionDialog>(kCmdShade, singleLine);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(frame().m_nBreak, 0);
    // Always a strip, whatever the drawing's choice of forms.
    EXPECT_TRUE(box->stripForm);
    EXPECT_EQ(box->windowTemplate, CCancelOptionDialog::kTemplate);
    EXPECT_TRUE(Window(box).IsVisible());
    EXPECT_EQ(Window(box).FocusedDlgItem(), platform::kIdCancelButton);
    // Empties the queue of what the start itself posted, so the check at the end sees only what
    // the click and Esc cause.
    TakePostedCommands();

    ASSERT_TRUE(platform::ClickDlgItem(Window(box), platform::kIdCancelButton));
    EXPECT_EQ(frame().m_nBreak, 1);
    // The click only raises the flag. The box stays in its slot because the running command has to
    // notice the request and end by itself.
    EXPECT_EQ(doc.m_engine.optionBoxes[0], box);
    EXPECT_TRUE(Window(box).IsVisible());
    // Esc in the strip asks the same and does not end the command.
    frame().m_nBreak = 0;
    platform::PressKey(Window(box), platform::kVkEscape);
    EXPECT_EQ(frame().m_nBreak, 1);
    // No command was posted, so neither the click nor Esc reached the frame as an order to end the
    // running command.
    EXPECT_TRUE(TakePostedCommands().empty());
  }
}

TEST_F(CancelStripTest, ALongLoopStopsAtTheRequest) {
  auto* box = StartBox<CCancelOptionDialog>(kCmdHiddenLines, true);
  ASSERT_NE(box, nullptr);
  // The user presses Cancel while the loop pumps messages between steps.
  Later press(app().m_messageLoop, [&] { platform::ClickDlgItem(Window(box), platform::kIdCancelButton); });
  // PumpPendingMessages returns 0 once the request is raised, which ends the loop. Reaching
  // kMaxLoopSteps would mean that the click was never seen between the steps.
  int steps = 0;
  while (steps < kMaxLoopSteps && PumpPendingMessages() != 0) ++steps;
  EXPECT_LT(steps, kMaxLoopSteps);
  EXPECT_EQ(frame().m_nBreak, 1);
}

TEST_F(CancelStripTest, ShadingThroughAutomationHasNoStrip) {
  // Slot 0 is emptied first, so finding it empty after the start proves that this start created no
  // box.
  doc.DestroyOptionBox(0);
  // The automation flag is what differs from the starts above, where the same command does bring
  // up its strip.
  ASSERT_EQ(app().StartCommand(&doc, kCmdShade, kStartEndRunning | kStartAutomation), 1);
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
}

// ---- What every box gets from the layer -----------------------------------------------------

TEST_F(CancelStripTest, TheFramesKeysWorkWhileABoxHasTheFocus) {
  const platform::AcceleratorTable* keys = platform::FindAcceleratorTable("IDR_ACCELERATOR1");
  ASSERT_NE(keys, nullptr);
  // The table is given to the frame's window and not to the box, so the key works only if the box
  // hands it on to its frame.
  frame().Window()->SetAcceleratorTables({*keys});
  auto* box = StartBox<CCancelOptionDialog>(kCmdShade, true);
  ASSERT_NE(box, nullptr);
  // The start may have posted commands of its own, and the comparison below allows exactly one.
  TakePostedCommands();
  platform::PressKey(Window(box), 'S', platform::kAccelControl);
  const std::vector<std::uint16_t> posted = TakePostedCommands();
  // The whole list is compared, so a key handled twice, by the box and by the frame, would fail as
  // well.
  EXPECT_EQ(posted, (std::vector<std::uint16_t>{kCmdSave}));
  EXPECT_EQ(std::count(posted.begin(), posted.end(), kCmdEscape), 0);
}

TEST_F(CancelStripTest, AFieldOfAnyBoxGettingTheFocusSelectsItsText) {
  // A box of the base class alone, on a template with one field and two
  // buttons. The window system selects a field's text itself only when Tab
  // brings the focus; the box does it whatever brings it.
  CCommandOptionDialog box(CDrawingUnitDialog::kTemplate);
  ASSERT_TRUE(box.Create(CDrawingUnitDialog::kTemplate));
  platform::Dialog& window = *box.Window();
  window.SetDlgItemText(CDrawingUnitDialog::kDistanceField, "12.5");
  platform::ActivateDialog(window);
  // The focus is moved away first so that the next line really brings it to the field. Setting it
  // where it already is would not count as getting it.
  window.SetFocusToDlgItem(platform::kIdCancelButton);
  window.SetFocusToDlgItem(CDrawingUnitDialog::kDistanceField);
  ASSERT_EQ(window.FocusedDlgItem(), CDrawingUnitDialog::kDistanceField);
  // The typed 7 replaces the text only if all of it is selected. Without the selection, digits of
  // 12.5 would remain beside it.
  platform::TypeKeys(window, "7");
  EXPECT_EQ(window.GetDlgItemText(CDrawingUnitDialog::kDistanceField), "7");
}

TEST_F(CancelStripTest, AFloatingBoxOpeningWhereItWasLeavesTheSettingsFileAlone) {
  // The file is replaced whole on every write: a new one has a new inode.
  const auto fileIdentity = [&] {
    struct stat st {};
    // A file that cannot be read gives 0, which the check further down rules out, so two failed
    // reads cannot pass as an unchanged file.
    return ::stat(scoped.SettingsFile().c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  // The first start stores the place of the box. Only from the second start on is there a place
  // that can be found unchanged.
  CCommandOptionDialog* box = Start(kCmdCircle, false);
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->stripForm);
  const ino_t written = fileIdentity();
  ASSERT_NE(written, ino_t{0});
  ASSERT_NE(Start(kCmdCircle, false), nullptr);
  EXPECT_EQ(fileIdentity(), written);
  // A place pulled back onto the screen is written.
  WriteIniInt(kCommandDialogSection, kCommandDialogLeftKey, kFarLeft);
  // Taken after WriteIniInt, because that call replaces the file too and would otherwise be
  // mistaken for the write made by the box.
  const ino_t farLeft = fileIdentity();
  box = Start(kCmdCircle, false);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(fileIdentity(), farLeft);
  // The far left value is also the default, so a missing key would read as -5000 and fail the
  // comparison with the box's 0.
  EXPECT_EQ(ReadIniInt(kCommandDialogSection, kCommandDialogLeftKey, kFarLeft), box->rememberedLeft);
  EXPECT_EQ(box->rememberedLeft, 0);
}

TEST_F(CancelStripTest, TextExchangeKeepsWholeCharactersWithinItsBytes) {
  std::vector<platform::DialogTemplate> parsed;
  // A small template with a single field is enough, since the exchange needs only a window and a
  // control id.
  ASSERT_TRUE(platform::ParseDialogTemplates("DIALOG 700 100 20\n  EDITTEXT 1000 2 2 90 12\nEND\n", parsed));
  platform::Dialog window(app().m_messageLoop, parsed.at(0));
  constexpr std::size_t kBytes = 4;
  // "aäé" is 5 bytes: shown, the field keeps "aä"; what the user then types
  // beyond the limit is not taken.
  std::string text = "a\xC3\xA4\xC3\xA9";
  // The false means from the member to the window. Cutting at byte 4 would split the last
  // character, whose two bytes are numbers 4 and 5, so the field stops after 3 bytes.
  ExchangeText(&window, false, 1000, text, kBytes);
  EXPECT_EQ(window.GetDlgItemText(1000), "a\xC3\xA4");
  window.ShowModeless();
  window.SetFocusToDlgItem(1000);
  // The field holds 3 of 4 bytes. The first character typed needs 2 and is refused whole, while
  // the z needs 1 and still fits, so a refusal does not block what follows.
  platform::TypeKeys(window, "\xC3\xA9z");
  ExchangeText(&window, true, 1000, text, kBytes);
  EXPECT_EQ(text, "a\xC3\xA4z");
  // Without a window the member stays.
  ExchangeText(nullptr, true, 1000, text, kBytes);
  // The field could still be read through the window, but with a null window nothing is exchanged
  // and the text from the last read remains.
  EXPECT_EQ(text, "a\xC3\xA4z");
}

// ---- Value and notice dialogs ---------------------------------------------------------------

class ValueDialogTest : public testsupport::OptionBoxTest {
 protected:
  // Runs `steps` inside the next modal dialog, which they must end.
  template <typename Ask>
  auto WithSteps(std::function<void(platform::Dialog&)> steps, Ask ask) {
    // The steps are queued first because ask() blocks in the dialog's own loop until they end it.
    // The object lives until ask() has returned, so the lambda's references stay valid throughout.
    Later later(app().m_messageLoop, [&] {
      platform::Dialog* running = platform::Dialog::RunningModal();
      // Stops only the lambda when no dialog is running, so the steps never get a null pointer.
      ASSERT_NE(running, nullptr);
      modalWhileShown = frame().m_nModal;
      steps(*running);
    });
    return ask();
  }
  // Catches the range messages, which would otherwise wait for an answer in the middle of the
  // steps.
  testsupport::RecordingMessageBox messages;
  int modalWhileShown = -1;
};

TEST_F(ValueDialogTest, DrawingUnitTakesATypedLengthAndRefusesOneOutOfRange) {
  struct Case {
    const char* what;
    const char* typed;
    bool pressOk;
    bool answered;
    double distance;
    std::size_t rangeMessages;
  };
  // Each row starts from 2.5. An empty string leaves the given value, 3'6 is 3 feet and 6 inches
  // and so 3 + 6 / 12 = 3.5, and 0 lies outside the range. After a cancel the caller's 2.5 must be
  // untouched.
  const Case cases[] = {
      {"shown as given", "", true, true, 2.5, 0},
      {"a length typed", "3'6", true, true, 3.5, 0},
      {"cancelled", "7", false, false, 2.5, 0},
      {"refused, then cancelled", "0", true, false, 2.5, 1},
  };
  for (const Case& c : cases) {
    // The recorder lives as long as the test, so without this a message of an earlier row would be
    // counted again.
    messages.boxes.clear();
    std::string shown;
    bool stayedOpen = false;
    double distance = 2.5;
    const bool answered = WithSteps(
        [&](platform::Dialog& d) {
          shown = d.GetDlgItemText(CDrawingUnitDialog::kDistanceField);
          // The text was selected: typing replaces it.
          platform::TypeKeys(d, c.typed);
          platform::PressKey(d, c.pressOk ? platform::kVkReturn : platform::kVkEscape);
          // Tells a refusal, which leaves the dialog open, from an accepted or cancelled value,
          // which closes it.
          stayedOpen = d.IsVisible();
          // A dialog that refused the value has to be closed here, or ask() would never return.
          if (stayedOpen) platform::PressKey(d, platform::kVkEscape);
        },
        [&] { return AskDrawingUnitDistance(distance); });
    EXPECT_EQ(shown, "2.5") << c.what;
    EXPECT_EQ(answered, c.answered) << c.what;
    EXPECT_DOUBLE_EQ(distance, c.distance) << c.what;
    EXPECT_EQ(messages.boxes.size(), c.rangeMessages) << c.what;
    EXPECT_EQ(stayedOpen, c.rangeMessages != 0) << c.what;
    EXPECT_EQ(modalWhileShown, 1) << c.what;
    // The size was only checked with EXPECT, which goes on after a failure, so the list is tested
    // again before its first entry is used.
    if (c.rangeMessages != 0 && !messages.boxes.empty()) {
      EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 0.000 and 10000000000.000") << c.what;
    }
  }
  // Every row, cancelled or not, must have given back the modal count it raised.
  EXPECT_EQ(frame().m_nModal, 0);
}

TEST_F(ValueDialogTest, TheFieldIsReadWhenItLosesTheFocus) {
  double distance = 2.5;
  double afterTab = 0.0;
  WithSteps(
      [&](platform::Dialog& d) {
        platform::ActivateDialog(d);
        d.SetFocusToDlgItem(CDrawingUnitDialog::kDistanceField);
        // Selects the old value so that the 4 replaces it and is not added to 2.5.
        d.SelectDlgItemText(CDrawingUnitDialog::kDistanceField);
        platform::TypeKeys(d, "4");
        platform::PressKey(d, platform::kVkTab);
        // The dialog's own member is read while it is still open. It is already 4 after Tab,
        // although nothing has been confirmed.
        afterTab = static_cast<CDrawingUnitDialog&>(d).distance;
        platform::PressKey(d, platform::kVkEscape);
      },
      [&] { return AskDrawingUnitDistance(distance); });
  EXPECT_DOUBLE_EQ(afterTab, 4.0);
  // The value read on leaving the field stays inside the dialog. Only OK hands it to the caller,
  // so Esc leaves 2.5.
  EXPECT_DOUBLE_EQ(distance, 2.5);  // cancelled
}

TEST_F(ValueDialogTest, NewWindowProposesANameByTheNumberOfViews) {
  struct Case {
    int views;
    const char* typed;
    const char* name;
  };
  // With two views and nothing typed, Enter accepts the proposal New2. In the second row the
  // proposal is selected, so the typed Plan replaces it whole.
  const Case cases[] = {{2, "", "New2"}, {1, "Plan", "Plan"}};
  for (const Case& c : cases) {
    std::string name;
    const bool answered = WithSteps(
        [&](platform::Dialog& d) {
          platform::TypeKeys(d, c.typed);
          platform::PressKey(d, platform::kVkReturn);
        },
        [&] { return AskWindowName(c.views, name); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(ValueDialogTest, MakePlaneAnswersByItsButtonsAndEscIsCancel) {
  struct Case {
    int pressed;  // a button, or 0 for Esc
    MakePlaneAnswer answer;
  };
  // Each button has its own answer, and the 0 row shows that Esc gives the same one as Cancel and
  // not the default button's.
  const Case cases[] = {{kFlatButton, MakePlaneAnswer::kFlat},
                        {platform::kIdOkButton, MakePlaneAnswer::kContinue},
                        {platform::kIdCancelButton, MakePlaneAnswer::kCancel},
                        {0, MakePlaneAnswer::kCancel}};
  for (const Case& c : cases) {
    const MakePlaneAnswer answer = WithSteps(
        [&](platform::Dialog& d) {
          // Esc has no button to click and is sent as a key, so 0 stands for it in the table.
          if (c.pressed) {
            platform::ClickDlgItem(d, c.pressed);
          } else {
            platform::PressKey(d, platform::kVkEscape);
          }
        },
        [] { return CurrentCreationQuestions().AskMakePlane(); });
    EXPECT_EQ(answer, c.answer) << c.pressed;
    EXPECT_EQ(modalWhileShown, 1);
  }
}

TEST_F(ValueDialogTest, AngleAndDistanceRunWithTheFrameModal) {
  double degrees = 30.0;
  bool release = false;
  const bool answered = WithSteps(
      [&](platform::Dialog& d) {
        d.SetFocusToDlgItem(CAngleDialog::kAngleField);
        d.SelectDlgItemText(CAngleDialog::kAngleField);
        // Whole turns are taken off and the sign is kept: -370 + 360 = -10, and not 350.
        platform::TypeKeys(d, "-370");
        platform::PressKey(d, platform::kVkReturn);
      },
      [&] { return ProgramViewOptionPrompter().AskAngle(degrees, release); });
  EXPECT_TRUE(answered);
  EXPECT_DOUBLE_EQ(degrees, -10.0);
  // The count is noted inside the steps, so it shows that the frame was modal while the angle box
  // was open. The next line shows that it was released.
  EXPECT_EQ(modalWhileShown, 1);
  EXPECT_EQ(frame().m_nModal, 0);
}

}  // namespace
