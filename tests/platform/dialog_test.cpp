// Dialogs from templates: size, controls by id, modal loop.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/controls_qt.h"
#include "platform/dialog.h"
#include "platform/dialog_qt.h"
#include "support/widgetapp.h"

namespace {

using platform::Dialog;
using platform::DialogTemplate;

// Builds dialogs from template text or from a registered template and checks their pixel layout,
// their access to controls by id and their modal loop. Templates are parsed into a DialogTemplate,
// a Dialog turns that into Qt widgets, and DialogAccess lets a test look at those widgets
// directly. DoModal blocks, so a test that needs to act inside it creates a Later first, whose
// posted message runs the test's steps once the loop turns. The fixture's loop is shared by the
// dialog and the Later and outlives both.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  platform::MessageLoop loop;
};

// Runs a function from the loop once the modal loop is running.
class Later : public platform::MessageTarget {
 public:
  // Posting from the constructor only queues the message; run_ is called when the loop dispatches
  // it, which in these tests happens inside DoModal.
  Later(platform::MessageLoop& loop, std::function<void()> run) : MessageTarget(loop), run_(std::move(run)) {
    loop.PostMessage(Handle(), platform::kWmUser, 0, 0);
  }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam, platform::LParam) override {
    if (message == platform::kWmUser) run_();
    return 0;
  }

 private:
  std::function<void()> run_;
};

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
  // EXPECT_TRUE lets the function go on after a failed parse, and at(0) then throws if nothing was
  // parsed.
  EXPECT_TRUE(platform::ParseDialogTemplates(text, out));
  return out.at(0);
}

TEST_F(DialogTest, BuiltAtThePixelSizeOfItsDialogUnits) {
  const DialogTemplate* t = platform::FindDialogTemplate(7999);
  ASSERT_NE(t, nullptr);
  Dialog dialog(loop, *t);
  const platform::DialogBaseUnits base = dialog.BaseUnits();
  // Only lower bounds are checked, since base units follow the font in use.
  EXPECT_GT(base.x, 2);
  EXPECT_GT(base.y, 6);
  EXPECT_EQ(dialog.ClientWidth(), platform::DialogUnitsToPixelsX(186, base));
  EXPECT_EQ(dialog.ClientHeight(), platform::DialogUnitsToPixelsY(62, base));
  EXPECT_EQ(platform::DialogAccess::Widget(dialog)->windowTitle().toStdString(), "Enter Value");
  // Controls sit at their converted rectangles.
  QWidget* ok = platform::DialogAccess::Item(dialog, platform::kIdOkButton);
  ASSERT_NE(ok, nullptr);
  // The four numbers are edges, not a size: 75 to 125 and 41 to 55 make a button of 50 by 14
  // dialog units.
  const platform::Rect r = platform::DialogUnitsToPixels({75, 41, 125, 55}, base);
  EXPECT_EQ(ok->geometry(), QRect(r.left, r.top, r.Width(), r.Height()));
  EXPECT_EQ(dialog.GetDlgItemText(platform::kIdCancelButton), "Cancel");
}

TEST_F(DialogTest, ControlsAreFoundAndFilledById) {
  Dialog dialog(loop, ProbeTemplate());
  EXPECT_NE(qobject_cast<QLineEdit*>(platform::DialogAccess::Item(dialog, 1000)), nullptr);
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
  // Setting the text of a drop-down list selects the entry with that text, so "cm" must have been
  // added before.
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
  // Ids of the button and key commands in order of arrival, including a refused OK.
  std::vector<int> commands;
  bool initialized = false;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    // Buttons and keys only (code 0), not the edit field's notifications.
    if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
      const int id = platform::CommandIdOf(wParam);
      commands.push_back(id);
      // Returning here keeps the command from Dialog::WindowProc, which would otherwise end the
      // modal loop. An empty field is the only thing refused; the text is not checked for being a
      // number.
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
  // The Later must exist before DoModal, which does not return until something ends its loop.
  Later click(loop, [&] { EXPECT_TRUE(dialog.ClickButton(platform::kIdOkButton)); });
  EXPECT_EQ(dialog.DoModal(), platform::kIdOkButton);
  EXPECT_FALSE(dialog.IsVisible());
  // Depth 0 shows that the modal loop was left as well as the dialog hidden.
  EXPECT_EQ(loop.ModalDepth(), 0);
}

TEST_F(DialogTest, OwnHandlerDecidesAndEscapeCancels) {
  NumberDialog dialog(loop, ProbeTemplate());
  // Everything in this function runs while DoModal is still on the stack, so the dialog can be
  // checked open between the steps.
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
  // Apply, the refused OK and the cancel from reject() are recorded. The click on the disabled
  // Apply adds nothing, so 1004 appears once.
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
  // The wrappers do not own the widgets. Once these are deleted, reading gives an empty text,
  // writing does nothing and AddString reports -1.
  delete edit;
  delete combo;
  EXPECT_EQ(text.GetText(), "");
  text.SetText("x");
  EXPECT_EQ(field.AddString("Layer 2"), -1);
}

}  // namespace
