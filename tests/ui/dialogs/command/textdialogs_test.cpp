// The option boxes of Text 2-D, Text 3-D, Attribute and Text Arc: their
// templates, the text shown and typed in both forms and read back into the
// current text, the history of texts, the Font/Text Size box per command
// (sizes in drawing units, the geographic angle, Text Arc's vertical
// scale), a text too long for its field, and Text Insert's ready-made texts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/optionboxes.h"
#include "platform/dialogs/dialoginput.h"
#include "platform/memory/memory.h"
#include "support/recordingmessagebox.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/textblockdialogs.h"
#include "ui/dialogs/command/textdialogs.h"
#include "platform/draw/fonts.h"

namespace {

using testsupport::OptionBoxTest;

constexpr std::uint16_t kCmdText2D = 10110;
constexpr std::uint16_t kCmdText3D = 10113;
constexpr std::uint16_t kCmdAttribute = 10114;
constexpr std::uint16_t kCmdTextArc = 10472;
constexpr std::uint16_t kCmdSameAsText = 10490;
constexpr std::uint16_t kCmdSameAsTextArc = 10491;
constexpr std::uint16_t kCmdTextBlock = 10539;
constexpr std::uint16_t kTextStripTemplate = 8030;
constexpr std::uint16_t kTextFullTemplate = 8206;

constexpr int kTextCombo = 3014;
constexpr int kFontButton = 3654;
constexpr int kSameAsButton = 3652;
constexpr int kStyleList = 3204;
constexpr int kAlignList = 3203;
constexpr int kSizeField = 3015;
constexpr int kAngleField = 3016;
constexpr int kScaleField = 3017;
constexpr int kVectorFormCheck = 3622;

// Second drawing unit of the tests. A text size is stored as the typed number times the unit, so 5
// typed at this unit is stored as 500.
constexpr double kHundredthUnit = 100.0;

// One way of opening a box: strip or full, flat or 3-D drawing, and the drawing unit. Tests that
// need a single form write it as a braced list in this order, so {false, true, 1.0} is a full box
// in a flat drawing at unit 1.
struct FormCase {
  bool strip;
  bool flat;
  double drawingUnit;
};
// Names the form in failure traces. A strip in a 3-D drawing at unit 100 reads "strip, 3-D, unit
// 100.000000", since std::to_string writes six decimals.
std::string Describe(const FormCase& f) {
  return std::string(f.strip ? "strip" : "full") + (f.flat ? ", 2-D" : ", 3-D") + ", unit " +
         std::to_string(f.drawingUnit);
}
// Builds the eight combinations of two forms, two kinds of drawing and two units.
std::vector<FormCase> EveryForm() {
  std::vector<FormCase> forms;
  for (const bool strip : {true, false})
    for (const bool flat : {true, false})
      for (const double unit : {1.0, kHundredthUnit}) forms.push_back({strip, flat, unit});
  return forms;
}

// Adds to the option box fixture a history that starts empty, a way to open a box in a given form,
// and typing through key input. The tests use it to follow a text from the combo to the
// application, the document and the history.
class TextDialogsTest : public OptionBoxTest {
 protected:
  // The early return is needed because a skip in the base only ends the base function, and
  // ClearHistory would otherwise still reach for the application's text list.
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
    ClearHistory();
  }
  // Sets the drawing kind and the unit first, because the box is built from them. The result is
  // null both when no box opens and when the box is of another class, so callers check it before
  // use.
  CTextBoxBase* StartIn(std::uint16_t id, const FormCase& form) {
    doc.m_n2DDrawing = form.flat ? 1 : 0;
    doc.m_dDrawingUnit = form.drawingUnit;
    return dynamic_cast<CTextBoxBase*>(Start(id, form.strip));
  }
  void ClearHistory() {
    // The list lives in a memory block that has to be locked for access; the guard holds the lock
    // until the function returns. When the lock gives no pointer, the block is left as it is.
    platform::MemLockGuard<std::uint8_t> block(app().m_hTextList.get());
    if (block) std::memset(block.get(), 0, CHALVApp::kTextListBytes);
  }
  // Takes the texts oldest first, since each one is filed behind the ones before it. {"one",
  // "ABC", "two"} therefore makes "two" the newest entry.
  void FillHistory(const std::vector<std::string>& texts) {
    ClearHistory();
    for (const std::string& t : texts) RememberTypedText(app(), t, false);
  }
  // Into the combo's field as a user types, over its selected text.
  static void TypeText(CCommandOptionDialog* box, const std::string& text) {
    // The window must be active and the combo focused before keys are sent, and its text selected
    // so that the keys replace it instead of adding to it. A failed ASSERT_TRUE leaves only this
    // helper, so the calling test goes on and fails at its own checks.
    platform::Dialog& window = Window(box);
    platform::ActivateDialog(window);
    ASSERT_TRUE(window.SetFocusToDlgItem(kTextCombo));
    window.SelectDlgItemText(kTextCombo);
    platform::TypeKeys(window, text);
  }
  // Runs what the boxes queued for themselves (the sub-box's closed command).
  void Pump() {
    platform::Message m;
    // Handles messages until the queue is empty, including those posted while others are being
    // handled. The limit of 1000 ends the loop if messages keep producing new ones.
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      app().m_messageLoop.DispatchMessage(m);
  }
};

