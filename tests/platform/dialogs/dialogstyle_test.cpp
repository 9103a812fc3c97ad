// Style words on template control lines, and the template checker the
// dialog tests use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_qt.h"
#include "support/templatecheck.h"
#include "support/widgetapp.h"

namespace {

using platform::ComboStyle;
using platform::ControlKind;
using platform::ResourceError;

platform::DialogTemplate ParseOne(const std::string& controlLines) {
  std::vector<platform::DialogTemplate> out;
  ResourceError error;
  EXPECT_TRUE(platform::ParseDialogTemplates("DIALOG 500 100 40\n" + controlLines + "END\n", out, &error))
      << "line " << error.line << ": " << error.message;
  return out.empty() ? platform::DialogTemplate{} : out[0];
}

TEST(DialogStyleWordsTest, WordsAfterTheTextOrTheRectangleSetTheirStyles) {
  // Style words follow the text on controls that have one and the rectangle on those that do not.
  // The second line writes dropdown in small letters to show that the case of a word does not
  // matter.
  const auto t = ParseOne(
      "COMBOBOX 1001 5 5 40 60 DROPDOWNLIST TABSTOP\n"
      "COMBOBOX 1002 5 20 40 60 dropdown READONLY\n"
      "RADIOBUTTON 1003 50 5 40 10 \"&One\" GROUP TABSTOP\n"
      "RADIOBUTTON 1004 50 15 40 10 \"&Two\" HIDDEN DISABLED\n"
      "PUSHBUTTON 1005 50 25 20 12 \"Go\" OWNERDRAW DEFAULT\n"
      "EDITTEXT 1006 5 30 40 8\n");
  // Stops the test when a control is missing, since the lines below index up to 5.
  ASSERT_EQ(t.controls.size(), 6u);
  EXPECT_EQ(t.controls[0].style.combo, ComboStyle::kDropDownList);
  EXPECT_TRUE(t.controls[0].style.tabStop);
  EXPECT_EQ(t.controls[1].style.combo, ComboStyle::kDropDown);
  EXPECT_TRUE(t.controls[1].style.readOnly);
  // The ampersand of the mnemonic stays in the parsed text; the parser does not strip it.
  EXPECT_EQ(t.controls[2].text, "&One");
  EXPECT_TRUE(t.controls[2].style.groupStart);
  EXPECT_TRUE(t.controls[3].style.hidden);
  EXPECT_TRUE(t.controls[3].style.disabled);
  // GROUP marks only the control it stands on. It does not carry over from 1003 to the next radio
  // button.
  EXPECT_FALSE(t.controls[3].style.groupStart);
  EXPECT_TRUE(t.controls[4].style.ownerDraw);
  // A plain PUSHBUTTON with the word DEFAULT counts as a default button, as one written
  // DEFPUSHBUTTON would be expected to by its kind.
  EXPECT_TRUE(t.controls[4].IsDefaultButton());
  // A line without words must equal a style made with its default values, so the parser adds
  // nothing of its own.
  EXPECT_EQ(t.controls[5].style, platform::DialogControlStyle{});
  EXPECT_FALSE(t.controls[5].IsDefaultButton());
  // Written back in the fixed order, whatever order the line used.
  EXPECT_EQ(platform::ControlStyleWords(t.controls[1].style), "READONLY DROPDOWN");
  EXPECT_EQ(platform::ControlStyleWords(t.controls[4].style), "OWNERDRAW DEFAULT");
}

TEST(DialogStyleWordsTest, FaultyWordsAreRefusedWithTheirLine) {
  struct Case {
    const char* line;
    const char* fault;
  };
  // Each line has one fault: an unknown word, a repeated one, two that exclude each other, a word
  // its control cannot take, or a text that comes too late. The message names the word at which
  // reading failed, so for DROPDOWN DROPDOWNLIST it is the second.
  const Case cases[] = {
      {"EDITTEXT 1000 5 5 40 8 BOLD", "unknown style word BOLD"},
      {"EDITTEXT 1000 5 5 40 8 HIDDEN HIDDEN", "style HIDDEN given twice"},
      {"COMBOBOX 1000 5 5 40 60 DROPDOWN DROPDOWNLIST", "style DROPDOWNLIST: one combo style only"},
      {"EDITTEXT 1000 5 5 40 8 DROPDOWN", "style DROPDOWN needs a combo box"},
      {"CHECKBOX 1000 5 5 40 8 \"a\" READONLY", "style READONLY needs an edit or a combo box"},
      {"LTEXT 1000 5 5 40 8 \"a\" OWNERDRAW", "style OWNERDRAW needs a button, a list box, a combo box or a tab control"},
      {"CHECKBOX 1000 5 5 40 8 \"a\" DEFAULT", "style DEFAULT needs a push button"},
      {"COMBOBOX 1000 5 5 40 60 MULTILINE", "style MULTILINE needs an edit"},
      {"COMBOBOX 1000 5 5 40 60 MULTISEL", "style MULTISEL needs a list box"},
      {"PUSHBUTTON 1000 5 5 40 8 GROUP \"a\"", "control text must come right after the rectangle"},
  };
  for (const Case& c : cases) {
    std::vector<platform::DialogTemplate> out;
    ResourceError error;
    EXPECT_FALSE(platform::ParseDialogTemplates(std::string("DIALOG 1 100 40\nLTEXT -1 0 0 5 5\n") + c.line + "\nEND\n",
                                                out, &error))
        << c.line;
    EXPECT_EQ(error.line, 3) << c.line;
    EXPECT_EQ(error.message, c.fault) << c.line;
    EXPECT_TRUE(out.empty());
  }
}

// Keeps the id of every command, whatever its origin, and passes the message on so that the
// default handling still runs.
class CommandsSeen : public platform::Dialog {
 public:
  using platform::Dialog::Dialog;
  std::vector<int> commands;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmCommand) commands.push_back(platform::CommandIdOf(wParam));
    return platform::Dialog::WindowProc(message, wParam, lParam);
  }
};

