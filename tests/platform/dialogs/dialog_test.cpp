// Dialogs from templates: size, controls by id, modal loop.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/dialogs/controls_qt.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_qt.h"
#include "platform/dialogs/dialoginput.h"
#include "support/later.h"
#include "support/widgetapp.h"

namespace {

using platform::Dialog;
using platform::DialogTemplate;

// Covers dialogs built from templates: layout, access by id, modal and modeless running, control
// notifications, keys, moves, progress faces and mouse messages. Template text is parsed into a
// DialogTemplate, a Dialog builds widgets from it, and small Dialog subclasses record what reaches
// their WindowProc so that a test can compare it. Input comes from three sides: ClickButton and
// other calls on the dialog, events sent to its Qt widgets, and MouseAtDialogPoint. Steps that
// must happen during DoModal are handed to a Later created before it. Control notifications and
// mouse messages stay off until a test switches them on.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  platform::MessageLoop loop;
};

using testsupport::Later;

// Offers one control of each kind the tests look up by id: edit field 1000, list box 1001,
// drop-down list 1002, check box 1003 and push buttons 1, 2 and 1004. Button 1 is the default
// button, which matters for the Enter key.
DialogTemplate ProbeTemplate() {
  std::vector<DialogTemplate> out;
  const char* text =
      "DIALOG 500 160 90\n"
      "  CAPTION \"Probe\"\n"
      "  EDITTEXT 1000 7 7 100 14\n"
      "  LISTBOX 1001 7 25 100 40\n"
      "  COMBOBOX 1002 7 70 100 40\n"
      "  CHECKBOX 1003 112 25 40 10 \"&Snap\"\n"
      "  DEFPUSHBUTTON 1 110 7 43 14 \"OK\"\n"
      "  PUSHBUTTON 2 110 50 43 14 \"Cancel\"\n"
      "  PUSHBUTTON 1004 110 70 43 14 \"Apply\"\n"
      "END\n";
  // A failed parse is reported but does not stop the function; at(0) throws if the list stayed
  // empty.
  EXPECT_TRUE(platform::ParseDialogTemplates(text, out));
  return out.at(0);
}

TEST_F(DialogTest, BuiltAtThePixelSizeOfItsDialogUnits) {
  const DialogTemplate* t = platform::FindDialogTemplate(7999);
  ASSERT_NE(t, nullptr);
  Dialog dialog(loop, *t);
  const platform::DialogBaseUnits base = dialog.BaseUnits();
  // The exact base units depend on the font, so the test sets a floor here and computes the
  // expected pixels from the same units below.
  EXPECT_GT(base.x, 2);
  EXPECT_GT(base.y, 6);
  EXPECT_EQ(dialog.ClientWidth(), platform::DialogUnitsToPixelsX(186, base));
  EXPECT_EQ(dialog.ClientHeight(), platform::DialogUnitsToPixelsY(62, base));
  EXPECT_EQ(platform::DialogAccess::Widget(dialog)->windowTitle().toStdString(), "Enter Value");
  // Controls sit at their converted rectangles.
  QWidget* ok = platform::DialogAccess::Item(dialog, platform::kIdOkButton);
  ASSERT_NE(ok, nullptr);
  // Left, top, right and bottom in dialog units. QRect wants a size instead, hence Width() and
  // Height() in the comparison.
  const platform::Rect r = platform::DialogUnitsToPixels({75, 41, 125, 55}, base);
  EXPECT_EQ(ok->geometry(), QRect(r.left, r.top, r.Width(), r.Height()));
  EXPECT_EQ(dialog.GetDlgItemText(platform::kIdCancelButton), "Cancel");
}