// Every template: size, caption, each control's id, kind, label and styles.
TEST(TextDialogsTemplates, EveryTemplateHasItsControls) {
  using K = platform::ControlKind;
  using testsupport::ExpectedTemplate;
  // The full form has captions on its buttons and a label before the combo.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      kTextFullTemplate, 241, 53, "Text",
      {{K::kLeftText, -1, "&Text:"},
       {K::kComboBox, kTextCombo, "", "TABSTOP DROPDOWN"},
       {K::kPushButton, 3654, "&Font/Text Size", "TABSTOP"},
       {K::kPushButton, 3653, "&Insert", "TABSTOP"},
       {K::kPushButton, 3652, "&Same As", "TABSTOP"}}}));
  // The strip form drops the label and draws its three buttons itself, so their captions are
  // empty. The ids are those of the full form, which lets one box class and one set of checks
  // serve both.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      kTextStripTemplate, 358, 16, "",
      {{K::kComboBox, kTextCombo, "", "TABSTOP DROPDOWN"},
       {K::kPushButton, 3654, "", "TABSTOP OWNERDRAW"},
       {K::kPushButton, 3653, "", "TABSTOP OWNERDRAW"},
       {K::kPushButton, 3652, "", "TABSTOP OWNERDRAW"}}}));
  // The vector form check starts out disabled in the template, so the box has to enable it for the
  // commands that use it; the size test below expects that for Text 3-D and Text Arc. Size and
  // vertical scale are both present, and the box shows one of the two.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      CTextOptionDialog::kTemplate, 103, 108, "Text Option",
      {{K::kLeftText, -1, "&Font:"},
       {K::kComboBox, 3202, "", "TABSTOP DROPDOWNLIST"},
       {K::kLeftText, -1, "S&tyle:"},
       {K::kComboBox, kStyleList, "", "TABSTOP DROPDOWNLIST"},
       {K::kLeftText, 4088, "A&lign:"},
       {K::kComboBox, kAlignList, "", "TABSTOP DROPDOWNLIST"},
       {K::kLeftText, 4086, "&Size:"},
       {K::kEditText, kSizeField, "", "TABSTOP"},
       {K::kLeftText, 4087, "&Angle:"},
       {K::kEditText, kAngleField, "", "TABSTOP"},
       {K::kCheckBox, kVectorFormCheck, "Save in &Vector Form", "DISABLED TABSTOP"},
       {K::kLeftText, 4085, "&Vscale"},
       {K::kEditText, kScaleField, "", "TABSTOP"}}}));
  // The five radio buttons form one group, with GROUP on the first only. Their order from 0
  // matches the kinds passed to TextInsertItems at the end of the file: 2 gives times and 3 gives
  // drawing names.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      CTextInsertDialog::kTemplate, 252, 137, "Text Insert",
      {{K::kListBox, 4299, "", "TABSTOP"},
       {K::kRadioButton, 4310, "&Short Date", "GROUP TABSTOP"},
       {K::kRadioButton, 4311, "&Long Date"},
       {K::kRadioButton, 4312, "&Time"},
       {K::kRadioButton, 4313, "&Drawing Name"},
       {K::kRadioButton, 4314, "&Others"},
       {K::kDefPushButton, 1, "OK", "TABSTOP"},
       {K::kPushButton, 2, "Cancel", "TABSTOP"}}}));
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8029, 205, 53, "Text Content Edit",
      {{K::kLeftText, 3124, "Text:"},
       {K::kEditText, 3125, "", "TABSTOP"},
       {K::kDefPushButton, 1, "OK", "TABSTOP"},
       {K::kPushButton, 2, "Cancel", "TABSTOP"}}}));
  // The text field is multi-line, which is why Enter starts a new line in it. The font and Same As
  // buttons have the ids they have in the other text boxes.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      CTextBlockDialog::kTemplate, 364, 98, "Text Block",
      {{K::kLeftText, -1, "Text"},
       {K::kEditText, CTextBlockDialog::kTextField, "", "TABSTOP MULTILINE"},
       {K::kLeftText, -1, "Line Spacing:"},
       {K::kEditText, CTextBlockDialog::kSpacingField, "", "TABSTOP"},
       {K::kPushButton, 3654, "", "OWNERDRAW TABSTOP"},
       {K::kPushButton, 3652, "", "OWNERDRAW TABSTOP"}}}));
}