TEST(DialogStyleWordsTest, TheDialogBuildsItsControlsInTheirStyles) {
  HALV_REQUIRE_WIDGETS();
  // The lines for 1011 and 1012 follow each other with nothing between them, so only the word
  // GROUP on 1012 can part the two runs.
  const auto t = ParseOne(
      "EDITTEXT 1000 5 2 40 11 READONLY\n"
      "COMBOBOX 1001 50 2 40 60 DROPDOWN\n"
      "COMBOBOX 1002 50 16 40 60 DROPDOWNLIST\n"
      "RADIOBUTTON 1010 5 16 20 8 \"A\"\n"
      "RADIOBUTTON 1011 25 16 20 8 \"B\"\n"
      "RADIOBUTTON 1012 5 26 20 8 \"C\" GROUP\n"
      "CHECKBOX 1020 95 2 5 8 \"x\" HIDDEN\n"
      "CHECKBOX 1021 95 12 5 8 \"y\" DISABLED\n"
      "PUSHBUTTON 1030 95 24 5 12 \"Go\" DEFAULT\n");
  platform::MessageLoop loop;
  CommandsSeen dialog(loop, t);
  auto* edit = qobject_cast<QLineEdit*>(platform::DialogAccess::Item(dialog, 1000));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isReadOnly());
  auto* typed = qobject_cast<QComboBox*>(platform::DialogAccess::Item(dialog, 1001));
  auto* picked = qobject_cast<QComboBox*>(platform::DialogAccess::Item(dialog, 1002));
  ASSERT_TRUE(typed && picked);
  // DROPDOWN makes a combo box that can be typed into, while DROPDOWNLIST only lets the user pick
  // an entry.
  EXPECT_TRUE(typed->isEditable());
  EXPECT_FALSE(picked->isEditable());
  // The closed field, not the dropped list, is the control's height.
  EXPECT_EQ(typed->height(), platform::DialogUnitsToPixelsY(platform::kClosedComboBoxHeight, dialog.BaseUnits()));
  // GROUP parts two runs of radio buttons that touch.
  dialog.CheckDlgButton(1010, true);
  // 1012 starts a new run, so checking it leaves 1010 checked. Checking 1011 next clears 1010, its
  // neighbour in the first run, and leaves 1012 as it was.
  dialog.CheckDlgButton(1012, true);
  EXPECT_TRUE(dialog.IsDlgButtonChecked(1010));
  dialog.CheckDlgButton(1011, true);
  EXPECT_FALSE(dialog.IsDlgButtonChecked(1010));
  EXPECT_TRUE(dialog.IsDlgButtonChecked(1012));
  EXPECT_FALSE(dialog.IsDlgItemShown(1020));
  EXPECT_FALSE(dialog.IsDlgItemEnabled(1021));
  // DEFAULT makes Enter press that button rather than end the dialog.
  dialog.ShowModeless();
  // The key is sent to the dialog's own widget and not to a control, so the choice of button is
  // left to the dialog's handling of Enter.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(platform::DialogAccess::Widget(dialog), &enter);
  // The list is never cleared, so this also shows that the CheckDlgButton calls above sent no
  // command, and that Enter sent the button's id once and nothing else.
  EXPECT_EQ(dialog.commands, (std::vector<int>{1030}));
}

