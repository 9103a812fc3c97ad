// What a dialog's controls tell it: edit-field notifications, the focus
// among its controls, and radio buttons grouped by their runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_qt.h"
#include "support/widgetapp.h"

namespace {

// Keeps each command that carries a nonzero origin and then hands every message on to the base, so
// the dialog still behaves as it would without the recording. Most tests compare the notes as a
// whole list, so a notification too many fails just as a missing one does.
class NotedDialog : public platform::Dialog {
 public:
  NotedDialog(platform::MessageLoop& loop, const platform::DialogTemplate& dialogTemplate)
      : platform::Dialog(loop, dialogTemplate) {
    // Turned on in the constructor, before a test can touch a control, so the first change a test
    // makes is already noted.
    SetControlNotifications(true);
  }
  // Pairs of control id and notification code, in the order they arrived. Tests clear the list
  // themselves when only the next step should count.
  std::vector<std::pair<int, std::uint16_t>> notes;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) != 0)
      notes.emplace_back(platform::CommandIdOf(wParam), platform::CommandOriginOf(wParam));
    return platform::Dialog::WindowProc(message, wParam, lParam);
  }
};

// The two runs of radio buttons carry no GROUP word. Only the label between 1011 and 1020 parts
// them, so taking it out or moving it would change what the grouping test proves.
platform::DialogTemplate TwoGroups() {
  std::vector<platform::DialogTemplate> out;
  const char* text =
      "DIALOG 501 160 90\n"
      "  EDITTEXT 1000 7 7 100 14\n"
      "  EDITTEXT 1001 7 25 100 14\n"
      "  RADIOBUTTON 1010 7 45 40 10 \"A\"\n"
      "  RADIOBUTTON 1011 50 45 40 10 \"B\"\n"
      "  LTEXT -1 7 57 40 8 \"-\"\n"
      "  RADIOBUTTON 1020 7 67 40 10 \"C\"\n"
      "  RADIOBUTTON 1021 50 67 40 10 \"D\"\n"
      "END\n";
  // A failed parse is reported here without stopping the function. With nothing parsed, at(0) then
  // throws instead of reading past the end of an empty vector.
  EXPECT_TRUE(platform::ParseDialogTemplates(text, out));
  return out.at(0);
}

TEST(DialogNotify, TypingAndSettingTextBothReportAChange) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  NotedDialog dialog(loop, TwoGroups());
  const std::pair<int, std::uint16_t> changed{1000, platform::kEnChange};
  // Text set by the program is told as a change, once for the whole string and not once for each
  // character. A list box differs: its choice made by the program is not told.
  dialog.SetDlgItemText(1000, "set by the program");
  ASSERT_EQ(dialog.notes.size(), 1u);
  EXPECT_EQ(dialog.notes[0], changed);
  // The key event goes straight to the edit widget, so the test needs neither a shown dialog nor
  // the focus. The event's text, "5", is what the line edit inserts, and that one character brings
  // the count from 1 to 2.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
  QApplication::sendEvent(platform::DialogAccess::Item(dialog, 1000), &key);
  ASSERT_EQ(dialog.notes.size(), 2u);
  EXPECT_EQ(dialog.notes[1], changed);
}

TEST(DialogNotify, FocusShowAndSelectionByControl) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  platform::Dialog dialog(loop, TwoGroups());
  dialog.ShowModeless();
  // The dialog is shown before this, because Qt gives a widget the focus only once it is visible.
  EXPECT_TRUE(dialog.SetFocusToDlgItem(1001));
  EXPECT_EQ(dialog.FocusedDlgItem(), 1001);
  // The template has no control 4242, and an unknown id must be answered with false.
  EXPECT_FALSE(dialog.SetFocusToDlgItem(4242));
  dialog.SetDlgItemText(1001, "12.5");
  EXPECT_TRUE(dialog.SelectDlgItemText(1001));
  // The cast relies on 1001 being an EDITTEXT without MULTILINE, which the dialog builds as a
  // QLineEdit. All four characters must be selected.
  EXPECT_EQ(static_cast<QLineEdit*>(platform::DialogAccess::Item(dialog, 1001))->selectedText(), "12.5");
  EXPECT_TRUE(dialog.ShowDlgItem(1010, false));
  EXPECT_FALSE(dialog.IsDlgItemShown(1010));
  EXPECT_TRUE(dialog.IsDlgItemShown(1011));
}