// Four commands in eight forms make 32 openings. Each follows the text all the way: from the
// application into the combo, from the keys back into the application, and into the text the
// document holds for the command.
TEST_F(TextDialogsTest, EveryTextCommandShowsTheCurrentTextAndReadsTheTypedOneBack) {
  struct CommandCase {
    std::uint16_t id;
    std::uint16_t sameAs;
  };
  // The first three commands share one Same As command and Text Arc has its own, so the expected
  // command is kept beside the id.
  for (const CommandCase c : {CommandCase{kCmdText2D, kCmdSameAsText}, CommandCase{kCmdText3D, kCmdSameAsText},
                              CommandCase{kCmdAttribute, kCmdSameAsText}, CommandCase{kCmdTextArc, kCmdSameAsTextArc}}) {
    for (const FormCase& form : EveryForm()) {
      SCOPED_TRACE(std::to_string(c.id) + ", " + Describe(form));
      // Set again for each pass, because the read-back of the pass before left "Wall height" as
      // the current text.
      app().SetPulloutText("Before");
      CTextBoxBase* box = StartIn(c.id, form);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTemplate, form.strip ? kTextStripTemplate : kTextFullTemplate);
      EXPECT_EQ(Window(box).GetDlgItemText(kTextCombo), "Before");
      TypeText(box, "Wall height");
      EXPECT_EQ(Read(), 1);
      EXPECT_EQ(app().GetPulloutText(), "Wall height");
      std::string stacked;
      doc.GetCommandText(stacked);
      EXPECT_EQ(stacked, "Wall height");
      // Same As hands the pick to the main frame.
      TakePostedCommands();
      EXPECT_TRUE(Window(box).ClickButton(kSameAsButton));
      // Comparing the whole list checks both that the right command was posted and that nothing
      // else was posted with it.
      EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{c.sameAs});
    }
  }
}