// A multi-line edit: Enter starts a new line there instead of ending the
// dialog, its lines end in carriage return and line feed, and it tells its
// changes; an editable combo box tells its typed changes and its focus.
TEST(DialogStyleWordsTest, AMultiLineEditKeepsItsLinesAndTheComboTellsItsTyping) {
  HALV_REQUIRE_WIDGETS();
  const auto t = ParseOne(
      "EDITTEXT 1000 5 2 60 30 MULTILINE\n"
      "COMBOBOX 1001 70 2 25 60 DROPDOWN\n");
  EXPECT_EQ(platform::ControlStyleWords(t.controls[0].style), "MULTILINE");
  platform::MessageLoop loop;
  // Unlike a recorder that drops commands with origin zero, this one keeps them all. That is why
  // the checks below look for one pair in the list and do not compare the whole of it.
  struct Seen : platform::Dialog {
    using platform::Dialog::Dialog;
    std::vector<std::pair<int, int>> notes;
    platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
      if (message == platform::kWmCommand) notes.emplace_back(platform::CommandIdOf(wParam), platform::CommandOriginOf(wParam));
      return platform::Dialog::WindowProc(message, wParam, lParam);
    }
  } dialog(loop, t);
  // A dialog has to be asked for these notifications. Without this call the test could not count
  // on the change codes it looks for below.
  dialog.SetControlNotifications(true);
  // The text goes in with carriage return and line feed and must come back the same, whatever line
  // ends the widget uses inside.
  dialog.SetDlgItemText(1000, "one\r\ntwo");
  EXPECT_EQ(dialog.GetDlgItemText(1000), "one\r\ntwo");
  dialog.ShowModeless();
  ASSERT_TRUE(dialog.SetFocusToDlgItem(1000));
  QWidget* lines = platform::DialogAccess::Item(dialog, 1000);
  ASSERT_NE(lines, nullptr);
  // Setting the text and moving the focus may already have left notes. They are dropped so that
  // the change found below can only come from Enter.
  dialog.notes.clear();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(lines, &enter);
  EXPECT_NE(std::find(dialog.notes.begin(), dialog.notes.end(), std::pair<int, int>{1000, platform::kEnChange}),
            dialog.notes.end());
  const std::string after = dialog.GetDlgItemText(1000);
  // "one\r\ntwo" holds one line feed and Enter adds another, which makes 2 wherever the caret
  // stood. Had Enter been taken as OK, the count would still be 1.
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 2) << "a new line, not OK: " << after;
  dialog.notes.clear();
  auto* combo = qobject_cast<QComboBox*>(platform::DialogAccess::Item(dialog, 1001));
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(dialog.SetFocusToDlgItem(1001));
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // An editable QComboBox takes its typing in an inner line edit, so the key goes there. The note
  // must still carry the combo box's id, 1001, and its own edit-change code, not an edit field's.
  QCoreApplication::sendEvent(combo->lineEdit(), &key);
  EXPECT_NE(std::find(dialog.notes.begin(), dialog.notes.end(), std::pair<int, int>{1001, platform::kCbnEditChange}),
            dialog.notes.end());
}