TEST(DialogNotify, EachRunOfRadioButtonsIsItsOwnGroup) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  platform::Dialog dialog(loop, TwoGroups());
  // The order matters. 1010 and 1021 are checked in different runs, then 1011 must clear 1010 and
  // leave 1021 alone. If all four buttons were one group, the last step would clear 1021 too.
  dialog.CheckDlgButton(1010, true);
  dialog.CheckDlgButton(1021, true);
  dialog.CheckDlgButton(1011, true);
  EXPECT_FALSE(dialog.IsDlgButtonChecked(1010));
  EXPECT_TRUE(dialog.IsDlgButtonChecked(1011));
  EXPECT_TRUE(dialog.IsDlgButtonChecked(1021));
  EXPECT_FALSE(dialog.IsDlgButtonChecked(1020));
}

// A dialog that keeps every message of the kinds a list, a spinner and the
// caption's close send.
class MessageLog : public NotedDialog {
 public:
  using NotedDialog::NotedDialog;
  std::vector<std::pair<int, int>> spins;  // (control id, code)
  int closes = 0;
  int cancels = 0;
  // Each message is counted before it goes on to the base. The default handling of a close brings
  // the cancel command back through this same method, so one close by the user raises both
  // counters.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    // The spinner's message carries the control id in lParam and the step code in wParam, so the
    // two are swapped to store the id first.
    if (message == platform::kWmSpinnerScroll) spins.emplace_back(static_cast<int>(lParam), static_cast<int>(wParam));
    if (message == platform::kWmClose) ++closes;
    if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == platform::kIdCancelButton) ++cancels;
    return NotedDialog::WindowProc(message, wParam, lParam);
  }
};

// The list has no MULTISEL word, so it holds one choice at a time; the click and deselect tests
// depend on that. The edit field ends at 80 + 40 = 120, where the spinner begins.
platform::DialogTemplate ListAndSpinner() {
  std::vector<platform::DialogTemplate> out;
  const char* text =
      "DIALOG 502 160 90\n"
      "  CAPTION \"Chooser\"\n"
      "  LISTBOX 1100 7 7 60 70 TABSTOP\n"
      "  EDITTEXT 1101 80 7 40 12\n"
      "  SPINNER 1102 120 7 10 12\n"
      "END\n";
  EXPECT_TRUE(platform::ParseDialogTemplates(text, out));
  return out.at(0);
}

TEST(DialogNotify, AListTellsTheUsersChoiceButNotTheProgramsOwn) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  MessageLog dialog(loop, ListAndSpinner());
  for (const char* name : {"A", "B", "C"}) dialog.ListBox(1100)->AddString(name);
  ASSERT_TRUE(dialog.SetCurSel(1100, 1));
  // Notifications have been on since the constructor, so an empty list here shows that neither
  // adding the entries nor SetCurSel told anything.
  EXPECT_TRUE(dialog.notes.empty());
  dialog.ShowModeless();
  dialog.SetFocusToDlgItem(1100);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  // The arrow key moves the choice from index 1, "B", to index 2, "C". That is the user's doing,
  // so exactly one selection change is expected.
  QApplication::sendEvent(platform::DialogAccess::Item(dialog, 1100), &down);
  EXPECT_EQ(dialog.GetCurSel(1100), 2);
  const std::vector<std::pair<int, std::uint16_t>> chosen{{1100, platform::kLbnSelChange}};
  EXPECT_EQ(dialog.notes, chosen);
}

// With click notifies on, a click on the entry already selected tells the
// choice again; off, it does not, and the list stays whole either way.
TEST(DialogNotify, AClickOnTheSelectedEntryTellsTheChoiceOnlyWhileAsked) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  MessageLog dialog(loop, ListAndSpinner());
  for (const char* name : {"A", "B", "C"}) dialog.ListBox(1100)->AddString(name);
  ASSERT_TRUE(dialog.SetCurSel(1100, 1));
  dialog.ShowModeless();
  auto* list = qobject_cast<QListWidget*>(platform::DialogAccess::Item(dialog, 1100));
  ASSERT_NE(list, nullptr);
  // Mouse events for an item view go to its viewport, and visualItemRect gives its rectangle in
  // the viewport's own coordinates. The position is worked out anew at each click.
  const auto clickSelected = [&] {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  };
  const std::vector<std::pair<int, std::uint16_t>> once{{1100, platform::kLbnSelChange}};
  struct Step {
    const char* what;
    bool on;
    std::size_t notes;
  } steps[] = {{"on", true, 1}, {"on twice: one watch", true, 1}, {"off", false, 0}, {"on again", true, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Cleared for each step, so the count below belongs to this step's click alone.
    dialog.notes.clear();
    ASSERT_TRUE(dialog.SetListClickNotifies(1100, step.on));
    clickSelected();
    EXPECT_EQ(dialog.notes.size(), step.notes);
    if (step.notes > 0) {
      EXPECT_EQ(dialog.notes, once);
    }
    EXPECT_NE(list->viewport(), nullptr);
    EXPECT_EQ(list->count(), 3);
  }
}