// A text longer than the field keeps the one the command had, with the
// message of too long a text.
TEST_F(TextDialogsTest, ATextTooLongIsRefusedAndTheStackedTextComesBack) {
  app().SetPulloutText("kept");
  CTextBoxBase* box = StartIn(kCmdText2D, {false, true, 1.0});
  ASSERT_NE(box, nullptr);
  // This accepted read-back gives the command a text to return to. The refusal below must bring
  // back exactly this one.
  ASSERT_EQ(Read(), 1);
  Window(box).SetDlgItemText(kTextCombo, std::string(300, 'x'));
  testsupport::RecordingMessageBox messages;
  // 300 characters exceed the limit of 255, so the read-back reports 0, and neither the field nor
  // the current text keeps any part of the long entry.
  EXPECT_EQ(Read(), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Please enter no more than 255 characters.");
  EXPECT_EQ(Window(box).GetDlgItemText(kTextCombo), "kept");
  EXPECT_EQ(app().GetPulloutText(), "kept");
}

// The history: the combo lists it newest first; closing the box files the
// text (the text box ignoring case, the text arc box exactly); a full
// history drops its oldest entry.
TEST_F(TextDialogsTest, TheHistoryFilesTheTextWhenTheBoxCloses) {
  // The entries differ from the text typed later only by case in "ABC", which separates the two
  // ways of comparing. The text box treats "abc" as the same text, so "ABC" goes and "abc" is
  // filed last: one, two, abc.
  FillHistory({"one", "ABC", "two"});
  app().SetPulloutText("");
  CTextBoxBase* box = StartIn(kCmdText2D, {true, true, 1.0});
  ASSERT_NE(box, nullptr);
  // The combo lists the history in the opposite order to TextHistoryEntries, which returns the
  // oldest entry first.
  EXPECT_EQ(box->ComboItems(), (std::vector<std::string>{"two", "ABC", "one"}));
  EXPECT_EQ(Window(box).GetDlgItemText(kTextCombo), "two") << "an empty text takes the newest entry";
  TypeText(box, "abc");
  ASSERT_EQ(Read(), 1);
  // Destroying the box is what files the text; the read-back before it only made the text current.
  // The pointer must not be used after this, and box is assigned anew below.
  doc.DestroyOptionBox(0);
  EXPECT_EQ(TextHistoryEntries(app()), (std::vector<std::string>{"one", "two", "abc"}));

  // The same history and the same typed text with Text Arc. Compared exactly, "abc" is a new text,
  // so "ABC" stays and the list grows to four.
  FillHistory({"one", "ABC", "two"});
  box = StartIn(kCmdTextArc, {true, true, 1.0});
  ASSERT_NE(box, nullptr);
  TypeText(box, "abc");
  ASSERT_EQ(Read(), 1);
  doc.DestroyOptionBox(0);
  EXPECT_EQ(TextHistoryEntries(app()), (std::vector<std::string>{"one", "ABC", "two", "abc"}));

  // Twenty entries, t0 to t19, fill the history. Filing one more pushes out t0, so the size stays
  // 20, the front becomes t1 and the new text stands last.
  std::vector<std::string> full;
  for (int i = 0; i < 20; ++i) full.push_back("t" + std::to_string(i));
  FillHistory(full);
  RememberTypedText(app(), "new", true);
  const std::vector<std::string> after = TextHistoryEntries(app());
  ASSERT_EQ(after.size(), 20u);
  EXPECT_EQ(after.front(), "t1");
  EXPECT_EQ(after.back(), "new");
}

// Font/Text Size per command: what it shows and what it stores, OK and
// Cancel alike.
TEST_F(TextDialogsTest, FontAndTextSizeShowsAndStoresTheCommandsSettings) {
  // What the sub-box offers for one command. The same flags decide what is typed and what must be
  // stored: a value whose control is hidden or disabled has to keep the setting from before.
  struct SizeCase {
    std::uint16_t id;
    bool sizeShown;
    bool angleEnabled;
    bool vectorFormEnabled;
    bool alignEnabled;
  };
  const SizeCase cases[] = {
      {kCmdText2D, true, true, false, true},
      {kCmdText3D, true, true, true, true},
      {kCmdAttribute, true, false, false, true},
      {kCmdTextArc, false, false, true, false},
  };
  for (const SizeCase& c : cases) {
    for (const double unit : {1.0, kHundredthUnit}) {
      for (const bool ok : {true, false}) {
        SCOPED_TRACE(std::to_string(c.id) + ", unit " + std::to_string(unit) + (ok ? ", OK" : ", Cancel"));
        // Stored in drawing units, so the field reads "8.00" at either unit: 8 at unit 1 and 800
        // at unit 100. The settings are written anew each pass because the pass before changed
        // them.
        app().m_dDefTextSize = 8.0 * unit;
        app().m_dDefTextAngle = 10.0;
        app().m_dDefTextVScale = 1.5;
        app().m_nDefTextAlign = 0;
        CTextBoxBase* box = StartIn(c.id, {false, true, unit});
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(Window(box).ClickButton(kFontButton));
        ASSERT_NE(box->textOption, nullptr);
        // This reference is good only until Pump runs below, which deletes the sub-box and its
        // window. Later checks go to the application and the document instead.
        platform::Dialog& sub = *box->textOption->Window();
        EXPECT_EQ(sub.IsDlgItemShown(kSizeField), c.sizeShown);
        // The two fields take turns: the vertical scale is visible exactly when the size is not,
        // which is the case for Text Arc alone.
        EXPECT_EQ(sub.IsDlgItemShown(kScaleField), !c.sizeShown);
        EXPECT_EQ(sub.IsDlgItemEnabled(kAngleField), c.angleEnabled);
        EXPECT_EQ(sub.IsDlgItemEnabled(kVectorFormCheck), c.vectorFormEnabled);
        EXPECT_EQ(sub.IsDlgItemEnabled(kAlignList), c.alignEnabled);
        if (c.sizeShown) {
          EXPECT_EQ(sub.GetDlgItemText(kSizeField), "8.00");
          sub.SetDlgItemText(kSizeField, "5");
        } else {
          EXPECT_EQ(sub.GetDlgItemText(kScaleField), "1.50");
          sub.SetDlgItemText(kScaleField, "2");
        }
        if (c.angleEnabled) {
          EXPECT_EQ(sub.GetDlgItemText(kAngleField), "10");
          sub.SetDlgItemText(kAngleField, "30");
        }
        // Selects an entry by code even where the list is disabled. For Text Arc the stored
        // alignment must nevertheless stay 0, so the box may not simply copy the selection.
        sub.SetCurSel(kAlignList, 2);
        // A second press brings the open box up, no second one.
        CTextOptionDialog* first = box->textOption.get();
        ASSERT_TRUE(Window(box).ClickButton(kFontButton));
        EXPECT_EQ(box->textOption.get(), first);
        // Sends the button's command as a press of OK or Cancel would. The box only queues its own
        // closing, so it still exists when this returns and Pump has to run before it is gone.
        sub.Loop()->SendMessage(sub.Handle(), platform::kWmCommand,
                                platform::MakeCommandWParam(ok ? platform::kIdOkButton : platform::kIdCancelButton, 0), 0);
        Pump();
        EXPECT_EQ(box->textOption, nullptr) << "the closed command deletes the box";
        if (c.sizeShown) {
          EXPECT_DOUBLE_EQ(app().m_dDefTextSize, 5.0 * unit);
          // The document keeps its own copy of the size, and closing the sub-box has to update
          // both.
          EXPECT_DOUBLE_EQ(doc.m_dTextSize, 5.0 * unit);
        } else {
          EXPECT_DOUBLE_EQ(app().m_dDefTextVScale, 2.0);
          // For Text Arc the size field is hidden, so the stored size must come through unchanged
          // while only the vertical scale is replaced.
          EXPECT_DOUBLE_EQ(app().m_dDefTextSize, 8.0 * unit);
        }
        EXPECT_DOUBLE_EQ(app().m_dDefTextAngle, c.angleEnabled ? 30.0 : 10.0);
        EXPECT_EQ(app().m_nDefTextAlign, c.alignEnabled ? 2 : 0);
      }
    }
  }
}

// While open, the box's read-back stores the sub-box's values; under the
// geographic angle an angle of 30 is stored as 60; a refused size keeps the
// previous one with the range message.
TEST_F(TextDialogsTest, TheReadBackStoresTheOpenSubBoxWithTheGeographicAngle) {
  // Must be set before the box opens. The angle shown is 90 less the stored one, and the same rule
  // applies on the way back: 60 stored shows as "30", and 20 typed is stored as 70.
  app().m_nGeographicAngle = 1;
  app().m_dDefTextAngle = 60.0;
  app().m_dDefTextSize = 8.0;
  CTextBoxBase* box = StartIn(kCmdText3D, {true, false, 1.0});
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Window(box).ClickButton(kFontButton));
  platform::Dialog& sub = *box->textOption->Window();
  EXPECT_EQ(sub.GetDlgItemText(kAngleField), "30");
  sub.SetDlgItemText(kAngleField, "20");
  sub.CheckDlgButton(kVectorFormCheck, true);
  // The text box's read-back also covers the sub-box while that is open, without OK or Cancel
  // being pressed. This is how the angle and the vector form switch reach the settings here.
  ASSERT_EQ(Read(), 1);
  EXPECT_DOUBLE_EQ(app().m_dDefTextAngle, 70.0);
  EXPECT_DOUBLE_EQ(doc.m_dTextAngle, 70.0);
  EXPECT_EQ(app().m_cmdOptions.textSwitch[CommandOptionValues::kTextVectorFormSlot], 1);
  sub.SetDlgItemText(kSizeField, "0");
  testsupport::RecordingMessageBox messages;
  // A refused size does not fail the read-back as a text that is too long does: Read still returns
  // 1, the message appears, and the size stays at 8. The lower limit of 0.000 is not an allowed
  // value.
  ASSERT_EQ(Read(), 1);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 0.000 and 10000000000.000");
  EXPECT_DOUBLE_EQ(app().m_dDefTextSize, 8.0);
  app().m_nGeographicAngle = 0;
}