// A label's mnemonic belongs to the next control that takes the focus (the
// label shows it underlined then, not as an ampersand). A label without a
// mnemonic has no buddy.
TEST(DialogStyleWordsTest, ALabelsMnemonicLeadsToTheNextControl) {
  HALV_REQUIRE_WIDGETS();
  const auto t = ParseOne(
      "LTEXT 1000 5 4 20 8 \"&Depth:\"\n"
      "EDITTEXT 1001 30 2 40 11\n"
      "LTEXT 1002 5 18 20 8 \"Plain\"\n"
      "LTEXT 1003 5 30 20 8 \"&Width:\"\n"
      "LTEXT 1004 30 30 20 8 \"mm\"\n"
      "EDITTEXT 1005 55 28 30 11\n");
  platform::MessageLoop loop;
  CommandsSeen dialog(loop, t);
  // Gives null when the control is not a QLabel, so the labels whose buddies are read below are
  // checked first.
  const auto label = [&](int id) { return qobject_cast<QLabel*>(platform::DialogAccess::Item(dialog, id)); };
  ASSERT_TRUE(label(1000) && label(1002) && label(1003));
  EXPECT_EQ(label(1000)->buddy(), platform::DialogAccess::Item(dialog, 1001));
  EXPECT_EQ(label(1002)->buddy(), nullptr);
  // The search starts at 1003 and passes 1004, a label that cannot take the focus, to reach the
  // edit 1005.
  EXPECT_EQ(label(1003)->buddy(), platform::DialogAccess::Item(dialog, 1005)) << "past a label between them";
  EXPECT_EQ(dialog.GetDlgItemText(1000), "&Depth:") << "the text stays as the template gives it";
}

TEST(TemplateCheckTest, AcceptsAMatchingTemplateAndNamesEachMismatch) {
  const auto t = ParseOne(
      "CAPTION \"Probe\"\n"
      "LTEXT -1 5 5 30 8 \"&Size:\"\n"
      "EDITTEXT 1000 40 5 40 8 TABSTOP\n"
      "DEFPUSHBUTTON 1 5 20 30 14 \"OK\"\n");
  // The controls are listed in another order than in the template, where the label comes before
  // the edit, so a match must not depend on order. Entries that leave out the style words stand
  // for controls without any. The expectation holds no rectangles for the controls.
  const testsupport::ExpectedTemplate good{500, 100, 40, "Probe",
                                           {{ControlKind::kEditText, 1000, "", "TABSTOP"},
                                            {ControlKind::kLeftText, -1, "&Size:"},
                                            {ControlKind::kDefPushButton, 1, "OK"}}};
  EXPECT_TRUE(testsupport::TemplateMatches(t, good));

  struct Case {
    const char* what;
    testsupport::ExpectedTemplate expected;
    const char* fault;
  };
  // Works on a copy of the matching expectation and changes one thing in it, so each case can fail
  // for one reason only.
  auto changed = [&](auto change) {
    testsupport::ExpectedTemplate e = good;
    change(e);
    return e;
  };
  // The indexes follow the order of the expectation, not of the template: 0 is the edit, 1 the
  // label and 2 the OK button. A control with a changed field is reported either as the template
  // has it or as the expectation wanted it, and the fault texts pin which.
  const Case cases[] = {
      {"size", changed([](auto& e) { e.height = 41; }), "size 100 x 40, expected 100 x 41"},
      {"caption", changed([](auto& e) { e.caption = "Other"; }), "caption \"Probe\""},
      {"kind", changed([](auto& e) { e.controls[2].kind = ControlKind::kPushButton; }), "control DEFPUSHBUTTON 1"},
      {"style", changed([](auto& e) { e.controls[0].styleWords = ""; }), "control EDITTEXT 1000 \"\" TABSTOP"},
      {"label", changed([](auto& e) { e.controls[1].text = "Size:"; }), "missing control LTEXT -1 \"Size:\""},
      {"missing", changed([](auto& e) { e.controls.push_back({ControlKind::kCheckBox, 1001, "a"}); }),
       "missing control CHECKBOX 1001"},
      {"unlisted", changed([](auto& e) { e.controls.erase(e.controls.begin()); }), "unlisted control EDITTEXT 1000"},
  };
  for (const Case& c : cases) {
    const auto result = testsupport::TemplateMatches(t, c.expected);
    EXPECT_FALSE(result) << c.what;
    // Only a part of the message is looked for, so the text around it may change without breaking
    // the test.
    EXPECT_NE(std::string(result.message()).find(c.fault), std::string::npos) << c.what << ": " << result.message();
  }
}