TEST_F(DialogTest, ControlsAreFoundAndFilledById) {
  Dialog dialog(loop, ProbeTemplate());
  EXPECT_NE(qobject_cast<QLineEdit*>(platform::DialogAccess::Item(dialog, 1000)), nullptr);
  // An id the template does not have gives null, not a failure.
  EXPECT_EQ(platform::DialogAccess::Item(dialog, 4711), nullptr);

  platform::TextWindow* edit = dialog.EditField(1000);
  ASSERT_NE(edit, nullptr);
  edit->SetText("12.5");
  EXPECT_EQ(dialog.GetDlgItemText(1000), "12.5");
  EXPECT_TRUE(dialog.SetDlgItemText(1000, "7"));
  EXPECT_EQ(edit->GetText(), "7");
  EXPECT_EQ(dialog.EditField(1001), nullptr);  // a list box is no text field

  platform::ListBoxSink* list = dialog.ListBox(1001);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->AddString("A.hv"), 0);
  EXPECT_EQ(list->AddString("B.hv"), 1);
  EXPECT_EQ(qobject_cast<QListWidget*>(platform::DialogAccess::Item(dialog, 1001))->count(), 2);

  platform::ListBoxSink* combo = dialog.ListBox(1002);
  ASSERT_NE(combo, nullptr);
  combo->AddString("mm");
  combo->AddString("cm");
  // The list must already hold "cm" for this to select it.
  dialog.EditField(1002)->SetText("cm");
  EXPECT_EQ(dialog.GetDlgItemText(1002), "cm");

  EXPECT_FALSE(dialog.IsDlgButtonChecked(1003));
  EXPECT_TRUE(dialog.CheckDlgButton(1003, true));
  EXPECT_TRUE(dialog.IsDlgButtonChecked(1003));
  EXPECT_FALSE(dialog.CheckDlgButton(1, true));  // a push button does not check
  EXPECT_FALSE(dialog.SetDlgItemText(4711, "x"));
}

// A dialog that keeps itself open until its field holds a number.
class NumberDialog : public Dialog {
 public:
  using Dialog::Dialog;
  // Each command id in order of arrival, also the OK that is then refused.
  std::vector<int> commands;
  bool initialized = false;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    // The origin code needs no test here because this dialog does not switch on control
    // notifications, so its edit field sends no commands.
    if (message == platform::kWmCommand) {
      const int id = platform::CommandIdOf(wParam);
      commands.push_back(id);
      // Leaving without calling the base class is what keeps the dialog open. Any text that is not
      // empty passes, number or not.
      if (id == platform::kIdOkButton && GetDlgItemText(1000).empty()) return 0;
    }
    return Dialog::WindowProc(message, wParam, lParam);
  }

 protected:
  void OnInitDialog() override {
    initialized = true;
    SetDlgItemText(1000, "");
  }
};

TEST_F(DialogTest, ModalLoopEndsByAButton) {
  Dialog dialog(loop, ProbeTemplate());
  // Created before DoModal, which blocks until a command ends its loop.
  Later click(loop, [&] { EXPECT_TRUE(dialog.ClickButton(platform::kIdOkButton)); });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_FALSE(dialog.IsVisible());
  // The depth must be back at 0, or the loop would still count a modal dialog that is gone.
  EXPECT_EQ(loop.ModalDepth(), 0);
}

TEST_F(DialogTest, OwnHandlerDecidesAndEscapeCancels) {
  NumberDialog dialog(loop, ProbeTemplate());
  // Runs nested inside DoModal, so IsVisible() can be checked after the refused OK and before the
  // cancel.
  Later steps(loop, [&] {
    EXPECT_TRUE(dialog.initialized);
    EXPECT_TRUE(dialog.ClickButton(1004));               // Apply: only a command
    EXPECT_TRUE(dialog.ClickButton(platform::kIdOkButton));  // refused: the field is empty
    EXPECT_TRUE(dialog.IsVisible());
    dialog.EnableDlgItem(1004, false);
    EXPECT_FALSE(dialog.ClickButton(1004));              // disabled
    platform::DialogAccess::Widget(dialog)->reject();                           // Esc or the close box
  });
  EXPECT_EQ(dialog.DoModal(), platform::kIdCancelButton);
  // The values are Apply, the refused OK and the cancel that reject() caused. The click on the
  // disabled Apply leaves no second 1004.
  EXPECT_EQ(dialog.commands, (std::vector<int>{1004, 1, 2}));
}

TEST_F(DialogTest, ModelessDialogShowsAndHides) {
  Dialog dialog(loop, ProbeTemplate());
  dialog.ShowModeless();
  EXPECT_TRUE(dialog.IsVisible());
  EXPECT_FALSE(dialog.IsModal());
  dialog.ClickButton(platform::kIdCancelButton);
  EXPECT_FALSE(dialog.IsVisible());
}