// Text Block: always floating; lines typed become the block's text; the
// unchanged flag reports 0 on the first read-back and after any change, 1
// after a read-back without one; the spacing's range; the text and the
// spacing outlive the box.
TEST_F(TextDialogsTest, TextBlockTellsTheCommandWhetherAnythingChanged) {
  // Asks for the strip form once and for the floating form once; both times the floating template
  // must come up.
  for (const bool singleLine : {true, false}) {
    SCOPED_TRACE(singleLine ? "single-line setting" : "floating setting");
    app().SetTextContent("First\r\nSecond");
    app().m_cmdOptions.textBlockFactor = 1.0;
    // Starts the switch at 1 so that the 0 checked after opening can only come from the box
    // resetting it.
    app().m_cmdOptions.textBlockSwitch = 1;
    auto* box = dynamic_cast<CTextBlockDialog*>(Start(kCmdTextBlock, singleLine));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->stripForm);
    EXPECT_EQ(box->windowTemplate, CTextBlockDialog::kTemplate);
    platform::Dialog& w = Window(box);
    EXPECT_EQ(w.GetDlgItemText(CTextBlockDialog::kTextField), "First\r\nSecond");
    EXPECT_EQ(w.GetDlgItemText(CTextBlockDialog::kSpacingField), "1.000");
    EXPECT_EQ(app().m_cmdOptions.textBlockSwitch, 0);
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(app().m_cmdOptions.textBlockSwitch, 0) << "the first read-back";
    // Nothing was edited between the two read-backs, so the second one finds the same values as
    // the first and sets the switch to 1.
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(app().m_cmdOptions.textBlockSwitch, 1) << "nothing changed";
    // Typed as a user does: Enter starts a new line.
    platform::ActivateDialog(w);
    ASSERT_TRUE(w.SetFocusToDlgItem(CTextBlockDialog::kTextField));
    w.SelectDlgItemText(CTextBlockDialog::kTextField);
    platform::TypeKeys(w, "Room 1");
    platform::PressKey(w, platform::kVkReturn);
    platform::TypeKeys(w, "North");
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(app().m_cmdOptions.textBlockSwitch, 0);
    // The line break made by Enter is stored as a carriage return and a line feed, the same form
    // as in the text set at the start.
    EXPECT_EQ(app().GetTextContent(), "Room 1\r\nNorth");
    w.SetDlgItemText(CTextBlockDialog::kSpacingField, "150");
    testsupport::RecordingMessageBox messages;
    // 150 lies above the upper limit of 100, so a message appears and the factor stays 1.0, yet
    // the read-back as a whole still succeeds.
    ASSERT_EQ(Read(), 1);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 0.200 and 100.000");
    EXPECT_DOUBLE_EQ(app().m_cmdOptions.textBlockFactor, 1.0);
    // A valid spacing and a new text are entered, and the box is closed without a read-back.
    // Closing saves the text but not the spacing, so "Kept" is stored while 0.5 is lost.
    w.SetDlgItemText(CTextBlockDialog::kSpacingField, "0.5");
    w.SetDlgItemText(CTextBlockDialog::kTextField, "Kept");
    doc.DestroyOptionBox(0);
    EXPECT_EQ(app().GetTextContent(), "Kept") << "kept without a read-back";
    EXPECT_DOUBLE_EQ(app().m_cmdOptions.textBlockFactor, 1.0) << "the spacing as last read back";
  }
}