// Ctrl and a click on the chosen entry of a single-choice list take the
// choice back: the list tells it with its own code.
TEST(DialogNotify, DeselectingTheChosenEntryTellsTheCancel) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  MessageLog dialog(loop, ListAndSpinner());
  for (const char* name : {"A", "B", "C"}) dialog.ListBox(1100)->AddString(name);
  ASSERT_TRUE(dialog.SetCurSel(1100, 1));
  dialog.ShowModeless();
  auto* list = qobject_cast<QListWidget*>(platform::DialogAccess::Item(dialog, 1100));
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(1)).center());
  const std::vector<std::pair<int, std::uint16_t>> cancelled{{1100, platform::kLbnSelCancel}};
  // Comparing the whole list also shows that no selection change comes along with the cancel code.
  EXPECT_EQ(dialog.notes, cancelled);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  // Choosing again is a change as before.
  dialog.notes.clear();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
  EXPECT_EQ(dialog.GetCurSel(1100), 2);
  EXPECT_EQ(dialog.notes, (std::vector<std::pair<int, std::uint16_t>>{{1100, platform::kLbnSelChange}}));
}

// A list tells when it gets and loses the keyboard focus (the pick list
// ends on the loss), with a list box's own codes, not an edit field's.
TEST(DialogNotify, AListTellsItsFocusWithItsOwnCodes) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  MessageLog dialog(loop, ListAndSpinner());
  QWidget* list = platform::DialogAccess::Item(dialog, 1100);
  ASSERT_NE(list, nullptr);
  // The focus events are sent by hand to a dialog that was never shown, so the result does not
  // hang on the window system making a window active. The loss uses the reason Qt gives when
  // another window becomes active, so that case must be told as well.
  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(list, &in);
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(list, &out);
  const std::vector<std::pair<int, std::uint16_t>> focus{{1100, platform::kLbnSetFocus},
                                                         {1100, platform::kLbnKillFocus}};
  EXPECT_EQ(dialog.notes, focus);
}

// An empty text takes the tip away again. For an unknown id the setter answers false, but the
// getter answers with an empty string, the same as for a control without a tip.
TEST(DialogNotify, AControlKeepsTheTipItWasGiven) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  platform::Dialog dialog(loop, ListAndSpinner());
  EXPECT_EQ(dialog.DlgItemToolTip(1101), "");
  EXPECT_TRUE(dialog.SetDlgItemToolTip(1101, "Change Text"));
  EXPECT_EQ(dialog.DlgItemToolTip(1101), "Change Text");
  EXPECT_TRUE(dialog.SetDlgItemToolTip(1101, ""));
  EXPECT_EQ(dialog.DlgItemToolTip(1101), "");
  EXPECT_FALSE(dialog.SetDlgItemToolTip(4242, "none"));
  EXPECT_EQ(dialog.DlgItemToolTip(4242), "");
}

TEST(DialogNotify, ASpinnersArrowsStepUpAndDownAndTheCloseButtonIsCancel) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  MessageLog dialog(loop, ListAndSpinner());
  dialog.ShowModeless();
  ASSERT_TRUE(dialog.HasDlgItem(1102));
  // The buttons are clicked in the order findChildren returns them, and the expected list has up
  // before down. The spinner must therefore hold exactly these two tool buttons, with the up arrow
  // found first.
  for (QToolButton* arrow : platform::DialogAccess::Item(dialog, 1102)->findChildren<QToolButton*>())
    arrow->click();
  const std::vector<std::pair<int, int>> steps{{1102, platform::kSpinnerUp}, {1102, platform::kSpinnerDown}};
  EXPECT_EQ(dialog.spins, steps);
  // The window's close: WM_CLOSE first, which by default is Cancel.
  platform::DialogAccess::Widget(dialog)->close();
  EXPECT_EQ(dialog.closes, 1);
  EXPECT_EQ(dialog.cancels, 1);
  EXPECT_FALSE(dialog.IsVisible());
}

}  // namespace