// A modeless box: the notifications of its controls and its moves.
class NotifiedDialog : public Dialog {
 public:
  using Dialog::Dialog;
  // Answers 0 to everything and does not call Dialog::WindowProc, so OK and Cancel are only
  // recorded and do not close the box. That lets one test send Enter and then Esc to the same open
  // dialog.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) override {
    if (message == platform::kWmCommand) notes.push_back({platform::CommandIdOf(wParam), platform::CommandOriginOf(wParam)});
    if (message == platform::kWmMove) ++moves;
    return 0;
  }
  // Pairs the control id with the notification code from wParam; code 0 stands for a button or key
  // command. The defaulted comparison lets whole lists be compared at once.
  struct Note {
    int id;
    int code;
    bool operator==(const Note&) const = default;
  };
  std::vector<Note> notes;
  int moves = 0;
};

// Has no push button at all, so Enter and Esc find nothing to press and must become commands by
// themselves.
DialogTemplate StripTemplate() {
  std::vector<DialogTemplate> out;
  const char* text =
      "DIALOG 501 200 15\n"
      "  EDITTEXT 1000 4 2 60 11\n"
      "  COMBOBOX 1002 70 1 60 40\n"
      "  CHECKBOX 1003 140 3 50 10 \"&Snap\"\n"
      "END\n";
  EXPECT_TRUE(platform::ParseDialogTemplates(text, out));
  return out.at(0);
}

// sendEvent delivers the key before it returns and straight to the given widget, so the result can
// be checked at once and the widget needs no focus. No key release follows.
void Press(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

TEST_F(DialogTest, EnterAndEscInABoxWithoutButtonsAreOkAndCancel) {
  NotifiedDialog dialog(loop, StripTemplate());
  dialog.SetControlNotifications(true);
  dialog.ShowModeless();
  Press(platform::DialogAccess::Widget(dialog), Qt::Key_Return);
  Press(platform::DialogAccess::Widget(dialog), Qt::Key_Escape);
  using Note = NotifiedDialog::Note;
  // Both keys arrive with code 0, just as a button's command would.
  EXPECT_EQ(dialog.notes, (std::vector<Note>{{platform::kIdOkButton, 0}, {platform::kIdCancelButton, 0}}));
  // With a default button, Enter presses it.
  NotifiedDialog withButtons(loop, ProbeTemplate());
  withButtons.ShowModeless();
  // With the default button disabled, Enter still belongs to it and has no effect. An empty list
  // shows that the dialog does not send an OK command of its own in this case.
  withButtons.EnableDlgItem(platform::kIdOkButton, false);
  Press(platform::DialogAccess::Widget(withButtons), Qt::Key_Return);
  EXPECT_TRUE(withButtons.notes.empty());
}

TEST_F(DialogTest, FieldsAndListsTellTheirChangesAndFocusWhenAsked) {
  NotifiedDialog dialog(loop, StripTemplate());
  dialog.SetDlgItemText(1000, "1");
  // The change to "1" came before notifications were switched on and must leave no trace.
  EXPECT_TRUE(dialog.notes.empty());
  dialog.SetControlNotifications(true);
  using Note = NotifiedDialog::Note;
  QWidget* edit = platform::DialogAccess::Item(dialog, 1000);
  // The focus events are made by hand, so the test does not depend on the window system giving the
  // field the focus.
  QFocusEvent in(QEvent::FocusIn);
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(edit, &in);
  dialog.SetDlgItemText(1000, "12");
  dialog.SetDlgItemText(1000, "12");  // the same text is no change
  QCoreApplication::sendEvent(edit, &out);
  ASSERT_NE(dialog.ListBox(1002), nullptr);
  dialog.ListBox(1002)->AddString("Vertex");
  dialog.ListBox(1002)->AddString("Midpoint");
  EXPECT_TRUE(dialog.SetCurSel(1002, 1));  // by the program: no notification
  auto* combo = qobject_cast<QComboBox*>(platform::DialogAccess::Item(dialog, 1002));
  // Qt emits activated when the user picks an entry. Emitting it directly imitates the pick but
  // does not move the selection, which is why GetCurSel still gives 1 afterwards.
  emit combo->activated(0);
  EXPECT_EQ(dialog.notes, (std::vector<Note>{{1000, platform::kEnSetFocus},
                                             {1000, platform::kEnChange},
                                             {1000, platform::kEnKillFocus},
                                             {1002, platform::kCbnSelChange}}));
  EXPECT_EQ(dialog.GetCurSel(1002), 1);
  // The list has two entries, 0 and 1, so 2 is out of range and the selection stays.
  EXPECT_FALSE(dialog.SetCurSel(1002, 2));
  // Control 1003 is a check box without a list; -1 means no selection.
  EXPECT_EQ(dialog.GetCurSel(1003), -1);
}

TEST_F(DialogTest, ControlsHideAndTheWindowMovesWithNotice) {
  NotifiedDialog dialog(loop, StripTemplate());
  EXPECT_TRUE(dialog.IsDlgItemShown(1003));
  EXPECT_TRUE(dialog.ShowDlgItem(1003, false));
  EXPECT_FALSE(dialog.IsDlgItemShown(1003));
  // Id 4242 is not in the template, so there is nothing to hide and the call reports false.
  EXPECT_FALSE(dialog.ShowDlgItem(4242, false));
  EXPECT_TRUE(dialog.EnableDlgItem(1003, false));
  EXPECT_FALSE(dialog.IsDlgItemEnabled(1003));

  dialog.ShowModeless();
  // Showing the window may itself send move messages. They are let through first so that the
  // baseline below does not include them.
  platform::ProcessPendingEvents();
  const int movesBefore = dialog.moves;
  dialog.MoveWindow(130, 140);
  platform::ProcessPendingEvents();
  // Tested as "more than before" because one MoveWindow may be reported more than once.
  EXPECT_GT(dialog.moves, movesBefore);
  EXPECT_EQ(dialog.WindowRect().left, 130);
  EXPECT_EQ(dialog.WindowRect().top, 140);
  // The form with four arguments sets the size too: 400 wide with a client height of 30.
  dialog.MoveWindow(10, 20, 400, 30);
  EXPECT_EQ(dialog.WindowRect().Width(), 400);
  EXPECT_EQ(dialog.ClientHeight(), 30);
}

}  // namespace