TEST_F(TextDialogsTest, TextBlockNoticesAChangeOfTheFontFaceAlone) {
  const std::vector<std::string> faces = platform::InstalledTrueTypeFamilies();
  // The change goes from the first family to the second, so with fewer than two installed there is
  // nothing to switch to and the test is skipped.
  if (faces.size() < 2) GTEST_SKIP() << "needs two TrueType families";
  ASSERT_TRUE(app().SelectTextFontFace(faces[0]));
  auto* box = dynamic_cast<CTextBlockDialog*>(Start(kCmdTextBlock, false));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Window(box).ClickButton(CTextBlockDialog::kFontButton));
  ASSERT_NE(box->textOption, nullptr);
  // Two read-backs are needed to reach the unchanged state: the first reports 0 by rule, and only
  // the second can report 1. Without that the 0 expected after the font change would prove
  // nothing.
  ASSERT_EQ(Read(), 1);
  ASSERT_EQ(Read(), 1);
  ASSERT_EQ(app().m_cmdOptions.textBlockSwitch, 1);
  // Chooses the second entry of the font list. The last check relies on the list having the same
  // order as the installed families.
  box->textOption->Window()->SetCurSel(3202, 1);
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(app().m_cmdOptions.textBlockSwitch, 0);
  EXPECT_EQ(app().GetTextFontName(), faces[1]);
}