TEST(TemplateCheckTest, AControlBeyondTheClientAreaFails) {
  // A strip 14 units high with an edit reaching 16.
  const auto t = ParseOne("EDITTEXT 1000 40 4 40 12\n");
  platform::DialogTemplate strip = t;
  // Only the height differs from the template that passes. The edit reaches 40 + 40 = 80 of 100
  // units across, so the width cannot be what makes the check fail.
  strip.height = 14;
  EXPECT_TRUE(testsupport::ControlsFitTemplate(t));
  const auto result = testsupport::ControlsFitTemplate(strip);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("EDITTEXT 1000"), std::string::npos) << result.message();
}

TEST(TemplateCheckTest, EveryCompiledInControlFitsItsTemplate) {
  // Checked first, so that the fit is judged on templates that were read without a reported
  // problem.
  ASSERT_EQ(platform::DialogTemplateProblems(), "");
  for (const auto& t : platform::BuiltInDialogTemplates()) EXPECT_TRUE(testsupport::ControlsFitTemplate(t));
}

// Templates are read one at a time when asked for; each must come out as
// the reading of the whole text gives it, found by its number or its name.
TEST(TemplateCheckTest, EachTemplateFoundAloneReadsAsInTheWholeText) {
  ASSERT_EQ(platform::DialogTemplateProblems(), "");
  const auto sameRect = [](const platform::Rect& a, const platform::Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  for (const auto& whole : platform::BuiltInDialogTemplates()) {
    // A template with a name is looked up by that name and any other by its number, so both ways
    // of finding one are covered as far as the built-in templates use them.
    const auto find = [&] {
      return whole.name.empty() ? platform::FindDialogTemplate(whole.id) : platform::FindDialogTemplate(whole.name);
    };
    const platform::DialogTemplate* alone = find();
    SCOPED_TRACE(whole.name.empty() ? std::to_string(whole.id) : whole.name);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->id, whole.id);
    EXPECT_EQ(alone->name, whole.name);
    EXPECT_EQ(alone->width, whole.width);
    EXPECT_EQ(alone->height, whole.height);
    EXPECT_EQ(alone->caption, whole.caption);
    EXPECT_EQ(alone->fontPoints, whole.fontPoints);
    EXPECT_EQ(alone->fontFace, whole.fontFace);
    // The loop below indexes both lists by the size of one, so differing sizes must stop the test
    // here.
    ASSERT_EQ(alone->controls.size(), whole.controls.size());
    for (std::size_t i = 0; i < whole.controls.size(); ++i) {
      const auto& a = alone->controls[i];
      const auto& w = whole.controls[i];
      EXPECT_TRUE(a.kind == w.kind && a.id == w.id && sameRect(a.rect, w.rect) && a.text == w.text &&
                  a.style == w.style)
          << "control " << i;
    }
    // This compares pointers, not contents: a second look-up must return the very same object and
    // not a fresh reading of it.
    EXPECT_EQ(find(), alone) << "asked again, the same template";
  }
  // An unknown number and an unknown name are both answered with null, so a caller has to check
  // before using the result.
  EXPECT_EQ(platform::FindDialogTemplate(65535), nullptr);
  EXPECT_EQ(platform::FindDialogTemplate("NO SUCH TEMPLATE"), nullptr);
}

}  // namespace