namespace {

TEST(DialogControlsTest, FieldsOutliveTheirControlsSafely) {
  HALV_REQUIRE_WIDGETS();
  auto* edit = new QLineEdit;
  auto* combo = new QComboBox;
  platform::LineEditText text(edit);
  platform::ComboBoxField field(combo);
  text.SetText("3.5");
  EXPECT_EQ(text.GetText(), "3.5");
  EXPECT_EQ(field.AddString("Layer 1"), 0);
  field.SetText("missing");  // a drop-down list keeps its choice
  EXPECT_EQ(field.GetText(), "Layer 1");
  // The text wrappers are still in scope when their widgets go. From then on reads give an empty
  // text, writes are ignored and AddString answers -1.
  delete edit;
  delete combo;
  EXPECT_EQ(text.GetText(), "");
  text.SetText("x");
  EXPECT_EQ(field.AddString("Layer 2"), -1);
}

}  // namespace

// An edit control keeps children of its own; the progress face is found
// among them as the one set, and a second set replaces it.
TEST_F(DialogTest, AnEditControlShowsTheProgressFaceLastSet) {
  constexpr int kEditId = 1000;
  Dialog dialog(loop, ProbeTemplate());
  // No value is the answer for a control on which no face has been set yet.
  EXPECT_FALSE(dialog.ShownProgressBarFace(kEditId).has_value());
  platform::ProgressBarFace face;
  face.rest = platform::Rect{0, 0, 50, 10};
  face.text = "40%";
  ASSERT_TRUE(dialog.SetProgressBarFace(kEditId, face));
  // The same struct is changed and set again. If the first face stayed among the field's children,
  // the lookup below could find "40%" instead of "80%".
  face.text = "80%";
  ASSERT_TRUE(dialog.SetProgressBarFace(kEditId, face));
  const std::optional<platform::ProgressBarFace> shown = dialog.ShownProgressBarFace(kEditId);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->text, "80%");
}