TEST(TextInsertItems, TimesAndDrawingNames) {
  // Five minutes past twelve shows two points: the 12-hour forms write the hour as 0 with PM, and
  // the two 24-hour forms are equal because the hour already has two digits.
  const TextInsertMoment noon{2026, 5, 4, 12, 5, 9};
  EXPECT_EQ(TextInsertItems(2, noon, ""),
            (std::vector<std::string>{"0:05:09 PM", "00:05:09 PM", "12:05:09", "12:05:09"}));
  // An hour of one digit separates the plain from the padded forms: 9:30:00 and 09:30:00.
  const TextInsertMoment morning{2026, 5, 4, 9, 30, 0};
  EXPECT_EQ(TextInsertItems(2, morning, ""),
            (std::vector<std::string>{"9:30:00 AM", "09:30:00 AM", "9:30:00", "09:30:00"}));
  // The name comes in capitals, then as given, then with a capital at the start of each word.
  EXPECT_EQ(TextInsertItems(3, noon, "site plan b"),
            (std::vector<std::string>{"SITE PLAN B", "site plan b", "Site Plan B"}));
  EXPECT_TRUE(TextInsertItems(4, noon, "x").empty());
  const std::vector<std::string> dates = TextInsertItems(0, noon, "");
  // Stops on an empty list, which the loop below would otherwise pass without comparing anything.
  ASSERT_FALSE(dates.empty());
  // Compares each entry with those after it, so every pair is looked at once.
  for (std::size_t i = 0; i < dates.size(); ++i)
    for (std::size_t j = i + 1; j < dates.size(); ++j) EXPECT_NE(dates[i], dates[j]) << "each date once";
}

}  // namespace