namespace {

// A dialog that keeps the mouse messages it is sent.
class MouseDialog : public Dialog {
 public:
  using Dialog::Dialog;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    // lParam packs x in the low 16 bits and y in the high 16. The cast to int16_t restores the
    // sign: 0xFFFB becomes -5, where a plain mask would give 65531. The range test relies on the
    // mouse message numbers being consecutive.
    if (message >= platform::kWmMouseMove && message <= platform::kWmRButtonUp)
      seen.push_back({message, wParam, static_cast<int>(static_cast<std::int16_t>(lParam & 0xFFFF)),
                      static_cast<int>(static_cast<std::int16_t>((lParam >> 16) & 0xFFFF))});
    // Counted separately so that a test can tell a button's click from a raw mouse message.
    if (message == platform::kWmCommand) ++commands;
    return Dialog::WindowProc(message, wParam, lParam);
  }
  struct Seen {
    platform::MsgId message;
    // The message's wParam: the mouse buttons held down once the event has happened.
    platform::WParam held;
    int x;
    int y;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  int commands = 0;
};

// Sets a disabled owner-drawn button beside an enabled one, the two cases that the mouse test
// tells apart.
DialogTemplate AreaTemplate() {
  std::vector<DialogTemplate> out;
  EXPECT_TRUE(platform::ParseDialogTemplates("DIALOG 502 160 90\n"
                                             "  CAPTION \"Area\"\n"
                                             "  PUSHBUTTON 3575 10 10 80 60 \"\" DISABLED OWNERDRAW\n"
                                             "  PUSHBUTTON 1004 100 10 43 14 \"Apply\"\n"
                                             "END\n",
                                             out));
  return out.at(0);
}

}  // namespace

TEST_F(DialogTest, TheMouseOverADisabledControlReachesTheDialogAtItsOwnPoint) {
  MouseDialog dialog(loop, AreaTemplate());
  dialog.ShowModeless();
  const platform::Rect area = *dialog.DlgItemRect(3575);
  // A point inside the disabled button, in the dialog's coordinates and not the button's own.
  const int x = area.left + 5, y = area.top + 7;
  using S = MouseDialog::Seen;
  // Off until asked.
  platform::MouseAtDialogPoint(dialog, platform::kWmLButtonDown, x, y);
  platform::MouseAtDialogPoint(dialog, platform::kWmLButtonUp, x, y);
  EXPECT_TRUE(dialog.seen.empty());
  dialog.SetMouseMessages(true);
  platform::MouseAtDialogPoint(dialog, platform::kWmLButtonDown, x, y);
  platform::MouseAtDialogPoint(dialog, platform::kWmMouseMove, x + 3, y, platform::kMkLButton);
  platform::MouseAtDialogPoint(dialog, platform::kWmLButtonUp, x + 3, y);
  // No held button is passed this time, so the move is expected with 0.
  platform::MouseAtDialogPoint(dialog, platform::kWmMouseMove, x + 4, y + 1);
  platform::MouseAtDialogPoint(dialog, platform::kWmRButtonDown, x, y);
  platform::MouseAtDialogPoint(dialog, platform::kWmRButtonUp, x, y);
  // Points stay relative to the dialog although the mouse is over a control. A press carries its
  // own button in the second value, while a release carries 0 because the button is up by then.
  const std::vector<S> expected{{platform::kWmLButtonDown, platform::kMkLButton, x, y},
                                {platform::kWmMouseMove, platform::kMkLButton, x + 3, y},
                                {platform::kWmLButtonUp, 0, x + 3, y},
                                {platform::kWmMouseMove, 0, x + 4, y + 1},
                                {platform::kWmRButtonDown, platform::kMkRButton, x, y},
                                {platform::kWmRButtonUp, 0, x, y}};
  EXPECT_EQ(dialog.seen, expected);
  // An enabled button keeps its click: a command, no mouse message.
  dialog.seen.clear();
  const platform::Rect apply = *dialog.DlgItemRect(1004);
  platform::MouseAtDialogPoint(dialog, platform::kWmLButtonDown, apply.left + 3, apply.top + 3);
  platform::MouseAtDialogPoint(dialog, platform::kWmLButtonUp, apply.left + 3, apply.top + 3);
  EXPECT_TRUE(dialog.seen.empty());
  // Press and release together make one click, so one command arrives. The disabled button's
  // clicks added none.
  EXPECT_EQ(dialog.commands, 1);
}
